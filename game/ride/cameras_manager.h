#pragma once
// The ride scene's camera set. When the local player's car is created (OnUserVehicleCreated, which
// the ride calls for every new local car: first spawn, respawn, online spawn) the manager builds
// one rig per template slot (empty slots skipped), points each at the car or at the car's child
// named by the rig's `cameraTargetMarkerName`, and switches on exactly one: the player's stored
// choice ("lastSelectedActiveCameraIndex", camera 0 when out of range). ActivateNextCamera (the
// camera button, the "ChangeCamera" input) steps through the choice; keys 1 and 2 of the top row
// pick cameras 0 and 1. While a set exists the only audio listener on is the active camera's.
//
// Every camera also gets per-layer cull distances and its far clip plane from
// "Settings/camerasCullDistances" (camera_cull_distances.h) for the stored graphics quality, on
// each switch and, for the active camera, whenever the player changes the quality. The track
// scene's name (for the layer-9 override) is `trackSceneName`. While enabled the manager takes each
// new local car from RideManager::onUserVehicleCreated, with the ride's track scene name.
//
// Main thread. The static instance, active index and stored-index preference outlive the scene
// and join the services reset.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/dependency_injector.h"
#include "engine/render/camera.h"
#include "game/ride/camera_cull_distances.h"
#include "game/ride/my_auto_cam.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class PrefsSavedDataInt;
class SettingsManager;
class CamerasManager;

/// One created rig.
class CameraHolder {
 public:
  eng::Ref<eng::GameObject> gameObject;
  eng::Ref<MyAutoCam> cameraScript;
  eng::Ref<eng::Camera> camera;
  /// The listener on the camera's own object, or none.
  eng::Ref<eng::AudioListener> audioListener;
  std::shared_ptr<const CameraCullDistancesHolder> cullDistancesHolder;
  eng::Ref<CamerasManager> manager;

  /// Switches the camera and its listener, then UpdateQualitySettings.
  void SetCameraActive(bool on);
  /// The cull distances and far clip plane of the stored quality on the ride's track scene;
  /// nothing without distances or without an entry for the quality.
  void UpdateQualitySettings();
};

class CamerasManager : public eng::Component {
 public:
  /// The shipped rig templates, in slot order.
  static constexpr const char* kChaseCameraTemplate = "Cameras/ChaseCamera";
  static constexpr const char* kCloseCameraTemplate = "Cameras/CloseCamera";
  static constexpr const char* kBonnetCameraTemplate = "Cameras/BonnetCamera";

  /// Template paths of the world's registered templates, one per slot; "" is an empty slot.
  std::vector<std::string> camerasTemplates = {kChaseCameraTemplate, kCloseCameraTemplate, kBonnetCameraTemplate};
  /// Scene text's form of the slots: paths separated by commas (an empty item is an empty slot);
  /// when not empty it replaces `camerasTemplates` at wake-up.
  std::string camerasTemplateList;
  /// The ride's track scene name (the layer-9 override's key).
  std::string trackSceneName;
  /// The resource path of the cull distances.
  std::string cullDistancesPath = "Settings/camerasCullDistances";

  template <class V>
  static void Fields(V& v) {
    v("camerasTemplateList", &CamerasManager::camerasTemplateList);
    v("trackSceneName", &CamerasManager::trackSceneName);
    v("cullDistancesPath", &CamerasManager::cullDistancesPath);
    v("m_settingsManager", &CamerasManager::m_settingsManager);
  }

  // The static face of the set (camera button, screen projections) -----------------------------
  static CamerasManager* instance() { return s_instance; }
  static int curActiveCameraIndex() { return s_curActiveCameraIndex; }
  /// The next slot, wrapping over the template slots (empty ones included); logs
  /// "ActivateNextCamera.instance == null!" without an enabled manager.
  static void ActivateNextCamera();
  /// The active rig's holder; none while there is no set; logs as above without a manager.
  static CameraHolder* GetActiveCameraHolder();
  /// The stored choice; created on the first enable.
  static PrefsSavedDataInt* lastSelectedActiveCameraIndex();
  /// Forgets the statics (the services reset).
  static void ResetStatics();

  /// Index into the created rigs (0 when out of range), stored; every other rig off, that one on.
  void SetActiveCamera(int index);
  void LoadCullDistances();
  /// Destroys the objects of every holder, last to first.
  void ClearCameraInstances();
  /// Builds the set for the ride's new local car.
  void OnUserVehicleCreated(eng::GameObject* car);

  const std::vector<CameraHolder>& camerasInstances() const { return m_instances.list; }
  const std::shared_ptr<const CameraCullDistancesHolder>& cullDistancesHolder() const { return m_cullDistances; }
  eng::AudioListener* audioListener() const { return m_audioListener.get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  /// A clone owns no rigs.
  struct Instances {
    Instances() = default;
    Instances(const Instances&) {}
    Instances& operator=(const Instances&) = delete;
    std::vector<CameraHolder> list;
  };
  void OnQualityChanged(GraphicsQualitySettings);

  DI::Dependency<SettingsManager> m_settingsManager;
  std::shared_ptr<const CameraCullDistancesHolder> m_cullDistances;
  Instances m_instances;
  eng::Ref<eng::AudioListener> m_audioListener;

  static CamerasManager* s_instance;
  static int s_curActiveCameraIndex;
};

/// Registers the three shipped rig templates (chase, close, bonnet) with the world unless present.
void RegisterCameraRigTemplates(eng::World& world);

}  // namespace game
