/*
 * Builds the content bundle of one track: its mesh entries and a text scene that refers to them.
 * BuildTrackBundle computes the centre line once, and the meshes, the minimap points and each
 * configuration are derived from it. The objects are assembled under a temporary holder; MeshPart
 * adds meshes to the writer along the way, and AddScene writes the scene text once the objects are
 * complete. Configuration places its markers by distance along the lap in its own driving
 * direction, mostly through ConfigFrame.
 */
#include "tools/track_builder/content_writer.h"
#include "tools/track_builder/minimap_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/scene_text.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_file.h"
#include "engine/render/procedural_mesh.h"
#include "engine/web/bundle_writer.h"
#include "game/content/track/content_mesh.h"
#include "game/content/track/scene_atmosphere.h"
#include "game/content/track/track_layout.h"
#include "game/ride/map_points_holder.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "game/ride/tutorial_point_holder.h"
#include "tools/track_builder/track_geometry.h"

namespace game::trackbuilder {
namespace {

using eng::GameObject;
using eng::Quaternion;
using eng::Transform;
using eng::Vector3;

// The number is padded with zeros to the width, so ("cp_", 3, 2) gives "cp_03". Larger numbers are
// printed in full, and the whole name is cut at 31 characters.
std::string Numbered(const char* prefix, int n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
  return buf;
}

/// Objects of one bundle's scene and the mesh entries they name.
class ContentScene {
 public:
  ContentScene(std::string bundle, eng::BundleWriter& writer) : bundle_(std::move(bundle)), writer_(writer) {
    holder_ = GameObject::Create("holder");
    holder_->SetActive(false);
  }
  // The holder is the one object passed to DestroyImmediate, since the scene is built beneath it.
  // Pointers handed out by Root, Child and MeshPart must not be used after this.
  ~ContentScene() { eng::World::current().DestroyImmediate(holder_); }

  // Only objects made here are recorded as roots and passed to the scene writer; everything else
  // has to hang below one of them.
  GameObject* Root(const std::string& name) {
    GameObject* go = GameObject::Create(name, holder_->transform());
    roots_.push_back(go);
    return go;
  }
  static GameObject* Child(GameObject* parent, const std::string& name, const Vector3& local = {},
                           const Quaternion& rotation = Quaternion::identity) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition(local);
    go->transform()->SetLocalRotation(rotation);
    return go;
  }
  /// An object showing a built mesh; the mesh goes into the bundle as "<bundle>/<part>".
  GameObject* MeshPart(GameObject* parent, const std::string& part, const MeshBuilder& mesh, bool collide,
                       const std::string& tag = "Untagged") {
    GameObject* go = Child(parent, part);
    // An empty mesh leaves a bare object: it stays in the scene under its name but gets no tag, no
    // ContentMesh and no bundle entry.
    if (mesh.empty()) return go;
    const std::string asset = bundle_ + "/" + part;
    std::string error;
    // A refused entry becomes an exception that leaves BuildTrackBundle. The destructor of the
    // scene still removes the holder on the way out.
    if (!writer_.Add(asset, eng::AssetKind::Text, eng::EncodeMeshFile(*mesh.Build(part)), error))
      throw std::runtime_error(error);
    go->SetTag(tag);
    auto* c = go->AddComponent<ContentMesh>();
    c->mesh = asset;
    c->materials = mesh.materialList();
    c->collide = collide;
    return go;
  }
  std::string Text() const {
    std::vector<const GameObject*> roots(roots_.begin(), roots_.end());
    // The writer names references by their path from the top of the hierarchy, which here is the
    // builder's holder; the scene's roots are the holder's children.
    std::string text = eng::WriteSceneText(roots);
    // For example, ref "holder/Sun becomes ref "Sun. The search resumes behind the replaced text,
    // so each place is handled once. The prefix has to match the name given to the holder in the
    // constructor.
    const std::string from = "ref \"holder/", to = "ref \"";
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  }
  void AddScene(const std::string& sceneName, std::string* copy) {
    const std::string text = Text();
    // The copy is made before the entry is added, so a caller has the text even if Add fails.
    if (copy) *copy = text;
    std::string error;
    if (!writer_.Add(sceneName, eng::AssetKind::SceneDescription, std::vector<std::uint8_t>(text.begin(), text.end()),
                     error))
      throw std::runtime_error(error);
  }

