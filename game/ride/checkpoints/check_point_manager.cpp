/*
 * Counts the checkpoints passed in a lap and decides whether the finish starts another lap or ends
 * the ride. SetupCheckPoints collects the checkpoint objects and subscribes to the handlers'
 * static event, which then drives OnPlayerEnterCP. The entered count and the reached list change
 * together and are cleared together, at setup and at each new lap.
 */
#include "game/ride/checkpoints/check_point_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/data/text_case.h"
#include "game/progress/gd_manager.h"
#include "game/ride/checkpoints/check_point_handler.h"
#include "game/ride/ride_manager.h"

namespace game {

void CheckPointManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }

void CheckPointManager::Start() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void CheckPointManager::OnDestroy() {
  CheckPointHandler::OnCheckPointEntered.Remove(this, &CheckPointManager::OnPlayerEnterCP);
  DI::DependencyInjector::RemoveObject(this);
}

void CheckPointManager::SetupCheckPoints(eng::Transform* holder) {
  m_checkpoints.clear();
  m_reachedCheckpoints.clear();
  if (holder) {
    // One entry per object: an object with several colliders is still one checkpoint (listed per
    // collider, its lap could never finish).
    for (eng::Collider* collider : holder->gameObject()->GetComponentsInChildren<eng::Collider>()) {
      if (!collider->enabled()) continue;
      eng::GameObject* go = collider->gameObject();
      if (std::any_of(m_checkpoints.begin(), m_checkpoints.end(), [go](const auto& c) { return c.get() == go; }))
        continue;
      m_checkpoints.emplace_back(go);
      // An object that already carries a handler keeps it; the others get one so that their
      // colliders can raise the event.
      if (!go->GetComponent<CheckPointHandler>()) go->AddComponent<CheckPointHandler>();
    }
  }
  // The event is static and setup may run again, so removing first prevents counting one entry
  // twice.
  CheckPointHandler::OnCheckPointEntered.Remove(this, &CheckPointManager::OnPlayerEnterCP);
  CheckPointHandler::OnCheckPointEntered.Add(this, &CheckPointManager::OnPlayerEnterCP);
  enteredCPCount_ = 0;
}

bool CheckPointManager::Reached(const eng::GameObject* checkPoint) const {
  return std::any_of(m_reachedCheckpoints.begin(), m_reachedCheckpoints.end(),
                     [checkPoint](const auto& c) { return c.get() == checkPoint; });
}

void CheckPointManager::OnPlayerEnterCP(eng::GameObject* checkPoint, CheckPointHandler* handler) {
  // A checkpoint counts once per lap, however often its trigger fires.
  if (!checkPoint || Reached(checkPoint)) return;
  // The name alone marks the finish, in any letter case: "Finish_01" goes to the lap logic.
  if (eng::ToLowerInvariant(checkPoint->name()).find("finish") != std::string::npos) {
    ProcessFinishCheckpoint(checkPoint, handler);
    return;
  }
  ++enteredCPCount_;
  m_reachedCheckpoints.emplace_back(checkPoint);
  if (handler) handler->Hide();
}

void CheckPointManager::ProcessFinishCheckpoint(eng::GameObject* finish, CheckPointHandler* handler) {
  // With four checkpoints the finish counts once three are entered; crossing it earlier changes
  // nothing, so it can be crossed again later.
  if (checkPointsCount() != enteredCPCount_ + 1) return;  // not every other checkpoint passed this lap
  ++enteredCPCount_;
  m_reachedCheckpoints.emplace_back(finish);
  RideManager* ride = m_rideManager.get();
  if (!ride) return;
  ride->SetCurrentLap(ride->currentLap() + 1);
  const bool training = m_gdManager && m_gdManager->lastSelectedIsTraningRide();
  // With three laps in total, reaching lap 2 starts another and reaching 3 ends the ride. A total
  // of zero or less, or a training ride, keeps lapping.
  if (ride->currentLap() != ride->totalLapsCount() || ride->totalLapsCount() <= 0 || training) {
    if (handler) handler->Hide();
    enteredCPCount_ = 0;
    m_reachedCheckpoints.clear();
    ride->FireNewLapStartedEvent();  // every handler shows itself again
    return;
  }
  eng::Log::Info("Finishh!!!1");
  // The reached list stays filled here, so further entries are ignored until the next setup.
  if (!m_gdManager || m_gdManager->lastSelectedRideMode() != RideMode::MULTIPLAYER_FREEROAM)
    ride->FireFinishReachedEvent();
}

void CheckPointManager::CheatReachFinish() {
  eng::Log::Info("CheatReachFinish");
  if (RideManager* ride = m_rideManager.get()) ride->FireFinishReachedEvent();
}

}  // namespace game

KV_COMPONENT(game::CheckPointManager, "CheckPointManager");
