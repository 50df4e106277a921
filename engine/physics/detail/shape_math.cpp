/*
 * Finds where a ray enters a sphere, an oriented box or a capsule, and works out the mass
 * distribution of a body made of such parts. RayCapsule solves for its cylinder wall and hands its
 * two ends to RaySphere. ComputeMassProperties weights parts by PartVolume and turns and shifts
 * the result of PartUnitInertia into the body's frame. The functions keep no state between calls,
 * so each result depends on the arguments alone.
 */
#include "engine/physics/detail/shape_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::detail {

std::optional<ShapeRayHit> RaySphere(const Vector3& origin, const Vector3& direction, const Vector3& center,
                                     float radius, float maxDistance) {
  Vector3 m = origin - center;
  float r2 = radius * radius;
  if (m.sqrMagnitude() < r2) return std::nullopt;  // starts inside
  // Projection of the centre-to-origin vector on the ray; the closest approach to the centre is at
  // distance -b. With m = (0, 0, -5), direction (0, 0, 1) and radius 1, b is -5, h2 is 1 and the
  // entry is at 5 - 1 = 4.
  float b = Vector3::Dot(m, direction);
  if (b > 0.0f) return std::nullopt;  // pointing away
  // Distance of the centre from the line, computed without cancellation for far origins.
  Vector3 q = m - direction * b;
  float h2 = r2 - q.sqrMagnitude();
  if (h2 < 0.0f) return std::nullopt;
  float t = -b - std::sqrt(h2);
  // From outside and heading inwards the exact entry is never negative, so this only absorbs
  // rounding for an origin on the surface.
  if (t < 0.0f) t = 0.0f;
  if (t > maxDistance) return std::nullopt;
  Vector3 n = (origin + direction * t - center).normalized();
  return ShapeRayHit{t, n};
}

std::optional<ShapeRayHit> RayBox(const Vector3& origin, const Vector3& direction, const Vector3& center,
                                  const Quaternion& rotation, const Vector3& halfExtents, float maxDistance) {
  // The ray is turned into the box's frame, where the faces are axis-aligned. Rotation keeps
  // lengths, so distances found there hold in the world and only the normal has to be turned back.
  Quaternion inv = Quaternion::Inverse(rotation);
  Vector3 o = inv * (origin - center);
  Vector3 d = inv * direction;
  // The comparisons are strict, so an origin lying on a face is not inside and may hit at distance
  // 0.
  if (std::fabs(o.x) < halfExtents.x && std::fabs(o.y) < halfExtents.y && std::fabs(o.z) < halfExtents.z)
    return std::nullopt;  // starts inside
  // Starting at minus infinity lets the first crossed axis always be recorded as the entry face.
  // With half extents 1, origin (-5, 0, 0) and direction +x, the entry is 4, the exit 6 and the
  // normal -x.
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 1.0f;
  for (int i = 0; i < 3; ++i) {
    float oi = o[i], di = d[i], hi = halfExtents[i];
    if (std::fabs(di) < 1e-12f) {
      if (std::fabs(oi) > hi) return std::nullopt;
      continue;
    }
    float t1 = (-hi - oi) / di;
    float t2 = (hi - oi) / di;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      axis = i;
      // The entered face looks against the ray: moving towards +x, the ray comes in through the -x
      // face.
      sign = di > 0.0f ? -1.0f : 1.0f;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return std::nullopt;
  }
  // A negative entry means that the box lies behind the origin, or that the ray leaves from a
  // face.
  if (axis < 0 || tEnter < 0.0f || tEnter > maxDistance) return std::nullopt;
  Vector3 n;
  n[axis] = sign;
  return ShapeRayHit{tEnter, rotation * n};
}

std::optional<ShapeRayHit> RayCapsule(const Vector3& origin, const Vector3& direction, const Vector3& end0,
                                      const Vector3& end1, float radius, float maxDistance) {
  Vector3 ba = end1 - end0;
  Vector3 oa = origin - end0;
  float baba = Vector3::Dot(ba, ba);
  // Inside test: distance from the origin to the segment.
  float s = baba > 0.0f ? std::clamp(Vector3::Dot(oa, ba) / baba, 0.0f, 1.0f) : 0.0f;
  if ((oa - ba * s).sqrMagnitude() < radius * radius) return std::nullopt;

  // The capsule is the union of the two end spheres and the cylinder wall between them; from
  // outside, its entry is the nearest entry of the three.
  std::optional<ShapeRayHit> best;
  if (baba > 1e-12f) {
    // Terms of a·t² + 2b·t + c = 0 for the endless cylinder, multiplied through by baba to avoid
    // dividing. For ends (0, ±1, 0), radius 1, origin (-5, 0, 0) and direction +x: a = 4, b = -20,
    // c = 96, h = 16, so t = (20 - 4) / 4 = 4.
    float bard = Vector3::Dot(ba, direction);
    float baoa = Vector3::Dot(ba, oa);
    float rdoa = Vector3::Dot(direction, oa);
    float oaoa = Vector3::Dot(oa, oa);
    float a = baba - bard * bard;
    float b = baba * rdoa - baoa * bard;
    float c = baba * oaoa - baoa * baoa - radius * radius * baba;
    // When the ray runs almost along the axis, a approaches 0 and the division would blow up. Such
    // a ray enters through an end sphere, which the loop below handles.
    if (a > 1e-9f * baba) {
      float h = b * b - a * c;
      if (h >= 0.0f) {
        float t = (-b - std::sqrt(h)) / a;
        // Position along the axis, scaled by baba: 0 at end0 and baba at end1. Outside that range
        // the hit is on the cylinder's extension, not on the capsule.
        float y = baoa + t * bard;
        if (t >= 0.0f && y > 0.0f && y < baba && t <= maxDistance) {
          Vector3 p = oa + direction * t;
          Vector3 n = (p - ba * (y / baba)).normalized();
          best = ShapeRayHit{t, n};
        }
      }
    }
  }
  for (const Vector3& e : {end0, end1}) {
    auto hit = RaySphere(origin, direction, e, radius, maxDistance);
    // Only a strictly nearer sphere replaces the wall hit. When both ends coincide, the wall was
    // skipped and this loop alone gives the answer.
    if (hit && (!best || hit->distance < best->distance)) best = hit;
  }
  return best;
}

