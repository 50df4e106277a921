// The track spline: evaluation across curves and at the ends, the nearest-t scan and its windows,
// the side-distance sign, length, distance walking, control-point moves with and without a loop,
// and building from a knot hierarchy in world and parent's-parent space.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ride/bezier_spline_nm.h"
#include "tests/game/ride/ride_test_support.h"

namespace game {
namespace {

using eng::Vector3;

// The cubic Bezier in its Bernstein form, written out here so the spline's results are checked
// against a separate calculation. At u = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8.
Vector3 Cubic(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float u) {
  const float o = 1 - u;
  return a * (o * o * o) + b * (3 * o * o * u) + c * (3 * o * u * u) + d * (u * u * u);
}

// Compares each axis by itself with an absolute tolerance, so a failure names the axis. The
// default suits coordinates of the size used here; single precision leaves larger errors on far
// larger ones.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// One curve with uneven handles, so t is not proportional to distance. Its middle is (3.5, 0,
// 5.75): x is 3/8 of 6 plus 1/8 of 10.
BezierSplineNM TwoKnots() { return BezierSplineNM({{0, 0, 0}, {0, 0, 4}, {6, 0, 8}, {10, 0, 10}}); }
// Two curves that share point 3, hence 3 * 2 + 1 = 7 points. The first runs straight along z; the
// second bends and leaves along +x, which gives the end direction a simple expected value.
BezierSplineNM ThreeKnots() {
  return BezierSplineNM({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}, {0, 0, 9}, {0, 0, 12}, {3, 0, 15}, {6, 0, 15}});
}

TEST(BezierSplineTest, PointsAcrossCurvesAndAtTheEnds) {
  const BezierSplineNM two = TwoKnots();
  EXPECT_EQ(two.ControlPointCount(), 4);
  EXPECT_EQ(two.CurveCount(), 1);
  ExpectNear(two.GetPoint(0.5f), Cubic(two.points[0], two.points[1], two.points[2], two.points[3], 0.5f));
  // A t of 1 or more must give the last point. Without the clamp, t = 1 would select a curve that
  // does not exist.
  for (float t : {1.0f, 1.5f, 100.0f}) ExpectNear(two.GetPoint(t), two.points[3]);
  ExpectNear(two.GetPoint(-3.0f), two.points[0]);

  const BezierSplineNM three = ThreeKnots();
  EXPECT_EQ(three.ControlPointCount(), 7);
  EXPECT_EQ(three.CurveCount(), 2);
  ExpectNear(three.GetPoint(0.5f), three.points[3]);  // the second curve at u = 0
  // t is spread evenly over the curves, whatever their lengths: 0.75 * 2 = 1.5, so curve index 1
  // at u = 0.5.
  ExpectNear(three.GetPoint(0.75f), Cubic(three.points[3], three.points[4], three.points[5], three.points[6], 0.5f));
  ExpectNear(three.GetPoint(1.0f), three.points[6]);
  // The velocity is per curve's own parameter: at the end of curve 2, 3 (P3 - P2).
  ExpectNear(three.GetVelocity(1.0f), (three.points[6] - three.points[5]) * 3.0f);
  ExpectNear(three.GetDirection(1.0f), Vector3(1, 0, 0));
}

TEST(BezierSplineTest, TooFewPointsEvaluateToZeroInsteadOfReadingPastTheEnd) {
  // A curve needs four control points, so each of these counts lies below the minimum, three being
  // the closest to it.
  for (int n : {0, 1, 3}) {
    BezierSplineNM s(std::vector<Vector3>(size_t(n), Vector3(1, 2, 3)));
    EXPECT_FALSE(s.CanEvaluate());
    EXPECT_EQ(s.GetPoint(0.5f), Vector3::zero);
    EXPECT_EQ(s.GetPoint(1.0f), Vector3::zero);
    // The target equals every stored point, and the answer is still 0: the scan has no curve to
    // sample.
    EXPECT_EQ(s.GetNearestT(Vector3(1, 2, 3)), 0.0f);
    EXPECT_EQ(s.GetLength(), 0.0f);
  }
}

// The upper bound is exclusive, and t grows by repeated addition of 0.001f. After 1000 additions
// the rounded sum is still slightly below 1, so one more sample fits in: 1001 instead of 1000. The
// target is the spline's end, which makes that last sample the nearest.
TEST(BezierSplineTest, FullScanTakes1001SamplesAndNeverAnswersOne) {
  const BezierSplineNM s = ThreeKnots();
  int samples = 0;
  const float t = s.GetNearestT(s.points.back() + Vector3(0, 0, 0), 0, 1, 0.001f, false, &samples);
  EXPECT_EQ(samples, 1001);
  EXPECT_LT(t, 1.0f);
  EXPECT_GT(t, 0.9999f);
  EXPECT_LE(int(t * 1000), 999);
  // The single-precision accumulation, sample by sample.
  float expected = 0;
  // The additions must be repeated one by one, as 1000 * 0.001f rounds differently. The check
  // after the loop is for exact equality, so a scan that computed t from an index would fail it.
  for (int i = 0; i < 1000; ++i) expected += 0.001f;
  EXPECT_EQ(t, expected);
}

TEST(BezierSplineTest, WindowsAndFirstMinimum) {
  // Evenly spaced control points on a line make z = 30 t, so the expected t can be read off each
  // target.
  const BezierSplineNM s = BezierSplineNM({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});  // straight, uniform
  struct Case {
    float minT, maxT, step;
    bool first;
    Vector3 target;
    float want;
    int samples;
  };
  // The step need not hit the target. For z = 16 at step 0.25 the samples lie at z = 0, 7.5, 15
  // and 22.5; the nearest is 15, so t = 0.5 after four samples. With the first-minimum flag the
  // scan needs one sample past the best to see the distance rise, hence two for a target at the
  // start.
  const Case cases[] = {
      {0.5f, 0.4f, 0.001f, false, {0, 0, 15}, 0.0f, 0},  // empty window
      {0.3f, 0.3f, 0.001f, false, {0, 0, 15}, 0.0f, 0},
      {0.0f, 1.0f, 0.0f, false, {0, 0, 15}, 0.0f, 0},    // no step: no scan at all
      {0.0f, 1.0f, 0.25f, false, {0, 0, 16}, 0.5f, 4},
      {0.6f, 0.9f, 0.1f, false, {0, 0, 3}, 0.6f, 3},     // best at the window's start
      {-1.0f, 5.0f, 0.5f, false, {0, 0, 29}, 0.5f, 2},   // bounds clamped: samples 0 and 0.5 only
      {0.0f, 1.0f, 0.1f, true, {0, 0, 0}, 0.0f, 2},      // first minimum stops at the second sample
  };
  for (const Case& c : cases) {
    // Starts at an impossible count, so a scan that returns early must still write 0 to pass.
    int n = -1;
    EXPECT_FLOAT_EQ(s.GetNearestT(c.target, c.minT, c.maxT, c.step, c.first, &n), c.want) << c.minT << ".." << c.maxT;
    EXPECT_EQ(n, c.samples) << c.minT << ".." << c.maxT;
  }
  // Ties keep the earlier t: a target level with two samples of a U-turn.
  const BezierSplineNM u({{-5, 0, 0}, {-5, 0, 10}, {5, 0, 10}, {5, 0, 0}});
  EXPECT_EQ(u.GetNearestT(Vector3(0, 0, -50), 0, 1, 0.25f, false), 0.0f);
}

TEST(BezierSplineTest, SideDistanceSignOnBothSidesAndOnTheTangent) {
  const BezierSplineNM s = BezierSplineNM({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});  // along +z
  struct Case {
    Vector3 target;
    float want;
  };
  // All targets are measured from the point at t = 0.5, which is (0, 0, 15). The size is the full
  // distance and the side gives only the sign: (-3, 4, 15) is off by (-3, 4, 0), length 5, on the
  // left, so -5.
  const Case cases[] = {
      {{3, 0, 15}, 3.0f},                   // right of travel
      {{-3, 0, 15}, -3.0f},                 // left
      {{0, 0, 20}, 5.0f},                   // on the tangent ahead: + by the >= rule
      {{0, 0, 10}, 5.0f},                   // on the tangent behind
      {{0, 4, 15}, 4.0f},                   // straight above: full 3D length, +
      {{-3, 4, 15}, -5.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(s.GetSideDist(0.5f, c.target), c.want) << c.target.x << "," << c.target.y;
  float dist = 0;
  // This overload also writes the signed side distance at the t it finds. One step of 0.001 is 3
  // cm here, which the tolerances allow for.
  const float t = s.GetNearestT(Vector3(-2, 0, 15), dist, 0.001f, false);
  EXPECT_NEAR(t, 0.5f, 0.001f);
  EXPECT_NEAR(dist, -2.0f, 0.05f);
}

TEST(BezierSplineTest, LengthAndDistanceWalking) {
  const BezierSplineNM s = BezierSplineNM({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
  EXPECT_NEAR(s.GetLength(), 30.0f, 1e-3f);
  // 3 m forwards and backwards from the middle at a precision of 0.001 (3 cm per step).
  EXPECT_NEAR(s.GetDTByDist(0.5f, 3.0f, 0.001f), 0.1f, 0.0015f);
  // The result is a change of t, not a new t, and takes the sign of the distance: 3 m of 30 m is
  // 0.1.
  EXPECT_NEAR(s.GetDTByDist(0.5f, -3.0f, 0.001f), -0.1f, 0.0015f);
  // Past the end it stops at the end; a zero or vanishing precision does not hang.
  EXPECT_NEAR(s.GetDTByDist(0.9f, 100.0f, 0.01f), 0.1f, 0.011f);
  // Neither step can move t. Near 0.5 neighbouring floats are about 6e-8 apart, so adding 1e-12
  // leaves t unchanged and a plain walking loop would never finish. Both calls must give up with
  // 0.
  EXPECT_EQ(s.GetDTByDist(0.5f, 3.0f, 0.0f), 0.0f);
  EXPECT_EQ(s.GetDTByDist(0.5f, 3.0f, 1e-12f), 0.0f);
}

TEST(BezierSplineTest, ControlPointMovesWithAndWithoutLoop) {
  const std::vector<Vector3> seven = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
  const Vector3 up(0, 1, 0);
  struct Case {
    bool loop;
    int index;
    std::vector<Vector3> want;
  };
  // Indices 0, 3 and 6 are knots, and moving one carries its neighbouring handles along by the
  // same offset. In a loop the first and last points are one knot: moving either copies its new
  // position to the other, and the handles at both ends, 1 and 5, shift too.
  const Case cases[] = {
      {false, 0, {{0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}}},
      {false, 3, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 0, 0}, {6, 0, 0}}},
      {false, 6, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}}},
      {false, 4, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}, {5, 0, 0}, {6, 0, 0}}},  // a handle alone
      {true, 0, {{0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {0, 1, 0}}},
      {true, 6, {{6, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}}},
  };
  for (const Case& c : cases) {
    BezierSplineNM s(seven);
    if (c.loop) s.SetLoop(true);  // closes the curve: the last point takes point 0
    // Restores the open positions while the loop flag stays on. With the ends apart, the expected
    // lists show which end was copied: index 6 gives (6, 1, 0) at both ends, index 0 gives (0, 1,
    // 0).
    if (c.loop) s.points = seven;
    s.SetControlPoint(c.index, s.points[size_t(c.index)] + up);
    EXPECT_EQ(s.points, c.want) << "loop " << c.loop << " index " << c.index;
  }
  BezierSplineNM closing(seven);
  closing.SetLoop(true);
  EXPECT_EQ(closing.points.back(), closing.points.front());
  EXPECT_TRUE(closing.Loop());

