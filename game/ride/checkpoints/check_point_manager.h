#pragma once
// `CheckPointManager`: counts the laps of a ride from its checkpoints. It lives in the shared ride
// scene beside the ride manager and takes the injector's entry of its class while it lives.
//
// `SetupCheckPoints` (called by the loading routine with the kept configuration's checkpoint
// holder) lists the object of every active collider under the holder, each object once, and gives
// each listed object a CheckPointHandler when it has none (generated track scenes carry plain
// trigger boxes). A lap counts when every listed checkpoint was passed and then the finish (an
// object whose lower-cased name contains "finish"); a finish crossed earlier is ignored. Each lap
// before the last raises `RideManager::onNewLapStarted` and opens every checkpoint again; the last
// raises `RideManager::onFinishReached` (free roam only logs "Finishh!!!1") and freezes the
// checkpoint state. Training rides and tracks without a lap count never reach the last lap.
//
// Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/dependency_injector.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class CheckPointHandler;
class GDManager;
class RideManager;

class CheckPointManager : public eng::Component {
 public:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<RideManager> m_rideManager;

  template <class V>
  static void Fields(V& v) {
    v("m_gdManager", &CheckPointManager::m_gdManager);
    v("m_rideManager", &CheckPointManager::m_rideManager);
  }

  /// Lists the holder's checkpoints afresh and starts listening to them; none lists nothing.
  void SetupCheckPoints(eng::Transform* holder);
  /// Developer: logs "CheatReachFinish" and raises onFinishReached.
  void CheatReachFinish();

  /// One passed checkpoint (the handler's event).
  void OnPlayerEnterCP(eng::GameObject* checkPoint, CheckPointHandler* handler);

  const std::vector<eng::Ref<eng::GameObject>>& checkpoints() const { return m_checkpoints; }
  const std::vector<eng::Ref<eng::GameObject>>& reachedCheckpoints() const { return m_reachedCheckpoints; }
  int checkPointsCount() const { return static_cast<int>(m_checkpoints.size()); }
  int enteredCPCount() const { return enteredCPCount_; }

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ProcessFinishCheckpoint(eng::GameObject* finish, CheckPointHandler* handler);
  bool Reached(const eng::GameObject* checkPoint) const;

  std::vector<eng::Ref<eng::GameObject>> m_checkpoints;
  std::vector<eng::Ref<eng::GameObject>> m_reachedCheckpoints;
  int enteredCPCount_ = 0;
};

}  // namespace game
