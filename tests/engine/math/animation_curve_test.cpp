#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include "engine/math/mathf.h"

namespace eng {
namespace {

TEST(AnimationCurve, EmptyAndSingleKey) {
  AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(-1), 0.0f);
  EXPECT_EQ(empty.Evaluate(3), 0.0f);
  AnimationCurve one({Keyframe(2, 7, 5, 5)});
  for (float t : {-100.0f, 2.0f, 2.5f, 1e9f}) EXPECT_EQ(one.Evaluate(t), 7.0f) << t;
}

TEST(AnimationCurve, EvaluatesKeysSegmentsAndClampsOutside) {
  // Keys given out of order; the curve sorts them by time.
  AnimationCurve c({Keyframe(4, 0, -1, -1), Keyframe(0, 0, 0, 2), Keyframe(2, 3, 0, 0)});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c[0].time, 0.0f);
  EXPECT_EQ(c[2].time, 4.0f);
  struct Case {
    float t, expected;
  } cases[] = {
      {-5, 0},  {0, 0}, {2, 3}, {4, 0}, {9, 0},  // keys and beyond both ends
      // Segment 0..2, s = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125;
      // m0 = 2 * 2 = 4, m1 = 0 * 2: 0.5*0 + 0.125*4 + 0.5*3 - 0.125*0 = 2.
      {1, 2.0f},
      // Segment 2..4, s = 0.25: h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875;
      // m0 = 0, m1 = -1 * 2: 0.84375*3 + 0.15625*0 + 0.046875*2 = 2.625.
      {2.5f, 2.625f},
  };
  for (const Case& cs : cases) EXPECT_NEAR(c.Evaluate(cs.t), cs.expected, 1e-6f) << cs.t;
}

TEST(AnimationCurve, PresetShapes) {
  AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
  for (float t : {1.0f, 1.5f, 2.0f, 2.75f, 3.0f}) EXPECT_NEAR(line.Evaluate(t), 10 + 5 * (t - 1), 1e-5f) << t;
  EXPECT_EQ(line.Evaluate(0), 10.0f);
  EXPECT_EQ(line.Evaluate(5), 20.0f);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(ease.Evaluate(t), Mathf::SmoothStep(0, 1, t), 1e-6f) << t;
  AnimationCurve flat = AnimationCurve::Constant(0, 1, 4);
  EXPECT_EQ(flat.Evaluate(0.3f), 4.0f);
  EXPECT_EQ(AnimationCurve::Linear(2, 1, 2, 5).length(), 1);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
  AnimationCurve c({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5, 0, 0), Keyframe(2, 3, Mathf::Infinity, 0)});
  EXPECT_EQ(c.Evaluate(0.0f), 1.0f);
  EXPECT_EQ(c.Evaluate(0.999f), 1.0f);
  EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
  EXPECT_EQ(c.Evaluate(1.5f), 5.0f);  // the right key's infinite in-tangent steps too
  EXPECT_EQ(c.Evaluate(2.0f), 3.0f);
}

TEST(AnimationCurve, EditingKeys) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  EXPECT_EQ(c.AddKey(3, 30), 1);
  EXPECT_EQ(c.AddKey(2, 20), 1);
  EXPECT_EQ(c.AddKey(2, 99), -1);  // a key at that time exists
  EXPECT_EQ(c.length(), 3);
  EXPECT_EQ(c.Evaluate(2), 20.0f);

  EXPECT_EQ(c.MoveKey(0, Keyframe(5, 50)), 2);  // moved to the end
  EXPECT_EQ(c[2].value, 50.0f);
  EXPECT_EQ(c[0].time, 2.0f);
  // Moving onto an occupied time keeps the old time.
  EXPECT_EQ(c.MoveKey(2, Keyframe(3, 7)), 2);
  EXPECT_EQ(c[2].time, 5.0f);
  EXPECT_EQ(c[2].value, 7.0f);
  EXPECT_EQ(c.MoveKey(9, Keyframe(1, 1)), -1);

  c.RemoveKey(0);
  c.RemoveKey(42);
  ASSERT_EQ(c.length(), 2);
  EXPECT_EQ(c[0].time, 3.0f);
}

}  // namespace
}  // namespace eng
