#pragma once
// The local car's projected shadow and its receivers.
//   ShadowProjector              the projector of a shadow rig (orthographic, pointing down its
//                                forward axis) whose shadow the receivers take;
//   MeshShadowReceiver           a track mesh that receives a projector's shadow;
//   ShadowProjectorController    the rig (a projector and a shadow camera in its children): follows
//                                the local player's car `height` m above it; the LOW graphics
//                                quality switches the projector's and the camera's objects off,
//                                HIGH and ULTRA on; the last enabled rig is `instance`;
//   MeshShadowReceiverController hands the enabled rig's projector to its receiver once it has none;
//   SimpleShadowController       keeps its object `height` m above a target.
// The projection itself is not drawn by the renderer yet (cars show blob shadows); the rig and the
// receivers keep the state a drawing pass needs. Units: metres. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"
#include "game/core/graphics_quality_settings.h"

namespace eng {
class BoxCollider;
class Camera;
class Light;
class RenderTexture;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;
class RideManager;
class SettingsManager;

class ShadowProjector : public eng::Component {
 public:
  float orthographicSize = 3;  ///< m, half height of the projected area
  float farClipPlane = 10;     ///< m
};

class MeshShadowReceiver : public eng::Component {
 public:
  eng::Ref<ShadowProjector> projector;
  bool hasProjector() const { return projector.get() != nullptr; }
};

class ShadowProjectorController : public eng::Component {
 public:
  static constexpr const char* VEHICLE_MAIN_COLLIDER = "vehicle_main_collider";
  float height = 2;  ///< m above the car

  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<SettingsManager> m_settingsManager;
  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &ShadowProjectorController::m_rideManager);
    v("m_settingsManager", &ShadowProjectorController::m_settingsManager);
  }

  ShadowProjectorController() = default;
  ShadowProjectorController(const ShadowProjectorController& other)
      : eng::Component(other), height(other.height) {}

  /// The enabled rig, or none.
  static ShadowProjectorController* instance() { return s_instance.get(); }
  static void ResetInstance() { s_instance = {}; }

  void SetTarget(BaseVehicle* vehicle);
  void ApplyQuality(GraphicsQualitySettings quality);
  ShadowProjector* projector() const { return m_projector.get(); }
  eng::Camera* shadowCamera() const { return m_shadowCamera.get(); }
  eng::Transform* target() const { return m_target.get(); }
  eng::BoxCollider* targetBoxCollider() const { return m_targetBoxCollider.get(); }
  /// The smallest depth along the rig's forward axis of five points of the car's box (the corners of
  /// its horizontal rectangle at centre height and a point 0.2 m above its centre); -1 without one.
  float GetFarPointDistance() const;

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void OnQualityChanged(GraphicsQualitySettings quality) { ApplyQuality(quality); }
  void OnUserVehicleCreated(BaseVehicle* vehicle) { SetTarget(vehicle); }

  static inline eng::Ref<ShadowProjectorController> s_instance;
  eng::Ref<eng::Transform> m_target;
  eng::Ref<eng::BoxCollider> m_targetBoxCollider;
  eng::Ref<ShadowProjector> m_projector;
  eng::Ref<eng::Camera> m_shadowCamera;
  SettingsManager* m_subscribedSettings = nullptr;
};

class MeshShadowReceiverController : public eng::Component {
 public:
  void OnEnable() override;
  void Update() override;

 private:
  void Take();
  eng::Ref<MeshShadowReceiver> m_receiver;
};

class SimpleShadowController : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  float height = 10;  ///< m above the target
  std::shared_ptr<eng::RenderTexture> renderTexture;

  void SetTarget(eng::Transform* t) { target = t; }
  void Update() override;
};

}  // namespace game
