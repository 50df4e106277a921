/*
 * Runs one ride: its state, the list of cars, the player's car, pickups, scoring and the ride's
 * events. OnEnable injects dependencies and creates the drift scorer; Start creates the controller
 * for the selected mode and enters the loading state. From then on SetState calls the controller's
 * handler for the new state and then tells the listeners. The track configuration is reached
 * through that controller, so spawning at markers and returning a car to the track need one that
 * has it. Cars, whether the player's or a battle participant's, come from the vehicle factory and
 * are tracked in allVehicles_.
 */
#include "game/ride/ride_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/content/db.h"
#include "game/content/on_track_pickup_meta.h"
#include "game/content/track_meta.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/progress/cars_controller.h"
#include "game/core/settings_manager.h"
#include "game/core/states/states.h"
#include "game/core/utils_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/extensions.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ai_test_script.h"
#include "game/physics/input_data_holder.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/bezier_spline_nm.h"
#include "game/ride/spline_points_holder.h"
#include "game/core/panel_names.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/track_config_holder.h"
#include "game/ride/ride_mode_base_controller.h"

namespace game {

// The screens shown here by name.
KV_PANEL_NAMES(kRideManagerScreens, "RideManager", "TrackLoadingInfoPanel", "RidePauseMenuPanel");
namespace {

// The events and the scorer's finder are static and outlive a ride manager, so they are emptied on
// reset. A null finder lets the next OnEnable install the default one.
KV_JOIN_RESET("ride events", eng::ResetOrder::Game, [] {
  RideManager::onUserVehicleCreated.Clear();
  RideManager::onTrackLoaded.Clear();
  RideManager::onStateChanged.Clear();
  RideManager::onNewLapStarted.Clear();
  RideManager::onFinishReached.Clear();
  DriftPointsController::scoredCarOf = nullptr;
});

// The drift scorer scores the local car through its car component.
IDriftScoredCar* ScoredCarOf(BaseVehicle* car) {
  return car ? car->gameObject()->GetComponent<MainVehicleScript>() : nullptr;
}

// The left and top edges count as inside and the right and bottom ones do not, so two adjoining
// rectangles never both claim a point.
bool Inside(const eng::Rect& r, const eng::Vector2& guiPoint) {
  return guiPoint.x >= r.xMin() && guiPoint.x < r.xMax() && guiPoint.y >= r.yMin() && guiPoint.y < r.yMax();
}

// The mouse in immediate-mode coordinates: pixels from the top left.
eng::Vector2 GuiMouse() {
  eng::Vector2 m = eng::Input::mousePosition();
  // Input counts y from the bottom: on a screen 1080 high, a mouse y of 1000 becomes 80.
  return {m.x, float(eng::Screen::height()) - m.y};
}

}  // namespace

RideManager::RideManager() : wallClock_(std::make_shared<eng::SystemUtcClock>()) {}
RideManager::~RideManager() = default;

// Null brings back the system clock. With the constructor's default this keeps wallClock_
// non-null, which WallClockNowMs relies on.
void RideManager::SetWallClock(std::shared_ptr<eng::UtcClock> clock) {
  wallClock_ = clock ? std::move(clock) : std::make_shared<eng::SystemUtcClock>();
}
long long RideManager::WallClockNowMs() const { return wallClock_->NowMs(); }

// ---- lifecycle ----

void RideManager::OnEnable() {
  DI::DependencyInjector::UpdateRegisteredObject(this);
  DI::DependencyInjector::MakeDependenciesInjected(this);
  // The scorer takes the car component of the local car unless a test has given it another finder.
  if (!DriftPointsController::scoredCarOf) DriftPointsController::scoredCarOf = ScoredCarOf;
  // Created once, so disabling and enabling the component again keeps the points already scored.
  if (!driftPointsController_) driftPointsController_ = std::make_unique<DriftPointsController>(driftPointsParams);
  trackIsLoaded_ = false;
}

void RideManager::Start() {
  allVehicles_.clear();
  // Comes before the mode is read, because m_gdManager is used on the next line; without it the
  // ride falls back to time attack.
  DI::DependencyInjector::MakeDependenciesInjected(this);
  RideMode mode = m_gdManager ? m_gdManager->lastSelectedRideMode() : RideMode::TIME_ATTACK;
  rideModeController_ = RideModeBaseController::CreateRideModeController(mode);
  RideNeighbours::screens().Show("TrackLoadingInfoPanel");
  // The table must be full and the controller created before the SetState below, which would
  // otherwise find no handler for the loading state.
  stateTransitions_.clear();
  stateTransitions_.emplace_back(RideState::loading, &RideModeBaseController::OnSetLoadingState);
  stateTransitions_.emplace_back(RideState::startCountDown, &RideModeBaseController::OnSetStartCountDownState);
  stateTransitions_.emplace_back(RideState::riding, &RideModeBaseController::OnSetRidingState);
  stateTransitions_.emplace_back(RideState::rideFinished, &RideModeBaseController::OnSetRideFinishedState);
  SetState(RideState::loading);
  RideNeighbours::services().TryLoadInterstitial(true);
}

void RideManager::Update() {
  if (rideModeController_) rideModeController_->UpdateState();
  if (driftPointsController_) driftPointsController_->UpdateState();
  if (eng::Input::GetKeyDown("f10")) showDebugButtons = !showDebugButtons;
}

void RideManager::OnGUI() {
  if (m_rideState != RideState::riding || !showDebugButtons) {
    // Cleared here too, so a drift held by the debug button does not stay on when riding ends or
    // the buttons are hidden.
    debugDriftIsOn_ = false;
    return;
  }
  const eng::Vector2 mouse = GuiMouse();
  // The drift area acts for as long as the button is held, while the finish button acts once, on
  // release.
  debugDriftIsOn_ = eng::Input::GetMouseButton(0) && Inside(dpRect, mouse);
  if (eng::Input::GetMouseButtonUp(0) && Inside(kFinishButtonRect, mouse)) SetState(RideState::rideFinished);
}

void RideManager::OnApplicationPause(bool paused) {
  // Reacts to losing the application, not to its return, and only while riding; a game that is
  // already paused does not get the menu shown again.
  if (!paused || m_rideState != RideState::riding) return;
  if (m_gdManager && m_gdManager->isPaused()) return;
  RideNeighbours::screens().Show("RidePauseMenuPanel");
}

void RideManager::OnDestroy() {
  // The other static events keep their subscribers when the manager is destroyed.
  onTrackLoaded.Clear();
  if (rideModeController_) rideModeController_->ClearAll();
  if (driftPointsController_) driftPointsController_->ClearAll();
  DI::DependencyInjector::RemoveObject(this);
}

// ---- state ----

void RideManager::SetState(RideState state) {
  // Stored first, so the handler and the listeners already read the new state. Setting the current
  // state again is not filtered out: its handler and the event run once more.
  m_rideState = state;
  for (auto& [s, handler] : stateTransitions_)
    if (s == state && rideModeController_) (rideModeController_.get()->*handler)();
  // Passes the field and not the argument: if the handler has itself moved the state on, listeners
  // get the newer one.
  onStateChanged.Invoke(m_rideState);
}

// Anything below 2, zero and negatives included, becomes a single lap.
void RideManager::SetTotalLapsCount(int lapsCount) { totalLapsCount_ = lapsCount < 2 ? 1 : lapsCount; }

void RideManager::FinalizeLoadTrack() {
  // Set before the event, so subscribers already find the track marked as loaded; the loading
  // screen is hidden after they have been called.
  trackIsLoaded_ = true;
  Extensions::SafeCall(onTrackLoaded);
  States::HideLoadingScreen();
  eng::Log::Info("LoadTrack ends");
}

std::chrono::milliseconds RideManager::GetRideDuration() const {
  return std::chrono::milliseconds(WallClockNowMs() - m_ridingStartTime);
}

// ---- cars ----

void RideManager::AddVehicle(MainVehicleScript* vehicle) { allVehicles_.emplace_back(vehicle); }

// The old car goes first, whatever follows. If the vehicle or the marker is then missing, or the
// factory returns nothing, the player is left without a car and both references stay null.
void RideManager::RespawnPlayerVehicle(eng::Transform* spawnMarker) {
  if (MainVehicleScript* old = playerMainVehicleScript_.get()) {
    // The destroyed car leaves the list with its object.
    std::erase_if(allVehicles_, [old](const eng::Ref<MainVehicleScript>& v) { return v.get() == old; });
    eng::Destroy(old->gameObject());
  } else if (BaseVehicle* car = playerVehicleInst_.get()) {
    eng::Destroy(car->gameObject());
  }
  // Reset before the early returns below, so none of them leaves a reference to the destroyed car.
  playerVehicleInst_ = nullptr;
  playerMainVehicleScript_ = nullptr;
  const int carId = m_gdManager ? m_gdManager->lastSelectedCarId() : -1;
  const VehicleMeta* meta = m_db ? m_db->GetVehicleById(carId) : nullptr;
  if (!meta || !spawnMarker) {
    eng::Log::Error("RespawnPlayerVehicle: no vehicle " + std::to_string(carId) + (spawnMarker ? "" : " or no marker"));
    return;
  }
  CarsController* cars = ExtensionsCommon::carsController();
  BaseVehicle* car = RideNeighbours::vehicleFactory().CreateVehicle(*meta, spawnMarker->position(),
                                                                    spawnMarker->rotation(), true,
                                                                    cars ? cars->GetCarData(carId) : nullptr);
  if (!car) return;
  // The references and the list are filled before the event, so its subscribers can reach the new
  // car through the manager.
  playerVehicleInst_ = car;
  playerMainVehicleScript_ = car->gameObject()->GetComponent<MainVehicleScript>();
  if (playerMainVehicleScript_) AddVehicle(playerMainVehicleScript_.get());
  Extensions::SafeCall(onUserVehicleCreated, car);
}

// Uses the first spawn marker, and does nothing when the track has none. The car is unfrozen
// straight away, as no countdown follows to do it.
void RideManager::ResetSpawnPlayerVehicle() {
  TrackConfigHolder* config = trackConfigHolder();
  std::vector<eng::Transform*> markers = config ? config->spawnMarkerTransforms() : std::vector<eng::Transform*>{};
  if (markers.empty()) return;
  RespawnPlayerVehicle(markers.front());
  if (BaseVehicle* car = playerVehicleInst_.get()) car->SetIsFrozen(false);
}

// Puts the existing car back at the nearest point of the track's spline, facing along it, without
// creating a new one.
void RideManager::RespawnVehicleOnTrack() {
  BaseVehicle* car = playerVehicleInst_.get();
  TrackConfigHolder* config = trackConfigHolder();
  SplinePointsHolder* holder = config ? config->splinePointsHolderScript() : nullptr;
  BezierSplineNM* spline = holder ? holder->GetSpline() : nullptr;
  // A spline can only have come through config, so config is known to be non-null in the fallback
  // below.
  if (!car || !spline) return;
  eng::Transform* t = car->transform();
  const float at = spline->GetNearestT(t->position());
  const eng::Vector3 point = spline->GetPoint(at);
  // Without this the car would carry its old speed and spin on from the new place.
  if (eng::Rigidbody* body = car->rigidbody()) {
    body->SetVelocity(eng::Vector3::zero);
    body->SetAngularVelocity(eng::Vector3::zero);
  }
  // Looks for the ground from above: for a spline point at height 20 the ray starts at 120 and
  // ends at -880.
  if (auto hit = eng::Physics::Raycast(point + eng::Vector3(0, 100, 0), eng::Vector3::down, 1000.0f)) {
    // The heading is the direction to a point slightly further along the spline, by 0.01 of its
    // parameter.
    t->SetRotation(eng::Quaternion::LookRotation(spline->GetPoint(at + 0.01f) - point, eng::Vector3::up));
    t->SetPosition(hit->point);
  } else if (eng::GameObject* marker = config->GetSpawnMarkerById(0)) {
    t->SetRotation(marker->transform()->rotation());
    t->SetPosition(marker->transform()->position());
  }
  // Lifts the car a little so that it drops onto the surface instead of starting inside it. This
  // applies after the ray hit and the marker fallback alike.
  t->SetPosition(t->position() + eng::Vector3(0, 0.5f, 0));
}

RideManager::MainVehicleScript* RideManager::SpawnRealMultPlayerVehicle(
    const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player) {
  TrackConfigHolder* config = trackConfigHolder();
  std::vector<eng::Transform*> markers = config ? config->spawnMarkerTransforms() : std::vector<eng::Transform*>{};
  if (markers.empty() || !player) {
    eng::Log::Error("SpawnRealMultPlayerVehicle: no spawn markers or no player");
    return nullptr;
  }
  const int count = static_cast<int>(markers.size());
  // The double modulo keeps the index in range for negative numbers too: with 4 markers, player 5
  // gets marker 1 and player -1 gets marker 3. Players whose numbers differ by the marker count
  // share a marker.
  const int index = ((player->playerNum % count) + count) % count;
  return SpawnRealMultPlayerVehicle(markers[index]->position(), markers[index]->rotation(), player);
}

// Returns null both when the factory makes no car and when the car lacks the car component; in the
// second case the car exists but is not in the list.
RideManager::MainVehicleScript* RideManager::SpawnRealMultPlayerVehicle(
    const eng::Vector3& position, const eng::Quaternion& rotation,
    const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& player) {
  BaseVehicle* car = RideNeighbours::vehicleFactory().CreateVehicle(player, position, rotation);
  if (!car) return nullptr;
  auto* script = car->gameObject()->GetComponent<MainVehicleScript>();
  // The local player's references are set before the car is listed and announced, so event
  // subscribers see a complete state.
  if (player && player->isYou) {
    playerVehicleInst_ = car;
    playerMainVehicleScript_ = script;
  }
  if (script) AddVehicle(script);
  if (player && player->isYou) {
    Extensions::SafeCall(onUserVehicleCreated, car);
    if (m_gdManager && m_gdManager->CHEAT_AI_TEST_DRIVE) {
      car->gameObject()->AddComponent<AITestScript>();
      // Switched off once used, so the test driver is added to one car per request.
      m_gdManager->CHEAT_AI_TEST_DRIVE = false;
    }
  }
  return script;
}

// Removes each listed car with that player number. Entries whose car is gone or has no player info
// are left in place.
void RideManager::DestroyVehicle(int playerNum) {
  std::erase_if(allVehicles_, [playerNum](const eng::Ref<MainVehicleScript>& v) {
    MainVehicleScript* s = v.get();
    if (!s || !s->playerInfoProxy() || s->playerInfoProxy()->playerNum != playerNum) return false;
    // Destroying inside the predicate is sound because erase_if tests each element exactly once.
    eng::Destroy(s->gameObject());
    return true;
  });
}

void RideManager::DestroyVehicle(MainVehicleScript* vehicle) {
  if (!vehicle) return;
  // Taken off the list before the object is destroyed, so the list holds no entry for it
  // afterwards.
  std::erase_if(allVehicles_, [vehicle](const eng::Ref<MainVehicleScript>& v) { return v.get() == vehicle; });
  eng::Destroy(vehicle->gameObject());
}

void RideManager::UnfreezeAllVehiclesOnStart() {
  for (const auto& v : allVehicles_)
    if (MainVehicleScript* s = v.get()) s->UnFreezePlanePosition();
}

void RideManager::SetAllVehiclesFrozen(bool frozen) {
  for (const auto& v : allVehicles_) {
    MainVehicleScript* s = v.get();
    BaseVehicle* car = s ? s->baseVehicle() : nullptr;
    if (!car) continue;
    car->SetIsFrozen(frozen);
    if (InputDataHolder* input = car->inputData) {
      // Freezing also forces both hand brakes on. Unfreezing clears the overrides instead of
      // setting them to false.
      input->forcedPermanentFrontHandbreak = frozen ? std::optional<bool>(true) : std::nullopt;
      input->forcedPermanentRearHandbreak = frozen ? std::optional<bool>(true) : std::nullopt;
    }
  }
}

float RideManager::GetCurrentSpeedKMpH() const {
  BaseVehicle* car = playerVehicleInst_.get();
  // From metres per second to km/h: 10 becomes 36.
  return car ? car->velocity().magnitude() * 3.6f : 0.0f;
}

bool RideManager::IsPlayersCollider(const eng::Collider* collider) const {
  BaseVehicle* car = playerVehicleInst_.get();
  if (!car || !collider) return false;
  // Compares the top of the collider's hierarchy, so colliders on the car's child objects count as
  // well. This needs the car to be a root object.
  return collider->transform()->root() == car->transform();
}

// ---- pickups ----

eng::GameObject* RideManager::SpawnOnTrackDrop(int onTrackDropDictId, const ProtocolPayloads::Vector3Proxy& position) {
  // An unknown id and a template that cannot be spawned end the same way: an error is logged and
  // null is returned.
  const OnTrackPickupMeta* meta = m_db ? m_db->GetOnTrackPickupById(onTrackDropDictId) : nullptr;
  eng::GameObject* spawned = nullptr;
  if (meta) {
    eng::Log::Info(ExtensionsCommon::TryFormat("id={0}, type={1}, prefabName={2}", meta->id,
                                               int(meta->type), meta->prefabName));
    spawned = UtilsCommon::LoadAndSpawnTemplate(meta->prefabName, eng::Vector3(position.x, position.y, position.z),
                                                eng::Quaternion::identity);
  }
  if (!spawned) eng::Log::Error("Cant spawn pickup with id=" + std::to_string(onTrackDropDictId));
  return spawned;
}

void RideManager::PlayGetOnTrackItem() {
  BaseVehicle* car = playerVehicleInst_.get();
  // Each piece is optional; without the sound, the car or the settings, or with sound switched
  // off, nothing is played.
  if (!getOnTrackItemsSound || !car || !m_settingsManager || !m_settingsManager->isSoundOn()) return;
  RideNeighbours::services().PlayOneShot(getOnTrackItemsSound, car->transform()->position(),
                                         m_settingsManager->soundVolume().GetValue());
}

// ---- scoring, time, events ----

int RideManager::totalRideDP() const { return driftPointsController_ ? driftPointsController_->totalRideDP : 0; }

int RideManager::totalRideDPForGUI() const {
  if (!driftPointsController_) return 0;
  // Adds the running drift to the banked total, dropping its fraction: 1200 banked and 345.9
  // active show as 1545.
  return driftPointsController_->totalRideDP + static_cast<int>(driftPointsController_->activeDP.DP);
}

void RideManager::IncreaseDriftComboMultiplayer(float value) {
  if (driftPointsController_) driftPointsController_->IncreaseDriftComboMultiplayer(value);
}

void RideManager::IncreaseTimeLeft(float seconds) {
  if (rideModeController_) rideModeController_->IncreaseTimeLeft(seconds);
}

bool RideManager::isRideTimeLimited() const {
  // Without game data the ride counts as limited. Training rides and multiplayer free roam have no
  // limit.
  if (!m_gdManager) return true;
  if (m_gdManager->lastSelectedIsTraningRide()) return false;
  return m_gdManager->lastSelectedRideMode() != RideMode::MULTIPLAYER_FREEROAM;
}

// Sends currentLap_ as it stands, so the lap has to be updated before this is called.
void RideManager::FireNewLapStartedEvent() { Extensions::SafeCall(onNewLapStarted, currentLap_); }
void RideManager::FireFinishReachedEvent() { Extensions::SafeCall(onFinishReached); }

void RideManager::SendBattleConcedeRequest() {
  RideNeighbours::services().SendBattleConcedeRequest();
}

void RideManager::ExitFromRaceToGarage() {
  // The pause is lifted before the state changes, so the garage is not entered with it still on.
  if (m_gdManager && m_gdManager->isPaused()) m_gdManager->SetPause(false);
  States::ChangeByName("GarageState");
}

// ---- the controller's ----

const TrackMeta* RideManager::track() const { return rideModeController_ ? rideModeController_->track() : nullptr; }
// Null until Start has created the mode controller, so callers have to check it.
TrackConfigHolder* RideManager::trackConfigHolder() const {
  return rideModeController_ ? rideModeController_->trackConfigHolder() : nullptr;
}
eng::GameObject* RideManager::rideModeTemplateInstance() const {
  return rideModeController_ ? rideModeController_->rideModeTemplateInstance() : nullptr;
}

eng::GameObject* RideManager::GetSkidSmokeTemplate(SkidSmokeType type) const {
  // The first entry for a surface wins, and a surface with no entry gives null.
  for (const SkidSmokeHolder& h : skidSmokes)
    if (h.smokeType == type) return h.smokeTemplate.get();
  return nullptr;
}

}  // namespace game
