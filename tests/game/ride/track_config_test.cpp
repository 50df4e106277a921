// Track configurations: the spline component's lazy build, the validity check that sends a ride
// down its missing-configuration path, spawn markers by id, and the scene-text form of the
// track components (spawn markers through their root), which the shipped tracks are written in.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/ride/base_camera.h"
#include "game/ride/cameras_manager.h"
#include "game/ride/follow_spline_controller.h"
#include "game/ride/my_auto_cam.h"
#include "game/ride/input_manager.h"
#include "game/ride/map_points_holder.h"
#include "game/ride/spline_points_holder.h"
#include "game/ride/track_config_holder.h"
#include "tests/game/ride/ride_test_support.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vector3;

// The pieces of one small track, kept together so that a test can spoil, move or clone one part
// and then question the configuration about it. The pointers are plain and own nothing: the
// objects are created in the world handed to MakeTrack, so a Track is only usable while that world
// lives.
struct Track {
  GameObject* root;
  TrackConfigHolder* config;
  GameObject* spline;
};

// Builds the valid baseline that the tests then alter: a root with the spline hierarchy and
// "cfg_drift" as siblings below it. Knots lie 10 apart along z, so the default three end at z 20,
// the value that GetPoint(1.0f) is compared with.
Track MakeTrack(eng::World& world, int knots = 3) {
  GameObject* root = world.CreateGameObject("Track");
  GameObject* spline = test::MakeSplineHierarchy(world, test::StraightKnots(knots, 10), "Spline", root->transform());
  spline->AddComponent<SplinePointsHolder>();
  GameObject* cfg = world.CreateGameObject("cfg_drift", root->transform());
  auto* config = cfg->AddComponent<TrackConfigHolder>();
  // The configuration refers to the spline's game object, not to the component;
  // splinePointsHolderScript() gets from one to the other. That is why a missing object and a
  // missing component are separate cases below.
  config->splinePointsHolder = spline;
  return {root, config, spline};
}

TEST(TrackConfigTest, SplineIsBuiltOnceFromWorldPositions) {
  eng::World world;
  Track t = MakeTrack(world);
  SplinePointsHolder* holder = t.config->splinePointsHolderScript();
  ASSERT_NE(holder, nullptr);
  BezierSplineNM* s = holder->GetSpline();
  // Neighbouring cubic pieces share their knot: three knots make two pieces, and 2 * 3 + 1 = 7
  // control points. The outward handles of the two end knots are not among them.
  ASSERT_EQ(s->ControlPointCount(), 7);
  EXPECT_EQ(s->GetPoint(1.0f), Vector3(0, 0, 20));
  // Later knot moves are not seen until a rebuild.
  t.spline->transform()->GetChild(2)->SetPosition(Vector3(0, 0, 50));
  // The same pointer and the old end point together show that the second call hands back the
  // cached spline instead of building another.
  EXPECT_EQ(holder->GetSpline(), s);
  EXPECT_EQ(s->GetPoint(1.0f), Vector3(0, 0, 20));
  holder->ReinitSpline();
  EXPECT_EQ(holder->GetSpline()->GetPoint(1.0f), Vector3(0, 0, 50));
  EXPECT_TRUE(t.config->IsValid());
}

// Each case breaks one thing in an otherwise valid track and expects IsValid() to fail with a
// single error naming the configuration, plus a detail that tells which part is at fault.
TEST(TrackConfigTest, InvalidConfigurationsAreLoggedWithTheKnotsName) {
  struct Case {
    const char* what;
    // A plain function pointer suffices because the lambdas capture nothing; the world and the
    // track reach them as arguments.
    void (*spoil)(eng::World&, Track&);
    const char* logged;
  };
  // In the "one knot" case the same index is destroyed twice on purpose: once p2 is gone, p3 moves
  // up to index 1, so the second call removes it and only p1 remains.
  const Case cases[] = {
      {"no spline object", [](eng::World&, Track& t) { t.config->splinePointsHolder = nullptr; }, "no SplinePointsHolder"},
      {"no spline component",
       [](eng::World& w, Track& t) { w.DestroyImmediate(t.spline->GetComponent<SplinePointsHolder>()); }, "no SplinePointsHolder"},
      {"one knot", [](eng::World& w, Track& t) { w.DestroyImmediate(t.spline->transform()->GetChild(1)->gameObject()); w.DestroyImmediate(t.spline->transform()->GetChild(1)->gameObject()); },
       "1 knot(s)"},
      {"handle gone", [](eng::World& w, Track& t) { w.DestroyImmediate(t.spline->transform()->GetChild(1)->GetChild(0)->gameObject()); },
       "knot 'p2' lacks"},
      {"knot inactive", [](eng::World&, Track& t) { t.spline->transform()->GetChild(2)->gameObject()->SetActive(false); },
       "knot 'p3' is inactive"},
  };
  // A fresh world per case keeps one defect from leaking into the next. The log capture starts
  // after the spoiling, so the count of one covers just what IsValid() reports.
  for (const Case& c : cases) {
    eng::World world;
    Track t = MakeTrack(world);
    c.spoil(world, t);
    eng::LogCapture log;
    EXPECT_FALSE(t.config->IsValid()) << c.what;
    EXPECT_EQ(log.Count("Track configuration 'cfg_drift' is invalid", eng::LogType::Error), 1) << c.what;
    EXPECT_TRUE(log.Contains(c.logged)) << c.what;
  }
}

