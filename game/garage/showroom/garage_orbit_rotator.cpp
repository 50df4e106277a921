/*
 * Setters only store targets; the per-frame passes then move the camera toward them. Update eases
 * distance, extra turn and orbit centre and fires the completion callbacks, while LateUpdate
 * copies the drag flag, steps yaw and pitch and places the camera. Pending one-shot angles and the
 * pending point are optionals, and an empty one means that movement has finished.
 */
#include "game/garage/showroom/garage_orbit_rotator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/type_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "game/content/db.h"
#include "game/garage/home/rotation_helper_panel.h"

namespace game {
namespace {

// Keeps an easing fraction at 1 or less, so a long frame lands on the target instead of passing
// it: 2 * 0.6 s gives 1, not 1.2.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// One per-frame step of at most `step` degrees from `current` toward `target`.
float StepToward(float current, float target, float step) {
  const float diff = target - current;
  // The last step is shortened to hit the target exactly; with step 1, going from 10 to 12.5 gives
  // 11, 12, 12.5.
  if (std::abs(diff) <= step) return target;
  return current + (diff > 0 ? step : -step);
}

}  // namespace

void GarageOrbitRotator::SetTargetDistanceAndYAngeDelta(float d, float yAngleDelta, bool isStatic, bool autoRotate) {
  targetDistance = d;
  targetYAngleDelta = yAngleDelta;
  staticCamera = isStatic;
  autoRotateCamera = autoRotate;
}

// The yaw is stored as given, without GetNearestAngleTarget, so the turn runs straight through the
// numbers from x to newX.
void GarageOrbitRotator::SetTargetDistanceAndXAndYAngle(float d, float newX, float newY, bool isStatic, bool autoRotate) {
  targetDistance = d;
  oneShotX_ = newX;
  oneShotY_ = newY;
  targetYAngleDelta = 0.0f;
  staticCamera = isStatic;
  autoRotateCamera = autoRotate;
}

void GarageOrbitRotator::SetTargetXAndY(float newX, float newY) {
  oneShotX_ = GetNearestAngleTarget(newX, x);
  oneShotY_ = newY;
}

void GarageOrbitRotator::SetTargetPosition(const eng::Vector3& point, std::function<void()> callback) {
  targetPoint_ = point;
  callbackOnPositionReached_ = std::move(callback);
}

void GarageOrbitRotator::SetTargetPositionAndRotation(const eng::Vector3& point, float newX, float newY,
                                                      std::function<void()> callback) {
  targetPoint_ = point;
  oneShotX_ = GetNearestAngleTarget(newX, x);
  oneShotY_ = newY;
  callbackOnPositionAndRotationReached_ = std::move(callback);
}

// Picks the shorter way round. From yaw 170 to -170 the difference is -340, so the target becomes
// 190 and the camera turns 20 degrees; once there, TurnAndPlace wraps 190 back to -170.
float GarageOrbitRotator::GetNearestAngleTarget(float target, float current) {
  if (target - current > 180.0f) return target - 360.0f;
  if (target - current < -180.0f) return target + 360.0f;
  return target;
}

float GarageOrbitRotator::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

void GarageOrbitRotator::Start() {
  isDrag = false;
  // The names cross over: yaw x is the rotation about the Y axis, and pitch y the one about X.
  const eng::Vector3 angles = transform()->eulerAngles();
  x = angles.y;
  y = angles.x;
  if (auto* body = gameObject()->GetComponent<eng::Rigidbody>()) body->SetConstraints(eng::RigidbodyConstraints::FreezeRotation);
  // The centre is an object of its own, so moving it later leaves defaultTarget where it is.
  if (!currentTarget) {
    eng::GameObject* moving = eng::GameObject::Create(kMovingTargetName);
    moving->transform()->SetPosition(defaultTarget ? defaultTarget->position() : transform()->position());
    currentTarget = moving->transform();
  }
  Place();
}

void GarageOrbitRotator::Update() {
  canDrag = eng::Input::platform() == eng::PlatformKind::Phone ? eng::Input::touchCount() == 1
                                                              : eng::Input::GetMouseButton(0);
  const float dt = eng::Time::deltaTime();
  // Covers a fraction of the remaining gap: from 10 toward 6.8 with a 0.02 s frame and coefficient
  // 1, the distance becomes 9.936.
  distance += (targetDistance - distance) * Clamp01(dt * distanceChangeCoef);
  YAngleDelta += (targetYAngleDelta - YAngleDelta) * Clamp01(2.0f * dt);
  if (targetPoint_ && currentTarget) {
    const eng::Vector3 from = currentTarget->position();
    const eng::Vector3 to = *targetPoint_;
    currentTarget->SetPosition(from + (to - from) * Clamp01(10.0f * dt));
    // Easing by fractions only creeps closer, so within 0.01 the centre snaps to the point and the
    // move ends.
    if ((to - currentTarget->position()).magnitude() < 0.01f) {
      currentTarget->SetPosition(to);
      targetPoint_.reset();
      LateUpdate();
      // The callback is taken out of its field before it runs, so it can start another move with a
      // new callback without that one being cleared.
      if (auto callback = std::exchange(callbackOnPositionReached_, nullptr)) callback();
    }
  }
  // Waits for the point and both angles. A static camera doesn't step the one-shots, so with
  // angles pending this holds until it stops being static.
  if (callbackOnPositionAndRotationReached_ && !targetPoint_ && !oneShotX_ && !oneShotY_)
    std::exchange(callbackOnPositionAndRotationReached_, nullptr)();
}

void GarageOrbitRotator::LateUpdate() {
  isDrag = RotationHelperPanel::isDrag;
  TurnAndPlace();
}

void GarageOrbitRotator::TurnAndPlace() {
  const float dt = eng::Time::deltaTime();
  if (staticCamera) {
    x += (targetX - x) * Clamp01(dt);
    y += (targetY - y) * Clamp01(dt);
  } else if (oneShotX_ || oneShotY_) {
    if (oneShotX_) {
      x = StepToward(x, *oneShotX_, autoChangeRotationSpeed);
      if (std::abs(*oneShotX_ - x) < 0.1f) oneShotX_.reset();
    }
    if (oneShotY_) {
      y = StepToward(y, *oneShotY_, autoChangeRotationSpeed);
      if (std::abs(*oneShotY_ - y) < 0.1f) oneShotY_.reset();
    }
  } else {
    if (currentTarget && isDrag && canDrag && canControl) {
      if (eng::Input::platform() == eng::PlatformKind::Phone) {
        const auto& touches = eng::Input::touches();
        if (!touches.empty()) {
          // With the default speeds one unit of touch movement turns yaw by 0.375 degrees and
          // pitch by -0.48. Deltas already cover the whole frame, so they aren't multiplied by dt.
          x += touches.front().deltaPosition.x * xSpeed * 0.0015f;
          y += touches.front().deltaPosition.y * ySpeed * -0.004f;
        }
      } else {
        x += eng::Input::GetAxis("Mouse X") * xSpeed * 0.02f;
        y -= eng::Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
      }
    } else if (autoRotateCamera && currentTarget) {
      // The defaults give 0.1 * 250 * 0.02 = 0.5 degrees per second.
      x += rotationSpeed * dt * xSpeed * 0.02f;
    }
    // Only free control is limited; a one-shot may take the pitch outside the limits, and the next
    // free frame brings it back.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
  }
  // A pending target may lie beyond 180, such as 190; wrapping x before reaching it would send the
  // turn the long way round.
  if (!oneShotX_) {
    if (x > 180.0f) x -= 360.0f;
    else if (x < -180.0f) x += 360.0f;
  }
  if (!oneShotY_) {
    if (y > 180.0f) y -= 360.0f;
    else if (y < -180.0f) y += 360.0f;
  }
  Place();
}

void GarageOrbitRotator::Place() {
  const eng::Quaternion rotation = eng::Quaternion::Euler(y, x, 0.0f);
  const eng::Vector3 centre = currentTarget ? currentTarget->position() : eng::Vector3{};
  // The offset puts the camera behind the centre along its own view axis, so it looks straight at
  // it. The extra turn comes afterwards and changes only the view direction, which moves the
  // centre off the middle of the picture.
  transform()->SetPositionAndRotation(rotation * eng::Vector3(0, 0, -distance) + centre, rotation);
  transform()->Rotate(eng::Vector3(0, YAngleDelta, 0));
}

}  // namespace game

KV_COMPONENT(game::GarageOrbitRotator, "GarageOrbitRotator");
