#pragma once
// The templates of the garage's customisation screens: the frame, the customisation screen with its
// four section sub-areas, and the owned-car stepper, registered under "GUI/Panels/<type>".
namespace eng {
class World;
}

namespace game {

void RegisterCustomizationPanelTemplates(eng::World& world);

}  // namespace game
