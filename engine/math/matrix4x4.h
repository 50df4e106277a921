#pragma once
// 4x4 float matrix acting on column vectors (M * v), stored column by column.
//
// Field mRC is row R, column C; the fields are laid out column-major (m00, m10, m20, m30, m01, ...),
// so index i = row + 4 * column. A transform matrix holds rotation*scale in the upper 3x3 block
// and the translation in column 3.
//
// Projection matrices (Ortho, Perspective) follow the usual graphics-API clip space: view space
// looks down -z and depth maps to -1..1.
#include <iosfwd>
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace eng {

struct Matrix4x4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;  // column 0
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;  // column 1
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;  // column 2
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;  // column 3

  /// The zero matrix.
  constexpr Matrix4x4() = default;
  /// From four columns.
  constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3);

  static const Matrix4x4 zero;
  static const Matrix4x4 identity;

  /// Element by column-major index 0..15 (row + 4 * column); other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;
  /// Element at (row, column), both 0..3; other indices throw std::out_of_range.
  float& operator()(int row, int column);
  float operator()(int row, int column) const;

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, const Vector4& column);
  void SetRow(int index, const Vector4& row);
  /// The translation (column 3).
  constexpr Vector3 GetPosition() const { return Vector3(m03, m13, m23); }

  /// The inverse; the zero matrix when this matrix is singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  /// For a TRS matrix: the rotation (of the column directions, scale removed).
  Quaternion rotation() const;
  /// For a TRS matrix: the lengths of the first three columns, x negated when the matrix mirrors
  /// (negative determinant), so that TRS(GetPosition(), rotation(), lossyScale()) rebuilds it.
  Vector3 lossyScale() const;

  /// Transforms a point, with the perspective divide by the resulting w.
  Vector3 MultiplyPoint(const Vector3& point) const;
  /// Transforms a point by the upper 3x4 part (affine matrices: no divide).
  Vector3 MultiplyPoint3x4(const Vector3& point) const;
  /// Transforms a direction by the upper 3x3 part (no translation).
  Vector3 MultiplyVector(const Vector3& vector) const;

  std::string ToString(int decimals = 2) const;

  /// Translation, then rotation, then scale applied to a point: M * p = pos + rot * (scale ∘ p).
  static Matrix4x4 TRS(const Vector3& pos, const Quaternion& rot, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& vector);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(const Vector3& vector);
  /// Orthographic projection of the view box left..right, bottom..top, -zNear..-zFar.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  /// Perspective projection; fov is the vertical field of view in degrees, aspect = width / height.
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  /// The object-to-world matrix of an object at `from` whose z axis points at `to` with y as close
  /// to `up` as possible.
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
Vector4 operator*(const Matrix4x4& lhs, const Vector4& v);
/// Exact, element by element.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

// ---------------------------------------------------------------------------------------------

constexpr Matrix4x4::Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
    : m00(c0.x), m10(c0.y), m20(c0.z), m30(c0.w),
      m01(c1.x), m11(c1.y), m21(c1.z), m31(c1.w),
      m02(c2.x), m12(c2.y), m22(c2.z), m32(c2.w),
      m03(c3.x), m13(c3.y), m23(c3.z), m33(c3.w) {}

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                                               Vector4(0, 0, 0, 1)};

}  // namespace eng
