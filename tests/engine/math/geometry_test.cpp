/*
 * Checks the rectangle, ray, plane and box types with small shapes whose answers can be worked out
 * by hand. Exact comparison is used where the arithmetic is exact, and a tolerance where square
 * roots or rounding come in. Many cases sit on an edge or a face, since that is where the types
 * differ: a Rect excludes its max edges while Bounds includes its surface.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "test_helpers.h"

namespace eng {
namespace {

using eng::testing::Near;

TEST(Rect, EdgesAndContainment) {
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.xMax(), 40.0f);
  EXPECT_EQ(r.yMax(), 60.0f);
  EXPECT_TRUE(r.center().ExactlyEquals(Vector2(25, 40)));
  EXPECT_TRUE(r.size().ExactlyEquals(Vector2(30, 40)));
  EXPECT_TRUE(r.min().ExactlyEquals(Vector2(10, 20)));
  EXPECT_TRUE(r.max().ExactlyEquals(Vector2(40, 60)));
  struct Case {
    Vector2 p;
    bool inside;
  } cases[] = {
      {{10, 20}, true}, {{39.9f, 59.9f}, true}, {{40, 30}, false},  // the max edges are outside
      {{25, 60}, false}, {{9.9f, 30}, false},   {{25, 40}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p;

  // Covers the same area as r, but with negative sizes. Such a rectangle contains nothing unless
  // the caller passes the flag that allows inverse sizes.
  Rect inverted(40, 60, -30, -40);
  EXPECT_FALSE(inverted.Contains(Vector2(25, 40)));
  EXPECT_TRUE(inverted.Contains(Vector2(25, 40), true));

  EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));  // touching only
  EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 8) == Rect(1, 2, 3, 6));

  Rect m = r;
  // Moving the left edge keeps the right one: x goes from 10 to 0, so the width grows from 30 to
  // 40. SetCenter then moves the rectangle without resizing it.
  m.SetXMin(0);
  EXPECT_EQ(m.width, 40.0f);
  EXPECT_EQ(m.xMax(), 40.0f);
  m.SetCenter(Vector2(0, 0));
  EXPECT_TRUE(m.min().ExactlyEquals(Vector2(-20, -20)));
}

TEST(Ray, DirectionIsNormalised) {
  Ray ray(Vector3(1, 2, 3), Vector3(0, 0, 10));
  EXPECT_TRUE(ray.direction.ExactlyEquals(Vector3::forward));
  // With a unit direction the parameter is a true distance: z = 3 + 2.5, not 3 + 25.
  EXPECT_TRUE(Near(ray.GetPoint(2.5f), Vector3(1, 2, 5.5f)));
}

TEST(Plane, DistancesAndRaycasts) {
  Plane ground(Vector3(0, 5, 0), Vector3(0, 2, 0));  // y = 2, normal up
  EXPECT_TRUE(ground.normal.ExactlyEquals(Vector3::up));
  // The stored distance is minus the dot product of normal and point, so a point's signed distance
  // is dot + distance: 5 - 2 = 3.
  EXPECT_EQ(ground.distance, -2.0f);
  EXPECT_EQ(ground.GetDistanceToPoint(Vector3(7, 5, -1)), 3.0f);
  EXPECT_EQ(ground.GetDistanceToPoint(Vector3(0, 0, 0)), -2.0f);
  EXPECT_TRUE(Near(ground.ClosestPointOnPlane(Vector3(4, 9, 4)), Vector3(4, 2, 4)));

  struct Case {
    Ray ray;
    bool hit;
    float enter;
  } cases[] = {
      {Ray(Vector3(0, 10, 0), Vector3::down), true, 8.0f},
      {Ray(Vector3(0, 10, 0), Vector3(1, -1, 0)), true, 8.0f * 1.41421356f},
      {Ray(Vector3(0, 10, 0), Vector3::up), false, -8.0f},  // plane behind the origin
      {Ray(Vector3(0, 10, 0), Vector3::right), false, 0.0f},  // parallel
  };
  for (const Case& c : cases) {
    // The marker value shows that Raycast writes the result on a miss too: -8 for a plane behind
    // the origin and 0 for a parallel ray. The diagonal ray drops 8 units over a path of 8 *
    // sqrt(2).
    float enter = 123.0f;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.ray.ToString();
    EXPECT_NEAR(enter, c.enter, 1e-4f) << c.ray.ToString();
  }
  // The winding decides the side: (b - a) x (c - a) points up here, and swapping two points would
  // flip it.
  Plane tri(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
  EXPECT_TRUE(Near(tri.normal, Vector3::up));
}

TEST(Bounds, ShapeAndQueries) {
  Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
  EXPECT_TRUE(b.extents.ExactlyEquals(Vector3(1, 2, 3)));
  EXPECT_TRUE(b.min().ExactlyEquals(Vector3(0, -1, -2)));
  EXPECT_TRUE(b.max().ExactlyEquals(Vector3(2, 3, 4)));
  EXPECT_TRUE(b.size().ExactlyEquals(Vector3(2, 4, 6)));
  EXPECT_TRUE(b.Contains(Vector3(2, 3, 4)));  // surface counts
  EXPECT_FALSE(b.Contains(Vector3(2.01f, 0, 0)));
  // Each axis is clamped on its own: 5 to 2, 0 stays, -10 to -2. The squared distance below is
  // therefore 3 * 3 + 8 * 8.
  EXPECT_TRUE(b.ClosestPoint(Vector3(5, 0, -10)).ExactlyEquals(Vector3(2, 0, -2)));
  EXPECT_TRUE(b.ClosestPoint(Vector3(1, 1, 1)).ExactlyEquals(Vector3(1, 1, 1)));
  EXPECT_EQ(b.SqrDistance(Vector3(5, 0, -10)), 9.0f + 64.0f);
  EXPECT_EQ(b.SqrDistance(Vector3(1, 2, 3)), 0.0f);

  EXPECT_TRUE(b.Intersects(Bounds(Vector3(3, 1, 1), Vector3(2, 2, 2))));  // touching at x = 2
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(3.5f, 1, 1), Vector3(2, 2, 2))));

  Bounds grown = b;
  // The point lies outside on x alone, so just that minimum moves.
  grown.Encapsulate(Vector3(-3, 0, 0));
  EXPECT_TRUE(grown.min().ExactlyEquals(Vector3(-3, -1, -2)));
  EXPECT_TRUE(grown.max().ExactlyEquals(Vector3(2, 3, 4)));
  grown.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(1, 1, 1)));
  EXPECT_TRUE(grown.max().ExactlyEquals(Vector3(2, 10.5f, 4)));
  Bounds expanded = b;
  // The amount is added to the full size, so each face moves out by 1.
  expanded.Expand(2.0f);
  EXPECT_TRUE(expanded.size().ExactlyEquals(Vector3(4, 6, 8)));
}

TEST(Bounds, IntersectRay) {
  Bounds box(Vector3::zero, Vector3(2, 2, 2));
  struct Case {
    Ray ray;
    bool hit;
    float distance;
  } cases[] = {
      {Ray(Vector3(0, 0, -5), Vector3::forward), true, 4.0f},
      {Ray(Vector3(0, 0, -5), Vector3::back), false, 0.0f},
      {Ray(Vector3(0, 2, -5), Vector3::forward), false, 0.0f},  // passes above
      {Ray(Vector3(0, 0, 0), Vector3::right), true, 0.0f},      // starts inside
      {Ray(Vector3(-5, -5, -5), Vector3(1, 1, 1)), true, 4.0f * 1.7320508f},
      {Ray(Vector3(1, 0, -5), Vector3::forward), true, 4.0f},  // grazes the face x = 1
  };
  // The box spans -1 to 1 on each axis, so a ray from z = -5 enters after 4 units and the diagonal
  // one after 4 * sqrt(3).
  for (const Case& c : cases) {
    float d = -1.0f;
    EXPECT_EQ(box.IntersectRay(c.ray, d), c.hit) << c.ray.ToString();
    // The distance column has no meaning for a miss and is not compared.
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, 1e-4f) << c.ray.ToString();
    }
  }
}

}  // namespace
}  // namespace eng
