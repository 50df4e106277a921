#pragma once
// The car pictures' neighbours (CarPictureNeighbours) on the game's car: the picture's car is built
// by the ride's vehicle factory with the game's components (sound, effects, customisation from the
// pictured record, so the photo wears the player's look) and silenced through its car component.
// Main thread only.

namespace game {

/// Sets both car-picture hooks to the game's car factory and car sound.
void InstallCarPictureHooks();

}  // namespace game
