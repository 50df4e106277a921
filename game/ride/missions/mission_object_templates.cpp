#include "game/ride/missions/mission_object_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "game/content/track/mesh_builder.h"
#include "game/content/track/track_layout.h"
#include "game/ride/missions/car_mission_special_object.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Quaternion;
using eng::Vector3;
using ObjType = CarMissionSpecialObject::CarMissionSpecialObjectType;
using T = MissionObjectTemplates;

// --- the layouts (m along the lap from the start line; m across, + right of the driving direction)

/// `count` cones on one line along the lap.
struct ConeLine {
  float from, spacing;
  int count;
  float side;
};
/// Staggered rows: wide rows of `wide` cones alternate with rows of one fewer set between them.
struct ConeField {
  float from, rowSpacing;
  int rows, wide;
  float across;  ///< m between neighbours in a row
};
/// A lava patch of `width` across, centred `side` off the racing line, `length` along the lap.
struct LavaPatch {
  float at, side, width, length;
};

// The quay straight runs from the start line to about 200 m, the far side's straight from about
// 590 m to 660 m; the last stretch before the start line from about 770 m to 820 m.
constexpr ConeLine kConesLineA[] = {{30, 7, 12, 0}};
constexpr ConeField kConesFieldB[] = {{40, 6, 5, 5, 2.2f}, {598, 6, 5, 5, 2.2f}};
// 8 m across from 0.2 m inside one edge of the 14 m road: the free lane on the other side is
// 5.8 m wide and the racing line runs through every patch.
constexpr LavaPatch kLavaZonesB[] = {
    {110, -2.8f, 8, 10}, {140, 2.8f, 8, 10}, {170, -2.8f, 8, 10}, {775, 2.8f, 8, 10}, {805, -2.8f, 8, 10},
};

constexpr float kRayHeight = 5;     // m above the racing line a road probe starts
constexpr float kRayLength = 20;    // m
constexpr float kConeClearance = 0.01f;  // m between the road and a cone's base
constexpr float kLavaTriggerDepth = 0.05f;  // m the trigger reaches under the road
constexpr int kLavaCellsAcross = 8, kLavaCellsAlong = 10;
constexpr float kLavaRim = 0.5f;  // m of dark crust round the glowing core

std::string Numbered(const char* prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02d", prefix, n);
  return buf;
}

// --- the racing line by distance ------------------------------------------------------------

/// A place on the lap: the racing line's point and its horizontal axes.
struct LapFrame {
  Vector3 position, forward, right;
};

class Lap {
 public:
  explicit Lap(std::vector<Vector3> points) : points_(std::move(points)) {
    if (points_.size() < 4) return;
    constexpr int kSamples = 4000;
    Vector3 prev = TrackLayout::SplinePoint(points_, 0);
    t_.push_back(0);
    distance_.push_back(0);
    for (int i = 1; i <= kSamples; ++i) {
      const float t = float(i) / float(kSamples);
      const Vector3 p = TrackLayout::SplinePoint(points_, t);
      t_.push_back(t);
      distance_.push_back(distance_.back() + Vector3::Distance(prev, p));
      prev = p;
    }
  }
  bool valid() const { return distance_.size() > 1 && distance_.back() > 1; }
  float length() const { return distance_.back(); }

  /// The frame `d` metres along the lap (wraps).
  LapFrame At(float d) const {
    LapFrame f;
    const float a = T(d - 0.5f), b = T(d + 0.5f);
    f.position = TrackLayout::SplinePoint(points_, T(d));
    Vector3 along = TrackLayout::SplinePoint(points_, b) - TrackLayout::SplinePoint(points_, a);
    along.y = 0;
    f.forward = along.magnitude() > 1e-4f ? along.normalized() : Vector3::forward;
    f.right = Vector3::Cross(Vector3::up, f.forward).normalized();
    return f;
  }

 private:
  float T(float d) const {
    const float lap = length();
    d = std::fmod(d, lap);
    if (d < 0) d += lap;
    const auto it = std::upper_bound(distance_.begin(), distance_.end(), d);
    const std::size_t i = std::clamp<std::size_t>(std::size_t(it - distance_.begin()), 1, distance_.size() - 1);
    const float span = distance_[i] - distance_[i - 1];
    const float k = span > 0 ? (d - distance_[i - 1]) / span : 0;
    return t_[i - 1] + (t_[i] - t_[i - 1]) * k;
  }

