#include "engine/math/matrix4x4.h"

#include <ostream>
#include <stdexcept>

#include "engine/math/format.h"
#include "engine/math/mathf.h"

namespace eng {
namespace {

// Column-major order of the fields.
constexpr float Matrix4x4::*kElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

// Puts row r, column c at out[r + 4 * c], so m03 lands in out[12]. The cofactor formulas below
// rely on this order.
void ToArray(const Matrix4x4& m, float out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = m.*kElements[i];
}

// Uses the same table as ToArray, so converting there and back keeps each element in place.
Matrix4x4 FromArray(const float a[16]) {
  Matrix4x4 m;
  for (int i = 0; i < 16; ++i) m.*kElements[i] = a[i];
  return m;
}

}  // namespace

// Index 7 is 3 + 4 * 1, the element m31. The range test comes first because the table has just 16
// entries.
float& Matrix4x4::operator[](int index) {
  if (index < 0 || index >= 16) throw std::out_of_range("Invalid Matrix4x4 index");
  return this->*kElements[index];
}

// Borrows the non-const overload for its range check; the reference is only read and the result is
// a copy, so the const object stays unchanged.
float Matrix4x4::operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

float& Matrix4x4::operator()(int row, int column) {
  // Row and column are tested separately, since a pair such as (5, 0) would otherwise give the
  // valid index 5 and silently reach m11.
  if (row < 0 || row >= 4 || column < 0 || column >= 4) throw std::out_of_range("Invalid Matrix4x4 index");
  return this->*kElements[row + column * 4];
}

float Matrix4x4::operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }

// Elements are read through the checked accessor, so an index outside 0..3 throws
// std::out_of_range. GetRow does the same.
Vector4 Matrix4x4::GetColumn(int index) const {
  const Matrix4x4& m = *this;
  return Vector4(m(0, index), m(1, index), m(2, index), m(3, index));
}

Vector4 Matrix4x4::GetRow(int index) const {
  const Matrix4x4& m = *this;
  return Vector4(m(index, 0), m(index, 1), m(index, 2), m(index, 3));
}

// A bad index throws at the first access, before an element has been written, so the matrix is
// never left half changed. The same holds for SetRow.
void Matrix4x4::SetColumn(int index, const Vector4& c) {
  Matrix4x4& m = *this;
  m(0, index) = c.x;
  m(1, index) = c.y;
  m(2, index) = c.z;
  m(3, index) = c.w;
}

void Matrix4x4::SetRow(int index, const Vector4& r) {
  Matrix4x4& m = *this;
  m(index, 0) = r.x;
  m(index, 1) = r.y;
  m(index, 2) = r.z;
  m(index, 3) = r.w;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  // Each element a(row, 0) b(0, col) + a(row, 1) b(1, col) + a(row, 2) b(2, col) + a(row, 3) b(3, col),
  // summed in that order, on the fields directly (the checked accessors cost more than the sums).
  Matrix4x4 r;
#define KV_MUL(R, C) r.m##R##C = a.m##R##0 * b.m0##C + a.m##R##1 * b.m1##C + a.m##R##2 * b.m2##C + a.m##R##3 * b.m3##C
  KV_MUL(0, 0); KV_MUL(0, 1); KV_MUL(0, 2); KV_MUL(0, 3);
  KV_MUL(1, 0); KV_MUL(1, 1); KV_MUL(1, 2); KV_MUL(1, 3);
  KV_MUL(2, 0); KV_MUL(2, 1); KV_MUL(2, 2); KV_MUL(2, 3);
  KV_MUL(3, 0); KV_MUL(3, 1); KV_MUL(3, 2); KV_MUL(3, 3);
#undef KV_MUL
  return r;
}

// Returns w undivided. With v.w = 1 the translation column is added in full, with v.w = 0 it drops
// out.
Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
  return Vector4(m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                 m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                 m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                 m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w);
}

// A NaN element makes a matrix unequal even to itself, while 0 and -0 compare equal.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::string Matrix4x4::ToString(int decimals) const {
  std::string out;
  for (int row = 0; row < 4; ++row) {
    Vector4 r = GetRow(row);
    const float v[4] = {r.x, r.y, r.z, r.w};
    // The separator goes before each row but the first, so the text has four lines and no trailing
    // newline.
    if (row > 0) out += '\n';
    out += detail::FormatComponents(v, 4, decimals);
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) { return os << m.ToString(); }

// Writes into a new matrix, so no element is overwritten before its mirror image has been read.
Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r(col, row) = (*this)(row, col);
  return r;
}

// Cofactor expansion on the column-major array (the same formulas hold for row-major storage,
// since the inverse of the transpose is the transpose of the inverse).
Matrix4x4 Matrix4x4::inverse() const {
  float m[16];
  ToArray(*this, m);
  float inv[16];
  // Each inv entry is a signed 3x3 minor, stored already transposed: inv[4], the element m01, is
  // the cofactor of m[1], the element m10. That is why inv[4] uses nothing from row 1 or column 0.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  // The entries 1, 5, 9 and 13 form row 1 of the result and leave out column 1 of the source, m[4]
  // to m[7]. The next two groups leave out columns 2 and 3 in the same way.
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

  // Expands along column 0, reusing the four cofactors in row 0 of inv. For a diagonal of 2, 4, 5,
  // 1, inv[0] is 20 and det is 40, so the first element of the result becomes 20 / 40 = 0.5.
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exact zero counts as singular, so a nearly singular matrix is still inverted and may
  // give very large elements. An infinite or NaN determinant also returns the zero matrix.
  if (det == 0.0f || !std::isfinite(det)) return zero;
  for (float& e : inv) e = e / det;
  return FromArray(inv);
}

