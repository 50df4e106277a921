#include "game/devtools/tuning/settings_list_items.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/data/text_format.h"

KV_COMPONENT(game::SliderGUIItem, "SliderGUIItem");
KV_COMPONENT(game::ButtonsSliderGUIItem, "ButtonsSliderGUIItem");
KV_COMPONENT(game::ToggleGUIItem, "ToggleGUIItem");

namespace game {
namespace {

constexpr const char* kNoGetter = "Cant get initial value!";
constexpr const char* kNoSetter = "onValueChanged == null!";

// An unbound text is skipped, so a row may lack its labels; the slider and toggle references have
// no such check and must be set before SetupScript.
void SetText(const eng::Ref<eng::Text>& text, const std::string& value) {
  if (eng::Text* t = text.get()) t->SetText(value);
}

}  // namespace

// --- SliderGUIItem ------------------------------------------------------------------------------

void SliderGUIItem::SetupScript(const std::string& sliderName, FloatGetter getter, FloatSetter setter, float minValue,
                                float maxValue) {
  SetText(sliderNameText, sliderName);
  getInitialValue = std::move(getter);
  if (getInitialValue) {
    // The range goes in before the value, so the slider never holds this row's value against the
    // template's limits.
    slider->minValue = minValue;
    slider->maxValue = maxValue;
    const float v = getInitialValue();
    lastSavedValue = v;
    slider->SetValue(v);  // nothing listens yet
    UpdateValuesTexts(getInitialValue());
  } else {
    eng::Log::Error(kNoGetter);
  }
  onValueChanged = std::move(setter);
  // Clearing first keeps a repeated SetupScript from leaving two handler calls per change.
  slider->onValueChanged.RemoveAllListeners();
  slider->onValueChanged.AddListener(this, &SliderGUIItem::OnSliderValueChanged);
}

void SliderGUIItem::UpdateValuesTexts(float newVal) {
  SetText(sliderValuesText, eng::Format("{0} | {1:f3} | {2}", slider->minValue, newVal, slider->maxValue));
}

void SliderGUIItem::OnSliderValueChanged(float newVal) {
  if (!onValueChanged) {
    eng::Log::Error(kNoSetter);
    return;
  }
  UpdateValuesTexts(newVal);
  // lastSavedValue changes only after the call, because the setter needs the old value: moving
  // from 2.0 to 2.6 calls it with (2.6, 2.0), then stores 2.6.
  onValueChanged(newVal, lastSavedValue);
  lastSavedValue = newVal;
}

void SliderGUIItem::RefreshValues() {
  if (!getInitialValue) return;
  const float v = getInitialValue();
  lastSavedValue = v;
  // Only a re-read: a change raised here would hand the value back to the setter, and a row that
  // writes both axles would copy the front's value over the rear's.
  slider->SetValueWithoutNotify(v);
  UpdateValuesTexts(getInitialValue());
}

// --- ButtonsSliderGUIItem -----------------------------------------------------------------------

void ButtonsSliderGUIItem::SetupScript(const std::string& sliderName, FloatGetter getter, FloatSetter setter,
                                       float minValue_, float maxValue_, float smallStep, float bigStep) {
  SetText(sliderNameText, sliderName);
  getInitialValue = std::move(getter);
  if (getInitialValue) {
    minValue = minValue_;
    maxValue = maxValue_;
    lastSavedValue = getInitialValue();
    UpdateValuesTexts(getInitialValue());
  } else {
    eng::Log::Error(kNoGetter);
  }
  onValueChanged = std::move(setter);
  // Pairs each button with its signed step; the step arguments themselves are expected to be
  // positive.
  const struct {
    eng::Button* button;
    float step;
  } steps[] = {{buttonMinusSmall.get(), -smallStep},
               {buttonMinusBig.get(), -bigStep},
               {buttonPlusSmall.get(), smallStep},
               {buttonPlusBig.get(), bigStep}};
  for (const auto& s : steps) {
    if (!s.button) continue;
    s.button->onClick.RemoveAllListeners();
    // The handler captures a copy of the step, since the table is gone once SetupScript returns.
    const float d = s.step;
    s.button->onClick.AddListener(eng::HandlerKey::Of("ButtonsSliderGUIItem.step"), [this, d] { AddValue(d); }, this);
  }
}

void ButtonsSliderGUIItem::UpdateValuesTexts(float newVal) { SetText(sliderValuesText, eng::Format("{0:f4}", newVal)); }

void ButtonsSliderGUIItem::AddValue(float addendum) {
  // With a value of 9.8, a step of 0.5 and a maximum of 10, the sum 10.3 becomes 10. A further
  // click at the limit still calls the setter, with (10, 10).
  float newVal = lastSavedValue + addendum;
  if (newVal > maxValue) newVal = maxValue;
  if (newVal < minValue) newVal = minValue;
  OnSliderValueChanged(newVal);
}

void ButtonsSliderGUIItem::OnSliderValueChanged(float newVal) {
  if (!onValueChanged) {
    eng::Log::Error(kNoSetter);
    return;
  }
  UpdateValuesTexts(newVal);
  onValueChanged(newVal, lastSavedValue);
  lastSavedValue = newVal;
}

void ButtonsSliderGUIItem::RefreshValues() {
  if (!getInitialValue) return;
  lastSavedValue = getInitialValue();
  UpdateValuesTexts(getInitialValue());
}

// --- ToggleGUIItem ------------------------------------------------------------------------------

void ToggleGUIItem::SetupScript(const std::string& toggleName, BoolGetter getter, BoolSetter setter) {
  SetText(toggleNameText, toggleName);
  getInitialValue = std::move(getter);
  // Setting without notification keeps the setter out of setup, even when an earlier binding is
  // still listening.
  if (getInitialValue)
    toggle->SetIsOnWithoutNotify(getInitialValue());
  else
    eng::Log::Error(kNoGetter);
  onValueChanged = std::move(setter);
  toggle->onValueChanged.RemoveAllListeners();
  toggle->onValueChanged.AddListener(this, &ToggleGUIItem::OnToggleValueChanged);
}

void ToggleGUIItem::OnToggleValueChanged(bool newVal) {
  if (!onValueChanged) {
    eng::Log::Error(kNoSetter);
    return;
  }
  onValueChanged(newVal);
}

void ToggleGUIItem::RefreshValues() {
  if (getInitialValue) toggle->SetIsOnWithoutNotify(getInitialValue());
}

}  // namespace game
