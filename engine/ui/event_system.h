#pragma once
// The event system: turns the frame's pointers and keys into interface events. It runs in the
// interface pass at the frame start, after input was folded and the canvases were resolved, so
// handlers run before Update.
//
// Pointers: each touch (InputState::touches) and the mouse (position and button 0, which acts as
// a touch on the desktop; it also hovers) is followed on its own. The top-most raycast target under
// a pointer (canvases by sort order, then later siblings first; masks clip hits; canvas groups that
// do not block raycasts are skipped) gets:
//   enter / exit      when the object under the pointer changes (to the handlers not shared)
//   down              on press; the press belongs to the down (or else the click) handler above the hit;
//                     a press that is not on the selected control (or inside it) deselects it first
//   begin-drag, drag  once the pointer moved dragThreshold pixels from the press, to the drag handler
//                     above the hit; when that is not the pressed object the press is given up (up
//                     is sent, no click), so a drag on a button in a scroll view scrolls
//   up, click         on release; click when released over the same click handler
//   end-drag          on release after a drag
//   scroll            the axis "Mouse ScrollWheel" (steps, y up), to the scroll handler under the mouse
// A control pressed by one pointer ignores presses of others until released (one pointer per
// control).
// Keyboard and pad: Tab and Shift+Tab move the selection through navigable selectables in tree
// order; the arrow keys, the pad's d-pad and its left stick (axes "UIHorizontal" / "UIVertical",
// one step per push past stickThreshold) move it to the nearest one in that direction by position
// (measured from the selected control's centre to the nearest point of the other's box, which must
// lie that way: a wide row right below comes before a button further off; IMoveHandler first; with
// nothing selected a direction selects the first control in reach);
// Enter, Space and pad A send submit to the selected object (Space not to an input field, which
// types it). Keys reach only controls a tap at their centre would reach: one covered by something
// above it (a screen shown over it, a mask scrolled past it) is skipped. A selected control its
// scroll view has since moved out of sight keeps the selection: at the next key the view scrolls it
// back into sight (`ScrollRect::ScrollToShow`) and the key acts on it; one covered otherwise since
// loses the selection at the next key. The selected object gets OnUpdateSelected
// every frame (input fields read typed text there). The back key (Escape, the device's back, pad
// B) is the named button "Cancel" and is not an interface event: the game's panel registry alone
// takes it. Main thread only.
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "engine/ui/event_data.h"

namespace eng {

class Camera;
class GameObject;
class Graphic;
class InputState;
class Selectable;

struct EventSystemSettings {
  float dragThreshold = 10.0f;  ///< pixels
  bool keyboardNavigation = true;
  /// Stick deflection (0..1) that counts as a push.
  float stickThreshold = 0.5f;
};

/// One raycast target the frame's pass found, top-most first.
struct UiHit {
  Graphic* graphic = nullptr;
  const Camera* camera = nullptr;
  bool clipped = false;
  struct { float x0, y0, x1, y1; } clip{};  ///< pixels, when clipped
  /// When set, no point outside `bounds` (pixels) is on the graphic: the hit test skips it there.
  bool bounded = false;
  struct { float x0, y0, x1, y1; } bounds{};
};

class EventSystem {
 public:
  /// The pad's left-stick axes navigation reads (x right +, y up +).
  static constexpr std::string_view kStickXAxis = "UIHorizontal";
  static constexpr std::string_view kStickYAxis = "UIVertical";

  EventSystemSettings settings;

  /// Processes this frame's input over `targets` (top-most first).
  void Process(InputState& input, const std::vector<UiHit>& targets, const std::vector<Selectable*>& navigables);

  /// The object the keyboard acts on (null: none).
  GameObject* currentSelected() const { return selected_.get(); }
  void SetSelected(GameObject* go);
  /// True while some pointer is over a raycast target (game code skips world taps then).
  bool IsPointerOverGameObject(int pointerId) const;
  /// The top-most raycast target under a screen point, or null.
  static GameObject* RaycastTop(const std::vector<UiHit>& targets, Vector2 screenPoint);

  /// Forgets every pointer (for example after a scene change).
  void Clear();

 private:
  struct PointerState {
    PointerEventData data;
    Ref<GameObject> enter, press, drag, clickHandler;
    bool pressed = false;
    bool seen = false;
  };
  void HandlePointer(int id, Vector2 pos, bool down, bool up, Vector2 scroll, const std::vector<UiHit>& targets);
  struct NavigationKeys {
    bool tab = false;
    MoveDirection move = MoveDirection::None;
    bool enter = false;  ///< Enter or keypad Enter
    bool press = false;  ///< Space or pad A
  };
  NavigationKeys ReadNavigation(InputState& input);
  void Navigate(InputState& input, const std::vector<UiHit>& targets, const std::vector<Selectable*>& navigables);
  /// The top-most target at the centre of the control's graphic is the control or inside it.
  static bool ReachableByPointer(const std::vector<UiHit>& targets, const Selectable& s);
  /// Scrolls the views around the control until it is reachable; false (views put back) when that
  /// does not make it so.
  static bool RevealInScrollViews(const std::vector<UiHit>& targets, Selectable& s);

  std::map<int, PointerState> pointers_;
  Ref<GameObject> selected_;
  MoveDirection stickHeld_ = MoveDirection::None;
};

/// The first object from `go` upwards with a component of handler type H (null: none).
template <class H>
GameObject* FindHandler(GameObject* go, H** handler = nullptr);

}  // namespace eng

#include "engine/ui/event_system_impl.h"
