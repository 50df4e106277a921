#pragma once
// What analytics needs of subsystems built elsewhere, as small interfaces with stand-ins until the
// real services take their place:
//   - the game director (selected car and track, the player's all-time wins and matches),
//   - the ride manager (its state-changed event and the finished ride's totals),
//   - the tutorial manager (whether tutorial mode is active; it may be absent; the live manager
//     answers once it has started),
//   - the ads manager's two events, raised on the main thread.
// The stand-ins are plain fields and events that tests and the owners of those events raise.
// Whatever was set here is dropped by the one services reset. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"

namespace game {

/// The ride manager's states, as its state-changed event carries them.
enum class AnalyticsRideState { loading = 0, startCountDown = 1, riding = 2, rideFinished = 3 };

class IAnalyticsGame {
 public:
  virtual ~IAnalyticsGame() = default;
  /// Dictionary ids of the car and track selected for the current or next ride.
  virtual int lastSelectedCarId() const = 0;
  virtual int lastSelectedTrackId() const = 0;
  /// From the player's profile sent by the server.
  virtual int allTimeWins() const = 0;
  virtual int allTimeMatches() const = 0;
  /// None when there is no tutorial manager.
  virtual std::optional<bool> IsTutorialModeActive() const = 0;
  /// The ride's final duration, s, and its total drift points (the current ride's).
  virtual double rideDurationFinalSeconds() const = 0;
  virtual int totalRideDP() const = 0;
};

class StandInAnalyticsGame final : public IAnalyticsGame {
 public:
  int carId = -1, trackId = -1, wins = 0, matches = 0;
  std::optional<bool> tutorialModeActive;
  /// The live tutorial manager's answer, when one set it (it wins over tutorialModeActive).
  std::function<std::optional<bool>()> tutorialModeSource;
  double rideDurationSeconds = 0;
  int rideDriftPoints = 0;

  int lastSelectedCarId() const override { return carId; }
  int lastSelectedTrackId() const override { return trackId; }
  int allTimeWins() const override { return wins; }
  int allTimeMatches() const override { return matches; }
  std::optional<bool> IsTutorialModeActive() const override {
    if (tutorialModeSource)
      if (std::optional<bool> live = tutorialModeSource()) return live;
    return tutorialModeActive;
  }
  double rideDurationFinalSeconds() const override { return rideDurationSeconds; }
  int totalRideDP() const override { return rideDriftPoints; }
};

class AnalyticsNeighbours {
 public:
  static IAnalyticsGame& game();
  static void SetGame(IAnalyticsGame* game);
  static StandInAnalyticsGame& standInGame();

  /// The ride manager's static state-changed event (subscribers remove before adding).
  static eng::Event<AnalyticsRideState>& onRideStateChanged();
  /// A rewarded ad has given its reward, with the ad's placement name.
  static eng::Event<std::string>& onAdsShowed();
  /// An interstitial ad opened.
  static eng::Event<>& onInterstitialOpened();

  static void Reset();
};

}  // namespace game
