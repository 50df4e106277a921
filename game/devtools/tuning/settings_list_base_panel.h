#pragma once
// `SettingsListBasePanel`: the base of the developer tuning screens. Its content is a vertical list
// of rows built in code at every `Show` (a subclass's `SetupItems` calls the `Add...Item`
// operations in display order): buttons, continuous sliders, stepped sliders, toggles and
// separator headers. Every value row writes through to a live object at each change; the panel
// itself stores nothing.
//
// Show: the base show, the injected fields, the game paused (`GDManager::SetPause(true)`), the rows
// of an earlier showing dropped, `SetupItems`, then the five row templates deactivated. Disabling
// the panel (hidden by its close button or the registry, or its object deactivated) drops the rows
// and resumes the game, even when something else had paused it before. Showing it while shown
// rebuilds the rows and the game stays paused.
//
// The rows are clones of the templates, placed under `itemsParent` in the order added (removed
// rows leave at the end of the frame, as every destroyed object). Developer screens: they are only
// opened with the developer switch on. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "game/core/dependency_injector.h"
#include "game/devtools/tuning/settings_list_items.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

class GDManager;

class SettingsListBasePanel : public BaseGUIPanel {
 public:
  SettingsListBasePanel() { selectDefaultOnShow = false; }  // the ride's keys drive the car

  eng::Ref<eng::GameObject> buttonItem;
  eng::Ref<eng::GameObject> sliderItem;
  eng::Ref<eng::GameObject> toggleItem;
  eng::Ref<eng::GameObject> buttonsSliderItem;
  eng::Ref<eng::GameObject> separatorItem;
  eng::Ref<eng::GameObject> itemsParent;
  /// Rows added since the panel was last shown.
  int itemsCount = 0;
  std::vector<eng::Ref<ToggleGUIItem>> toggleItems;
  std::vector<eng::Ref<SliderGUIItem>> sliderItems;
  std::vector<eng::Ref<ButtonsSliderGUIItem>> buttonsSliderItems;

  void Show() override;
  void OnDisable() override;
  /// Handler of the close button.
  void OnCloseButtonClick() { Hide(); }

  void AddButtonItem(const std::string& buttonName, std::function<void()> callback);
  void AddSliderItem(const std::string& sliderName, FloatGetter getInitialValue, FloatSetter onValueChanged,
                     float minValue, float maxValue);
  void AddButtonsSliderItem(const std::string& sliderName, FloatGetter getInitialValue, FloatSetter onValueChanged,
                            float minValue, float maxValue, float smallStep, float bigStep);
  void AddToggleItem(const std::string& toggleName, BoolGetter getInitialValue, BoolSetter onValueChanged);
  void AddSeparatorItem(const std::string& separatorHeader);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("buttonItem", &SettingsListBasePanel::buttonItem);
    v("sliderItem", &SettingsListBasePanel::sliderItem);
    v("toggleItem", &SettingsListBasePanel::toggleItem);
    v("buttonsSliderItem", &SettingsListBasePanel::buttonsSliderItem);
    v("separatorItem", &SettingsListBasePanel::separatorItem);
    v("itemsParent", &SettingsListBasePanel::itemsParent);
    v("m_gdManager", &SettingsListBasePanel::m_gdManager);
  }

 protected:
  /// The subclass adds its rows, in display order.
  virtual void SetupItems() = 0;
  void InjectDependencies() override;

  DI::Dependency<GDManager> m_gdManager;

 private:
  /// Clones a template as the next row under `itemsParent`, active.
  eng::GameObject* AddRow(const eng::Ref<eng::GameObject>& itemTemplate);
  void DropRows();
};

}  // namespace game
