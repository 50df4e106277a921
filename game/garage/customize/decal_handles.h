#pragma once
// The decal editor's two handles and the arithmetic of its gestures.
//
// `DecalDragGUIObject` (the move handle): follows the pointer while one pointer is down (a touch or
// the mouse), keeping the offset it was grabbed at; raises its drag state at the start and the end.
// `DecalMoveAndRotationGUIObject` (the rotate-and-scale handle): follows the pointer around its
// centre point, raising (new, previous, rest, centre) positions on every step, and goes back to its
// rest position (centre + the offset it had when it started) when let go.
//
// `DecalGesture`: the scale-and-turn of a rotate-handle step, the pinch zoom and the change-camera
// order, as plain functions of their inputs. Positions are screen pixels (depth 0), angles degrees.
// Main thread only.
#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_data.h"

namespace game {

class DecalDragGUIObject : public eng::Component,
                           public eng::IBeginDragHandler,
                           public eng::IDragHandler,
                           public eng::IEndDragHandler {
 public:
  bool IsDragging = false;
  eng::Event<bool> OnDragStateChanged;
  eng::Event<eng::Vector3> OnDragPositionChanged;
  eng::Vector3 dragStartDeltaPos{0, 0, 0};

  void OnBeginDrag(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override;
  /// Puts the handle on a screen point (depth 0).
  void SetScreenPosition(const eng::Vector3& point);
  eng::Vector3 ScreenPosition() const;

  template <class V>
  static void Fields(V&) {}
};

class DecalMoveAndRotationGUIObject : public eng::Component,
                                      public eng::IBeginDragHandler,
                                      public eng::IDragHandler,
                                      public eng::IEndDragHandler {
 public:
  bool IsDragging = false;
  eng::Event<bool> OnDragStateChanged;
  /// (new position, previous position, rest position, centre position), screen pixels.
  eng::Event<eng::Vector3, eng::Vector3, eng::Vector3, eng::Vector3> OnDragPositionChanged;
  std::optional<eng::Vector3> initialPositionDelta;
  eng::Ref<eng::Transform> centerPointTarget;
  eng::Vector3 dragStartDeltaPos{0, 0, 0};

  void Start() override;
  void OnBeginDrag(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override;
  eng::Vector3 CenterPosition() const;
  eng::Vector3 RestPosition() const;

  template <class V>
  static void Fields(V& v) {
    v("centerPointTarget", &DecalMoveAndRotationGUIObject::centerPointTarget);
  }

 private:
  void TakeRestOffsetOnce();
};

struct DecalGesture {
  /// The scale delta of a rotate-handle step: (|n| - |p|) / |i| x gain, with n, p, i the new,
  /// previous and rest positions relative to the centre; 0 when the rest offset has no length.
  static float ScaleDelta(const eng::Vector3& n, const eng::Vector3& p, const eng::Vector3& i, float gain);
  /// The layer's rotation after a step: the unsigned plane angle a between i and n, added when the
  /// cross product i x n is negative (a clockwise turn on screen), else taken away.
  static float TurnedRotation(float rotationAtGrab, const eng::Vector3& i, const eng::Vector3& n);
  /// The orbit distance after a pinch frame: -(d - last) / (screenWidth / 8, whole-number division)
  /// added and kept within min..max; unchanged when the delta is 0.
  static float PinchDistance(float distance, float d, float lastD, int screenWidth, float min, float max);
  /// The camera position that follows k: k + 1 (wrapping) while entry k has no centre offset
  /// (below 0.01), else 0. A negative k counts as 0.
  static int NextCameraIndex(int k, int count, float offsetLengthOfK);
};

}  // namespace game
