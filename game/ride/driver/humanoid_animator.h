#pragma once
// The least humanoid animator a seated driver needs: named states (the figure holds its rest pose
// in every state), float parameters, and an inverse-kinematics pass with goals for both hands and
// feet, hints for both knees and a look-at target, solved as two-bone chains on the figure's
// bones. It records what the pass was given, so tests read the goals back.
//
// Frames: in LateUpdate the bones return to their rest pose, onAnimatorIK is raised (layer 0) for
// the IK owner to set goals and weights, and the chains are solved: each limb's end reaches toward
// its goal by the position weight (to the chain's reach), bends toward its hint, and turns to the
// goal rotation by the rotation weight; the head turns toward the look-at point by its weight.
// Weights are 0..1; positions and rotations world space; metres. Main thread only.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace eng {
class Transform;
}

namespace game {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class AvatarIKHint { LeftKnee = 0, RightKnee = 1 };

/// A mesh deformed by a list of bones (rigidly, one part per bone); two meshes given the same list
/// move with one skeleton.
class SkinnedMesh : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Transform>> bones;
};

class HumanoidAnimator : public eng::Component {
 public:
  /// Upper bone, lower bone and end of a limb.
  struct Chain {
    eng::Ref<eng::Transform> upper, lower, end;
  };
  /// Left foot, right foot, left hand, right hand (AvatarIKGoal order).
  std::array<Chain, 4> limbs;
  eng::Ref<eng::Transform> head;

  /// Raised in every IK pass with the layer index (0).
  eng::Event<int> onAnimatorIK;

  void Play(const std::string& state) { m_state = state; }
  const std::string& currentState() const { return m_state; }
  void SetFloat(const std::string& name, float value) { m_floats[name] = value; }
  float GetFloat(const std::string& name) const;

  void SetIKPosition(AvatarIKGoal goal, const eng::Vector3& p) { goal_(goal).position = p; }
  void SetIKRotation(AvatarIKGoal goal, const eng::Quaternion& r) { goal_(goal).rotation = r; }
  void SetIKPositionWeight(AvatarIKGoal goal, float w) { goal_(goal).positionWeight = w; }
  void SetIKRotationWeight(AvatarIKGoal goal, float w) { goal_(goal).rotationWeight = w; }
  void SetIKHintPosition(AvatarIKHint hint, const eng::Vector3& p) { m_hints[std::size_t(hint)].position = p; }
  void SetIKHintPositionWeight(AvatarIKHint hint, float w) { m_hints[std::size_t(hint)].weight = w; }
  void SetLookAtPosition(const eng::Vector3& p) { m_lookAt = p; }
  void SetLookAtWeight(float w) { m_lookAtWeight = w; }

  struct Goal {
    eng::Vector3 position;
    eng::Quaternion rotation = eng::Quaternion::identity;
    float positionWeight = 0, rotationWeight = 0;
  };
  struct Hint {
    eng::Vector3 position;
    float weight = 0;
  };
  const Goal& goal(AvatarIKGoal g) const { return m_goals[std::size_t(g)]; }
  const Hint& hint(AvatarIKHint h) const { return m_hints[std::size_t(h)]; }
  const eng::Vector3& lookAtPosition() const { return m_lookAt; }
  float lookAtWeight() const { return m_lookAtWeight; }
  int ikPasses() const { return m_ikPasses; }

  /// Runs one pass now (rest pose, onAnimatorIK, solve).
  void Evaluate();
  /// Solves one two-bone chain toward `target`, bending toward `bendHint` (world points).
  static void SolveTwoBone(eng::Transform& upper, eng::Transform& lower, eng::Transform& end,
                           const eng::Vector3& target, const eng::Vector3* bendHint);

  void Awake() override;
  void LateUpdate() override { Evaluate(); }

 private:
  Goal& goal_(AvatarIKGoal g) { return m_goals[std::size_t(g)]; }
  void CaptureRestPose();

  std::string m_state;
  std::map<std::string, float> m_floats;
  std::array<Goal, 4> m_goals{};
  std::array<Hint, 2> m_hints{};
  eng::Vector3 m_lookAt;
  float m_lookAtWeight = 0;
  int m_ikPasses = 0;
  std::vector<std::pair<eng::Ref<eng::Transform>, eng::Quaternion>> m_rest;
};

}  // namespace game
