#pragma once
// The templates of the ride-choice screens ("GUI/Panels/<Panel>"): the ride mode screen, the
// training and drift track list, the track carousel, the leagues and the battle queue, built with
// the shared layout helpers against the 1920x1080 reference (windows narrower than a 4:3 screen's
// 1440 units). Main thread only.
namespace eng {
class World;
}

namespace game {

void RegisterRideChoicePanelTemplates(eng::World& world);

}  // namespace game
