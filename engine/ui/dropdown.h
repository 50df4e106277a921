#pragma once
// A dropdown: a caption showing the chosen option; a click opens a list of the options below the
// box (one row of `itemHeight` canvas units each, drawn on top of the canvas) with a transparent
// blocker behind it. Clicking a row chooses it and closes the list; clicking anywhere else closes it
// unchanged. SetValue raises onValueChanged on a change, SetValueWithoutNotify never does; a value
// outside the options is clamped to them (-1 when there are none). The list is built under the
// root canvas as "Dropdown List" (rows "Item 0", "Item 1", ...) beside "Blocker", and taken down
// when closed, disabled or destroyed. Main thread only.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/listener_event.h"
#include "engine/math/color.h"
#include "engine/ui/selectable.h"

namespace eng {

class GameObject;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  std::vector<std::string> options;
  /// Shows the chosen option's text (optional).
  Ref<Text> captionText;
  float itemHeight = 30;  ///< canvas units
  float fontSize = 14;    ///< canvas units, of the rows
  Color listColor = Color(1, 1, 1, 1);
  Color textColor = Color(0, 0, 0, 1);
  ListenerEvent<int> onValueChanged;
  /// The options before the value, which is kept within them.
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Selectable>(v);
    v("options", &Dropdown::options);
    v("captionText", &Dropdown::captionText);
    v("itemHeight", &Dropdown::itemHeight);
    v("fontSize", &Dropdown::fontSize);
    v("listColor", &Dropdown::listColor);
    v("textColor", &Dropdown::textColor);
    v("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify);
    v("onValueChanged", &Dropdown::onValueChanged);
  }

  int value() const { return value_; }
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  /// Shows the caption for the current options and value (after changing `options`).
  void RefreshShownValue();
  bool isExpanded() const { return list_.get() != nullptr; }
  void Show();
  void Hide();

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Set(int v, bool notify);
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
  int value_ = 0;
};

}  // namespace eng