  std::vector<Vector3> points_;
  std::vector<float> t_, distance_;
};

/// A place and orientation in world space.
struct Pose {
  Vector3 position;
  Quaternion rotation;
};

/// The road's surface under a point: where a ray straight down meets the road's collider.
struct RoadPoint {
  Vector3 point, normal;
};

std::optional<RoadPoint> RoadUnder(const Vector3& p) {
  const int mask = eng::Layers::GetMask({"Default"});
  auto hits = eng::Physics::RaycastAll(p + Vector3(0, kRayHeight, 0), Vector3::down, kRayLength, mask,
                                       eng::QueryTriggerInteraction::Ignore);
  for (const eng::RaycastHit& hit : hits)
    if (hit.tag() == TrackLayout::kRoadSurfaceTag) return RoadPoint{hit.point, hit.normal};
  return std::nullopt;
}

/// The pose on the road `side` metres across from the racing line `d` metres along the lap: on
/// the surface, its up the road's normal, its forward the driving direction laid on the road.
std::optional<Pose> PoseOnRoad(const Lap& lap, float d, float side) {
  const LapFrame f = lap.At(d);
  const auto road = RoadUnder(f.position + f.right * side);
  if (!road) return std::nullopt;
  const Vector3 forward = Vector3::ProjectOnPlane(f.forward, road->normal).normalized();
  return Pose{road->point, Quaternion::LookRotation(forward, road->normal)};
}

// --- cones ------------------------------------------------------------------------------------

std::shared_ptr<eng::Material> Colour(const char* shader, const eng::Color& c) {
  auto m = std::make_shared<eng::Material>(shader);
  m->SetColor("_Color", c);
  return m;
}

/// The cone's look: a dark square base, an eight-sided orange body with a white band.
std::shared_ptr<eng::Mesh> ConeMesh() {
  MeshBuilder mb;
  constexpr float plate = 0.04f, r0 = 0.16f, r1 = 0.03f;
  constexpr int sides = 8;
  mb.UseMaterial("base");
  mb.Append(*eng::ProceduralMesh::Box(Vector3(T::kConeBase, plate, T::kConeBase)),
            eng::Matrix4x4::Translate(Vector3(0, plate / 2, 0)));
  const float bands[] = {plate, 0.34f, 0.46f, T::kConeHeight};
  const char* materials[] = {"orange", "white", "orange"};
  auto radius = [&](float y) { return r0 + (r1 - r0) * (y - plate) / (T::kConeHeight - plate); };
  for (int b = 0; b < 3; ++b) {
    mb.UseMaterial(materials[b]);
    const float y0 = bands[b], y1 = bands[b + 1];
    for (int s = 0; s < sides; ++s) {
      const float a0 = 6.2831853f * float(s) / sides, a1 = 6.2831853f * float(s + 1) / sides;
      const Vector3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
      const Vector3 mid = (d0 + d1).normalized();
      mb.Face(d0 * radius(y0) + Vector3(0, y0, 0), d0 * radius(y1) + Vector3(0, y1, 0),
              d1 * radius(y1) + Vector3(0, y1, 0), d1 * radius(y0) + Vector3(0, y0, 0), mid + Vector3(0, 0.3f, 0));
    }
  }
  mb.UseMaterial("orange");
  const std::uint32_t top = mb.Vertex(Vector3(0, T::kConeHeight, 0), {0.5f, 0.5f});
  for (int s = 0; s < sides; ++s) {
    const float a0 = 6.2831853f * float(s) / sides, a1 = 6.2831853f * float(s + 1) / sides;
    const std::uint32_t p0 = mb.Vertex(Vector3(std::cos(a0) * r1, T::kConeHeight, std::sin(a0) * r1), {0, 0});
    const std::uint32_t p1 = mb.Vertex(Vector3(std::cos(a1) * r1, T::kConeHeight, std::sin(a1) * r1), {1, 0});
    mb.Triangle(top, p1, p0);  // clockwise seen from above
  }
  return mb.Build("MissionCone");
}

