#include "game/shortcuts/car_picture.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/ui/raw_image.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/utils_common.h"
#include "game/online/protocol/account_payloads.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/vehicle_factory.h"

namespace game {
namespace {

// An empty function means that the matching StandIn method does the work.
struct Hooks {
  CarPictureNeighbours::VehicleFactoryFn factory;
  CarPictureNeighbours::MuteFn mute;
};

// The static is created on the first call, so its use does not depend on the order in which other
// files' statics are initialised.
Hooks& H() {
  static Hooks h;
  return h;
}

/// Owns the input record a pictured car reads (the car holds only a pointer to it).
class CarPictureInput : public eng::Component {
 public:
  // As part of a component on the car, the record lives as long as the car that points to it.
  InputDataHolder input;
};

}  // namespace

KV_JOIN_RESET("car picture hooks", eng::ResetOrder::Game, [] { CarPictureNeighbours::Reset(); });

BaseVehicle* CarPictureNeighbours::CreateVehicle(const VehicleMeta& record, const eng::Vector3& position,
                                                 const eng::Quaternion& rotation, bool controlledByPlayer,
                                                 const ProtocolPayloads::CarProxy& car) {
  if (H().factory) return H().factory(record, position, rotation, controlledByPlayer, car);
  return StandInCreateVehicle(record, position, rotation, controlledByPlayer, car);
}

bool CarPictureNeighbours::MuteCarSound(eng::GameObject* car, bool muted, bool stopPlaying) {
  if (H().mute) return H().mute(car, muted, stopPlaying);
  return StandInMuteCarSound(car, muted, stopPlaying);
}

void CarPictureNeighbours::SetVehicleFactory(VehicleFactoryFn factory) { H().factory = std::move(factory); }
void CarPictureNeighbours::SetCarSoundMute(MuteFn mute) { H().mute = std::move(mute); }
void CarPictureNeighbours::Reset() { H() = Hooks{}; }

BaseVehicle* CarPictureNeighbours::StandInCreateVehicle(const VehicleMeta& record, const eng::Vector3& position,
                                                        const eng::Quaternion& rotation, bool controlledByPlayer,
                                                        const ProtocolPayloads::CarProxy&) {
  // Only the settings name of the record is used here; the car's own data, the unnamed last
  // parameter, has no influence on this version.
  BaseVehicle* vehicle = VehicleFactory::CreateVehicle(position, rotation, record.vehicleSettingsName);
  if (!vehicle) return nullptr;
  vehicle->SetIsTractionControlEnabled(false);
  vehicle->SetIsSteeringAssistantEnabled(controlledByPlayer);
  const int layer = eng::Layers::NameToLayer("Vehicle");
  for (eng::Transform* t : vehicle->gameObject()->GetComponentsInChildren<eng::Transform>(true))
    t->gameObject()->SetLayer(layer);
  return vehicle;
}

// The result says whether the car has audio sources, not whether something changed: with muted
// false the sources are left as they are and the answer is still true.
bool CarPictureNeighbours::StandInMuteCarSound(eng::GameObject* car, bool muted, bool stopPlaying) {
  if (!car) return false;
  auto sources = car->GetComponentsInChildren<eng::AudioSource>(true);
  if (sources.empty()) return false;
  if (muted)
    for (eng::AudioSource* s : sources) {
      s->SetVolume(0);
      if (stopPlaying) s->Stop();
    }
  return true;
}

void RegisterCarPictureStudio(eng::World& world) {
  // A studio registered earlier under this path is kept.
  if (world.HasTemplate(kCarPictureStudioPath)) return;
  world.RegisterTemplate(std::string(kCarPictureStudioPath), [] {
    eng::GameObject* studio = eng::GameObject::Create("CarPictureStudio");
    eng::Transform* root = studio->transform();

    eng::GameObject* camGo = eng::GameObject::Create("StudioCamera", root);
    auto* cam = camGo->AddComponent<eng::Camera>();
    // The camera sees this one layer only, so the car shows up in the picture only after its
    // renderers have been moved to it.
    cam->cullingMask = eng::Layers::Bit(eng::Layers::NameToLayer("RenderToTexture"));
    cam->clearFlags = eng::CameraClearFlags::SolidColor;
    // Alpha 0 leaves the area around the car transparent in the picture.
    cam->backgroundColor = eng::Color(0, 0, 0, 0);
    cam->fieldOfView = 30;
    cam->targetTexture = std::make_shared<eng::RenderTexture>(kCarPictureSize, kCarPictureSize);
    const eng::Vector3 eye(0, 2.8f, -11.0f), target(0, 1.0f, 0);
    camGo->transform()->SetLocalPosition(eye);
    // The view direction is (0, -1.8, 11): from 2.8 m up and 11 m away the camera looks about 9
    // degrees down at a point 1 m above the floor.
    camGo->transform()->SetForward(target - eye);

    eng::GameObject* floor = eng::GameObject::Create("StudioFloor", root);
    auto* box = floor->AddComponent<eng::BoxCollider>();
    box->SetSize({40, 2, 40});
    // With a height of 2 and its centre at -1 the box spans y = -2 to 0, so its top is the
    // studio's ground level. It has no renderer and stays invisible.
    box->SetCenter({0, -1, 0});

    // The car stands with its front towards the camera's side of the picture.
    eng::GameObject* left = eng::GameObject::Create("PosMarkerLeftSide", root);
    // The marker stands 0.75 m above the floor, so the car starts in the air and drops onto its
    // wheels during the wait.
    left->transform()->SetLocalPosition({0, 0.75f, 0});
    left->transform()->SetLocalEulerAngles({0, 235, 0});
    eng::GameObject* right = eng::GameObject::Create("PosMarkerRightSide", root);
    right->transform()->SetLocalPosition({0, 0.75f, 0});
    right->transform()->SetLocalEulerAngles({0, 125, 0});
    return studio;
  });
}

eng::Routine UtilsCommon::SpawnCarForPicture(eng::Transform* parent, eng::GameObject* rendererTemplate,
                                             eng::Vector3 rendererPosition,
                                             std::shared_ptr<ProtocolPayloads::CarProxy> car,
                                             std::shared_ptr<eng::Texture2D>, eng::RawImage* targetImage,
                                             bool leftSide) {
  const std::string name = rendererTemplate ? rendererTemplate->name() : std::string("<none>");
  eng::Log::Info("SpawnCarForPicture started: " + name);
  eng::Ref<eng::RawImage> image(targetImage);
  if (image) image->SetEnabled(false);
  if (!rendererTemplate || !car) {
    eng::Log::Error("SpawnCarForPicture: no renderer template or car");
    co_return;
  }
  eng::World& world = eng::World::current();
  eng::Ref<eng::GameObject> studio(world.Instantiate(rendererTemplate, rendererPosition, eng::Quaternion::identity));
  if (parent) studio->transform()->SetParent(parent, true);
  eng::Transform* markerT = UtilsCommon::FindChild(studio->transform(), leftSide ? "PosMarkerLeftSide" : "PosMarkerRightSide");
  eng::Ref<eng::Transform> marker(markerT ? markerT : studio->transform());
  eng::Ref<eng::Camera> camera(studio->GetComponentInChildren<eng::Camera>(true));
  if (camera) {
    camera->SetEnabled(false);
    // Each picture draws into a texture of its own (the template's is shared by its instances).
    if (camera->targetTexture)
      camera->targetTexture = std::make_shared<eng::RenderTexture>(camera->targetTexture->width(),
                                                                   camera->targetTexture->height());
  }

  // 2. The car at the marker, on the studio's layer.
  DB* db = ExtensionsCommon::dbManager();
  const VehicleMeta* record = db ? db->GetVehicleById(car->dictId) : nullptr;
  if (!record) {
    eng::Log::Error("SpawnCarForPicture: no car with id " + std::to_string(car->dictId) + "; no picture");
    if (studio) world.Destroy(studio.get());
    co_return;
  }
  BaseVehicle* built =
      CarPictureNeighbours::CreateVehicle(*record, marker->position(), marker->rotation(), true, *car);
  eng::Ref<eng::GameObject> carGo(built ? built->gameObject() : nullptr);
  if (carGo) {
    if (parent) carGo->transform()->SetParent(parent, true);
    UtilsCommon::SetLayerForObject<eng::Renderer>(carGo.get(), eng::Layers::NameToLayer("RenderToTexture"), true);
    // 3. Held on its handbrakes, wheels turned towards the viewer, silent.
    built->SetIsFrozen(false);
    if (eng::Rigidbody* body = built->rigidbody())
      body->SetConstraints(eng::RigidbodyConstraints(int(eng::RigidbodyConstraints::FreezePositionX) |
                                                     int(eng::RigidbodyConstraints::FreezePositionZ)));
    if (marker) carGo->transform()->SetParent(marker.get(), true);
    CarPictureNeighbours::MuteCarSound(carGo.get(), true, false);
    auto* input = carGo->AddComponent<CarPictureInput>();
    input->input.SetFrontHandbrake(true);
    input->input.SetRearHandbrake(true);
    input->input.SetSteer(leftSide ? 0.5f : -0.5f);
    built->inputData = &input->input;
    built->SetIsUserInputEnabled(true);
  }

  // 4.
  co_await eng::WaitForSeconds{1.0f};
  if (!studio) co_return;

  // 5.
  if (image) image->SetEnabled(true);
  if (camera) camera->SetEnabled(true);
  co_await eng::WaitForEndOfFrame{};
  co_await eng::WaitForEndOfFrame{};
  if (!studio) co_return;

  // 6. The square of the render texture into a new texture on the image.
  if (camera && camera->targetTexture) {
    const eng::RenderTexture& rt = *camera->targetTexture;
    const int w = rt.width();
    eng::Texture2D shot(1, 1);
    eng::RenderSystem* render = eng::RenderSystem::Current();
    if (!render || !render->device()) {
      // Nothing draws in this run (off-screen without drawing): there is no picture to take.
      eng::Log::Info("SpawnCarForPicture: nothing draws, no picture");
    } else if (render->ReadPixels(rt, shot)) {
      // w × w RGBA, the square (0, 0, w, w) from the bottom-left corner.
      auto picture = std::make_shared<eng::Texture2D>(w, w);
      const int rows = std::min(w, shot.height());
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x) picture->SetPixel(x, y, shot.GetPixel(x, y));
      if (image) {
        image->SetTexture(picture);
        image->SetColor(eng::Color::white);
      }
    } else {
      eng::Log::Error("SpawnCarForPicture: the studio's picture could not be read");
    }
  }
  co_await eng::WaitForEndOfFrame{};
  co_await eng::WaitForEndOfFrame{};
  // 7. (Nothing is bound between frames: the render texture is only the camera's target.)
  co_await eng::WaitForEndOfFrame{};

  // 8.
  if (carGo) world.Destroy(carGo.get());
  co_await eng::WaitForEndOfFrame{};
  co_await eng::WaitForEndOfFrame{};
  // 9.
  if (camera) camera->SetEnabled(false);
  co_await eng::WaitForEndOfFrame{};
  // 10.
  if (camera) camera->targetTexture.reset();
  co_await eng::WaitForEndOfFrame{};
  // 11.
  if (studio) world.Destroy(studio.get());
  for (int i = 0; i < 4; ++i) co_await eng::WaitForEndOfFrame{};
  // 12.
  eng::Log::Info("SpawnCarForPicture finished: " + name);
}

}  // namespace game
