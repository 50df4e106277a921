#pragma once
// The store's templates: "GUI/Panels/StorePanel" (the garage's centre screen between the top and
// bottom bars, which stay usable) and "GUI/Panels/StoreV2PopupPanel" (the same over a dimmed screen,
// with its own close button), each with the six sections and their cell templates. Canvas units
// against the 1920x1080 reference; the window is 1400 wide, inside a 4:3 screen. Main thread only.
namespace eng {
class World;
}

namespace game {

void RegisterStorePanelTemplates(eng::World& world);

}  // namespace game
