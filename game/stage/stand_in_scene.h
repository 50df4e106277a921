#pragma once
// A stand-in scene for headless runs and screenshots until tracks and cars are drawn from their
// own content: a lit ground with a checker texture, a stand-in car (body, cabin, four wheels, a blob
// shadow) and a sky, seen by the main camera from behind and above the car.
#include <string_view>

namespace eng {
class GameObject;
}

namespace game {

/// The scene's name for LoadScene.
inline constexpr std::string_view kStandInSceneName = "StandIn";

/// Registers the stand-in scene with the current world.
void RegisterStandInScene();
/// Creates the scene's objects in the scene being built (for other scenes that show the same).
void BuildStandInSceneObjects();
/// Builds a stand-in car at the origin facing +z; its root is returned.
eng::GameObject* BuildStandInCar();

}  // namespace game
