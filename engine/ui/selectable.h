#pragma once
// Controls the user can point at, press and reach with the keyboard (buttons, toggles, sliders,
// input fields, ...). A selectable is interactable when its own flag is set and every canvas group
// above lets it; otherwise it still blocks the pointer but reacts to nothing. Its colour
// transition tints the target graphic: normal, highlighted (pointer over), pressed, disabled.
//
// Button raises onClick on a click (pointer down and up on it without a drag taking over) and on
// Submit (Enter while it is selected). Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/component.h"
#include "engine/core/listener_event.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/ui/event_data.h"

namespace eng {

class Graphic;

struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class Transition { None, ColorTint };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic the transition tints (the object's own graphic when unset).
  Ref<Graphic> targetGraphic;
  /// Keyboard navigation takes part when true.
  bool navigable = true;

  /// Transition, colours, target graphic, navigation flag and interactable flag as scene fields.
  template <class V>
  static void Fields(V& v) {
    v("transition", &Selectable::transition);
    v("normalColor", &Selectable::colors, &ColorBlock::normalColor);
    v("highlightedColor", &Selectable::colors, &ColorBlock::highlightedColor);
    v("pressedColor", &Selectable::colors, &ColorBlock::pressedColor);
    v("disabledColor", &Selectable::colors, &ColorBlock::disabledColor);
    v("targetGraphic", &Selectable::targetGraphic);
    v("navigable", &Selectable::navigable);
    v("interactable", &Selectable::interactable, &Selectable::SetInteractable);
  }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  /// Own flag, active and enabled, and every canvas group above interactable.
  bool IsInteractable() const;
  bool isPointerInside() const { return pointerInside_ > 0; }
  bool isPointerDown() const { return pointerDown_; }
  /// Makes this the event system's selected object.
  void Select();

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { UpdateTransition(); }

 protected:
  Graphic* graphic() const;
  void UpdateTransition();
  bool selected_ = false;

 private:
  bool interactable_ = true;
  int pointerInside_ = 0;
  bool pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  /// Raised on each click or submit while interactable.
  ListenerEvent<> onClick;
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Selectable>(v);
    v("onClick", &Button::onClick);
  }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
};

}  // namespace eng
