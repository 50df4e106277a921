#pragma once
// Stand-in of the lap checkpoints until they are built: it keeps the checkpoint holder the ride
// hands it and counts completed laps the way the laps end a ride (a lap before the last raises
// onNewLapStarted, the last raises onFinishReached, a training ride's laps never finish it).
// Lives in the shared ride scene beside the ride manager. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Transform;
}

namespace game {

class StandInCheckPointManager : public eng::Component {
 public:
  /// Keeps the holder; its direct children are the checkpoints.
  void SetupCheckPoints(eng::Transform* holder);
  eng::Transform* checkPointsHolder() const { return holder_.get(); }
  int checkPointsCount() const { return count_; }
  int setupCalls() const { return setupCalls_; }

  /// The car crossed the finish line: one more lap completed.
  void CompleteLap();

  /// Takes the injector's entry of its class while it lives.
  void OnEnable() override;
  void OnDestroy() override;

 private:
  eng::Ref<eng::Transform> holder_;
  int count_ = 0;
  int setupCalls_ = 0;
};

}  // namespace game