 private:
  std::string bundle_;
  // Held by reference, so the writer must outlive the scene.
  eng::BundleWriter& writer_;
  GameObject* holder_ = nullptr;
  std::vector<GameObject*> roots_;
};

// World up is the reference here, so forward must not point straight up or down.
Quaternion Facing(const Vector3& forward) { return Quaternion::LookRotation(forward, Vector3::up); }

/// A drift zone's parts: length along the lap, depth, and how far their tops lie below the road (m);
/// the depth of the zone object's own box under the road's middle (m).
constexpr float kZonePartLength = 5;
constexpr float kZonePartDepth = 1;
constexpr float kZoneTop = 0.1f;
constexpr float kZoneRootDepth = 3;

// The position and forward are relative to the parent, because Child sets the local position and
// rotation.
GameObject* TriggerBox(GameObject* parent, const std::string& name, const Vector3& position, const Vector3& forward,
                       const Vector3& size, int layer) {
  GameObject* go = ContentScene::Child(parent, name, position, Facing(forward));
  go->SetLayer(layer);
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(size);
  return go;
}

void Atmosphere(GameObject* parent, const TrackDesc& d) {
  auto* a = parent->AddComponent<SceneAtmosphere>();
  a->ambient = d.ambient;
  a->skyZenith = d.skyZenith;
  a->skyHorizon = d.skyHorizon;
  // Fog takes the colour of the horizon, so distant geometry fades into the sky without a visible
  // edge.
  a->fogColor = d.skyHorizon;
  a->fogStart = 120;
  a->fogEnd = 650;
}

void Configuration(GameObject* configs, const TrackDesc& desc, const CentreLine& line, const ConfigDesc& c) {
  GameObject* cfg = ContentScene::Child(configs, c.name);
  const float lap = line.length;
  const float roadY = 0.5f;  // markers stand above the road; a ray down finds it

  auto* holder = cfg->AddComponent<TrackConfigHolder>();
  GameObject* markers = ContentScene::Child(cfg, std::string(TrackLayout::kSpawnMarkers));
  holder->spawnMarkersRoot = markers;
  // Cars stand in rows of two behind the start line, the first row 8 m back and each further one 7
  // m more. Spawn 3 is in row 1, so it stands 15 m back and 0.22 of the road width to the right;
  // on a 10 m road that is 2.2 m. A single spawn stands in the middle.
  for (int i = 0; i < c.spawnCount; ++i) {
    const int row = i / 2;
    const float back = 8.0f + 7.0f * float(row);
    const LapFrame f = ConfigFrame(line, c, lap - back);
    const float side = c.spawnCount == 1 ? 0.0f : (i % 2 == 0 ? -0.22f : 0.22f) * f.width;
    ContentScene::Child(markers, "spawn_" + std::to_string(i), f.position + f.right * side + Vector3(0, roadY, 0),
                        Facing(f.forward));
  }

  GameObject* cps = ContentScene::Child(cfg, std::string(TrackLayout::kCheckPoints));
  holder->checkPointsHolder = cps;
  // The spacing is a target that is rounded to a whole number of equal gaps, with at least three.
  // A 1000 m lap with a spacing of 150 gives 7 gaps of about 143 m. The spacing must not be zero.
  const int count = std::max(3, int(std::lround(lap / c.checkpointSpacing)));
  const int cpLayer = eng::Layers::NameToLayer("Ignore Raycast");
  for (int k = 1; k <= count; ++k) {
    // The last checkpoint is the finish. It lies at distance 0, the same place as the end of the
    // lap, so 7 checkpoints are cp_01 to cp_06 and the finish.
    const bool finish = k == count;
    const LapFrame f = ConfigFrame(line, c, finish ? 0.0f : lap * float(k) / float(count));
    // The box covers the road and both verges, so driving on the verge still triggers it. Centred
    // 2 m up and 5 m high, it reaches from 0.5 m below the road to 4.5 m above.
    const Vector3 size(f.width + 2 * desc.vergeWidth, 5, 2);
    TriggerBox(cps, finish ? std::string(TrackLayout::kFinish) : Numbered("cp_", k, 2), f.position + Vector3(0, 2, 0),
               f.forward, size, cpLayer);
  }

  // The racing line: the lap's centre line from the start knot round to it again.
  GameObject* spline = ContentScene::Child(cfg, std::string(TrackLayout::kSpline));
  spline->AddComponent<SplinePointsHolder>();
  holder->splinePointsHolder = spline;
  const int n = int(line.knots.size());
  // The loop includes k = n, so the start knot appears again as the last point and closes the
  // line.
  for (int k = 0; k <= n; ++k) {
    // In reverse the difference can be negative, so n is added before the second remainder. With
    // 10 knots, start knot 2 and k = 5, -3 becomes knot 7.
    const int i = c.reverse ? ((c.startKnot - k) % n + n) % n : (c.startKnot + k) % n;
    const Vector3 p = line.knots[std::size_t(i)];
    // Driving in reverse swaps the two handles of a knot, since the curve leaves it on the side
    // where it used to arrive.
    const Vector3 fwd = c.reverse ? line.back[std::size_t(i)] : line.fwd[std::size_t(i)];
    const Vector3 back = c.reverse ? line.fwd[std::size_t(i)] : line.back[std::size_t(i)];
    GameObject* knot = ContentScene::Child(spline, "p" + std::to_string(k + 1), p);
    // The handles are stored as offsets from the knot because they are its children.
    ContentScene::Child(knot, "back", back - p);
    ContentScene::Child(knot, "fwd", fwd - p);
  }

  GameObject* zones = ContentScene::Child(cfg, std::string(TrackLayout::kSpecialZones));
  const int zoneLayer = eng::Layers::NameToLayer("SpecialZone");
  int z = 0;
  for (const ZoneDesc& zone : c.zones) {
    const float start = line.knotDistance[std::size_t(c.startKnot)];
    const float at = line.knotDistance[std::size_t(zone.knot) % line.knotDistance.size()];
    // This is the distance from the start in the driving direction. fmod keeps the sign, so a
    // negative result gets one lap added: with a lap of 1000, a start at 900 and a zone at 100,
    // forward gives -800 and then 200, while reverse gives 800.
    float d = std::fmod(c.reverse ? start - at : at - start, lap);
    if (d < 0) d += lap;
    // For a zone near the start line these distances can fall below 0 or beyond the lap, so
    // ConfigFrame has to accept both.
    const LapFrame a = ConfigFrame(line, c, d - zone.length * 0.5f);
    const LapFrame b = ConfigFrame(line, c, d + zone.length * 0.5f);
    Vector3 chord = b.position - a.position;
    // Dropping the height keeps the box level on a slope. The minimum length of 1 m below guards
    // against a box with hardly any extent.
    chord.y = 0;
    const float length = std::max(chord.magnitude(), 1.0f);
    const Vector3 mid = (a.position + b.position) * 0.5f;
    const float width = std::max(a.width, b.width) + 6;
    // The zone object's own box gives its length and lies deep under the road. The wheel probes
    // find the zone by its parts: slabs about 5 m long along the lap, each under the road at its
    // own place (pitched along the road, rolled with its banking, overlapping the next by 1 m),
    // their tops kZoneTop below the road surface, since a probe finds nothing it starts inside.
    GameObject* zoneObject = TriggerBox(zones, Numbered("zone_", ++z, 2), mid + Vector3(0, -kZoneRootDepth, 0),
                                        chord.normalized(), Vector3(width, 0.1f, length), zoneLayer);
    // A 12 m zone is cut into ceil(12 / 5) = 3 parts of 4 m, centred at d - 4, d and d + 4. Each
    // box is made 5 m long, which gives the overlap.
    const int parts = std::max(1, int(std::ceil(zone.length / kZonePartLength)));
    const float part = zone.length / float(parts);
    for (int k = 0; k < parts; ++k) {
      const float at = d - zone.length * 0.5f + part * (float(k) + 0.5f);
      const LapFrame f = ConfigFrame(line, c, at);
      // The direction between the two ends of the part carries the slope of the road into the
      // slab.
      const Vector3 along = ConfigFrame(line, c, at + part * 0.5f).position - ConfigFrame(line, c, at - part * 0.5f).position;
      const float bank = f.bank * 3.14159265f / 180.0f;
      // The bank is in degrees, and a positive one leans the slab's up direction towards the right
      // of the road.
      const Vector3 up = Vector3::up * std::cos(bank) + f.right * std::sin(bank);
      GameObject* slab = TriggerBox(zoneObject, Numbered("part_", k + 1, 2), Vector3::zero, Vector3::forward,
                                    Vector3(f.width + 6, kZonePartDepth, part + 1), zoneLayer);
      // The slab's centre lies 0.1 + 0.5 = 0.6 m below the road along its tilted up direction. The
      // road position is not relative to the turned and lowered zone object, so the pose is set
      // here and not through the local arguments of TriggerBox.
      slab->transform()->SetPositionAndRotation(f.position + up * (-kZoneTop - kZonePartDepth / 2),
                                                Quaternion::LookRotation(along.normalized(), up));
    }
  }

  // Without tutorial points the group object is left out entirely, whereas the pickup and custom
  // groups are created even when empty.
  if (!c.tutorialPoints.empty()) {
    GameObject* points = ContentScene::Child(cfg, std::string(TrackLayout::kTutorialPoints));
    const int pointLayer = eng::Layers::NameToLayer("Ignore Raycast");
    const float start = line.knotDistance[std::size_t(c.startKnot)];
    for (const TutorialPointDesc& p : c.tutorialPoints) {
      const float at = line.knotDistance[std::size_t(p.knot) % line.knotDistance.size()];
      // The offset counts in the driving direction and is added before wrapping, so it may cross
      // the start line: with a lap of 1000, 10 m past the line and an offset of -30 give 980.
      float d = std::fmod((c.reverse ? start - at : at - start) + p.offset, lap);
      if (d < 0) d += lap;
      const LapFrame f = ConfigFrame(line, c, d);
      TriggerBox(points, p.name, f.position + Vector3(0, 2, 0), f.forward,
                 Vector3(f.width + 2 * desc.vergeWidth, 5, 4), pointLayer)
          ->AddComponent<TutorialPointHolder>();
    }
  }

  GameObject* pickups = ContentScene::Child(cfg, std::string(TrackLayout::kPickups));
  holder->pickupItemsSpawnPointsHolder = pickups;
  int p = 0;
  // Pickup distances are already measured along this configuration's lap, so they need no
  // conversion from knots.
  for (float d : c.pickups) {
    const LapFrame f = ConfigFrame(line, c, d);
    ContentScene::Child(pickups, Numbered("pickup_", ++p, 2), f.position + Vector3(0, 0.6f, 0), Facing(f.forward));
  }

  GameObject* custom = ContentScene::Child(cfg, std::string(TrackLayout::kCustom));
  holder->customHolder = custom;
  ContentScene::Child(custom, c.reverse ? "ArrowsBack" : "ArrowsForward");
}

}  // namespace

