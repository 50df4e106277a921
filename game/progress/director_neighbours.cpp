/*
 * Keeps the services the game director talks to in one set, made on first use, where each slot
 * answers with the service that was set or else with its fallback. The recording fallbacks write
 * each command as a line of text and keep simple fields in place of real screens and states. Reset
 * drops the whole set, so the next access starts with empty slots and fresh fallbacks.
 */
#include "game/progress/director_neighbours.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/content/asset_bundles_loader.h"
#include "game/core/dependency_injector.h"
#include "game/core/neighbour_slot.h"
#include "game/progress/garage_stand_in.h"
#include "game/progress/special_offers_controller.h"

namespace game {
namespace {

struct Neighbours {
  NeighbourSlot<IDirectorScreens, RecordingDirectorScreens> screens;
  NeighbourSlot<IDirectorApp, RecordingDirectorApp> app;
  // Both types are the same because the fallback here is a working controller, not a recorder.
  NeighbourSlot<SpecialOffersController, SpecialOffersController> offers;
  NeighbourSlot<IGarageScreens, GarageScreensStandIn> garage;
};

// A static inside the function exists from its first use, whatever the order in which other
// statics are initialised.
std::unique_ptr<Neighbours>& Holder() {
  static std::unique_ptr<Neighbours> n;
  return n;
}

// References handed out from this set last until the second reset after it, so they should not be
// kept for longer.
Neighbours& Get() {
  if (!Holder()) Holder() = std::make_unique<Neighbours>();
  return *Holder();
}

KV_JOIN_RESET("director neighbours", eng::ResetOrder::Game, [] { DirectorNeighbours::Reset(); });

const char* StateName(IDirectorApp::StateKind kind) {
  return kind == IDirectorApp::StateKind::Ride ? "RideState" : "GarageState";
}

}  // namespace

void RecordingDirectorScreens::ShowBattleQueuePanel() {
  calls.push_back("BattleQueuePanel.Show");
  queuePanelActive = true;
}

void RecordingDirectorScreens::ShowEarnedRewardPanel(int softMoney, int hardMoney, bool isBlueprint,
                                                     std::function<void()> onClose) {
  // Built before `onClose` is moved away, since the line reports whether there is one. Amounts 100
  // and 5 with a blueprint and a callback end in "soft=100 hard=5 blueprint=1 callback=1".
  calls.push_back("EarnedRewardPanel.ShowRewardPanel soft=" + std::to_string(softMoney) +
                  " hard=" + std::to_string(hardMoney) + " blueprint=" + (isBlueprint ? "1" : "0") +
                  " callback=" + (onClose ? "1" : "0"));
  lastRewardClose = std::move(onClose);
}

void IDirectorApp::CheckCachedBundles(const std::vector<std::string>& names, std::function<void(bool)> callback) {
  if (AssetBundlesLoader* loader = DI::DependencyInjector::Resolve<AssetBundlesLoader>()) {
    // The callback is handed over here, so the return below is needed to keep the fallback answer
    // from following.
    loader->CheckCachedBundles(names, std::move(callback));
    return;
  }
  eng::Log::Warning("CheckCachedBundles: no asset bundles loader");
  if (callback) callback(false);
}

void RecordingDirectorApp::CheckCachedBundles(const std::vector<std::string>& names,
                                              std::function<void(bool)> callback) {
  std::string line = "CheckCachedBundles";
  for (const std::string& name : names) line += " " + name;
  calls.push_back(line);
  if (holdBundleCheck) {
    // Holds one callback only; a second held check replaces the first, which then never runs.
    pendingBundleCheck = std::move(callback);
    return;
  }
  if (callback) callback(true);
}

std::string RecordingDirectorApp::currentStateTypeName() const {
  switch (state) {
    case StateKind::Garage: return "GarageState";
    case StateKind::Ride: return "RideState";
    case StateKind::Other: return otherStateTypeName;
    // No current state gives an empty name.
    case StateKind::None: break;
  }
  return {};
}

void RecordingDirectorApp::ChangeToRide() {
  calls.push_back(std::string("Change ") + StateName(StateKind::Ride));
  state = StateKind::Ride;
}
// A restart is recorded but leaves `state` as it is.
void RecordingDirectorApp::RestartRide() { calls.push_back(std::string("TryRestart ") + StateName(StateKind::Ride)); }
void RecordingDirectorApp::ChangeToGarage() {
  calls.push_back(std::string("Change ") + StateName(StateKind::Garage));
  state = StateKind::Garage;
}
void RecordingDirectorApp::RestartGarage() {
  calls.push_back(std::string("TryRestart ") + StateName(StateKind::Garage));
}
bool RecordingDirectorApp::TryExitRideToGarage() {
  // Without a ride manager nothing is recorded and the state stays, so the caller can choose
  // another way out.
  if (!hasRideManager) return false;
  calls.push_back("RideManager.ExitFromRaceToGarage");
  state = StateKind::Garage;
  return true;
}

IDirectorScreens& DirectorNeighbours::screens() { return Get().screens.get(); }
IDirectorApp& DirectorNeighbours::app() { return Get().app.get(); }
SpecialOffersController& DirectorNeighbours::specialOffers() { return Get().offers.get(); }
void DirectorNeighbours::SetScreens(IDirectorScreens* s) { Get().screens.Set(s); }
void DirectorNeighbours::SetApp(IDirectorApp* a) { Get().app.Set(a); }
void DirectorNeighbours::SetSpecialOffers(SpecialOffersController* o) { Get().offers.Set(o); }
RecordingDirectorScreens& DirectorNeighbours::recordingScreens() { return Get().screens.fallback(); }
RecordingDirectorApp& DirectorNeighbours::recordingApp() { return Get().app.fallback(); }
IGarageScreens& DirectorNeighbours::garageScreens() { return Get().garage.get(); }
void DirectorNeighbours::SetGarageScreens(IGarageScreens* screens) { Get().garage.Set(screens); }
GarageScreensStandIn& DirectorNeighbours::garageScreensStandIn() { return Get().garage.fallback(); }
void DirectorNeighbours::Reset() {
  // Controllers built before a reset may still hold the stand-ins (a test's director goes with its
  // world, after the reset): the previous set stays alive until the next reset.
  static std::unique_ptr<Neighbours> previous;
  // Moving empties the holder, so the next access builds a new set. The assignment also destroys
  // the set kept by the reset before: the second reset frees the first set and keeps the second.
  previous = std::move(Holder());
}

}  // namespace game
