#pragma once
// The garage's showroom car and two small helpers of the garage scene.
//
// `BikeSpawner` (a scene component, found through the dependency injector) builds the showroom car
// on its stand: when it starts, the dictionary vehicle of the director's selected car; later, any
// vehicle a screen asks for (`RespawnVehicle`). The car replaces the vehicle already in the scene
// (destroyed at the end of the frame), is the game's car with the player's record of it (so it
// wears the player's customisation), is released but may only pitch (rotation about the vertical
// and forward axes frozen), stands on stiff springs (20000 N/m, relaxation 7000 N·s/m), is parented
// to the stand, muted, held by both permanent handbrakes on an input record of its own, and becomes
// the director's garage car. Every frame the car's x and z follow the stand's (its height is free).
// A vehicle the factory cannot build leaves the stand empty and changes nothing else. When the
// spawner goes, it leaves the injector, so the next garage scene's spawner is found anew.
//
// `GarageCarAntishaker` calms the settled showroom car: from 2 s of real time after it started,
// every frame the body's drag moves toward 10 (1/s) and its angular drag toward 30 (1/s) by the
// fraction clamp(frame time, 0, 1) of the remaining difference.
//
// `PositionAndRotationLinker` copies its target's world position and rotation to its own object
// every frame while both exist.
//
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "game/core/dependency_injector.h"

namespace eng {
class Rigidbody;
}

namespace game {

class DB;
class GDManager;
struct VehicleMeta;

class BikeSpawner : public eng::Component {
 public:
  /// Spring rate of the showroom car's axles, N/m.
  static constexpr float kShowroomSpring = 20000.0f;
  /// Damper relaxation of the showroom car's axles, N·s/m.
  static constexpr float kShowroomDamperRelaxation = 7000.0f;

  /// The stand's transform (set in the scene).
  eng::Ref<eng::Transform> m_positionHolder;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Builds `vehicle` on the stand in place of the scene's vehicle (see the header).
  void RespawnVehicle(const VehicleMeta& vehicle);

  template <class V>
  static void Fields(V& v) {
    v("m_positionHolder", &BikeSpawner::m_positionHolder);
    v("m_db", &BikeSpawner::m_db);
    v("m_gdManager", &BikeSpawner::m_gdManager);
  }

 private:
  DI::Dependency<DB> m_db;
  DI::Dependency<GDManager> m_gdManager;
};

class GarageCarAntishaker : public eng::Component {
 public:
  /// Real seconds after the start before the calming begins.
  float startDeltaTime = 2.0f;
  /// Drag the body eases to, 1/s.
  float targetDrag = 10.0f;
  /// Angular drag the body eases to, 1/s.
  float targetAngularDrag = 30.0f;
  /// Real time of the start, s.
  float startTime = 0.0f;

  void Start() override;
  void Update() override;

 private:
  eng::Ref<eng::Rigidbody> rigidbody_;
};

class PositionAndRotationLinker : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;

  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("target", &PositionAndRotationLinker::target);
  }
};

/// The garage scene's showroom: a `BikeSpawner` on the loaded scene's "CarStand" and a
/// `GarageOrbitRotator` on its "Main Camera" circling "CameraTarget" (one-shot turns of 1 degree a
/// frame); what is missing is logged and left out.
void AddShowroomToGarageScene();

}  // namespace game
