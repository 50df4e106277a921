/*
 * Connects the static immediate-mode calls to a per-world pass that gathers their drawing and
 * hands it to the renderer. OnFrameStart opens the frame with input, screen size and time, OnGUI
 * closes it into drawList_, and OnRender appends that list to the overlay. The controls look up
 * the current world's pass on each call, so they do nothing without one.
 */
#include "engine/ui/immediate_gui.h"

#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/ui/detail/imgui_pass.h"

namespace eng {

ImmediateGuiPass::ImmediateGuiPass(const ImmediateGuiSettings& settings)
    : WorldSystem(SystemPhase::UI), impl_(std::make_unique<detail::ImGuiPass>(settings)) {}

ImmediateGuiPass::~ImmediateGuiPass() = default;

// One pass per world: if it already exists, it is returned as it is and the given settings are
// ignored.
ImmediateGuiPass& ImmediateGuiPass::ForWorld(World& world, const ImmediateGuiSettings& settings) {
  if (auto* p = world.GetSystem<ImmediateGuiPass>()) return *p;
  return *world.AddSystem(std::make_unique<ImmediateGuiPass>(settings));
}

ImmediateGuiPass* ImmediateGuiPass::Current() {
  World* w = World::currentOrNull();
  return w ? w->GetSystem<ImmediateGuiPass>() : nullptr;
}

bool ImmediateGuiPass::frameOpen() const { return impl_->open(); }
bool ImmediateGuiPass::wantsPointer() const { return impl_->wantsPointer(); }

void ImmediateGuiPass::OnFrameStart() {
  // Unscaled time keeps the interface's clock running while game time is slowed or paused.
  if (World* w = World::currentOrNull())
    impl_->BeginFrame(w->input(), Screen::width(), Screen::height(), Time::unscaledDeltaTime());
}

void ImmediateGuiPass::OnGUI() { impl_->EndFrame(drawList_); }

void ImmediateGuiPass::OnRender() {
  if (RenderSystem* r = RenderSystem::Current(); r && !drawList_.empty()) r->overlay().Append(drawList_);
}

bool ImmediateGui::Button(const Rect& rect, std::string_view label) {
  ImmediateGuiPass* p = ImmediateGuiPass::Current();
  // Without a pass the button reads as not pressed, so callers need no check of their own.
  return p && p->impl().Button(rect, label, false);
}

bool ImmediateGui::RepeatButton(const Rect& rect, std::string_view label) {
  ImmediateGuiPass* p = ImmediateGuiPass::Current();
  return p && p->impl().Button(rect, label, true);
}

void ImmediateGui::Label(const Rect& rect, std::string_view text) {
  if (ImmediateGuiPass* p = ImmediateGuiPass::Current()) p->impl().Label(rect, text);
}

bool ImmediateGui::Toggle(const Rect& rect, bool value, std::string_view label) {
  ImmediateGuiPass* p = ImmediateGuiPass::Current();
  // Returns the caller's value when there is no pass, so storing the result back doesn't switch
  // the setting off.
  return p ? p->impl().Toggle(rect, value, label) : value;
}

void ImmediateGui::Box(const Rect& rect, std::string_view text) {
  if (ImmediateGuiPass* p = ImmediateGuiPass::Current()) p->impl().Box(rect, text);
}

void ImmediateGui::DrawTexture(const Rect& rect, std::shared_ptr<const Texture2D> texture) {
  if (ImmediateGuiPass* p = ImmediateGuiPass::Current()) p->impl().DrawTexture(rect, std::move(texture));
}

}  // namespace eng
