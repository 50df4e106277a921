#pragma once
// The game's start-up content: the state machine's template, the loading screen template, the
// start scene and, until the garage content exists, a stand-in "Garage" scene.
//
//   "States"    States
//     "Root"      RootState
//       "StartState", "GarageState", "RideState"
//     "PopupStates"
//       "LoadSceneState" (asynchronous, with the loading screen's bar), "WaitGOState"
//   "Start" scene: the start screens' main canvas ("StartCanvas"), the games-service manager, the attribution tokens of "attribution_tokens.json"
//   in the persistent data folder, the live connection when a server is given, the game director
//   (GDManager, unless one exists; its start decides the player identity with the platform
//   UserIDHelper::Configure chose and initialises analytics; its app is AppDirectorStates), the
//   real services of the screens, the ride and analytics on it (GameServices), the bundle loader and the music and sound managers (garage list "music_garage_1", ride list
//   "music_ride_1", "music_ride_2"), kept across loads, and the StatesStarter that names
//   "StartState".
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "game/app/live_connection.h"

namespace game {

inline constexpr std::string_view kStatesTemplatePath = "States/States";
inline constexpr std::string_view kStartSceneName = "Start";

/// Registers the templates and the start scene in the current world, and the platform services'
/// pump (eng::PlatformSystem) unless it has one; the stand-in "Garage" scene
/// too unless one is registered. With `server`, the start scene also makes the live connection to
/// that game server (LiveConnection); without, the start state logs in through the stand-in.
void RegisterAppStartUp(std::optional<LiveConnectionSettings> server = std::nullopt);

/// The stand-in garage screen: the garage's main canvas (a canvas at the panels' reference
/// resolution, tagged "MAIN_CANVAS", the screens the registry opens go under it), hides the loading
/// screen once the garage scene is up, and a second of real time later tells the director's garage
/// source that the garage screens are up.
class GarageStandInCanvas : public eng::Component {
 public:
  static constexpr float kGarageGUILoadedDelay = 1.0f;
  void Awake() override;
  void Start() override;
};

}  // namespace game
