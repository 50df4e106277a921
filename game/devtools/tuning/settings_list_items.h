#pragma once
// The value rows of the developer list panels (settings_list_base_panel.h): a continuous slider
// (`SliderGUIItem`), a stepped slider with four step buttons (`ButtonsSliderGUIItem`) and a toggle
// (`ToggleGUIItem`). Each row is bound by `SetupScript` to a getter and a setter over a live
// object; the row keeps nothing of its own beyond `lastSavedValue`, the value it last handed to
// its setter or last read from its getter. Setters take (new value, previous value).
//
// Building a row never calls its setter: the initial value is set before the row listens.
// A row without a getter logs "Cant get initial value!" and keeps its template's range and value;
// a change reaching a row without a setter logs "onValueChanged == null!" and goes nowhere.
//
// Texts: a slider row shows "{0} | {1:f3} | {2}" (minimum, value, maximum: "0.5 | 2.600 | 8"),
// a stepped row "{0:f4}" of its value. Main thread only (the toolkit's event handlers).
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace game {

using FloatGetter = std::function<float()>;
/// Called with (new value, previous value).
using FloatSetter = std::function<void(float, float)>;
using BoolGetter = std::function<bool()>;
using BoolSetter = std::function<void(bool)>;

class SliderGUIItem : public eng::Component {
 public:
  eng::Ref<eng::Text> sliderNameText;
  eng::Ref<eng::Text> sliderValuesText;
  eng::Ref<eng::Slider> slider;
  float lastSavedValue = 0;
  FloatSetter onValueChanged;
  FloatGetter getInitialValue;

  void SetupScript(const std::string& sliderName, FloatGetter getter, FloatSetter setter, float minValue,
                   float maxValue);
  void UpdateValuesTexts(float newVal);
  void OnSliderValueChanged(float newVal);
  /// Re-reads the getter after the target was changed from elsewhere; calls no setter.
  void RefreshValues();

  template <class V>
  static void Fields(V& v) {
    v("sliderNameText", &SliderGUIItem::sliderNameText);
    v("sliderValuesText", &SliderGUIItem::sliderValuesText);
    v("slider", &SliderGUIItem::slider);
    v("lastSavedValue", &SliderGUIItem::lastSavedValue);
  }
};

class ButtonsSliderGUIItem : public eng::Component {
 public:
  eng::Ref<eng::Text> sliderNameText;
  eng::Ref<eng::Text> sliderValuesText;
  eng::Ref<eng::Button> buttonMinusBig;
  eng::Ref<eng::Button> buttonMinusSmall;
  eng::Ref<eng::Button> buttonPlusBig;
  eng::Ref<eng::Button> buttonPlusSmall;
  float lastSavedValue = 0;
  FloatSetter onValueChanged;
  FloatGetter getInitialValue;
  float minValue = 0;
  float maxValue = 0;

  void SetupScript(const std::string& sliderName, FloatGetter getter, FloatSetter setter, float minValue,
                   float maxValue, float smallStep, float bigStep);
  void UpdateValuesTexts(float newVal);
  /// One step by `addendum` from `lastSavedValue`, clamped to [minValue, maxValue].
  void AddValue(float addendum);
  void OnSliderValueChanged(float newVal);
  void RefreshValues();

  template <class V>
  static void Fields(V& v) {
    v("sliderNameText", &ButtonsSliderGUIItem::sliderNameText);
    v("sliderValuesText", &ButtonsSliderGUIItem::sliderValuesText);
    v("buttonMinusBig", &ButtonsSliderGUIItem::buttonMinusBig);
    v("buttonMinusSmall", &ButtonsSliderGUIItem::buttonMinusSmall);
    v("buttonPlusBig", &ButtonsSliderGUIItem::buttonPlusBig);
    v("buttonPlusSmall", &ButtonsSliderGUIItem::buttonPlusSmall);
    v("lastSavedValue", &ButtonsSliderGUIItem::lastSavedValue);
    v("minValue", &ButtonsSliderGUIItem::minValue);
    v("maxValue", &ButtonsSliderGUIItem::maxValue);
  }
};

class ToggleGUIItem : public eng::Component {
 public:
  eng::Ref<eng::Text> toggleNameText;
  eng::Ref<eng::Toggle> toggle;
  BoolSetter onValueChanged;
  BoolGetter getInitialValue;

  void SetupScript(const std::string& toggleName, BoolGetter getter, BoolSetter setter);
  void OnToggleValueChanged(bool newVal);
  void RefreshValues();

  template <class V>
  static void Fields(V& v) {
    v("toggleNameText", &ToggleGUIItem::toggleNameText);
    v("toggle", &ToggleGUIItem::toggle);
  }
};

}  // namespace game
