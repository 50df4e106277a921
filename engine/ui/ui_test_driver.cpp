/*
 * Drives a world through its input: gestures write to the input state and then step frames, so the
 * UI system dispatches them along its usual path. The finders locate objects and the readers turn
 * them into screen points, which the gestures take as positions. Because each gesture steps the
 * whole world, a rect read before one may be out of date after it.
 */
#include "engine/ui/ui_test_driver.h"

#include <fstream>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace eng {
namespace {
constexpr float kFrame = 1.0f / 60;
}

GameObject* UiTestDriver::Find(std::string_view path) const {
  // "Canvas/Panel/Ok" splits into "Canvas" for the root and "Panel/Ok" for the lookup below it.
  // When several roots share the name, one that lacks the rest is passed over for the next.
  std::string_view first = path.substr(0, path.find('/'));
  std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view();
  for (Scene* s : world_.loadedScenes())
    for (GameObject* root : world_.RootObjectsOf(s)) {
      if (root->name() != first) continue;
      if (rest.empty()) return root;
      if (Transform* t = root->transform()->Find(rest)) return t->gameObject();
    }
  return nullptr;
}

GameObject* UiTestDriver::FindByName(GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (Transform* c : root->transform()->children())
    if (GameObject* g = FindByName(c->gameObject(), name)) return g;
  return nullptr;
}

Rect UiTestDriver::ScreenRect(GameObject* go) const {
  auto* rt = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
  if (!rt) return Rect();
  Canvas* canvas = go->GetComponentInParent<Canvas>(true);
  const Camera* cam = canvas ? canvas->eventCamera() : nullptr;
  // Without an event camera the world rect already counts as screen pixels.
  if (!cam) return rt->worldRect();
  auto k = rt->GetWorldCorners();
  Rect r;
  for (int i = 0; i < 4; ++i) {
    Vector3 p = cam->WorldToScreenPoint(k[i]);
    // The box starts at the first corner; growing it from an empty Rect would pull in the origin.
    if (i == 0) r = Rect(p.x, p.y, 0, 0);
    r = Rect::MinMaxRect(std::min(r.xMin(), p.x), std::min(r.yMin(), p.y), std::max(r.xMax(), p.x),
                         std::max(r.yMax(), p.y));
  }
  return r;
}

Vector2 UiTestDriver::ScreenCenter(GameObject* go) const { return ScreenRect(go).center(); }

std::string UiTestDriver::TextOf(GameObject* go) const {
  Text* t = go ? go->GetComponent<Text>() : nullptr;
  return t ? t->plainText() : std::string();
}

void UiTestDriver::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_.StepFrame(kFrame, kFrame);
}

void UiTestDriver::ClickAt(Vector2 p) {
  InputState& in = world_.input();
  in.SetMousePosition(p);
  // Press and release need separate frames; set together, only the released state would be left
  // for the frame to read.
  in.SetMouseButton(0, true);
  Step();
  in.SetMouseButton(0, false);
  Step();
}

void UiTestDriver::Click(GameObject* go) { ClickAt(ScreenCenter(go)); }

void UiTestDriver::Tap(GameObject* go, int fingerId) {
  // The point is taken once, so the release lands where the press did even if the object moves in
  // between.
  Vector2 p = ScreenCenter(go);
  world_.input().PushPointer(fingerId, PointerPhase::Down, p);
  Step();
  world_.input().PushPointer(fingerId, PointerPhase::Up, p);
  Step(2);
}

void UiTestDriver::Drag(Vector2 from, Vector2 to, int steps, int fingerId) {
  InputState& in = world_.input();
  in.PushPointer(fingerId, PointerPhase::Down, from);
  Step();
  for (int i = 1; i <= steps; ++i) {
    // The last move lands on `to`: x from 0 to 100 in 5 steps gives 20, 40, 60, 80, 100.
    in.PushPointer(fingerId, PointerPhase::Move, Vector2::LerpUnclamped(from, to, float(i) / float(steps)));
    Step();
  }
  in.PushPointer(fingerId, PointerPhase::Up, to);
  Step(2);
}

void UiTestDriver::Scroll(Vector2 at, float steps) {
  InputState& in = world_.input();
  in.SetMousePosition(at);
  in.SetAxis("Mouse ScrollWheel", steps);
  Step();
  // Cleared so the wheel value does not carry into later frames.
  in.SetAxis("Mouse ScrollWheel", 0);
}

void UiTestDriver::Type(std::string_view utf8) {
  world_.input().PushText(utf8);
  Step();
}

void UiTestDriver::PressKey(std::string_view key) {
  world_.input().PushKey(key, true);
  Step();
  world_.input().PushKey(key, false);
  Step();
}

bool UiTestDriver::CapturePng(const std::string& path) {
  RenderSystem* r = world_.GetSystem<RenderSystem>();
  if (!r || !r->device()) return false;
  Step();
  auto shot = r->CaptureScreen();
  if (!shot) return false;
  auto png = shot->EncodeToPNG();
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  return bool(f);
}

}  // namespace eng