// An id is an index into spawnMarkers. With two markers, 1 is the last valid id and 2 the first
// past the end; a negative id and an empty list must also give null rather than read outside the
// list.
TEST(TrackConfigTest, SpawnMarkerById) {
  eng::World world;
  Track t = MakeTrack(world);
  GameObject* a = world.CreateGameObject("m0");
  GameObject* b = world.CreateGameObject("m1");
  t.config->spawnMarkers = {a, b};
  EXPECT_EQ(t.config->GetSpawnMarkerById(1), b);
  eng::LogCapture log;
  EXPECT_EQ(t.config->GetSpawnMarkerById(2), nullptr);
  EXPECT_EQ(t.config->GetSpawnMarkerById(-1), nullptr);
  t.config->spawnMarkers.clear();
  EXPECT_EQ(t.config->GetSpawnMarkerById(0), nullptr);
  EXPECT_EQ(log.Count("Cant find spawnMarker for Id = 2", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Cant find spawnMarker for Id = 0", eng::LogType::Error), 1);
}

// Writes a track as text, loads it into a second world and writes it again. Equal texts alone
// would not reveal a field that is never written, so the loaded components are also checked one by
// one.
TEST(TrackConfigTest, SceneTextCarriesTheConfigurationSplineAndMapPoints) {
  eng::World world;
  Track t = MakeTrack(world);
  GameObject* markers = world.CreateGameObject("Markers", t.root->transform());
  for (const char* n : {"s0", "s1", "s2"}) world.CreateGameObject(n, markers->transform());
  GameObject* checkpoints = world.CreateGameObject("Checkpoints", t.root->transform());
  // Only the root is set here and spawnMarkers stays empty; the three entries expected after
  // loading must therefore come from the root's children, in sibling order.
  t.config->spawnMarkersRoot = markers;
  t.config->checkPointsHolder = checkpoints;
  t.config->customHolder = checkpoints;
  t.spline->GetComponent<SplinePointsHolder>()->reinitEveryFrame = true;
  auto* map = t.root->AddComponent<MapPointsHolder>();
  map->leftBottomPoint = markers->transform()->GetChild(0);
  map->semiCenterPoint = checkpoints->transform();
  t.root->AddComponent<Line>()->p1 = Vector3(1, 2, 3);

  const std::string text = eng::WriteSceneText({t.root});
  eng::World other;
  eng::SceneTextResult loaded = eng::LoadSceneText(other, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(eng::WriteSceneText({loaded.roots[0]}), text);
  eng::Transform* r = loaded.roots[0]->transform();
  auto* cfg = r->Find("cfg_drift")->gameObject()->GetComponent<TrackConfigHolder>();
  ASSERT_NE(cfg, nullptr);
  ASSERT_EQ(cfg->spawnMarkers.size(), 3u);
  // Compared with objects found below the loaded root, so a reference still pointing into the
  // first world would fail.
  EXPECT_EQ(cfg->spawnMarkers[0].get(), r->Find("Markers/s0")->gameObject());
  EXPECT_EQ(cfg->spawnMarkers[2].get(), r->Find("Markers/s2")->gameObject());
  EXPECT_EQ(cfg->checkPointsHolder.get(), r->Find("Checkpoints")->gameObject());
  ASSERT_NE(cfg->splinePointsHolderScript(), nullptr);
  EXPECT_TRUE(cfg->splinePointsHolderScript()->reinitEveryFrame);
  EXPECT_TRUE(cfg->IsValid());
  EXPECT_EQ(cfg->splinePointsHolderScript()->GetSpline()->GetPoint(1.0f), Vector3(0, 0, 20));
  auto* m = loaded.roots[0]->GetComponent<MapPointsHolder>();
  EXPECT_EQ(m->leftBottomPoint.get(), r->Find("Markers/s0"));
  EXPECT_EQ(loaded.roots[0]->GetComponent<Line>()->p1, Vector3(1, 2, 3));
}

TEST(TrackConfigTest, RideTypesAreRegisteredAndCloneSafely) {
  eng::World world;
  for (const char* name : {"SplinePointsHolder", "TrackConfigHolder", "MapPointsHolder", "Line", "InputManager",
                           "FollowSplineController", "MyAutoCam", "CamerasManager", "BaseCamera"}) {
    const eng::ComponentType* t = eng::TypeRegistry::Find(name);
    ASSERT_NE(t, nullptr) << name << " is not registered";
    // An empty result means the check found nothing to object to; otherwise the returned text
    // appears in the failure message.
    EXPECT_EQ(eng::CheckCloneSafety(world, *t), "") << name;
  }
}

TEST(TrackConfigTest, AClonedTrackBuildsItsOwnSpline) {
  eng::World world;
  Track t = MakeTrack(world);
  // Builds the original's spline before cloning, so that there is a cached one which the copy
  // could wrongly share.
  t.config->splinePointsHolderScript()->GetSpline();
  GameObject* copy = world.Instantiate(t.root);
  // The move has to precede the copy's first GetSpline(), which reads world positions once and
  // keeps them. A spline shared with the original would start at x 0 instead of 100.
  copy->transform()->SetPosition(Vector3(100, 0, 0));
  auto* cfg = copy->transform()->Find("cfg_drift")->gameObject()->GetComponent<TrackConfigHolder>();
  ASSERT_NE(cfg->splinePointsHolderScript(), nullptr);
  EXPECT_NE(cfg->splinePointsHolderScript(), t.config->splinePointsHolderScript());
  EXPECT_EQ(cfg->splinePointsHolderScript()->GetSpline()->GetPoint(0.0f), Vector3(100, 0, 0));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The handles differ in length from knot to knot (1, 2 and 3), so a reversal that reorders the
// knots without exchanging their back and forward handles cannot pass the point-by-point
// comparison.
TEST(SplineAuthoringTest, ReverseSplineTurnsTheDrivingDirection) {
  eng::World world;
  GameObject* root = test::MakeSplineHierarchy(
      world, {{{0, 0, 0}, {0, 0, -1}, {0, 0, 1}}, {{0, 0, 10}, {0, 0, -2}, {0, 0, 2}}, {{10, 0, 10}, {-3, 0, 0}, {3, 0, 0}}});
  auto* holder = root->AddComponent<SplinePointsHolder>();
  const BezierSplineNM before(root->transform(), false);
  eng::LogCapture log;
  holder->ReverseSpline();
  EXPECT_EQ(log.Count("ReverseSpline done!"), 1);
  // Names follow the new order: the first child is called p1 again although it stands where the
  // last knot was, at (10, 0, 10).
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "p1");
  EXPECT_EQ(root->transform()->GetChild(0)->position(), Vector3(10, 0, 10));
  const BezierSplineNM after(root->transform(), false);
  ASSERT_EQ(after.points.size(), before.points.size());
  // Mirrored indices: point i must equal the old point counted from the end, handles included. The
  // snapshot taken before the reversal holds its own points and is unaffected by it.
  for (size_t i = 0; i < before.points.size(); ++i) EXPECT_EQ(after.points[i], before.points[before.points.size() - 1 - i]) << i;

  // An entry with its point set but no new sibling index: Apply() has to report that.
  SplinePointsHolder::SplinePointHolder bare;
  bare.point = root->transform()->GetChild(0);
  bare.Apply();
  EXPECT_EQ(log.Count("newSiblingIndexToApply == null!", eng::LogType::Error), 1);
  // Without its forward handle the knot cannot be turned round, which must be logged. The test
  // asks for at least one message and leaves the exact number open.
  world.DestroyImmediate(root->transform()->GetChild(1)->Find("fwd")->gameObject());
  holder->ReverseSpline();
  EXPECT_GE(log.Count("Cant find fwd", eng::LogType::Error), 1);
}

// Covers a knot above the ground (y 40), one below it (y -7) and one beside it (x 1000). The first
// two land on the surface, the third keeps its height.
TEST(SplineAuthoringTest, KnotsDropOntoTheGroundAndHandlesLevelWithThem) {
  eng::World world;
  eng::PhysicsWorld::Of(world);
  GameObject* ground = world.CreateGameObject("Ground");
  auto* box = ground->AddComponent<eng::BoxCollider>();
  // The box reaches 200 to each side in x and z, which leaves the knot at x 1000 with nothing
  // beneath it. In local y it spans -2 to 0, hence the top at the object's own height.
  box->SetSize({400, 2, 400});
  box->SetCenter({0, -1, 0});
  ground->transform()->SetPosition({0, 3, 0});  // top at y 3
  world.StepFrame(0.02f, 0.02f);
  GameObject* root = test::MakeSplineHierarchy(world, {{{0, 40, 0}, {0, 1, -5}, {0, -2, 5}}, {{0, -7, 50}, {0, 4, -5}, {0, 0, 5}},
                                                       {{1000, 8, 0}, {0, 1, -5}, {0, 1, 5}}});
  root->AddComponent<SplinePointsHolder>()->DropKnotsToGround();
  EXPECT_NEAR(root->transform()->GetChild(0)->position().y, 3, 1e-3f);
  EXPECT_NEAR(root->transform()->GetChild(1)->position().y, 3, 1e-3f);  // from below too: the ray starts 500 m up
  EXPECT_EQ(root->transform()->GetChild(2)->position().y, 8);           // off the ground: stays
  // Handles are levelled by setting their local y to 0, which puts them at their knot's height.
  // This includes the third knot, whose handles started at y 1 and which found no ground.
  for (int k = 0; k < 3; ++k)
    for (eng::Transform* h : root->transform()->GetChild(k)->children()) EXPECT_EQ(h->localPosition().y, 0) << k;
}

}  // namespace
}  // namespace game
