#pragma once
// What the game director needs of parts that are built elsewhere, as small interfaces with
// recording stand-ins until the real ones take their place:
//   - the screens it opens: the battle queue screen (shown, still open?) and the earned-reward
//     popup of an ad bonus, a mission bonus or the cross-promotion;
//   - the app's state machine as the director sees it: which state is current (garage, ride or
//     another one), changing to or restarting the garage and ride states, leaving a ride through
//     its ride manager;
//   - a special-offer controller for when no purchase manager (IAPManager) is in the scene.
// The app sets the real state machine (AppDirectorStates, game/app/director_app.h); tests and a run
// without it get the stand-ins. Whatever was set here is dropped by the one services reset.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace game {

class SpecialOffersController;
class IGarageScreens;
class GarageScreensStandIn;

/// The screens the director opens.
class IDirectorScreens {
 public:
  virtual ~IDirectorScreens() = default;
  /// Shows the matchmaking queue screen.
  virtual void ShowBattleQueuePanel() = 0;
  /// The queue screen is still open (the player has not closed it).
  virtual bool IsBattleQueuePanelActive() const = 0;
  /// The earned-reward popup with the money granted (no car, no battle-pass experience, no badges);
  /// `onClose` runs when the player closes it; none for none.
  virtual void ShowEarnedRewardPanel(int softMoney, int hardMoney, bool isBlueprint, std::function<void()> onClose) = 0;
};

/// The app's states as the director uses them.
class IDirectorApp {
 public:
  enum class StateKind { Garage, Ride, Other, None };
  virtual ~IDirectorApp() = default;
  /// The current state: the garage or ride state (or a state derived from them), another, or none.
  virtual StateKind currentState() const = 0;
  /// The class name of the current state ("LoadSceneState"); empty without one.
  virtual std::string currentStateTypeName() const = 0;
  virtual void ChangeToRide() = 0;
  virtual void RestartRide() = 0;
  virtual void ChangeToGarage() = 0;
  virtual void RestartGarage() = 0;
  /// Leaves the ride for the garage through the ride manager; false when there is no ride manager.
  virtual bool TryExitRideToGarage() = 0;
  /// A ride exists and is in its riding state (an interrupted battle may go on).
  virtual bool IsRiding() const = 0;
  /// Makes sure the named bundles are in the download cache, then calls back once (with whether
  /// all succeeded). Here: through the scene's AssetBundlesLoader; without one, at once with false.
  virtual void CheckCachedBundles(const std::vector<std::string>& names, std::function<void(bool)> callback);
};

/// Records the screen calls: "BattleQueuePanel.Show" and
/// "EarnedRewardPanel.ShowRewardPanel soft=<n> hard=<n> blueprint=<0|1> callback=<0|1>".
class RecordingDirectorScreens final : public IDirectorScreens {
 public:
  std::vector<std::string> calls;
  /// Whether the queue screen counts as open; Show opens it.
  bool queuePanelActive = false;
  /// The close callback of the last reward popup.
  std::function<void()> lastRewardClose;

  void ShowBattleQueuePanel() override;
  bool IsBattleQueuePanelActive() const override { return queuePanelActive; }
  void ShowEarnedRewardPanel(int softMoney, int hardMoney, bool isBlueprint, std::function<void()> onClose) override;
};

/// A scripted state machine: `state` is the current one, and every change, restart and ride exit
/// is recorded ("Change RideState", "TryRestart RideState", "Change GarageState",
/// "TryRestart GarageState", "RideManager.ExitFromRaceToGarage") and moves `state` accordingly.
class RecordingDirectorApp final : public IDirectorApp {
 public:
  StateKind state = StateKind::Garage;
  std::string otherStateTypeName = "LoadSceneState";
  /// TryExitRideToGarage finds a ride manager.
  bool hasRideManager = true;
  bool riding = false;
  std::vector<std::string> calls;

  StateKind currentState() const override { return state; }
  std::string currentStateTypeName() const override;
  void ChangeToRide() override;
  void RestartRide() override;
  void ChangeToGarage() override;
  void RestartGarage() override;
  bool TryExitRideToGarage() override;
  bool IsRiding() const override { return riding; }
  /// Recorded as "CheckCachedBundles <name> <name>..."; answers at once with true unless
  /// `holdBundleCheck`, which keeps the callback in `pendingBundleCheck`.
  void CheckCachedBundles(const std::vector<std::string>& names, std::function<void(bool)> callback) override;
  bool holdBundleCheck = false;
  std::function<void(bool)> pendingBundleCheck;
};

class DirectorNeighbours {
 public:
  /// The services in use: those set, else the stand-ins.
  static IDirectorScreens& screens();
  static IDirectorApp& app();
  /// The offer controller the director uses while no purchase manager is in the scene: the one
  /// set, else its own.
  static SpecialOffersController& specialOffers();
  /// The garage screens the account controllers are made with: the one set (the garage canvas's),
  /// else a recording stand-in.
  static IGarageScreens& garageScreens();
  /// Replaces a service (not owned); none goes back to the stand-in.
  static void SetScreens(IDirectorScreens* screens);
  static void SetApp(IDirectorApp* app);
  static void SetSpecialOffers(SpecialOffersController* offers);
  static void SetGarageScreens(IGarageScreens* screens);
  /// The stand-ins themselves.
  static RecordingDirectorScreens& recordingScreens();
  static RecordingDirectorApp& recordingApp();
  static GarageScreensStandIn& garageScreensStandIn();
  static void Reset();
};

}  // namespace game
