#pragma once
// `SeasonsController`: the ranked season on the client. It keeps the server's season state and the
// season the player's account belongs to, tells the screens how much of the season is left (on the
// device's local wall clock, from the moment the state arrived) and whether matchmaking is still
// open, and closes a season through "finish_season_request" when it has ended or the account is
// still in an old one. The server grants the season reward; the client applies the answer (cars,
// special offer, wallet, rating 0 and league 1) and shows it.
//
// One season timer is pending at a time, on real time (TimeHelper): each SetSeasonData replaces it
// with one due timeLeft / 1000 + 2 s later. A timer that fires outside the garage waits for the
// garage screens to come up: closing a season never interrupts a ride.
//
// Main thread only. Owned by the game director; tests make it directly.
#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>

#include "engine/core/clock.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class CarsController;
class ChestsController;
class IGarageScreens;
class UserDataController;

struct SeasonsControllerServices {
  Protocol* protocol = nullptr;
  UserDataController* user = nullptr;
  CarsController* cars = nullptr;
  ChestsController* chests = nullptr;
  IGarageScreens* garage = nullptr;
  /// The device's local wall clock for the time left (none: the system clock).
  const eng::UtcClock* localClock = nullptr;
  /// Adds a special offer a season reward opened (the special-offers controller); may be empty.
  std::function<void(std::shared_ptr<Protocol::SpecialOfferProxy>)> addSpecialOffer;
};

class SeasonsController {
 public:
  explicit SeasonsController(SeasonsControllerServices services);
  ~SeasonsController();
  SeasonsController(const SeasonsController&) = delete;
  SeasonsController& operator=(const SeasonsController&) = delete;

  /// Keeps the dictionary for its common settings; sets initialized.
  void InitDictionaryInfo(DB& db);
  /// Stores the server's season and the player's, stamps the local time and replaces the season
  /// timer. A missing state changes nothing.
  void SetSeasonData(std::shared_ptr<Protocol::SeasonStateProxy> seasonState, int userSeason);
  /// The server's time left minus the local time since the state arrived (whole ms); negative after
  /// the end; zero without a state.
  std::chrono::milliseconds seasonTimeLeft() const;
  /// More than the common settings' stop-matchmaking seconds are left.
  bool IsMatchmakingEnabled() const;
  /// Sends "finish_season_request" when forced or when the player's season differs from the server's.
  void CheckIfNeedToUpdateSeason(bool forced);

  int userSeason() const { return userSeason_; }
  const std::shared_ptr<Protocol::SeasonStateProxy>& serverSeasonState() const { return serverSeasonState_; }
  /// Local wall-clock ms since the epoch at which the season state arrived.
  std::int64_t seasonStateSetupTime() const { return seasonStateSetupTimeMs_; }
  bool initialized() const { return initialized_; }

 private:
  void TryUpdateSeason();
  void OnFinishSeasonRequestResponce(std::shared_ptr<Protocol::SeasonRewardProxy> answer);
  void OnFinishSeasonRequestResponceFail();
  void OpenFirstChest(const Protocol::SeasonRewardProxy& answer);
  std::int64_t LocalNowMs() const;

  SeasonsControllerServices services_;
  DB* db_ = nullptr;
  bool initialized_ = false;
  int userSeason_ = 0;
  std::shared_ptr<Protocol::SeasonStateProxy> serverSeasonState_;
  std::int64_t seasonStateSetupTimeMs_ = 0;
};

}  // namespace game
