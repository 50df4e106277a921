#pragma once
// A toggle: an on/off control flipped by a click or submit; its `graphic` (the check mark) shows
// only while on. In a ToggleGroup at most one member is on: turning one on turns the others off,
// and unless allowSwitchOff a click on the member that is on leaves it on. SetIsOn raises
// onValueChanged when the state changes; SetIsOnWithoutNotify never raises it. Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/listener_event.h"
#include "engine/ui/selectable.h"

namespace eng {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Ref<Graphic> graphic;
  ListenerEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g) { group_ = g; }
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Selectable>(v);
    v("graphic", &Toggle::graphic);
    v("group", &Toggle::group_);
    v("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    v("onValueChanged", &Toggle::onValueChanged);
  }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

 private:
  void Set(bool on, bool notify);
  void Flip();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  template <class V>
  static void Fields(V& v) {
    v("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  }
};

}  // namespace eng
