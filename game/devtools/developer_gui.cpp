/*
 * Keeps one smoothed frame-rate box on screen across scene loads: installing readies the
 * immediate-mode pass before the box, and Update feeds the figure that OnGUI prints.
 */
#include "game/devtools/developer_gui.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/ui/immediate_gui.h"

namespace game {

DeveloperGui* DeveloperGui::Install(eng::World& world) {
  eng::ImmediateGuiPass::ForWorld(world);
  if (auto* existing = world.FindObjectOfType<DeveloperGui>()) return existing;
  eng::GameObject* go = eng::GameObject::Create("DeveloperGui");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<DeveloperGui>();
}

void DeveloperGui::Update() {
  float dt = eng::Time::unscaledDeltaTime();
  // Zero means no sample yet, so the first frame is taken whole; later ones move the figure a
  // tenth of the way: 60 followed by a 30 fps frame gives 57.
  if (dt > 0) fps_ = fps_ == 0 ? 1 / dt : fps_ + (1 / dt - fps_) * 0.1f;
}

void DeveloperGui::OnGUI() {
  // At width 1920 the box spans 1750 to 1910, a 10 pixel margin.
  float x = float(eng::Screen::width()) - 170;
  if (folded_) {
    if (eng::ImmediateGui::Button(eng::Rect(x + 110, 10, 50, 26), "DEV")) folded_ = false;
    return;
  }
  eng::ImmediateGui::Box(eng::Rect(x, 10, 160, 70), "Developer");
  char line[64];
  std::snprintf(line, sizeof line, "frame %d  %.0f fps", eng::Time::frameCount(), double(fps_));
  eng::ImmediateGui::Label(eng::Rect(x + 6, 32, 148, 20), line);
  if (eng::ImmediateGui::Button(eng::Rect(x + 110, 52, 44, 22), "Hide")) folded_ = true;
}

}  // namespace game

KV_COMPONENT(game::DeveloperGui, "DeveloperGui");
