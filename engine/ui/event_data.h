#pragma once
// What the event system hands to handlers, and the handler interfaces a component implements to
// receive them. A pointer event goes to the first object, from the one hit upwards, with a
// component implementing the matching interface (so a label inside a button lets the button take
// the click). Positions are screen pixels from the bottom-left corner. Main thread only.
#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace eng {

class GameObject;

struct PointerEventData {
  int pointerId = 0;            ///< touches from 0; the mouse is InputState::kMousePointerId
  Vector2 position{0, 0};       ///< pixels
  Vector2 delta{0, 0};          ///< pixels since the last frame
  Vector2 pressPosition{0, 0};  ///< where the press began
  Vector2 scrollDelta{0, 0};    ///< wheel steps (y up)
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  GameObject* pointerEnter = nullptr;  ///< what the pointer is over
  GameObject* pointerPress = nullptr;  ///< what took the press
  GameObject* pointerDrag = nullptr;   ///< what takes the drag
  bool used = false;
};

/// Keyboard moves between selectables.
enum class MoveDirection { Left, Up, Right, Down, None };

struct BaseEventData {
  bool used = false;
};

struct AxisEventData : BaseEventData {
  MoveDirection moveDir = MoveDirection::None;
};

#define KV_UI_HANDLER(Name, Method, Data)         \
  class Name {                                    \
   public:                                        \
    virtual ~Name() = default;                    \
    virtual void Method(Data& eventData) = 0;     \
  };

KV_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
KV_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
KV_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
KV_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
KV_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
KV_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
KV_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
KV_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
KV_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
KV_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
KV_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
KV_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
KV_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
KV_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
KV_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)

#undef KV_UI_HANDLER

}  // namespace eng
