/*
 * Poses a figure's limbs and head by inverse kinematics, starting from joint rotations stored at
 * Awake. Evaluate puts those rotations back, lets the onAnimatorIK handlers set goals, hints and
 * weights, then solves the limbs and last turns the head. Goals and weights persist between
 * passes, so a limb stays pulled until its weight is set to 0.
 */
#include "game/ride/driver/humanoid_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/safe_call.h"
#include "engine/core/transform.h"

namespace game {

float HumanoidAnimator::GetFloat(const std::string& name) const {
  auto it = m_floats.find(name);
  return it != m_floats.end() ? it->second : 0.0f;
}

void HumanoidAnimator::Awake() { CaptureRestPose(); }

void HumanoidAnimator::CaptureRestPose() {
  m_rest.clear();
  auto keep = [this](const eng::Ref<eng::Transform>& t) {
    if (t) m_rest.emplace_back(t, t->localRotation());
  };
  for (const Chain& c : limbs) {
    keep(c.upper);
    keep(c.lower);
    keep(c.end);
  }
  keep(head);
}

void HumanoidAnimator::SolveTwoBone(eng::Transform& upper, eng::Transform& lower, eng::Transform& end,
                                    const eng::Vector3& target, const eng::Vector3* bendHint) {
  const eng::Vector3 a = upper.position(), b = lower.position(), c = end.position();
  const float la = (b - a).magnitude(), lb = (c - b).magnitude();
  eng::Vector3 at = target - a;
  const float dist = at.magnitude();
  if (la < 1e-5f || lb < 1e-5f || dist < 1e-5f) return;
  const eng::Vector3 dir = at * (1.0f / dist);
  // Keeps the reach just inside what the two bones can form: lengths 0.5 and 0.3 allow 0.2001 to
  // 0.7999, so a goal farther away gives an almost straight limb pointing at it.
  const float d = std::clamp(dist, std::fabs(la - lb) + 1e-4f, la + lb - 1e-4f);
  eng::Vector3 bend = (bendHint ? *bendHint : b) - a;
  bend = bend - dir * eng::Vector3::Dot(bend, dir);
  // A hint lying on the line to the target gives no bend direction, so the limb's present bend is
  // tried next.
  if (bend.magnitude() < 1e-5f) {
    bend = (b - a) - dir * eng::Vector3::Dot(b - a, dir);
    if (bend.magnitude() < 1e-5f) bend = eng::Vector3::Cross(dir, eng::Vector3::right);
  }
  bend = bend.normalized();
  // Law of cosines at the upper joint: with both bones 0.5 long and d = 0.6, cosA is 0.6 and sinA
  // 0.8, putting the middle joint 0.3 along dir and 0.4 toward the bend.
  const float cosA = std::clamp((la * la + d * d - lb * lb) / (2 * la * d), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  const eng::Vector3 mid = a + dir * (la * cosA) + bend * (la * sinA);
  upper.SetRotation(eng::Quaternion::FromToRotation(b - a, mid - a) * upper.rotation());
  // Turning the upper bone moves the joints below it, so both are read again before the lower bone
  // is aimed.
  const eng::Vector3 b2 = lower.position(), c2 = end.position();
  const eng::Vector3 reach = a + dir * d;
  lower.SetRotation(eng::Quaternion::FromToRotation(c2 - b2, reach - b2) * lower.rotation());
}

void HumanoidAnimator::Evaluate() {
  for (const auto& [t, rotation] : m_rest)
    if (t) t->SetLocalRotation(rotation);
  ++m_ikPasses;
  eng::SafeCall(onAnimatorIK, 0);
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    const Chain& c = limbs[i];
    const Goal& g = m_goals[i];
    if (!c.upper || !c.lower || !c.end) continue;
    if (g.positionWeight > 0) {
      const eng::Vector3 target =
          eng::Vector3::Lerp(c.end->position(), g.position, std::clamp(g.positionWeight, 0.0f, 1.0f));
      const Hint* h = i < 2 ? &m_hints[i] : nullptr;  // the knees bend the legs
      eng::Vector3 hintPoint;
      if (h && h->weight > 0)
        hintPoint = eng::Vector3::Lerp(c.lower->position(), h->position, std::clamp(h->weight, 0.0f, 1.0f));
      SolveTwoBone(*c.upper, *c.lower, *c.end, target, h && h->weight > 0 ? &hintPoint : nullptr);
    }
    // Applied after the solve, which would otherwise carry the end away from this rotation.
    if (g.rotationWeight > 0)
      c.end->SetRotation(eng::Quaternion::Slerp(c.end->rotation(), g.rotation, g.rotationWeight));
  }
  if (head && m_lookAtWeight > 0) {
    const eng::Vector3 to = m_lookAt - head->position();
    if (to.magnitude() > 1e-4f) {
      const eng::Quaternion turn = eng::Quaternion::FromToRotation(head->forward(), to);
      head->SetRotation(eng::Quaternion::Slerp(head->rotation(), turn * head->rotation(), m_lookAtWeight));
    }
  }
}

}  // namespace game
