#pragma once
// The templates of the garage's car screens: the car collection (`CarsAndUpgradesPanel`) with its
// card cell and the car details (`CardInfoPanel`), registered under "GUI/Panels/<type>". Main thread.
namespace eng {
class World;
}

namespace game {

void RegisterCarsPanelTemplates(eng::World& world);

}  // namespace game