std::vector<std::uint8_t> BuildTrackBundle(const TrackDesc& desc, std::string* sceneText) {
  eng::BundleWriter writer(desc.name);
  const CentreLine line = BuildCentreLine(desc);
  {
    // The block ends the scene before the bytes are taken, so the temporary objects are gone and
    // the writer outlives everything that refers to it.
    ContentScene scene(desc.name, writer);
    GameObject* track = scene.Root(std::string(TrackLayout::kTrack));
    scene.MeshPart(track, "Road", RoadMesh(desc, line), true, desc.roadTag);
    scene.MeshPart(track, "RoadLines", RoadLinesMesh(desc, line), false);
    scene.MeshPart(track, "Verges", VergesMesh(desc, line), true, desc.vergeTag);
    scene.MeshPart(track, "Barriers", BarriersMesh(desc, line), true, "surface_default");
    scene.MeshPart(track, "Ground", GroundMesh(desc, line), true, desc.groundTag);
    scene.MeshPart(track, "Props", PropsMesh(desc), true, "surface_default");

    GameObject* sun = scene.Root("Sun");
    sun->transform()->SetLocalRotation(Quaternion::Euler(desc.sunPitch, desc.sunYaw, 0));
    auto* light = sun->AddComponent<eng::Light>();
    light->color = eng::Color(1.0f, 0.96f, 0.88f);
    light->intensity = 0.8f;
    Atmosphere(scene.Root("Atmosphere"), desc);

    // The minimap's square (its picture is drawn over the same square).
    const MapSquare square = MapSquareOf(line);
    const float cx = square.centreX, cz = square.centreZ, h = square.half;
    GameObject* map = scene.Root(std::string(TrackLayout::kMapPoints));
    auto* points = map->AddComponent<MapPointsHolder>();
    // The corners are the lowest and highest x and z of the square. A centre of (100, 50) with
    // half = 200 gives (-100, -150) and (300, 250).
    points->leftBottomPoint = ContentScene::Child(map, "leftBottomPoint", Vector3(cx - h, 0, cz - h))->transform();
    points->rightTopPoint = ContentScene::Child(map, "rightTopPoint", Vector3(cx + h, 0, cz + h))->transform();
    points->semiCenterPoint = ContentScene::Child(map, "semiCenterPoint", Vector3(cx, 0, cz))->transform();

    GameObject* configs = scene.Root(std::string(TrackLayout::kConfigs));
    // The configurations share the road meshes and the centre line; they differ in markers, start
    // knot and direction.
    for (const ConfigDesc& c : desc.configs) Configuration(configs, desc, line, c);
    // This has to come last, because the text records the objects as they stand at this moment.
    scene.AddScene(desc.name, sceneText);
  }
  return writer.ToBytes();
}

}  // namespace game::trackbuilder
