#include "game/physics/utils.h"

#include <cmath>

#include "engine/core/log.h"

namespace game {

using eng::Mathf;
using eng::Quaternion;
using eng::Vector3;

float Utils::LerpFromMinusOneToOne(float from, float to, float t) {
  return from + (to - from) * (Mathf::Clamp(t, -1.0f, 1.0f) * 0.5f + 0.5f);
}

Vector3 Utils::CalculateCubeInertiaTensor(const Vector3& size, float mass) {
  float k = mass * OneOverTwelve;
  float x2 = size.x * size.x;
  float y2 = size.y * size.y;
  float z2 = size.z * size.z;
  // Each axis uses the two extents across it: size (2, 1, 4) at 1200 kg gives about (1700, 2000,
  // 500).
  return Vector3(k * (y2 + z2), k * (x2 + z2), k * (x2 + y2));
}

float Utils::GetAngleDistance(float angFrom, float angTo) {
  float d = angTo - angFrom;
  // From 10 to 350 the difference 340 becomes -20. Only one turn is removed, so 720 gives 360.
  if (Mathf::Abs(d) >= 180.0f) d = d >= 0.0f ? d - 360.0f : d + 360.0f;
  return d;
}

Vector3 Utils::GetAngleDistance(const Vector3& angFrom, const Vector3& angTo) {
  return Vector3(GetAngleDistance(angFrom.x, angTo.x), GetAngleDistance(angFrom.y, angTo.y),
                 GetAngleDistance(angFrom.z, angTo.z));
}

Vector3 Utils::HermiteLerp(const Vector3& posFrom, const Vector3& posTo, const Vector3& dPosFrom,
                           const Vector3& dPosTo, float t, float tension) {
  Vector3 delta = posTo - posFrom;
  // Tension 1 zeroes both tangents, leaving a straight path with eased ends; tension 0 halves the
  // sums.
  float k = 0.5f * (1.0f - tension);
  Vector3 m0 = k * (delta + dPosFrom);
  Vector3 m1 = k * (delta + dPosTo);
  float t2 = t * t;
  float t3 = t2 * t;
  float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
  float h10 = t3 - 2.0f * t2 + t;
  float h01 = -2.0f * t3 + 3.0f * t2;
  float h11 = t3 - t2;
  return h00 * posFrom + h10 * m0 + h01 * posTo + h11 * m1;
}

float Utils::GetDriftAngle(const Quaternion& bodyRotation, const Vector3& velocity) {
  Vector3 v = Quaternion::Inverse(bodyRotation) * velocity;
  float magnitude = v.magnitude();
  if (magnitude < 1e-15f) return 0.0f;
  // Rounding can push the ratio just past 1, where Acos would give NaN.
  float cosine = Mathf::Clamp(Vector3::Dot(Vector3::forward, v) / magnitude, -1.0f, 1.0f);
  float angle = Mathf::Acos(cosine) * Mathf::Rad2Deg;
  // Acos yields 0..180 only, so the side comes from v.x: body velocity (-3, 0, 3) gives -45.
  return v.x < 0.0f ? -angle : angle;
}

// Average ---------------------------------------------------------------------------------------

Utils::Average::Average(int size) : m_values(std::size_t(size > 0 ? size : 1), 0.0f) {}

float Utils::Average::AddValue(float newValue) {
  m_values[std::size_t(m_current)] = newValue;
  // With size 3, adding 3, 6, 9, 12 returns 1, 3, 6, 9; the 12 overwrites the 3.
  m_current = (m_current + 1) % int(m_values.size());
  UpdateAverage();
  return m_average;
}

void Utils::Average::UpdateAverage() {
  // Summing afresh keeps rounding errors from building up across calls.
  float sum = 0.0f;
  for (float v : m_values) sum += v;
  m_average = sum / float(m_values.size());
}

// PID -------------------------------------------------------------------------------------------

Utils::PID::PID(float pGain_, float iGain_, float dGain_, float iMin_, float iMax_)
    : pGain(pGain_), iGain(iGain_), dGain(dGain_), iMin(iMin_), iMax(iMax_) {}

float Utils::PID::Update(float error, float position) {
  // A NaN would stay in the integral for good, since it passes both limit tests.
  if (std::isnan(error)) error = 0.0f;
  float pTerm = pGain * error;
  m_iState += error;
  if (m_iState < iMin) {
    m_iState = iMin;
  } else if (m_iState > iMax) {
    m_iState = iMax;
  }
  float iTerm = iGain * m_iState;
  // Must run before m_dState is overwritten. On the first update the last position is 0, so this
  // term is -dGain * position.
  float dTerm = dGain * (m_dState - position);
  m_dState = position;
  return pTerm + iTerm + dTerm;
}

// Curve -----------------------------------------------------------------------------------------

Utils::Curve::Curve(std::vector<Point>& points) {
  // Ascending by key; NaN keys compare with nothing, so they are ordered after every number to
  // keep the ordering strict and weak.
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    // Testing a first makes two NaN keys equivalent, and the stable sort keeps equal keys in the
    // caller's order.
    if (std::isnan(a.first)) return false;
    if (std::isnan(b.first)) return true;
    return a.first < b.first;
  });
  m_keys.reserve(points.size());
  m_values.reserve(points.size());
  for (const Point& p : points) {
    m_keys.push_back(p.first);
    m_values.push_back(p.second);
  }
}

float Utils::Curve::GetValue(float forKey) const {
  if (m_keys.empty()) return 0.0f;
  if (forKey <= m_keys.front()) return m_values.front();
  if (forKey >= m_keys.back()) return m_values.back();
  for (std::size_t i = 1; i < m_keys.size(); ++i) {
    // Stopping at the first key not below forKey means the previous key is strictly smaller, so
    // duplicate keys cause no division by zero. With keys 0, 10, 10, a lookup of 10 uses the first
    // 10.
    if (forKey <= m_keys[i]) {
      float fraction = (forKey - m_keys[i - 1]) / (m_keys[i] - m_keys[i - 1]);
      return Mathf::Lerp(m_values[i - 1], m_values[i], fraction);
    }
  }
  eng::Log::Error("Control hit an impossible option");
  return 0.0f;
}

float Utils::Curve::GetMaxValue() const {
  if (m_values.empty()) return 0.0f;
  // Starting from the lowest finite float lets all-negative lists work; NaN values are passed
  // over.
  float max = -3.4028235e38f;
  for (float v : m_values)
    if (v > max) max = v;
  return max;
}

// RearSpeedPerSpeed -----------------------------------------------------------------------------

std::unique_ptr<ICopyable> Utils::RearSpeedPerSpeed::DeepCopy() const {
  return std::make_unique<RearSpeedPerSpeed>(speed, maxRearSpeed);
}

bool Utils::RearSpeedPerSpeed::Equals(const ICopyable* other) const {
  // The cast gives null for a null pointer as well as for an unrelated type, so one test covers
  // both.
  auto* o = dynamic_cast<const RearSpeedPerSpeed*>(other);
  return o && *this == *o;
}

}  // namespace game
