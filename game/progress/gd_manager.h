#pragma once
// The game director's ride selection and its pause switch: what the next ride is made of and the
// game's only way to pause. One GDManager component lives for the whole run on a kept object
// ("GDManager"); everything reaches it through the dependency injector.
//
// Selection: the car, track and ride mode are stored in the device preferences (through
// RideSelection: "lastSelectedCarId", "lastSelectedTrackId", "lastSelectedRideMode"); the training
// flag, the battle, league, mission and free-roam room of the next ride live in memory only.
// With nothing stored, the first dictionary car and track and TIME_ATTACK are used and cached, not
// written.
//
// Pause: SetPause is the only switch. Pausing sets the engine's time scale to 0, so game-time
// timers stop while real-time timers go on; resuming sets it to 1. A switch to the state already in
// force does nothing and raises nothing.
//
// While it exists the app states read their game director's track from it, so the ride state
// loads the track selected here. Main thread only.
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/content/car_mission_meta.h"
#include "game/content/ride_mode.h"
#include "game/content/ride_selection.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/progress/user_data_controller.h"

namespace game {

class DB;

class GDManager : public eng::Component {
 public:
  using ShortCustomBattleInfoProxy = ProtocolPayloads::ShortCustomBattleInfoProxy;
  using BattleInfoProxy = ProtocolPayloads::BattleInfoProxy;

  // ---- pause ----
  /// Raised by SetPause with the new state, only when it changed.
  eng::Event<bool> onPauseChanged;
  bool isPaused() const { return isPaused_; }
  /// Time scale 0 (pause) or 1 (resume), then isPaused and onPauseChanged; nothing when unchanged.
  void SetPause(bool pause);

  // ---- stored selection ----
  /// Raised with the new car id when the selected car changes.
  eng::Event<int>& onLastSelectedCarIdChanged();
  /// Dictionary id of the car; the first dictionary car when nothing is stored; -1 before a dictionary.
  int lastSelectedCarId();
  /// Ignored when equal to the cached id; otherwise cached, stored and announced.
  void SetLastSelectedCarId(int carId);
  int lastSelectedTrackId() const;
  /// Always cached and stored; no event.
  void SetLastSelectedTrackId(int trackId);
  RideMode lastSelectedRideMode();
  /// Always cached and stored; no event.
  void SetLastSelectedRideMode(RideMode mode);
  /// MULTIPLAYER_DRIFT_KING, MULTIPLAYER_FREEROAM or GRIND.
  bool IsLastSelectedRideModeMultiplayer();

  // ---- in-memory selection ----
  bool lastSelectedIsTraningRide() const { return m_lastSelectedIsTraningRide; }
  void SetLastSelectedIsTraningRide(bool training) { m_lastSelectedIsTraningRide = training; }
  /// The free-roam room the player created or joined; none until the free-roam screens set it.
  std::shared_ptr<ShortCustomBattleInfoProxy> lastSelectedServerRoom;
  /// The battle the server started last.
  std::shared_ptr<BattleInfoProxy> lastSelectedMultiplayerBattleInfo;
  /// League of the last battle-queue entry.
  int lastSelectedLeagueId = 0;
  /// The car mission of the current mission ride; none outside mission rides.
  std::shared_ptr<const CarMissionMeta> lastSelectedMission;
  /// Capacity of the free-roam room (players).
  std::optional<int> lastSelectedFreeroamRoomCapacity;
  /// Developer flag: the ride manager adds the full-throttle test driver to the own car of the next
  /// online battle and clears the flag.
  bool CHEAT_AI_TEST_DRIVE = false;

  /// The player's profile and wallet (the other account controllers join with the rest of the
  /// director).
  UserDataController* userDataController() const { return userDataController_.get(); }

  /// Takes the injector's entry of its class (a cached miss included).
  void OnEnable() override;

  /// Creates the director's kept object "GDManager" in the current world.
  static GDManager* Spawn();

 private:
  RideSelection& selection() const;

  bool isPaused_ = false;
  bool m_lastSelectedIsTraningRide = false;
  mutable std::unique_ptr<RideSelection> selection_;
  std::unique_ptr<UserDataController> userDataController_ = std::make_unique<UserDataController>();
};

}  // namespace game