struct ConeParts {
  std::shared_ptr<eng::Mesh> mesh = ConeMesh();
  std::vector<std::shared_ptr<eng::Material>> materials{
      Colour("Standard", eng::Color(0.1f, 0.1f, 0.11f)),  // base
      Colour("Standard", eng::Color(1.0f, 0.42f, 0.05f)),  // orange
      Colour("Standard", eng::Color(0.95f, 0.95f, 0.92f)),  // white
  };
};

void AddCone(GameObject* root, const ConeParts& parts, const Pose& pose, int n) {
  GameObject* cone = GameObject::Create(Numbered("cone_", n), root->transform());
  cone->SetLayer(eng::Layers::NameToLayer("NoCrashSound"));
  cone->transform()->SetPositionAndRotation(pose.position + pose.rotation * Vector3(0, kConeClearance, 0),
                                            pose.rotation);
  cone->AddComponent<eng::MeshFilter>()->mesh = parts.mesh;
  cone->AddComponent<eng::MeshRenderer>()->SetSharedMaterials(parts.materials);
  auto* box = cone->AddComponent<eng::BoxCollider>();
  box->SetSize(Vector3(T::kConeBase, T::kConeHeight, T::kConeBase));
  box->SetCenter(Vector3(0, T::kConeHeight / 2, 0));
  cone->AddComponent<eng::Rigidbody>()->SetMass(T::kConeMass);
  cone->AddComponent<CarMissionSpecialObject>()->type = ObjType::CONE;
}

/// Every cone's place (d along the lap, side across) of the layouts.
std::vector<std::pair<float, float>> ConePlaces(const std::vector<ConeLine>& lines, const std::vector<ConeField>& fields) {
  std::vector<std::pair<float, float>> out;
  for (const ConeLine& l : lines)
    for (int i = 0; i < l.count; ++i) out.emplace_back(l.from + l.spacing * float(i), l.side);
  for (const ConeField& f : fields)
    for (int row = 0; row < f.rows; ++row) {
      const int count = row % 2 == 0 ? f.wide : f.wide - 1;
      for (int i = 0; i < count; ++i)
        out.emplace_back(f.from + f.rowSpacing * float(row), (float(i) - float(count - 1) / 2) * f.across);
    }
  return out;
}

GameObject* BuildCones(const Lap& lap, const char* rootName, const std::vector<std::pair<float, float>>& places) {
  GameObject* root = GameObject::Create(rootName);
  const ConeParts parts;
  int n = 0;
  for (const auto& [d, side] : places) {
    const auto pose = PoseOnRoad(lap, d, side);
    if (!pose) {
      eng::Log::Warning(std::string(rootName) + ": no road under a cone at " + std::to_string(d) + " m");
      continue;
    }
    AddCone(root, parts, *pose, ++n);
  }
  return root;
}

// --- lava -------------------------------------------------------------------------------------

/// The sheet of one patch in its object's space: a grid laid on the road (each vertex dropped
/// onto it), the dark crust over all of it, the glowing core inset by kLavaRim a little higher.
std::shared_ptr<eng::Mesh> LavaSheet(const Lap& lap, const LavaPatch& p, const Pose& pose) {
  const Quaternion inverse = Quaternion::Inverse(pose.rotation);
  MeshBuilder mb;
  auto grid = [&](float inset, float lift) {
    std::vector<std::uint32_t> index;
    for (int j = 0; j <= kLavaCellsAlong; ++j)
      for (int i = 0; i <= kLavaCellsAcross; ++i) {
        const float along = -p.length / 2 + inset + (p.length - 2 * inset) * float(j) / kLavaCellsAlong;
        const float across = p.side - p.width / 2 + inset + (p.width - 2 * inset) * float(i) / kLavaCellsAcross;
        const LapFrame f = lap.At(p.at + along);
        const auto road = RoadUnder(f.position + f.right * across);
        Vector3 w = road ? road->point + road->normal * lift : f.position + f.right * across + Vector3(0, lift, 0);
        const eng::Vector2 uv(float(i) / kLavaCellsAcross, float(j) / kLavaCellsAlong);
        index.push_back(mb.Vertex(inverse * (w - pose.position), uv));
      }
    const int row = kLavaCellsAcross + 1;
    for (int j = 0; j < kLavaCellsAlong; ++j)
      for (int i = 0; i < kLavaCellsAcross; ++i) {
        const std::uint32_t a = index[std::size_t(j * row + i)], b = index[std::size_t((j + 1) * row + i)];
        const std::uint32_t c = index[std::size_t((j + 1) * row + i + 1)], d = index[std::size_t(j * row + i + 1)];
        mb.Quad(a, b, c, d);  // clockwise seen from above: across is +x, along +z
      }
  };
  mb.UseMaterial("crust");
  grid(0, T::kLavaLift);
  mb.UseMaterial("glow");
  grid(kLavaRim, T::kLavaLift + 0.01f);
  return mb.Build("MissionLava");
}

