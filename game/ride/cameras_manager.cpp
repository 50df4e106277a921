/*
 * Builds the camera rigs for each new local car and keeps one of them switched on. The ride's
 * event supplies the car and scene name, the rigs are created and aimed, and the stored index then
 * selects the active one. That index counts created rigs, not template slots, and is shared
 * through statics, as is the enabled manager that the static calls work on. Quality changes reach
 * the active rig through its holder.
 */
#include "game/ride/cameras_manager.h"

#include <sstream>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/content/track_meta.h"
#include "game/core/prefs_saved_data.h"
#include "game/core/settings_manager.h"
#include "game/core/utils_common.h"
#include "game/ride/my_auto_cam.h"
#include "game/ride/ride_manager.h"

namespace game {

CamerasManager* CamerasManager::s_instance = nullptr;
int CamerasManager::s_curActiveCameraIndex = 0;

namespace {
// Empty until the first OnEnable, so users of the preference test it for null.
std::unique_ptr<PrefsSavedDataInt>& StoredIndex() {
  static std::unique_ptr<PrefsSavedDataInt> pref;
  return pref;
}
}  // namespace

KV_JOIN_RESET("cameras manager", eng::ResetOrder::Game, [] { CamerasManager::ResetStatics(); });

void CamerasManager::ResetStatics() {
  s_instance = nullptr;
  s_curActiveCameraIndex = 0;
  // Destroys the preference, so a pointer obtained earlier from lastSelectedActiveCameraIndex must
  // not be used after a reset. The next OnEnable creates a new one.
  StoredIndex().reset();
}

PrefsSavedDataInt* CamerasManager::lastSelectedActiveCameraIndex() { return StoredIndex().get(); }

// CameraHolder -------------------------------------------------------------------------------------

void CameraHolder::SetCameraActive(bool on) {
  if (eng::Camera* c = camera.get()) c->SetEnabled(on);
  if (eng::AudioListener* l = audioListener.get()) l->SetEnabled(on);
  // Runs on switching off too, so inactive rigs also receive distances when a set is built.
  UpdateQualitySettings();
}

void CameraHolder::UpdateQualitySettings() {
  eng::Camera* c = camera.get();
  if (!c || !cullDistancesHolder) return;
  SettingsManager* settings = DI::DependencyInjector::Resolve<SettingsManager>();
  if (!settings) return;
  const std::string scene = manager ? manager->trackSceneName : std::string();
  const auto applied = cullDistancesHolder->Resolve(settings->graphicsQuality().GetValue(), scene);
  // Without a matching entry the camera keeps the distances and far plane it had.
  if (!applied) return;
  c->layerCullDistances = applied->layerCullDistances;
  c->farClipPlane = applied->farClipPlane;
}

// CamerasManager -----------------------------------------------------------------------------------

void CamerasManager::Awake() {
  if (!camerasTemplateList.empty()) {
    camerasTemplates.clear();
    std::string item;
    std::istringstream in(camerasTemplateList);
    while (std::getline(in, item, ',')) camerasTemplates.push_back(item);
    // getline yields no item after a final comma, so the last empty slot is added by hand: "a,b,"
    // becomes "a", "b" and "".
    if (camerasTemplateList.back() == ',') camerasTemplates.emplace_back();
  }
  m_audioListener = GetComponent<eng::AudioListener>();
}

void CamerasManager::OnEnable() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  LoadCullDistances();
  if (SettingsManager* s = m_settingsManager.get()) {
    auto& ev = s->graphicsQuality().onValueChangedAction();
    // Removing first keeps a single subscription if the manager is enabled again while still
    // registered. The vehicle event below follows the same pattern.
    ev.Remove(this, &CamerasManager::OnQualityChanged);
    ev.Add(this, &CamerasManager::OnQualityChanged);
  }
  if (!StoredIndex()) StoredIndex() = std::make_unique<PrefsSavedDataInt>("lastSelectedActiveCameraIndex", 0);
  RideManager::onUserVehicleCreated.Remove(eng::HandlerKey::Of(1, this));
  RideManager::onUserVehicleCreated.Add(eng::HandlerKey::Of(1, this), [this](BaseVehicle* car) {
    if (!car) return;
    RideManager* ride = DI::DependencyInjector::Resolve<RideManager>();
    // Set before the rigs are built, because activating them looks up the far-scenery override by
    // this name.
    if (ride && ride->track()) trackSceneName = ride->track()->sceneName;
    OnUserVehicleCreated(car->gameObject());
  }, this);
  if (eng::AudioListener* l = m_audioListener.get()) l->SetEnabled(true);
  if (s_instance) eng::Log::Error("CamerasManager Ops! Instance  not null!");
  // The manager enabled last takes over, even when the error above was logged.
  s_instance = this;
}

void CamerasManager::OnDisable() {
  RideManager::onUserVehicleCreated.Remove(eng::HandlerKey::Of(1, this));
  // Unsubscribes only if the service held here is still the cached one; IsCached is asked before
  // Resolve.
  if (SettingsManager* s = m_settingsManager.get();
      s && DI::DependencyInjector::IsCached<SettingsManager>() && DI::DependencyInjector::Resolve<SettingsManager>() == s)
    s->graphicsQuality().onValueChangedAction().Remove(this, &CamerasManager::OnQualityChanged);
  // Leaves the pointer alone if another manager has since claimed it.
  if (s_instance == this) s_instance = nullptr;
}