float PartVolume(const MassPart& part) {
  constexpr float kPi = 3.14159265f;
  switch (part.kind) {
    case MassPart::Kind::Box:
      return 8.0f * part.halfExtents.x * part.halfExtents.y * part.halfExtents.z;
    case MassPart::Kind::Sphere:
      return 4.0f / 3.0f * kPi * part.radius * part.radius * part.radius;
    case MassPart::Kind::Capsule: {
      // h is the length of the cylinder alone; the two end caps together make the one full sphere
      // added below.
      float r = part.radius, h = 2.0f * part.halfSegment;
      return kPi * r * r * h + 4.0f / 3.0f * kPi * r * r * r;
    }
  }
  return 0.0f;
}

Vector3 PartUnitInertia(const MassPart& part) {
  switch (part.kind) {
    case MassPart::Kind::Box: {
      Vector3 e = part.halfExtents * 2.0f;
      return Vector3((e.y * e.y + e.z * e.z) / 12.0f, (e.x * e.x + e.z * e.z) / 12.0f,
                     (e.x * e.x + e.y * e.y) / 12.0f);
    }
    case MassPart::Kind::Sphere: {
      float i = 0.4f * part.radius * part.radius;
      return Vector3(i, i, i);
    }
    case MassPart::Kind::Capsule: {
      // Cylinder of length h plus two hemispheres, by volume share.
      constexpr float kPi = 3.14159265f;
      float r = part.radius, h = 2.0f * part.halfSegment;
      float vCyl = kPi * r * r * h;
      float vSph = 4.0f / 3.0f * kPi * r * r * r;
      float total = vCyl + vSph;
      // Without volume the shares below would divide by zero.
      if (total <= 0.0f) return Vector3::zero;
      float mCyl = vCyl / total, mSph = vSph / total;
      float along = mCyl * r * r * 0.5f + mSph * 0.4f * r * r;
      // Across the axis the hemispheres sit away from the centre, hence the terms in h. With h = 0
      // this falls to 0.4 r², the value of a plain sphere.
      float across = mCyl * (r * r / 4.0f + h * h / 12.0f) + mSph * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
      Vector3 out(across, across, across);
      // The clamp keeps an out-of-range axis from indexing past the vector.
      out[std::clamp(part.axis, 0, 2)] = along;
      return out;
    }
  }
  return Vector3::zero;
}

MassProperties ComputeMassProperties(const std::vector<MassPart>& parts, float mass) {
  MassProperties out;
  double totalVolume = 0.0;
  for (const MassPart& p : parts) totalVolume += std::max(0.0f, PartVolume(p));
  if (!(totalVolume > 0.0)) return out;
  out.hasVolume = true;

  double com[3] = {0, 0, 0};
  for (const MassPart& p : parts) {
    // Each part takes mass in proportion to its volume: volumes 1 and 3 with a mass of 8 give 2
    // and 6. `mass` must not be zero, since the sum is divided by it afterwards.
    double m = mass * (std::max(0.0f, PartVolume(p)) / totalVolume);
    for (int k = 0; k < 3; ++k) com[k] += m * p.position[k];
  }
  for (double& c : com) c /= mass;

  double diag[3] = {0, 0, 0};
  // This needs a second pass, because offsets are measured from the centre of mass, which is known
  // only once all parts are summed.
  for (const MassPart& p : parts) {
    double m = mass * (std::max(0.0f, PartVolume(p)) / totalVolume);
    Vector3 unit = PartUnitInertia(p);
    // Columns of the part's rotation: the images of its axes in the body frame.
    Vector3 axes[3] = {p.rotation * Vector3::right, p.rotation * Vector3::up, p.rotation * Vector3::forward};
    double d[3] = {p.position.x - com[0], p.position.y - com[1], p.position.z - com[2]};
    double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int j = 0; j < 3; ++j) {
      // (R diag(I) R^T)_jj = sum_k R_jk^2 I_k, with R_jk the j-th component of axis k.
      double rotated = 0.0;
      for (int k = 0; k < 3; ++k) rotated += double(axes[k][j]) * axes[k][j] * unit[k];
      // Parallel axis theorem: dd - d[j]² is the squared distance from axis j. A part of mass 2
      // offset by (1, 0, 0) adds nothing about x and 2 about both y and z.
      diag[j] += m * rotated + m * (dd - d[j] * d[j]);
    }
  }
  out.centerOfMass = Vector3(float(com[0]), float(com[1]), float(com[2]));
  out.inertia = Vector3(float(diag[0]), float(diag[1]), float(diag[2]));
  return out;
}

}  // namespace eng::detail
