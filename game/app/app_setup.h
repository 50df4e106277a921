#pragma once
// The game's start-up content: the state machine's template, the loading screen template, the
// screens' templates, the start scene and, unless the game registers its own, a "Garage" scene
// holding only the garage canvas.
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

#include "game/app/live_connection.h"

namespace game {

inline constexpr std::string_view kStatesTemplatePath = "States/States";
inline constexpr std::string_view kStartSceneName = "Start";

/// Registers the templates and the start scene in the current world, and the platform services'
/// pump (eng::PlatformSystem) unless it has one; a "Garage" scene of the garage canvas alone
/// unless one is registered. The account controllers know the garage screens as the garage canvas's. With `server`, the start scene also makes the live connection to
/// that game server (LiveConnection); without, the start state logs in through the stand-in.
void RegisterAppStartUp(std::optional<LiveConnectionSettings> server = std::nullopt);

}  // namespace game
