/*
 * Checks the 4x4 matrix type against hand-worked values and against the quaternion and vector code
 * it has to agree with. Three of the tests walk one shared pose table: each pose becomes a matrix
 * through TRS, and the result is compared with a second route to the same answer. The remaining
 * tests use small literal matrices whose entries or images can be worked out on paper. No test
 * changes shared data, so they can run in any order.
 */
#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "test_helpers.h"

namespace eng {
namespace {

using eng::testing::Near;
using eng::testing::SameRotation;

::testing::AssertionResult NearIdentity(const Matrix4x4& m, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float expected = r == c ? 1.0f : 0.0f;
      if (std::fabs(m(r, c) - expected) > tolerance)
        return ::testing::AssertionFailure() << "element (" << r << ", " << c << ") = " << m(r, c) << "\n"
                                             << m;
    }
  return ::testing::AssertionSuccess();
}

struct Pose {
  Vector3 pos;
  Vector3 euler;
  Vector3 scale;
};

// Adding a row here feeds all three table-driven tests. Keep each scale component nonzero: a zero
// would make the matrix singular, its inverse the zero matrix, and the inverse test would fail.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {10, 20, 30}, {1, 1, 1}},
    {{-5, 0.5f, 100}, {-45, 170, 3}, {2, 0.5f, 3}},
    {{0, -7, 2}, {90, 0, 45}, {0.1f, 10, 1}},
    {{3, 3, 3}, {0, 0, 0}, {-1, 1, 1}},  // mirrored
};

TEST(Matrix4x4, LayoutIsColumnMajorWithRowColumnNames) {
  Matrix4x4 m;
  // Each element holds its own flat index, row + 4 * column, so a wrong layout shows up as a wrong
  // value: m23 is 2 + 4 * 3 = 14.
  for (int i = 0; i < 16; ++i) m[i] = float(i);
  EXPECT_EQ(m.m00, 0.0f);
  EXPECT_EQ(m.m10, 1.0f);  // row 1, column 0: index 1
  EXPECT_EQ(m.m01, 4.0f);  // row 0, column 1: index 4
  EXPECT_EQ(m.m23, 14.0f);
  EXPECT_EQ(m(2, 3), 14.0f);
  EXPECT_TRUE(m.GetColumn(3).ExactlyEquals(Vector4(12, 13, 14, 15)));
  EXPECT_TRUE(m.GetRow(1).ExactlyEquals(Vector4(1, 5, 9, 13)));
  m.SetRow(0, Vector4(-1, -2, -3, -4));
  EXPECT_EQ(m.m02, -3.0f);
  m.SetColumn(1, Vector4(7, 7, 7, 7));
  EXPECT_EQ(m.m31, 7.0f);
  // m31 was just set to 7, while m13 still holds 13, so a transpose that did nothing would be
  // caught.
  EXPECT_EQ(m.transpose().m13, m.m31);
  EXPECT_THROW(m[16], std::out_of_range);
  EXPECT_THROW(m(0, 4), std::out_of_range);
  EXPECT_TRUE(Matrix4x4().isIdentity() == false);
  EXPECT_TRUE(Matrix4x4::identity.isIdentity());
}

TEST(Matrix4x4, TrsTransformsPointsAsScaleThenRotateThenTranslate) {
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, -2, 3.5f}};
  for (const Pose& p : kPoses) {
    Quaternion q = Quaternion::Euler(p.euler);
    Matrix4x4 m = Matrix4x4::TRS(p.pos, q, p.scale);
    for (const Vector3& v : points) {
      // Scaling happens along the object's own axes, before the rotation. MultiplyVector below
      // expects the same value without p.pos, because directions ignore translation.
      Vector3 expected = q * Vector3::Scale(p.scale, v) + p.pos;
      EXPECT_TRUE(Near(m.MultiplyPoint3x4(v), expected, 1e-4f)) << p.euler;
      EXPECT_TRUE(Near(m.MultiplyPoint(v), expected, 1e-4f)) << p.euler;
      EXPECT_TRUE(Near(m.MultiplyVector(v), q * Vector3::Scale(p.scale, v), 1e-4f)) << p.euler;
    }
    // With column vectors the rightmost factor acts first, so this product reads scale, rotate,
    // translate from right to left.
    Matrix4x4 composed = Matrix4x4::Translate(p.pos) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(p.scale);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(composed[i], m[i], 1e-5f) << i;
  }
}

