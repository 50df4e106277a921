/*
 * Runs the tutorial ride: it turns the ride's start, trigger points, drift points, speed and
 * finish into events for the tutorial script, and reports the result to the server. Once the track
 * is loaded, a routine brings in the clipping zones hidden, and the script later shows them
 * through the small ride object registered at construction. While riding, the frame update sends
 * its periodic events from one shared parameter table. At the finish the running drift is closed,
 * the result sent, the tutorial marked finished and the last event sent, in that order.
 */
#include "game/ride/ride_mode_tutorial_controller.h"

#include <cmath>
#include <exception>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/content/db.h"
#include "game/content/track_meta.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/online/battle/server_battle_manager.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/garage_canvas_flags.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/ride/tutorial_point_holder.h"

namespace game {
namespace {

constexpr std::string_view kPerfectLinePath = "Prefabs/Tracks/TrackPort/Port_perfect_line";

// The ride's car component gives its ridden distance and its vehicle record once it has them.
template <class Car>
float RiddenMetres(const Car& car) {
  // Checked at compile time on the template parameter, so a car type without the member takes the
  // other branch instead of failing the build; its distance then counts as 0.
  if constexpr (requires { car.ridedDistance(); })
    return car.ridedDistance();
  else
    return 0.0f;
}

template <class Car>
std::optional<int> VehicleRecordId(const Car& car) {
  // An empty result lets the caller keep the car id it already has.
  if constexpr (requires { car.vehicleMeta().id; })
    return car.vehicleMeta().id;
  else
    return std::nullopt;
}

}  // namespace

// The flag is global and set at the tutorial's finish, so it would outlive the ride without this
// reset.
KV_JOIN_RESET("garage canvas flags", eng::ResetOrder::Game,
              [] { GarageCanvasFlags::showBattlePassPanelAfterTutorial = false; });

RideModeTutorialController::RideModeTutorialController() : RideModeBaseController(RideMode::TUTORIAL) {
  // Speed events share this table, so one sent before the first drift report carries 0 drift
  // points rather than no entry.
  dpParameters_.Set("driftPoints", 0.0f);
  DI::DependencyInjector::InjectObjectsInto(this);
  // The battle manager is looked up at each call, not captured here, so the tick follows whatever
  // the dependency holds when the result is built.
  currentLocalTick = [this] {
    ServerBattleManager* battle = serverBattleManager.get();
    return battle ? battle->currentLocalTick() : 0;
  };
  TutorialNeighbours::SetRide(&tutorialRide_);
}

RideModeTutorialController::~RideModeTutorialController() {
  TutorialPointHolder::onUserEnterPoint.Remove(pointKey());
  TutorialNeighbours::ClearRide(&tutorialRide_);
}

// Answers true even when no zone instance exists, because the ride itself was reached.
bool RideModeTutorialController::TutorialRide::ShowClippingZones() {
  owner_.ShowClippingZones();
  return true;
}

void RideModeTutorialController::TutorialRide::ExitFromRaceToGarage() {
  if (RideManager* ride = owner_.m_rideManager.get())
    ride->ExitFromRaceToGarage();
  else
    eng::Log::Error("rideManager == null!");
}

void RideModeTutorialController::Send(ActivationConditionType event, const TutorialEventParameters* parameters) {
  if (TutorialManager* tutorial = m_tutorialManager.get()) tutorial->CheckAndProcessTutorialRideEvent(event, parameters);
}

void RideModeTutorialController::OnTrackIsLoadedInternal() {
  // The handler captures this controller, so both ClearAll and the destructor remove it by the
  // same key.
  TutorialPointHolder::onUserEnterPoint.Add(pointKey(),
                                            [this](const std::string& id) { OnUserEnterTutorialPoint(id); });
  // An exception from placing the perfect line is logged here and does not keep the clipping zones
  // from loading.
  try {
    TutorialManager* tutorial = m_tutorialManager.get();
    if (tutorial && tutorial->IsTutorialModeActive() && track_ && (track_->id == 0 || track_->id == 8)) {
      if (!UtilsCommon::LoadAndSpawnTemplate(kPerfectLinePath, eng::Vector3::zero, eng::Quaternion::identity))
        eng::Log::Error("Perfect line not placed: " + std::string(kPerfectLinePath));
    }
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
  zonesRoutine_ = TimeHelper::RunCoroutine(LoadAndHideClippingZones());
}

eng::Routine RideModeTutorialController::LoadAndHideClippingZones() {
  // The token is taken before the first suspension; the routine can resume after the controller is
  // gone.
  std::weak_ptr<int> life = lifeToken();
  TutorialManager* tutorial = m_tutorialManager.get();
  const std::string path =
      tutorial ? tutorial->tutorialData().tutorialRideDataHolder.tutorialClippingZonePrefabPath : std::string();
  if (path.empty()) {
    eng::Log::Error("tutorialClippingZonePrefab is null or empty!");
    co_return;
  }
  co_await eng::NextFrame{};  // templates build on first use; the load finishes on a later frame
  // Must stay ahead of any member access below, since an expired token means this object no longer
  // exists.
  if (life.expired()) co_return;
  eng::GameObject* original = eng::World::current().GetTemplate(path);
  if (!original) {
    eng::Log::Error("Tutorial clipping zones not found at " + path);
    co_return;
  }
  eng::GameObject* instance = eng::World::current().Instantiate(original, eng::Vector3::zero,
                                                                eng::Quaternion::identity);
  clippingZonesInstance_ = instance;
  // The clipping zones are this ride's drift zones, scored as the base scores the template's.
  MakeSpecialZonesChecker(instance);
  // Inactive, its zone colliders are off and its zones list none: no wheel probe finds a zone,
  // so nothing can be entered until the script shows them.
  instance->SetActive(false);
}

// Acts only on an instance that is already built; a call made before the routine has finished is
// not remembered.
void RideModeTutorialController::ShowClippingZones() {
  if (eng::GameObject* zones = clippingZonesInstance_.get()) zones->SetActive(true);
}

void RideModeTutorialController::OnSetRidingState() {
  RideModeBaseController::OnSetRidingState();
  Send(ActivationConditionType::RIDE_START, nullptr);
}

void RideModeTutorialController::OnUserEnterTutorialPoint(const std::string& pointId) {
  TutorialEventParameters parameters;
  parameters.Set("pointId", pointId);
  Send(ActivationConditionType::POINT_TRIGGER, &parameters);
}

void RideModeTutorialController::UpdateState() {
  // The time runs in every ride state. The state is read afterwards, so a change made during this
  // step already decides whether events go out this frame.
  ProcessRideLeftTime(eng::Time::deltaTime());
  RideManager* ride = m_rideManager.get();
  if (!ride || ride->currentRideState() != RideManager::RideState::riding) return;
  const int frame = eng::Time::frameCount();
  const auto* drift = ride->driftPointsController();
  // Frame 100 can send drift points (100 % 50 = 0) but no speed (100 % 51 = 49); frame 102 sends
  // speed only. The different periods keep the two events mostly on separate frames.
  if (drift && drift->activeDP.DP > kMinDriftPointsToReport && frame % kDriftPointsEventFrames == 0) {
    dpParameters_.Set("driftPoints", drift->activeDP.DP);
    Send(ActivationConditionType::ACTIVE_DRIFT_POINTS, &dpParameters_);
  }
  if (frame % kSpeedEventFrames == 0) {
    dpParameters_.Set("currentSpeed", ride->GetCurrentSpeedKMpH());
    Send(ActivationConditionType::ACTIVE_MIN_SPEED, &dpParameters_);
  }
}

void RideModeTutorialController::OnSetRideFinishedState() {
  RideModeBaseController::OnSetRideFinishedState();
  // The running drift is closed before the result is built, because the result reads the ride's
  // drift totals.
  if (RideManager* ride = m_rideManager.get())
    if (auto* drift = ride->driftPointsController()) drift->FinishCurrentDrift();
  SendTutorialBattleResult();
  if (TutorialManager* tutorial = m_tutorialManager.get()) tutorial->SetTutorialFinished();
  Send(rideFinishedByTimeout_ ? ActivationConditionType::RIDE_FINISHED_BY_TIMEOUT : ActivationConditionType::RIDE_FINISHED,
       nullptr);
  GarageCanvasFlags::showBattlePassPanelAfterTutorial = true;
}

void RideModeTutorialController::SendTutorialBattleResult() {
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  auto result = std::make_shared<ProtocolPayloads::BattleResultProxy>();
  const auto* drift = ride->driftPointsController();
  result->dp = ride->totalRideDP();
  result->comboPoints = drift ? drift->GetMaxComboMultForGUI() : 0;
  // The duration is counted in milliseconds and sent in seconds: 95500 becomes 95.5.
  result->time = float(ride->GetRideDuration().count()) / 1000.0f;
  // One past the local tick; with no tick source or no battle manager the tick is 0 and the id is
  // 1.
  result->lastDataId = (currentLocalTick ? currentLocalTick() : 0) + 1;
  // Whole seconds, fraction dropped: 12.9 is sent as 12.
  result->driftTimeSec = drift ? int(drift->totalRideDriftTime) : 0;
  result->driftZoneHits = drift ? drift->totalDriftZonesHitCounter : 0;
  result->lapsRidden = ride->totalLapsCount();
  // The last selected car is only the fallback. The record of the car actually driven replaces it
  // when there is one, and 0 is left when neither is known.
  int carId = m_gdManager ? m_gdManager->lastSelectedCarId() : 0;
  if (const auto* car = ride->playerMainVehicleScript()) {
    result->rodeDistanceMeters = int(RiddenMetres(*car));
    if (std::optional<int> id = VehicleRecordId(*car)) carId = *id;
  }
  auto payload = std::make_shared<ProtocolPayloads::TutorialBattleResultProxy>(
      track_ ? track_->trackIdToSendFromTutorial : 0, carId, result);
  // The connection's protocol; without a connection manager the director's (the same one in the game).
  Protocol* protocol = serverManager ? &serverManager->protocol() : m_gdManager ? &m_gdManager->protocol() : nullptr;
  if (!protocol) {
    eng::Log::Error("Tutorial result not sent: no server connection");
    return;
  }
  protocol->tutorialBattleResultRequest().Request(payload);
}

void RideModeTutorialController::ClearAll() {
  RideModeBaseController::ClearAll();
  TutorialPointHolder::onUserEnterPoint.Remove(pointKey());
  // Stops a zone load that is still waiting for its frame, so it cannot place zones after the ride
  // was cleared.
  if (zonesRoutine_) TimeHelper::RemoveCoroutine(zonesRoutine_);
}

}  // namespace game
