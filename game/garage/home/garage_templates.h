#pragma once
// The garage screens' templates, built in code and registered on a world by resource path
// ("GUI/Panels/<PanelType>"): the background, the drag catcher, the bottom bar, the top bar, the
// home screen with its four chest slots, the player-name screen with the avatar chooser, and the
// friends panel. Laid out in canvas units against the 1920x1080 reference (the canvas follows the
// screen's height, so a 4:3 screen is 1440 units wide); controls sit against the corners and edges
// they belong to. Main thread only.
namespace eng {
class World;
}

namespace game {

void RegisterGaragePanelTemplates(eng::World& world);

}  // namespace game