GameObject* BuildLava(const Lap& lap) {
  GameObject* root = GameObject::Create("LavaZones");
  const std::vector<std::shared_ptr<eng::Material>> materials{
      Colour("Unlit/Color", eng::Color(0.62f, 0.08f, 0.03f)),  // crust
      Colour("Unlit/Color", eng::Color(1.0f, 0.45f, 0.06f)),   // glow
  };
  int n = 0;
  for (const LavaPatch& p : kLavaZonesB) {
    const auto pose = PoseOnRoad(lap, p.at, p.side);
    if (!pose) {
      eng::Log::Warning("LavaZones: no road under a patch at " + std::to_string(p.at) + " m");
      continue;
    }
    GameObject* lava = GameObject::Create(Numbered("lava_", ++n), root->transform());
    lava->SetLayer(eng::Layers::NameToLayer("Ignore Raycast"));
    lava->transform()->SetPositionAndRotation(pose->position, pose->rotation);
    auto* box = lava->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(Vector3(p.width, T::kLavaTriggerHeight + kLavaTriggerDepth, p.length));
    box->SetCenter(Vector3(0, (T::kLavaTriggerHeight - kLavaTriggerDepth) / 2, 0));
    lava->AddComponent<CarMissionSpecialObject>()->type = ObjType::LAVA;
    GameObject* surface = GameObject::Create("Surface", lava->transform());
    surface->SetLayer(lava->layer());
    surface->AddComponent<eng::MeshFilter>()->mesh = LavaSheet(lap, p, *pose);
    surface->AddComponent<eng::MeshRenderer>()->SetSharedMaterials(materials);
  }
  return root;
}

// --- the templates ----------------------------------------------------------------------------

/// The mission configuration's racing line when the mission track is loaded; logs when it is not.
std::optional<Lap> MissionLap(std::string_view path) {
  eng::GameObject* config = TrackLayout::FindConfig(T::kConfig);
  const bool onTrack = config && config->scene() && config->scene()->name() == T::kTrackScene;
  eng::GameObject* spline = onTrack ? TrackLayout::Find(config).splinePointsHolder : nullptr;
  Lap lap(spline ? TrackLayout::SplineControlPoints(spline->transform()) : std::vector<Vector3>{});
  if (!lap.valid()) {
    eng::Log::Error(std::string(path) + ": the mission track " + std::string(T::kTrackScene) + " (" +
                    std::string(T::kConfig) + ") is not loaded");
    return std::nullopt;
  }
  eng::Physics::SyncTransforms();  // the track's colliders, loaded this frame, into the queries
  return lap;
}

GameObject* Build(std::string_view path) {
  const auto lap = MissionLap(path);
  if (!lap) return nullptr;
  if (path == T::kConesLineA)
    return BuildCones(*lap, "ConesLineA", ConePlaces({std::begin(kConesLineA), std::end(kConesLineA)}, {}));
  if (path == T::kConesFieldB)
    return BuildCones(*lap, "ConesFieldB", ConePlaces({}, {std::begin(kConesFieldB), std::end(kConesFieldB)}));
  return BuildLava(*lap);
}

}  // namespace

void MissionObjectTemplates::Register(eng::World& world) {
  for (std::string_view path : kPaths)
    if (!world.HasTemplate(path)) world.RegisterTemplate(std::string(path), [path] { return Build(path); });
}

}  // namespace game
