// The built-in "garage" bundle: the showroom scene "Garage" and the ride scene "RideCommon".
#include <stdexcept>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_file.h"
#include "engine/render/procedural_mesh.h"
#include "engine/web/bundle_writer.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/content_mesh.h"
#include "game/content/track/scene_atmosphere.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "tools/track_builder/content_writer.h"
#include "tools/track_builder/minimap_picture.h"
#include "game/content/track/mesh_builder.h"

namespace game::trackbuilder {
namespace {

using eng::GameObject;
using eng::Matrix4x4;
using eng::Quaternion;
using eng::Vector3;

// Creates an object in the current world; a null parent makes it a root. The pose is local, so
// positions given for a child are relative to its parent.
GameObject* Make(const std::string& name, GameObject* parent, const Vector3& pos = {},
                 const Quaternion& rot = Quaternion::identity) {
  GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalRotation(rot);
  return go;
}

// Stores the built mesh in the bundle and gives `go` a ContentMesh that refers to it by the same
// asset name. The mesh and the material list come from one builder, so the list's order matches
// the sub-meshes. Throws when the writer refuses the entry.
void AddMesh(eng::BundleWriter& writer, GameObject* go, const std::string& asset, const MeshBuilder& mesh, bool collide) {
  std::string error;
  if (!writer.Add(asset, eng::AssetKind::Text, eng::EncodeMeshFile(*mesh.Build(go->name())), error))
    throw std::runtime_error(error);
  auto* c = go->AddComponent<ContentMesh>();
  c->mesh = asset;
  c->materials = mesh.materialList();
  c->collide = collide;
}

// Appends a copy of one shared unit box, scaled to `size`, turned by `yaw` degrees about the
// vertical and moved to `centre`. The uv are copied unscaled, so they span a long wall just as
// they span a small block.
void Box(MeshBuilder& m, const std::string& material, const Vector3& centre, const Vector3& size, float yaw = 0) {
  static const auto unit = eng::ProceduralMesh::Box(Vector3(1, 1, 1));
  m.UseMaterial(material);
  m.Append(*unit, Matrix4x4::TRS(centre, Quaternion::Euler(0, yaw, 0), size));
}

GameObject* MainCamera(GameObject* parent, const Vector3& pos, const Vector3& lookAt, float fov) {
  GameObject* cam = Make("Main Camera", parent, pos);
  cam->SetTag("MainCamera");
  // The difference of the two points becomes a local rotation, so both must be in the parent's
  // space, and they must not coincide or there is no direction to look in.
  cam->transform()->SetLocalRotation(Quaternion::LookRotation(lookAt - pos, Vector3::up));
  auto* c = cam->AddComponent<eng::Camera>();
  c->fieldOfView = fov;
  c->clearFlags = eng::CameraClearFlags::Skybox;
  c->farClipPlane = 1000;
  cam->AddComponent<eng::AudioListener>();
  return cam;
}

// Passes the holder's children as the scene's roots, which keeps the holder and its inactive flag
// out of the text. The holder stands unrotated at the origin, so dropping it moves nothing.
std::string Write(GameObject* holder) {
  std::vector<const GameObject*> roots;
  for (int i = 0; i < holder->transform()->childCount(); ++i) roots.push_back(holder->transform()->GetChild(i)->gameObject());
  return eng::WriteSceneText(roots);
}

void AddScene(eng::BundleWriter& writer, const std::string& name, const std::string& text) {
  std::string error;
  if (!writer.Add(name, eng::AssetKind::SceneDescription, std::vector<std::uint8_t>(text.begin(), text.end()), error))
    throw std::runtime_error(error);
}

// Adds the showroom's meshes to `writer` as it goes, but only returns the scene text; the caller
// adds that to the same bundle, so the asset names in the text resolve there.
std::string Garage(eng::BundleWriter& writer) {
  GameObject* holder = Make("holder", nullptr);
  holder->SetActive(false);

  auto* look = Make("Atmosphere", holder)->AddComponent<SceneAtmosphere>();
  look->ambient = eng::Color(0.5f, 0.5f, 0.56f, 1);
  look->fog = false;
  look->skyZenith = eng::Color(0.08f, 0.09f, 0.11f, 1);
  look->skyHorizon = eng::Color(0.2f, 0.21f, 0.24f, 1);
  look->skyGround = eng::Color(0.1f, 0.1f, 0.11f, 1);

  // The showroom: a hall 30 m wide and 24 m deep, 8 m high, open towards the camera, with light
  // strips along the ceiling and a turntable under the car.
  GameObject* room = Make("Showroom", holder);
  MeshBuilder hall;
  // The slab is centred half its thickness below zero, so its top, the showroom floor, lies at y =
  // 0.
  Box(hall, "garage_floor", {0, -0.1f, 0}, {30, 0.2f, 24});
  // The walls reach from y = -0.2 to 8.2 (4 ± 4.2), closing the edges of both the floor slab and
  // the ceiling slab.
  Box(hall, "garage_wall", {0, 4, 12}, {30, 8.4f, 0.3f});
  Box(hall, "garage_wall", {-15, 4, 0}, {0.3f, 8.4f, 24});
  Box(hall, "garage_wall", {15, 4, 0}, {0.3f, 8.4f, 24});
  Box(hall, "garage_wall", {0, 8.1f, 0}, {30, 0.2f, 24});
  // Strips at x = -6, 0 and 6; each spans y = 7.9 to 8.0, so its top touches the ceiling's
  // underside at 8.0.
  for (int i = -1; i <= 1; ++i) Box(hall, "garage_light", {float(i) * 6, 7.95f, 1}, {0.6f, 0.1f, 16});
  // The back wall's inner face is at z = 12 - 0.15 = 11.85, exactly where this strip's rear face
  // ends (11.8 + 0.05).
  Box(hall, "garage_light", {0, 3.2f, 11.8f}, {18, 0.25f, 0.1f});
  Box(hall, "tyre_wall", {-11, 0.5f, 9}, {4, 1, 1.2f}, 10);
  AddMesh(writer, Make("Hall", room), "garage/hall", hall, true);

  MeshBuilder table;
  table.UseMaterial("turntable");
  table.Append(*eng::ProceduralMesh::Cylinder(3.4f, 0.16f, 64), Matrix4x4::Translate({0, 0.08f, 0}));
  AddMesh(writer, Make("Turntable", room), "garage/turntable", table, true);

  auto* key = Make("KeyLight", holder, {}, Quaternion::Euler(52, 150, 0))->AddComponent<eng::Light>();
  key->intensity = 0.85f;
  key->color = eng::Color(1, 0.97f, 0.92f);

  // Where the showroom car stands (its stand's pose) and what the orbit camera circles.
  Make("CarStand", holder, {0, 0.7f, 0}, Quaternion::Euler(0, 210, 0));
  // Shared by the marker and the camera's aim below, so the first view already looks at the orbit
  // centre.
  const Vector3 target(0, 0.8f, 0);
  Make("CameraTarget", holder, target);
  GameObject* points = Make("CameraPoints", holder);
  // About 5.5 m from the target; "Far" is about 7.8 m from it.
  Make("Near", points, {3.2f, 1.6f, -4.4f});
  Make("Far", points, {4.6f, 2.2f, -6.2f});
  Make("DecalsEditor", points, {0, 1.4f, -5.2f});
  // Starts at the position of the "Far" point; keep the two equal when moving either.
  MainCamera(holder, {4.6f, 2.2f, -6.2f}, target, 50);

  // The text must be taken while the objects still exist; destroying the holder then removes its
  // whole tree, so the next scene starts without leftovers in the shared world.
  const std::string text = Write(holder);
  eng::World::current().DestroyImmediate(holder);
  return text;
}

// Needs no writer because the scene has no meshes: one root with two empty holders and a camera 7
// m behind and 3 m above the origin, aimed 1 m above it.
std::string RideCommon() {
  GameObject* holder = Make("holder", nullptr);
  holder->SetActive(false);
  GameObject* ride = Make("RideCommon", holder);
  Make("CarsHolder", ride);
  Make("RideModeHolder", ride);
  MainCamera(ride, {0, 3, -7}, {0, 1, 0}, 60);
  const std::string text = Write(holder);
  eng::World::current().DestroyImmediate(holder);
  return text;
}

}  // namespace

// Garage() runs first and puts its meshes in the writer, then both scene texts follow. Either
// output pointer may be null.
std::vector<std::uint8_t> BuildGarageBundle(std::string* garageText, std::string* rideCommonText) {
  eng::BundleWriter writer("garage");
  const std::string garage = Garage(writer);
  const std::string ride = RideCommon();
  AddScene(writer, "Garage", garage);
  AddScene(writer, "RideCommon", ride);
  if (garageText) *garageText = garage;
  if (rideCommonText) *rideCommonText = ride;
  return writer.ToBytes();
}

// A linker takes an object file from a static library only when something refers to it, so a type
// registered by an otherwise unreferenced file would be missing at run time. A component newly
// used in a scene belongs in the list below. BuildGarageBundle does not make this check itself.
void RequireRegisteredTypes() {
  // Taking these addresses links the files that register the types the scenes use.
  [[maybe_unused]] volatile auto camera = &eng::Camera::main;
  [[maybe_unused]] volatile auto listener = &eng::AudioListener::volume;
  [[maybe_unused]] volatile auto names = &ContentBundles::builtInBundleNames;
  [[maybe_unused]] volatile auto config = &TrackConfigHolder::IsValid;
  [[maybe_unused]] volatile auto spline = &SplinePointsHolder::GetSpline;
  for (const char* type : {"Camera", "Light", "AudioListener", "BoxCollider", "ContentMesh", "SceneAtmosphere",
                           "TrackConfigHolder", "SplinePointsHolder", "MapPointsHolder"})
    if (!eng::TypeRegistry::Find(type)) throw std::runtime_error(std::string("component type not registered: ") + type);
}

// Gives two files per track, bundle and picture, in the order of ShippedTracks(), then the garage.
// A name in `builtIn` that matches no track has no effect.
std::vector<BuiltFile> BuildShippedContent(const std::vector<std::string>& builtIn) {
  RequireRegisteredTypes();
  std::vector<BuiltFile> out;
  for (const TrackDesc& t : ShippedTracks()) {
    bool inside = false;
    for (const std::string& b : builtIn) inside = inside || b == t.name;
    // With "track_port" in `builtIn` the path is "Bundles/track_port.kvbundle"; without it,
    // "Bundles/Remote/track_port", with no extension.
    out.push_back({inside ? "Bundles/" + t.name + ".kvbundle" : "Bundles/Remote/" + t.name, BuildTrackBundle(t)});
    // The minimap picture the dictionary names, served under its image address.
    out.push_back({"Images/tracks/" + t.name + "_minimap.png", BuildMinimapPicture(t)});
  }
  out.push_back({"Bundles/garage.kvbundle", BuildGarageBundle()});
  return out;
}

}  // namespace game::trackbuilder
