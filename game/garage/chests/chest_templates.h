#pragma once
// The templates of the chest screens, built in code and registered by resource path: the chest
// details ("GUI/Panels/ChestInfoPanel"), the store chest details ("GUI/Panels/ShopChestInfoPanel"),
// the opening ("GUI/Panels/OpeningChestPanel"), and the opening's rig and chest models
// (chest_animation_renderer.h). Canvas units against the 1920x1080 reference; windows stay narrower
// than the 1440 units of a 4:3 screen. Main thread only.
namespace eng {
class World;
}

namespace game {

void RegisterChestPanelTemplates(eng::World& world);

}  // namespace game
