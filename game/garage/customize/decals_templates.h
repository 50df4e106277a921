#pragma once
// The decal editor's screen templates: `DecalsPanel` (with its subpanels, handles and cells),
// `SelectDecalsToBuyPanel` and `BuyDecalsLayersPanel`, laid out for 1920x1080 and 1024x768.
namespace eng {
class World;
}

namespace game {

void RegisterDecalsPanelTemplates(eng::World& world);

}  // namespace game