void CamerasManager::LoadCullDistances() {
  std::optional<CameraCullDistancesHolder> loaded = CameraCullDistancesHolder::Load(cullDistancesPath);
  // Holders share this table, so rigs already built keep the old one alive after a reload and use
  // it until they are rebuilt.
  m_cullDistances = loaded ? std::make_shared<const CameraCullDistancesHolder>(std::move(*loaded)) : nullptr;
}

void CamerasManager::ClearCameraInstances() {
  eng::World* world = eng::World::currentOrNull();
  // The list itself is left filled; OnUserVehicleCreated empties it straight afterwards.
  for (auto it = m_instances.list.rbegin(); it != m_instances.list.rend(); ++it)
    if (eng::GameObject* g = it->gameObject.get(); g && world) world->Destroy(g);
}

void CamerasManager::OnUserVehicleCreated(eng::GameObject* car) {
  if (!car) return;
  eng::World& world = eng::World::current();
  if (eng::AudioListener* l = m_audioListener.get()) l->SetEnabled(false);
  ClearCameraInstances();
  m_instances.list.clear();

  std::vector<std::string> markers;
  for (const std::string& path : camerasTemplates) {
    // Skipped slots leave no gap: templates "A", "" and "B" create rigs 0 and 1, so B has index 1.
    if (path.empty()) continue;
    eng::GameObject* source = world.GetTemplate(path);
    if (!source) {
      eng::Log::Error("CamerasManager: no camera template " + path);
      continue;
    }
    eng::GameObject* rig = world.Instantiate(source);
    MyAutoCam* script = rig->GetComponent<MyAutoCam>();
    eng::Camera* cam = rig->GetComponentInChildren<eng::Camera>(true);
    if (!script || !cam) {
      eng::Log::Error("CamerasManager: camera template " + path + " lacks its MyAutoCam or camera");
      world.Destroy(rig);
      continue;
    }
    // The car is the target first, so a rig whose marker is not found below still follows it.
    script->SetTarget(car->transform());
    if (script->NeedSpecialTargetMarker()) markers.push_back(script->cameraTargetMarkerName);
    CameraHolder h;
    h.gameObject = rig;
    h.cameraScript = script;
    h.camera = cam;
    h.audioListener = cam->gameObject()->GetComponent<eng::AudioListener>();
    h.cullDistancesHolder = m_cullDistances;
    h.manager = this;
    m_instances.list.push_back(std::move(h));
  }
  if (!markers.empty()) {
    // One search covers the markers of all rigs. The car's body is passed along with a marker.
    const auto found = UtilsCommon::FindChilds(car->transform(), markers);
    eng::Rigidbody* body = car->GetComponent<eng::Rigidbody>();
    for (CameraHolder& h : m_instances.list) {
      MyAutoCam* script = h.cameraScript.get();
      if (!script || !script->NeedSpecialTargetMarker() || !found) continue;
      auto it = found->find(script->cameraTargetMarkerName);
      if (it != found->end() && it->second) script->SetTarget(it->second, body);
    }
  }
  s_curActiveCameraIndex = StoredIndex() ? StoredIndex()->GetValue() : 0;
  SetActiveCamera(s_curActiveCameraIndex);
}

void CamerasManager::SetActiveCamera(int index) {
  const int count = int(m_instances.list.size());
  // With three rigs a stored index of 5 becomes 0, and that 0 is written back to the preference.
  s_curActiveCameraIndex = index < 0 || index >= count ? 0 : index;
  if (StoredIndex()) StoredIndex()->SetValue(s_curActiveCameraIndex);
  // The others go off before the chosen one comes on, so two rigs' listeners are not enabled
  // together during a switch.
  for (int i = 0; i < count; ++i)
    if (i != s_curActiveCameraIndex) m_instances.list[size_t(i)].SetCameraActive(false);
  if (count > 0) m_instances.list[size_t(s_curActiveCameraIndex)].SetCameraActive(true);
}

void CamerasManager::ActivateNextCamera() {
  CamerasManager* m = s_instance;
  if (!m) {
    eng::Log::Error("ActivateNextCamera.instance == null!");
    return;
  }
  int next = s_curActiveCameraIndex + 1;
  // Wraps by slots, though rigs may be fewer. With three slots and two rigs, stepping from 1 gives
  // 2, which SetActiveCamera turns into 0.
  if (next >= int(m->camerasTemplates.size())) next = 0;
  m->SetActiveCamera(next);
}

CameraHolder* CamerasManager::GetActiveCameraHolder() {
  CamerasManager* m = s_instance;
  if (!m) {
    eng::Log::Error("ActivateNextCamera.instance == null!");
    return nullptr;
  }
  auto& list = m->m_instances.list;
  if (s_curActiveCameraIndex < 0 || s_curActiveCameraIndex >= int(list.size())) return nullptr;
  // Points into the rig list, so it must not be kept past the next car, when the list is rebuilt.
  return &list[size_t(s_curActiveCameraIndex)];
}

void CamerasManager::OnQualityChanged(GraphicsQualitySettings) {
  // GetActiveCameraHolder works on the static instance, so a manager that is not the current one
  // must not act here. Inactive rigs catch up when SetActiveCamera next runs.
  if (s_instance != this) return;
  if (CameraHolder* h = GetActiveCameraHolder()) h->UpdateQualitySettings();
}

void CamerasManager::Update() {
  int choice = -1;
  if (eng::Input::GetKeyDown("1")) choice = 0;
  // Key 2 wins if both go down in the same frame; with a single rig it falls back to camera 0.
  if (eng::Input::GetKeyDown("2")) choice = 1;
  if (choice >= 0) SetActiveCamera(choice);
}

}  // namespace game

KV_COMPONENT(game::CamerasManager, "CamerasManager");