TEST(Matrix4x4, InverseTimesMatrixIsIdentity) {
  for (const Pose& p : kPoses) {
    Matrix4x4 m = Matrix4x4::TRS(p.pos, Quaternion::Euler(p.euler), p.scale);
    EXPECT_TRUE(NearIdentity(m.inverse() * m, 1e-4f)) << p.euler;
    EXPECT_TRUE(NearIdentity(m * m.inverse(), 1e-4f)) << p.euler;
  }
  Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9, 0.3f, 1000);
  EXPECT_TRUE(NearIdentity(proj.inverse() * proj, 1e-3f));
  // Singular: no inverse, the zero matrix.
  Matrix4x4 flat = Matrix4x4::Scale(Vector3(1, 0, 1));
  EXPECT_TRUE(flat.inverse() == Matrix4x4::zero);
  EXPECT_EQ(flat.determinant(), 0.0f);
  EXPECT_NEAR(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f, 1e-5f);
}

TEST(Matrix4x4, RotationAndScaleExtraction) {
  for (const Pose& p : kPoses) {
    Quaternion q = Quaternion::Euler(p.euler);
    Matrix4x4 m = Matrix4x4::TRS(p.pos, q, p.scale);
    Matrix4x4 rebuilt = Matrix4x4::TRS(m.GetPosition(), m.rotation(), m.lossyScale());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(rebuilt[i], m[i], 1e-4f) << p.euler << " element " << i;
    // A mirrored matrix does not split uniquely: diag(-1, 1, 1) is also a half turn about x times
    // the scale (-1, -1, -1). Such a pose is therefore held only to the rebuilt matrix above, not
    // to its original parts.
    if (p.scale.x > 0) {
      EXPECT_TRUE(SameRotation(m.rotation(), q, 1e-2f)) << p.euler;
      EXPECT_TRUE(Near(m.lossyScale(), p.scale, 1e-5f)) << p.euler;
    }
  }
}

TEST(Matrix4x4, Projections) {
  // Perspective: the near plane maps to depth -1, the far plane to +1, with the divide by w.
  Matrix4x4 p = Matrix4x4::Perspective(90, 2.0f, 1.0f, 101.0f);
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1), 1e-5f));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -101)), Vector3(0, 0, 1), 1e-4f));
  // 90° vertical field: at distance 1 the top edge is y = 1, the right edge x = aspect.
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1), 1e-5f));
  // The plain product skips the divide, leaving w as the distance in front of the viewer: z = -5
  // gives 5.
  Vector4 clip = p * Vector4(0, 0, -5, 1);
  EXPECT_FLOAT_EQ(clip.w, 5.0f);

  // Two opposite corners of the box fix both scale and offset on each axis; depth runs along -z,
  // from 0.5 to 10.5.
  Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10.5f);
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, -0.5f)), Vector3(-1, -1, -1), 1e-5f));
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, -10.5f)), Vector3(1, 1, 1), 1e-5f));
}

TEST(Matrix4x4, LookAtPlacesAnObjectFacingTheTarget) {
  // The target lies straight along +z, so the rotation is the identity and only the position
  // remains. The matrix places an object in the world; it is not a view matrix, which would be the
  // inverse kind of mapping.
  Matrix4x4 m = Matrix4x4::LookAt(Vector3(1, 2, 3), Vector3(1, 2, 10), Vector3::up);
  EXPECT_TRUE(Near(m.GetPosition(), Vector3(1, 2, 3)));
  EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), Vector3::forward));
  Matrix4x4 side = Matrix4x4::LookAt(Vector3::zero, Vector3(5, 0, 0), Vector3::up);
  EXPECT_TRUE(Near(side.MultiplyVector(Vector3::forward), Vector3::right));
  EXPECT_TRUE(Near(side.MultiplyVector(Vector3::up), Vector3::up));
}

}  // namespace
}  // namespace eng
