#include "game/garage/customize/decal_handles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions_common.h"
#include "game/physics/extensions.h"

namespace game {

namespace {

eng::Vector3 Flat(const eng::Vector2& p) { return {p.x, p.y, 0}; }

/// One pointer down: a single touch, or the mouse without touches.
bool OnePointer() { return eng::Input::touchCount() <= 1; }

}  // namespace

// --- the move handle -------------------------------------------------------------------------------

eng::Vector3 DecalDragGUIObject::ScreenPosition() const { return transform()->position(); }

void DecalDragGUIObject::SetScreenPosition(const eng::Vector3& point) {
  transform()->SetPosition({point.x, point.y, 0});
}

void DecalDragGUIObject::OnBeginDrag(eng::PointerEventData& e) {
  const eng::Vector3 handle = ScreenPosition();
  dragStartDeltaPos = {e.position.x - handle.x, e.position.y - handle.y, 0};
  IsDragging = true;
  Extensions::SafeCall(OnDragStateChanged, true);
}

void DecalDragGUIObject::OnDrag(eng::PointerEventData& e) {
  if (!OnePointer()) return;
  SetScreenPosition(Flat(e.position) - dragStartDeltaPos);
  Extensions::SafeCall(OnDragPositionChanged, ScreenPosition());
}

void DecalDragGUIObject::OnEndDrag(eng::PointerEventData& e) {
  SetScreenPosition(Flat(e.position) - dragStartDeltaPos);
  IsDragging = false;
  dragStartDeltaPos = {0, 0, 0};
  Extensions::SafeCall(OnDragStateChanged, false);
}

// --- the rotate-and-scale handle -------------------------------------------------------------------

eng::Vector3 DecalMoveAndRotationGUIObject::CenterPosition() const {
  return centerPointTarget ? centerPointTarget->position() : eng::Vector3{0, 0, 0};
}

eng::Vector3 DecalMoveAndRotationGUIObject::RestPosition() const {
  return CenterPosition() + initialPositionDelta.value_or(eng::Vector3{0, 0, 0});
}

void DecalMoveAndRotationGUIObject::TakeRestOffsetOnce() {
  if (!initialPositionDelta) initialPositionDelta = transform()->position() - CenterPosition();
}

void DecalMoveAndRotationGUIObject::Start() { TakeRestOffsetOnce(); }

void DecalMoveAndRotationGUIObject::OnBeginDrag(eng::PointerEventData& e) {
  TakeRestOffsetOnce();
  const eng::Vector3 handle = transform()->position();
  dragStartDeltaPos = {e.position.x - handle.x, e.position.y - handle.y, 0};
  IsDragging = true;
  Extensions::SafeCall(OnDragStateChanged, true);
}

void DecalMoveAndRotationGUIObject::OnDrag(eng::PointerEventData& e) {
  const eng::Vector3 previous = transform()->position();
  const eng::Vector3 next = Flat(e.position) - dragStartDeltaPos;
  transform()->SetPosition(next);
  Extensions::SafeCall(OnDragPositionChanged, next, previous, RestPosition(), CenterPosition());
}

void DecalMoveAndRotationGUIObject::OnEndDrag(eng::PointerEventData&) {
  IsDragging = false;
  dragStartDeltaPos = {0, 0, 0};
  Extensions::SafeCall(OnDragStateChanged, false);
  transform()->SetPosition(RestPosition());
}

// --- gestures --------------------------------------------------------------------------------------

float DecalGesture::ScaleDelta(const eng::Vector3& n, const eng::Vector3& p, const eng::Vector3& i, float gain) {
  const float rest = i.magnitude();
  if (rest <= 0.0f) return 0.0f;
  return (n.magnitude() - p.magnitude()) / rest * gain;
}

float DecalGesture::TurnedRotation(float rotationAtGrab, const eng::Vector3& i, const eng::Vector3& n) {
  const float lengths = (i.x * i.x + i.y * i.y) * (n.x * n.x + n.y * n.y);
  float a = 0.0f;
  if (lengths >= 1e-30f) {
    const float cosine = std::clamp((i.x * n.x + i.y * n.y) / std::sqrt(lengths), -1.0f, 1.0f);
    a = std::acos(cosine) * 57.29578f;
  }
  const float c = i.x * n.y - i.y * n.x;
  return c < 0.0f ? rotationAtGrab + a : rotationAtGrab - a;
}

float DecalGesture::PinchDistance(float distance, float d, float lastD, int screenWidth, float min, float max) {
  const int eighth = screenWidth / 8;
  if (eighth == 0) return distance;
  const float delta = -(d - lastD) / float(eighth);
  if (delta == 0.0f) return distance;
  return std::clamp(distance + delta, min, max);
}

int DecalGesture::NextCameraIndex(int k, int count, float offsetLengthOfK) {
  if (count <= 0) return 0;
  k = std::max(k, 0);
  if (offsetLengthOfK < 0.01f) return k + 1 >= count ? 0 : k + 1;
  return 0;
}

}  // namespace game

KV_COMPONENT(game::DecalDragGUIObject, "DecalDragGUIObject");
KV_COMPONENT(game::DecalMoveAndRotationGUIObject, "DecalMoveAndRotationGUIObject");