  eng::LogCapture log;
  BezierSplineNM s(seven);
  // Index 7 is one past the last point. Both calls must log an error and leave the points as they
  // were.
  s.SetControlPoint(7, up);
  s.SetControlPoint(-1, up);
  EXPECT_EQ(s.points, seven);
  EXPECT_EQ(log.Count("out of range", eng::LogType::Error), 2);
}

TEST(BezierSplineTest, ResetAndModes) {
  BezierSplineNM s;
  s.Reset();
  EXPECT_EQ(s.points, (std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
  // One mode per knot, not per control point: four points make one curve with two knots.
  ASSERT_EQ(s.modes.size(), 2u);
  // Setting a mode has no effect; the knot still reports Free.
  s.SetControlPointMode(0, BezierControlPointMode::Mirrored);
  EXPECT_EQ(s.GetControlPointMode(0), BezierControlPointMode::Free);
}

TEST(BezierSplineTest, BuildsFromAKnotHierarchyInWorldOrParentsParentSpace) {
  eng::World world;
  eng::GameObject* figure = world.CreateGameObject("Figure");
  // The spline's parent, Mid, sits at (100, 5, 0) in the world, and Mid's parent, Figure, at (100,
  // 0, 0). The different heights tell the two spaces apart in the results.
  figure->transform()->SetPosition(Vector3(100, 0, 0));
  eng::GameObject* mid = world.CreateGameObject("Mid", figure->transform());
  mid->transform()->SetLocalPosition(Vector3(0, 5, 0));
  eng::GameObject* root = test::MakeSplineHierarchy(
      world, {{{100, 5, 0}, {0, 0, -1}, {0, 0, 1}}, {{100, 5, 10}, {0, 0, -2}, {0, 0, 2}}, {{110, 5, 10}, {-1, 0, 0}, {1, 0, 0}}},
      "Spline", mid->transform());
  // Swap the first knot's handles: names decide, not order.
  root->transform()->GetChild(0)->GetChild(1)->SetSiblingIndex(0);

  const BezierSplineNM w(root->transform(), false);
  // Inner knots give both handles, the end knots only the one facing the curve. The first knot's
  // handle at z = -1 and the last one's at x = 111 are therefore absent, leaving seven points.
  EXPECT_EQ(w.points, (std::vector<Vector3>{{100, 5, 0}, {100, 5, 1}, {100, 5, 8}, {100, 5, 10}, {100, 5, 12},
                                           {109, 5, 10}, {110, 5, 10}}));
  const BezierSplineNM l(root->transform(), true);
  ASSERT_EQ(l.points.size(), 7u);
  // Relative to Figure the first knot is (100, 5, 0) - (100, 0, 0) = (0, 5, 0). Relative to Mid it
  // would be the origin.
  ExpectNear(l.points[0], Vector3(0, 5, 0));
  ExpectNear(l.points[6], Vector3(10, 5, 10));
  EXPECT_EQ(BezierSplineNM::DescribeHierarchyFault(root->transform()), "");
}

TEST(BezierSplineTest, HierarchyFaultsNameTheKnotAndGiveNoPoints) {
  // Each case damages a sound three-knot hierarchy in one way and gives a part of the message it
  // must produce.
  struct Case {
    const char* what;
    void (*spoil)(eng::World&, eng::GameObject*);
    const char* fault;
  };
  const Case cases[] = {
      {"one knot",
       [](eng::World& w, eng::GameObject* r) {
         // Index 1 is right both times: once the second knot is gone, the third moves into its
         // place.
         w.DestroyImmediate(r->transform()->GetChild(1)->gameObject());
         w.DestroyImmediate(r->transform()->GetChild(1)->gameObject());
       },
       "1 knot(s)"},
      {"inactive knot", [](eng::World&, eng::GameObject* r) { r->transform()->GetChild(1)->gameObject()->SetActive(false); },
       "knot 'p2' is inactive"},
      {"inactive handle",
       [](eng::World&, eng::GameObject* r) { r->transform()->GetChild(0)->GetChild(0)->gameObject()->SetActive(false); },
       "knot 'p1' lacks"},
      {"missing handle", [](eng::World& w, eng::GameObject* r) { w.DestroyImmediate(r->transform()->GetChild(2)->GetChild(1)->gameObject()); },
       "knot 'p3' lacks"},
  };
  for (const Case& c : cases) {
    eng::World world;
    eng::GameObject* root = test::MakeSplineHierarchy(world, test::StraightKnots(3, 10));
    c.spoil(world, root);
    EXPECT_NE(BezierSplineNM::DescribeHierarchyFault(root->transform()).find(c.fault), std::string::npos)
        << c.what << ": " << BezierSplineNM::DescribeHierarchyFault(root->transform());
    // One bad knot rejects the whole spline instead of being left out, which would silently change
    // the track's shape.
    EXPECT_FALSE(BezierSplineNM(root->transform(), false).CanEvaluate()) << c.what;
  }
}

}  // namespace
}  // namespace game
