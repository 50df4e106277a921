#pragma once
// One track configuration of a track scene: the objects a ride needs. A scene may carry several;
// the ride keeps the one whose object name is the track record's configuration name.
// Main thread. References are weak (a destroyed object reads as none).
//
// Scene text: component "TrackConfigHolder" with the reference fields "checkPointsHolder",
// "splinePointsHolder", "pickupItemsSpawnPointsHolder", "customHolder" and "spawnMarkersRoot".
// The spawn marker list itself cannot be written as text: when it is empty at wake-up, the direct
// children of "spawnMarkersRoot", in sibling order, become the spawn markers (marker 0 first).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class GameObject;
class Transform;
}

namespace game {

class SplinePointsHolder;

class TrackConfigHolder : public eng::Component {
 public:
  /// Spawn points; marker 0 is the single-player car's.
  std::vector<eng::Ref<eng::GameObject>> spawnMarkers;
  /// Parent of the lap checkpoint colliders.
  eng::Ref<eng::GameObject> checkPointsHolder;
  /// The object carrying the SplinePointsHolder.
  eng::Ref<eng::GameObject> splinePointsHolder;
  /// Read by nothing.
  eng::Ref<eng::GameObject> pickupItemsSpawnPointsHolder;
  /// Configuration-specific setting objects (such as the track arrows' direction).
  eng::Ref<eng::GameObject> customHolder;
  /// Scene text's form of the spawn markers (see the header comment).
  eng::Ref<eng::GameObject> spawnMarkersRoot;

  template <class V>
  static void Fields(V& v) {
    v("spawnMarkers", &TrackConfigHolder::spawnMarkers);
    v("checkPointsHolder", &TrackConfigHolder::checkPointsHolder);
    v("splinePointsHolder", &TrackConfigHolder::splinePointsHolder);
    v("pickupItemsSpawnPointsHolder", &TrackConfigHolder::pickupItemsSpawnPointsHolder);
    v("customHolder", &TrackConfigHolder::customHolder);
    v("spawnMarkersRoot", &TrackConfigHolder::spawnMarkersRoot);
  }

  /// The SplinePointsHolder of `splinePointsHolder`, looked up once and cached; none without one.
  SplinePointsHolder* splinePointsHolderScript();
  /// The live spawn markers' transforms, in order (marker 0 first).
  std::vector<eng::Transform*> spawnMarkerTransforms() const;
  /// The checkpoint holder's transform; none without one.
  eng::Transform* checkPointsTransform() const;
  /// The marker at that index; logs "Cant find spawnMarker for Id = <id>" and returns none when
  /// there is no such marker.
  eng::GameObject* GetSpawnMarkerById(int id) const;

  /// Whether a ride can use this configuration: a spline object with a SplinePointsHolder whose
  /// knot hierarchy is sound. A fault is logged with this configuration's and the knot's names.
  bool IsValid();
  /// The fault IsValid would log; "" when valid.
  std::string DescribeFault();

 protected:
  void Awake() override;

 private:
  /// Rebuilt by a clone on first use.
  eng::Ref<SplinePointsHolder> m_splinePointsHolder;
};

}  // namespace game
