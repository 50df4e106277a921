#pragma once
// `DailyBonusController`: asks the server for the daily bonus whenever the garage screens come up,
// the tutorial is behind the player and the bonus interval has passed (with one second's margin),
// and applies the answer: wallet, a granted car with its items, the daily-bonus calendar when the
// garage is current. The client's interval only decides when to ask; the server decides whether a
// bonus is due. The interval runs on engine real time from the moment it was set.
//
// The garage-loaded and answer handlers are removed before they are added, so each dictionary load
// leaves one of each.
//
// Main thread only. Owned by the game director; tests make it directly.
#include <cstdint>
#include <functional>
#include <memory>

#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class CarsController;
class CustomizationManager;
class IGarageScreens;
class UserDataController;
struct GlobalTutorialSteps;

struct DailyBonusControllerServices {
  Protocol* protocol = nullptr;
  UserDataController* user = nullptr;
  CarsController* cars = nullptr;
  CustomizationManager* customization = nullptr;
  IGarageScreens* garage = nullptr;
  /// The tutorial progress flags (none: the tutorial counts as not done, and nothing is asked).
  const GlobalTutorialSteps* tutorial = nullptr;
  /// Asked for the tutorial progress when `tutorial` is null (the tutorial manager may be made
  /// after the controller); none, or answering null: the tutorial counts as not done.
  std::function<const GlobalTutorialSteps*()> tutorialSource;
};

class DailyBonusController {
 public:
  explicit DailyBonusController(DailyBonusControllerServices services);
  ~DailyBonusController();
  DailyBonusController(const DailyBonusController&) = delete;
  DailyBonusController& operator=(const DailyBonusController&) = delete;

  /// Keeps the dictionary and subscribes the garage-loaded and answer handlers (removed first).
  void InitDictionaryInfo(DB& db);
  /// The user state's "next daily bonus in", ms; counted from real time now.
  void SetNextDailyBonusInMs(std::int64_t milliseconds);
  /// The same in seconds.
  void SetNextDailyBonusInSec(float seconds);
  /// The interval is 0 or less, or more than interval + 1 s of real time has passed since it was set.
  bool IsDailyBonusAvailable() const;
  /// Nothing: the controller works from the garage-loaded event.
  void UpdateState() {}

  const std::shared_ptr<Protocol::DailyBonusResultProxy>& latGotDailyBonus() const { return latGotDailyBonus_; }
  float nextDailyBonusInSec() const { return nextDailyBonusInSec_; }
  bool initialized() const { return initialized_; }

 private:
  void Unsubscribe();
  bool TutorialIsBehind() const;
  void OnGarageGUILoaded();
  void DailyBonusRequest_onGetResponce(std::shared_ptr<Protocol::DailyBonusResultProxy> answer);

  DailyBonusControllerServices services_;
  DB* db_ = nullptr;
  bool initialized_ = false;
  /// Seconds until the next bonus, counted from nextDailyBonusInSetupTime_.
  float nextDailyBonusInSec_ = 0.0f;
  /// Engine real time since start-up at which the interval was set, s.
  double nextDailyBonusInSetupTime_ = 0.0;
  std::shared_ptr<Protocol::DailyBonusResultProxy> latGotDailyBonus_;
};

}  // namespace game
