/*
 * Builds the rows of a tuning screen from templates and ties the screen's lifetime to the game's
 * pause. `Show` clears old rows and lets the subclass add new ones; each add operation clones a
 * template through `AddRow`, then hands the getter, setter or callback to the clone. `OnDisable`
 * undoes both the rows and the pause.
 */
#include "game/devtools/tuning/settings_list_base_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/utils_common.h"
#include "game/progress/gd_manager.h"

namespace game {

void SettingsListBasePanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void SettingsListBasePanel::Show() {
  // Must come first: `m_gdManager` is read two lines below.
  BaseGUIPanel::Show();  // fills the injected fields too
  itemsCount = 0;
  if (GDManager* gd = m_gdManager.get()) gd->SetPause(true);
  // Needed even though `OnDisable` also drops rows, because a second `Show` without a hide between
  // them would otherwise add a second set.
  DropRows();
  SetupItems();
  for (const eng::Ref<eng::GameObject>* t : {&sliderItem, &toggleItem, &buttonsSliderItem, &separatorItem, &buttonItem})
    if (eng::GameObject* go = t->get()) go->SetActive(false);
}

void SettingsListBasePanel::OnDisable() {
  DropRows();
  if (GDManager* gd = m_gdManager.get()) gd->SetPause(false);
}

void SettingsListBasePanel::DropRows() {
  // The lists are emptied along with the row objects, so they keep no references to rows about to
  // be destroyed.
  toggleItems.clear();
  sliderItems.clear();
  buttonsSliderItems.clear();
  if (eng::GameObject* parent = itemsParent.get()) UtilsCommon::DestroyChilds(parent->transform());
}

eng::GameObject* SettingsListBasePanel::AddRow(const eng::Ref<eng::GameObject>& itemTemplate) {
  // Counts separators and buttons too, so it can exceed the three lists' sizes added together.
  ++itemsCount;
  eng::GameObject* clone = eng::World::current().Instantiate(itemTemplate.get());
  // An earlier `Show` left the template inactive, so the clone is switched on explicitly.
  clone->SetActive(true);
  clone->transform()->SetParent(itemsParent->transform(), false);
  return clone;
}

void SettingsListBasePanel::AddButtonItem(const std::string& buttonName, std::function<void()> callback) {
  eng::GameObject* row = AddRow(buttonItem);
  if (auto* button = row->GetComponentInChildren<eng::Button>(true)) {
    // Leaves `callback` as the click's only listener, whatever the template carried.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(eng::HandlerKey::Of("SettingsListBasePanel.button"), std::move(callback), this);
  }
  if (auto* text = row->GetComponentInChildren<eng::Text>(true)) text->SetText(buttonName);
}

void SettingsListBasePanel::AddSliderItem(const std::string& sliderName, FloatGetter getInitialValue,
                                          FloatSetter onValueChanged, float minValue, float maxValue) {
  auto* item = AddRow(sliderItem)->GetComponentInChildren<SliderGUIItem>(true);
  item->SetupScript(sliderName, std::move(getInitialValue), std::move(onValueChanged), minValue, maxValue);
  sliderItems.emplace_back(item);
}

void SettingsListBasePanel::AddButtonsSliderItem(const std::string& sliderName, FloatGetter getInitialValue,
                                                 FloatSetter onValueChanged, float minValue, float maxValue,
                                                 float smallStep, float bigStep) {
  auto* item = AddRow(buttonsSliderItem)->GetComponentInChildren<ButtonsSliderGUIItem>(true);
  item->SetupScript(sliderName, std::move(getInitialValue), std::move(onValueChanged), minValue, maxValue, smallStep,
                    bigStep);
  buttonsSliderItems.emplace_back(item);
}

void SettingsListBasePanel::AddToggleItem(const std::string& toggleName, BoolGetter getInitialValue,
                                          BoolSetter onValueChanged) {
  auto* item = AddRow(toggleItem)->GetComponentInChildren<ToggleGUIItem>(true);
  item->SetupScript(toggleName, std::move(getInitialValue), std::move(onValueChanged));
  toggleItems.emplace_back(item);
}

void SettingsListBasePanel::AddSeparatorItem(const std::string& separatorHeader) {
  // Like buttons, separators go into no list; only `itemsCount` records them. The header "Input"
  // is shown as "---------Input----------".
  eng::GameObject* row = AddRow(separatorItem);
  if (auto* text = row->GetComponentInChildren<eng::Text>(true))
    text->SetText("---------" + separatorHeader + "----------");
}

}  // namespace game
