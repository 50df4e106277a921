/*
 * Runs the default course of a ride: it loads the chosen track, counts down, watches the time
 * limit while riding, and closes with the finish panel and any queued league rewards. The ride
 * manager calls the OnSet... handlers as its state changes, and this code moves the ride on
 * through SetState, or through FinalizeLoadTrack once loading is done. SetupTrackConfig and the
 * mode template must come before the car and the special zones checker, because both are built
 * from what those steps leave behind. While riding, the car simulator's late update feeds the
 * zones checker, whose events raise the running drift's multiplier. Coroutines and delayed
 * callbacks outlast a single call, so they hold life tokens or engine references.
 */
#include "game/ride/ride_mode_base_controller.h"

#include <algorithm>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/content/track/track_layout.h"
#include "game/progress/gd_manager.h"
#include "game/ride/input_manager.h"
#include "game/ride/track_config_from_layout.h"
#include "game/core/panel_names.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/start_count_down_animator.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "game/ride/zones/special_zones_checker.h"

namespace game {

// The screens shown here by name.
KV_PANEL_NAMES(kBaseModeScreens, "RideModeBaseController", "MiniMapPanel", "RideTopPanel", "InputPanel", "RideFinishedPanel");
namespace {

constexpr std::string_view kPerfectLinePath = "Prefabs/Tracks/TrackPort/Port_perfect_line";

}  // namespace

// Removing the key before adding it keeps a single finish handler under that key. The handler
// captures this, so both ClearAll and the destructor take it off the static event.
RideModeBaseController::RideModeBaseController(RideMode mode) : rideMode_(mode) {
  DI::DependencyInjector::InjectObjectsInto(this);
  RideManager::onFinishReached.Remove(finishKey());
  RideManager::onFinishReached.Add(finishKey(), [this] { OnFinishReached(); });
  startCountDownTicks_ = START_COUNT_DOWN_TICKS_NORMAL;
}

RideModeBaseController::~RideModeBaseController() {
  // ClearAll normally did this; a controller dropped without it leaves nothing subscribed.
  RideManager::onFinishReached.Remove(finishKey());
  UnsubscribeSimulator();
}

// Undoes whichever subscription OnSetRidingState made: through the car reference, which reads as
// null once the car is destroyed, or through the raw sim_ pointer, which is touched only while its
// life token is unexpired. Both are cleared, so a second call does nothing.
void RideModeBaseController::UnsubscribeSimulator() {
  if (auto* car = simCar_.get()) car->carPositionSim()->onStateUpdatedLate.Remove(simKey());
  simCar_ = nullptr;
  if (sim_ && !simLife_.expired()) sim_->onStateUpdatedLate.Remove(simKey());
  sim_ = nullptr;
}

// trackConfig_ is a bare pointer, so it is handed out only while trackConfigObject_ tests true.
// Set and clear the two together.
TrackConfigHolder* RideModeBaseController::trackConfigHolder() const {
  return trackConfigObject_ ? trackConfig_ : nullptr;
}

// Pairs the vehicle layer with itself, so cars pass through one another; the other layer pairs are
// left as they are.
void RideModeBaseController::SetupCarsCollision() {
  const int layer = GlobalOverallSettings()->layerVehicle();
  eng::Physics::IgnoreLayerCollision(layer, layer, true);
}

void RideModeBaseController::OnFinishReached() {
  if (m_rideManager) m_rideManager->SetState(RideManager::RideState::rideFinished);
}

// The handle is kept so that ClearAll can stop a load still in progress.
void RideModeBaseController::OnSetLoadingState() {
  eng::Log::Info("OnSetLoadingState");
  loadRoutine_ = TimeHelper::RunCoroutine(LoadTrack());
}

eng::Routine RideModeBaseController::LoadTrack() {
  // Taken before the first suspension. The controller may be destroyed while the routine waits, so
  // the token is checked after each wait before any member is touched.
  std::weak_ptr<int> life = lifeToken();
  track_ = m_db ? m_db->GetTrackById(m_gdManager ? m_gdManager->lastSelectedTrackId() : -1) : nullptr;
  if (!track_) {
    eng::Log::Error("LoadTrack: no track with id " +
                    std::to_string(m_gdManager ? m_gdManager->lastSelectedTrackId() : -1));
    // Each early exit goes through here because the routine then never reaches FinalizeLoadTrack,
    // which would otherwise hide the loading screen.
    LeaveForMissingConfig();
    co_return;
  }
  SetupRideDuration();
  SetupTrackConfig();
  // The template loads in its own routine and is polled once per frame. A template that cannot be
  // found is only logged there, so the load still goes on without it.
  auto templateLoad = TimeHelper::RunCoroutine(LoadRideModeTemplate(track_));
  while (templateLoad && !templateLoad->done()) {
    co_await eng::NextFrame{};
    if (life.expired()) co_return;
  }
  // Read after the wait rather than before it, since the configuration object has to exist now.
  // Null also covers no matching configuration and one that failed IsValid.
  TrackConfigHolder* config = trackConfigHolder();
  if (!config) {
    LeaveForMissingConfig();
    co_return;
  }
  if (m_checkPointManager) m_checkPointManager->SetupCheckPoints(config->checkPointsTransform());
  std::vector<eng::Transform*> markers = config->spawnMarkerTransforms();
  if (markers.empty()) {
    eng::Log::Error("Track config " + track_->configPrefabName + " has no spawn markers");
    LeaveForMissingConfig();
    co_return;
  }
  // The first marker is the single-player start. The car must exist before
  // OnTrackIsLoadedInternal, which hands its pointer to the zones checker.
  if (m_rideManager) m_rideManager->RespawnPlayerVehicle(markers.front());
  co_await eng::WaitForSeconds{1.0f};
  if (life.expired()) co_return;
  // Runs before FinalizeLoadTrack, so handlers of onTrackLoaded find the zones checker already
  // built.
  OnTrackIsLoadedInternal();
  if (m_rideManager) m_rideManager->FinalizeLoadTrack();
}

void RideModeBaseController::LeaveForMissingConfig() {
  States::HideLoadingScreen();
  // The message may be closed after the ride has gone, so the callback holds a reference that can
  // read as null, not this.
  eng::Ref<RideManager> ride(m_rideManager.get());
  RideNeighbours::screens().ShowMessage(std::string(kMissingConfigHeader), std::string(kMissingConfigMessage), [ride] {
    if (RideManager* r = ride.get()) r->ExitFromRaceToGarage();
  });
}

// The racing line is placed only in tutorial mode on tracks 0 and 8. It is optional: an exception
// from this part is logged and does not stop the load from being finalized.
void RideModeBaseController::OnTrackIsLoadedInternal() {
  MakeSpecialZonesChecker();
  try {
    if (RideNeighbours::services().IsTutorialModeActive() && track_ && (track_->id == 0 || track_->id == 8)) {
      if (!UtilsCommon::LoadAndSpawnTemplate(kPerfectLinePath, eng::Vector3::zero, eng::Quaternion::identity))
        eng::Log::Error("Perfect line not placed: " + std::string(kPerfectLinePath));
    }
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

// A null argument means the mode template's instance. Without an instance or a ride manager it
// returns early and any earlier checker stays; otherwise a new checker replaces it and the three
// handlers are bound afresh. The simulator and the spline may be passed as null.
void RideModeBaseController::MakeSpecialZonesChecker(eng::GameObject* zonesInstance) {
  eng::GameObject* instance = zonesInstance ? zonesInstance : rideModeTemplateInstance();
  RideManager* ride = m_rideManager.get();
  if (!instance || !ride) return;
  std::vector<SpecialZoneBase*> zones = instance->GetComponentsInChildren<SpecialZoneBase>();
  TrackConfigHolder* config = trackConfigHolder();
  SplinePointsHolder* holder = config ? config->splinePointsHolderScript() : nullptr;
  auto* drift = ride->driftPointsController();
  spZonesChecker_ = std::make_unique<SpecialZonesChecker>(ride->playerVehicleInst(),
                                                          drift ? drift->carPositionSim() : nullptr, std::move(zones),
                                                          holder ? holder->GetSpline() : nullptr);
  spZonesChecker_->onEnterSpecialZone.Add(zoneKey(), [this](SpecialZoneBase* z) { OnEnterSpecialZone(z); });
  spZonesChecker_->onStaySpecialZone.Add(zoneKey(), [this](SpecialZoneBase* z, float d) { OnStaySpecialZone(z, d); });
  spZonesChecker_->onExitSpecialZone.Add(zoneKey(), [this](SpecialZoneBase*, float) { OnExitSpecialZone(); });
}

void RideModeBaseController::OnEnterSpecialZone(SpecialZoneBase* zone) {
  currentSpecialZone_ = zone;
  // Each entry refills the whole bonus, so whatever was left from the previous zone is neither
  // carried over nor lost to the next one.
  wholeZoneMultIncrementLeft = wholeZoneMultIncrement;
  if (auto* drift = m_rideManager ? m_rideManager->driftPointsController() : nullptr) ++drift->totalDriftZonesHitCounter;
}

// Spreads the multiplier bonus over the zone by distance, at a rate of 2.0 per full length, until
// the budget set on entry is spent. In a zone 40 long, a step of 5 asks for 2 * 5 / 40 = 0.25;
// with only 0.1 left, 0.1 is added and later steps return at once. A missing zone or a length not
// above 0 counts as 10, which also avoids dividing by zero.
void RideModeBaseController::OnStaySpecialZone(SpecialZoneBase* zone, float metres) {
  if (wholeZoneMultIncrementLeft <= 0) return;
  const float length = zone && zone->length > 0 ? zone->length : 10.0f;
  const float increment = std::min(wholeZoneMultIncrementLeft, 2.0f * metres / length);
  wholeZoneMultIncrementLeft -= increment;
  if (auto* drift = m_rideManager ? m_rideManager->driftPointsController() : nullptr) drift->activeDP.mult += increment;
}

void RideModeBaseController::OnExitSpecialZone() { currentSpecialZone_ = nullptr; }

// Tells the checker whether the car is drifting at this moment; the checker's events then call the
// three zone handlers above.
void RideModeBaseController::ProcessSpecialZones() {
  RideManager* ride = m_rideManager.get();
  auto* drift = ride ? ride->driftPointsController() : nullptr;
  if (!spZonesChecker_ || !drift) return;
  spZonesChecker_->UpdateState(drift->currentDriftState == RideManager::DriftPointsController::DriftState::DRIFT);
}

// A positive duration on the track wins, then the common settings, then the built-in default of
// CommonSettings. With a common value of 90 and a track value of 0, the ride gets 90 seconds.
void RideModeBaseController::SetupRideDuration() {
  const CommonSettings* common = m_db ? m_db->GetCommonSettings() : nullptr;
  rideLeftTime_ = common ? common->commonRideDurationSeconds : CommonSettings{}.commonRideDurationSeconds;
  if (track_ && track_->rideDurationSeconds > 0) rideLeftTime_ = track_->rideDurationSeconds;
  if (m_rideManager) m_rideManager->SetTotalLapsCount(track_ ? track_->lapsCount : 1);
}

// Picks the configuration whose object name equals the track's configPrefabName and destroys those
// with other names. track_ must be set, as LoadTrack ensures before calling.
void RideModeBaseController::SetupTrackConfig() {
  trackConfig_ = nullptr;
  trackConfigObject_ = nullptr;
  // A generated track scene carries its configurations as plain object trees under "TrackConfigs":
  // each gets its configuration component first.
  if (eng::GameObject* root = eng::World::current().Find(TrackLayout::kConfigs))
    for (int i = 0; i < root->transform()->childCount(); ++i)
      AttachTrackConfig(root->transform()->GetChild(i)->gameObject());
  // Collected after the loop above, so configurations that have just received their component can
  // be found too.
  std::vector<TrackConfigHolder*> configs = RideNeighbours::trackConfigs();
  // Visited from the last found to the first, so with several matches the first found is kept.
  for (auto it = configs.rbegin(); it != configs.rend(); ++it) {
    eng::GameObject* go = (*it)->gameObject();
    if (!go) continue;
    if (go->name() != track_->configPrefabName) {
      eng::Destroy(go);
      continue;
    }
    trackConfig_ = *it;
    trackConfigObject_ = go;
  }
  if (!trackConfig_) {
    eng::Log::Error("Some trouble with configs! cant find config " + track_->name);
  } else if (!trackConfig_->IsValid()) {
    // A spline that cannot be read (too few knots, a knot without its handles or inactive) would be
    // read out of range later: the ride takes the missing-configuration path instead.
    trackConfig_ = nullptr;
    // With both fields cleared, trackConfigHolder() returns null and LoadTrack leaves by its
    // missing-configuration exit.
    trackConfigObject_ = nullptr;
  }
}

eng::Routine RideModeBaseController::LoadRideModeTemplate(const TrackMeta* track) {
  // An empty path is a valid setup: the track has no mode template, and the load continues without
  // one.
  if (!track || track->rideModePrefabPath.empty()) co_return;
  // Copied into the coroutine's frame, so the path used after the suspension does not depend on
  // the track record.
  const std::string path = track->rideModePrefabPath;
  std::weak_ptr<int> life = lifeToken();
  co_await eng::NextFrame{};  // templates build on first use; the load finishes on a later frame
  if (life.expired()) co_return;
  eng::GameObject* original = eng::World::current().GetTemplate(path);
  if (!original) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Prefab at {0} is null!", path));
    co_return;
  }
  rideModeTemplateInstance_ = eng::World::current().Instantiate(original);
}

void RideModeBaseController::OnSetStartCountDownState() {
  ShowRidePanels();
  eng::Log::Info("OnSetStartCountDownState");
  RideManager* ride = m_rideManager.get();
  eng::GameObject* countDown = ride ? ride->startCountDownObject.get() : nullptr;
  StartCountDownAnimator* animator = nullptr;
  if (countDown) {
    countDown->SetActive(true);
    animator = countDown->GetComponent<StartCountDownAnimator>();
  }
  eng::Ref<RideManager> rideRef(ride);
  eng::Ref<eng::GameObject> countDownRef(countDown);
  // Used by both branches below. It holds references because the scene may be gone when it runs,
  // and it hides the countdown object before changing state.
  auto onCountedDown = [rideRef, countDownRef] {
    if (eng::GameObject* go = countDownRef.get()) go->SetActive(false);
    if (RideManager* r = rideRef.get()) r->SetState(RideManager::RideState::riding);
  };
  if (animator) {
    animator->InitStartCountDown(startCountDownTicks_, onCountedDown);
  } else {
    eng::Log::Error("OnSetStartCountDownState: no start countdown animator");
    TimeHelper::AddCallback(0.1f, onCountedDown);
  }
  // Clears the steering target so that input from before the countdown does not carry into the
  // start.
  if (auto* input = DI::DependencyInjector::Resolve<InputManager>()) input->SetSteerTarget(0);
}

void RideModeBaseController::ShowRidePanels() {
  IRideScreens& screens = RideNeighbours::screens();
  screens.Show("MiniMapPanel");
  screens.Show("RideTopPanel");
  screens.Show("InputPanel");
}

void RideModeBaseController::OnSetRidingState() {
  eng::Log::Info("OnSetRidingState");
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  // Stamped before the cars are released, since GetRideDuration measures from this moment.
  ride->m_ridingStartTime = ride->WallClockNowMs();
  ride->UnfreezeAllVehiclesOnStart();
  // The local car's position simulator, as the drift scorer has it; the car component's own
  // simulator while the scorer has none.
  auto* drift = ride->driftPointsController();
  if (CarPositionSimulator* sim = drift ? drift->carPositionSim() : nullptr) {
    sim->onStateUpdatedLate.Add(simKey(), [this] { OnCarSimPositionUpdated(); });
    sim_ = sim;
    // sim_ is a raw pointer to an object owned elsewhere; this token is how UnsubscribeSimulator
    // knows whether it still exists.
    simLife_ = sim->lifeToken();
  } else if (RideManager::MainVehicleScript* car = ride->playerMainVehicleScript()) {
    car->carPositionSim()->onStateUpdatedLate.Add(simKey(), [this] { OnCarSimPositionUpdated(); });
    simCar_ = car;
  }
}

// The subscription outlasts the riding state, so the check keeps zones from adding to the score
// after the finish.
void RideModeBaseController::OnCarSimPositionUpdated() {
  if (m_rideManager && m_rideManager->currentRideState() == RideManager::RideState::riding) ProcessSpecialZones();
}

void RideModeBaseController::OnSetRideFinishedState() {
  eng::Log::Info("OnSetRideFinishedState");
  DelayedMuteMainCarAfterFinish();
  RideManager* ride = m_rideManager.get();
  if (ride) {
    // Fixed here because the wall clock keeps running while the finish panel is open.
    ride->rideDurationFinal = ride->GetRideDuration();
    auto* drift = ride->driftPointsController();
    // A drift still running at the finish is closed before ShowFinishPanel, so the panel opens
    // with no drift left in progress.
    if (drift && drift->currentDriftState == RideManager::DriftPointsController::DriftState::DRIFT)
      drift->FinishCurrentDrift();
  }
  ShowFinishPanel();
  States::HideLoadingScreen();
}

// The car is looked up when the timer fires, two seconds later, not captured now: it may have been
// replaced or destroyed by then, or have no sound.
void RideModeBaseController::DelayedMuteMainCarAfterFinish() {
  eng::Log::Info("DelayedMuteMainCarAfterFinish");
  eng::Ref<RideManager> ride(m_rideManager.get());
  TimeHelper::AddCallback(2.0f, [ride] {
    eng::Log::Info("DelayedMuteMainCarAfterFinish #2");
    RideManager* r = ride.get();
    RideManager::MainVehicleScript* car = r ? r->playerMainVehicleScript() : nullptr;
    if (!car || !car->hasCarSound()) return;
    eng::Log::Info("DelayedMuteMainCarAfterFinish #3");
    car->Mute(true, true);
  });
}

void RideModeBaseController::ShowFinishPanel() {
  RideNeighbours::screens().Show("RideFinishedPanel");
  CheckIfNeedToShowNewLeagueReward();
}

// Shows one queued reward per call, and closing its panel calls this again until the queue is
// empty. With two rewards queued, the first close opens the second panel and the second close
// opens nothing.
void RideModeBaseController::CheckIfNeedToShowNewLeagueReward() {
  UserDataController* user = m_gdManager ? m_gdManager->userDataController() : nullptr;
  if (!user || user->gainedLegueUpRewards.empty()) return;
  // Copied, because the erase on the next line destroys the queue's own element. A holder without
  // a reward is shown as 0 soft and 0 hard.
  UserDataController::LeagueUpRewardHolder data = user->gainedLegueUpRewards.front();
  user->gainedLegueUpRewards.erase(user->gainedLegueUpRewards.begin());
  const int soft = data.reward ? data.reward->soft : 0;
  const int hard = data.reward ? data.reward->hard : 0;
  eng::Log::Info(ExtensionsCommon::TryFormat("!!!!!!!!!!!! data.reward.soft ={0} data.reward.hard={1}", soft, hard));
  EarnedRewardArgs args;
  args.softCurrency = soft;
  args.hardCurrency = hard;
  args.carId = -1;
  args.bpExp = 0;
  args.isBlueprint = true;
  args.showMembership = false;
  args.leagueUnlocked = true;
  args.seasonReward = false;
  args.showBPPremium = false;
  // Each close takes the next queued reward; a close after the ride has gone does nothing.
  RideNeighbours::screens().ShowRewardPanel(args, [life = lifeToken(), this] {
    if (!life.expired()) CheckIfNeedToShowNewLeagueReward();
  });
}

void RideModeBaseController::UpdateState() { ProcessRideLeftTime(eng::Time::deltaTime()); }

void RideModeBaseController::ProcessRideLeftTime(float deltaTime) {
  RideManager* ride = m_rideManager.get();
  if (!ride || !ride->isRideTimeLimited() || ride->currentRideState() != RideManager::RideState::riding ||
      rideLeftTime_ <= 0)
    return;
  rideLeftTime_ -= deltaTime;
  if (rideLeftTime_ <= 0) {
    rideLeftTime_ = 0;
    OnRideTimeEnded();
  }
}

void RideModeBaseController::OnRideTimeEnded() {
  // Set before SetState, which runs the finish handler and opens the panel within the call, so
  // code reached from there can already see the timeout.
  rideFinishedByTimeout_ = true;
  if (m_rideManager) m_rideManager->SetState(RideManager::RideState::rideFinished);
}

void RideModeBaseController::MuteAllCars() {
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  for (const auto& v : ride->allVehicles())
    if (auto* car = v.get(); car && car->hasCarSound()) car->Mute(true, false);
}

// Adds time only while some is left; once the clock has reached 0 a bonus cannot restart it.
void RideModeBaseController::IncreaseTimeLeft(float seconds) {
  if (rideLeftTime_ > 0) rideLeftTime_ += seconds;
}

// Detaches the controller from everything that could still call it and stops an unfinished load.
// The destructor repeats part of this harmlessly, since the simulator fields are null by then.
void RideModeBaseController::ClearAll() {
  RideManager::onFinishReached.Remove(finishKey());
  if (spZonesChecker_) {
    spZonesChecker_->onEnterSpecialZone.Remove(zoneKey());
    spZonesChecker_->onStaySpecialZone.Remove(zoneKey());
    spZonesChecker_->onExitSpecialZone.Remove(zoneKey());
  }
  UnsubscribeSimulator();
  if (loadRoutine_) TimeHelper::RemoveCoroutine(loadRoutine_);
}

}  // namespace game
