#pragma once
// The settings screen's template ("GUI/Panels/SettingsPanel"), built in the shared style. It also
// makes the screen answer by name for the ride's screens (the pause menu's settings button).
namespace eng {
class World;
}

namespace game {

void RegisterSettingsPanelTemplates(eng::World& world);

}  // namespace game