// Computes just the four cofactors of column 0, with the same formulas as inverse(); keep the two
// in step. Scale(2, 3, 4) gives c0 = 12 and a determinant of 24.
float Matrix4x4::determinant() const {
  float m[16];
  ToArray(*this, m);
  float c0 = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  float c4 = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  float c8 = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  float c12 = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  return m[0] * c0 + m[1] * c4 + m[2] * c8 + m[3] * c12;
}

// The comparison is exact, so a matrix times its inverse may fail this test through rounding
// alone.
bool Matrix4x4::isIdentity() const { return *this == identity; }

// In a TRS matrix each of the first three columns is a rotated axis times its scale, so
// normalising the columns leaves the rotation.
Quaternion Matrix4x4::rotation() const {
  Vector3 c0 = Vector3(m00, m10, m20).normalized();
  Vector3 c1 = Vector3(m01, m11, m21).normalized();
  Vector3 c2 = Vector3(m02, m12, m22).normalized();
  // A quaternion cannot hold a reflection, so the x column is flipped to make the axes a proper
  // rotation. lossyScale negates x under the same condition; changing one without the other breaks
  // the rebuild.
  if (determinant() < 0.0f) c0 = -c0;
  return detail::QuaternionFromRotationMatrix(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

Vector3 Matrix4x4::lossyScale() const {
  Vector3 s(Vector3(m00, m10, m20).magnitude(), Vector3(m01, m11, m21).magnitude(),
            Vector3(m02, m12, m22).magnitude());
  // The sign of a single axis cannot be recovered. A scale of (1, -1, 1) reads back as (-1, 1, 1),
  // and rotation() makes up for it with a half turn about z.
  if (determinant() < 0.0f) s.x = -s.x;
  return s;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  // For an affine matrix, whose bottom row is 0, 0, 0, 1, w is 1 and the divide changes nothing.
  // For a Perspective matrix w is -p.z, so p.z must not be 0.
  float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  return Vector3(x / w, y / w, z / w);
}

// Ignores the bottom row, so it matches MultiplyPoint for affine matrices but not for Perspective.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                 m20 * p.x + m21 * p.y + m22 * p.z + m23);
}

// Scale still applies, so a unit direction may come out with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                 m20 * v.x + m21 * v.y + m22 * v.z);
}

Matrix4x4 Matrix4x4::TRS(const Vector3& pos, const Quaternion& q, const Vector3& s) {
  // Doubling here folds the factor 2 of the rotation matrix into the products below. The formulas
  // assume a unit q, which is not normalised here.
  float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  // Each column takes one scale factor, which is rotation times scale: a point is scaled along its
  // own axes before it is turned. A 90 degree turn about y has yy = wy = 1, so the z column
  // becomes (1, 0, 0) * s.z.
  m.m00 = (1.0f - (yy + zz)) * s.x;
  m.m10 = (xy + wz) * s.x;
  m.m20 = (xz - wy) * s.x;
  m.m01 = (xy - wz) * s.y;
  m.m11 = (1.0f - (xx + zz)) * s.y;
  m.m21 = (yz + wx) * s.y;
  m.m02 = (xz + wy) * s.z;
  m.m12 = (yz - wx) * s.z;
  m.m22 = (1.0f - (xx + yy)) * s.z;
  m.m03 = pos.x;
  m.m13 = pos.y;
  m.m23 = pos.z;
  m.m33 = 1.0f;
  return m;
}

// Each of these three passes neutral values for the other parts, so TRS(p, q, s) equals
// Translate(p) * Rotate(q) * Scale(s) up to rounding.
Matrix4x4 Matrix4x4::Translate(const Vector3& v) { return TRS(v, Quaternion::identity, Vector3::one); }
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }
Matrix4x4 Matrix4x4::Scale(const Vector3& v) { return TRS(Vector3::zero, Quaternion::identity, v); }

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  // Starting from identity keeps the bottom row at 0, 0, 0, 1, so w stays 1. Each pair of bounds
  // must differ, as its difference is a divisor.
  Matrix4x4 m = identity;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  // With zNear 1 and zFar 11, m22 is -0.2 and m23 is -1.2: z = -1 maps to -1 and z = -11 to 1.
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  return m;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  // A fov of 90 degrees gives 1 / tan(45) = 1; a narrower view gives a larger factor and so a
  // larger image.
  float cotangent = 1.0f / Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f);
  float deltaZ = zNear - zFar;
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  m.m22 = (zFar + zNear) / deltaZ;
  // With zNear 1 and zFar 3, deltaZ is -2, m22 is -2 and m23 is -3. At z = -3 that gives 6 - 3 =
  // 3, and dividing by w = 3 yields 1; at z = -1 it yields -1.
  m.m23 = 2.0f * zNear * zFar / deltaZ;
  // Makes w equal to -z, so the later divide shrinks distant points. m33 has to stay 0 for this.
  m.m32 = -1.0f;
  return m;
}

// When from equals to, LookRotation returns identity and only the translation remains. The z axis
// faces the target whereas the projections look down -z, so this is not a view matrix.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

}  // namespace eng
