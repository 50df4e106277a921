#include "game/gui/ride/edit_controls_panel.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/dependency_injector.h"
#include "game/core/try_catch_prefs.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/ride/input_panel.h"

namespace game {

void EditControlsPanel::Show() {
  BaseGUIPanel::Show();
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  if (!gui) {
    eng::Log::Error("EditControlsPanel: no GUIManager");
    return;
  }
  InputPanel* input = gui->GetPanelFromInstances<InputPanel>();
  if (input) {
    wasInputPanelActiveOnStart_ = input->gameObject()->activeSelf();
  } else {
    wasInputPanelActiveOnStart_ = false;
    input = gui->GetPanel<InputPanel>();
    if (!input) {
      eng::Log::Error("EditControlsPanel: no InputPanel");
      return;
    }
  }
  // A panel just made is as inactive as one hidden: both are shown for the editing.
  if (!input->gameObject()->activeSelf()) {
    input->gameObject()->SetActive(true);
    input->Show();
  }
  inputPanel_ = input;
  siblinIndexOnStart_ = input->transform()->GetSiblingIndex();
  input->transform()->SetAsLastSibling();
  input->SetEditableMode(true);
  editing_ = true;
}

void EditControlsPanel::OnDisable() {
  if (!editing_) return;  // the template and a panel never shown leave the controls alone
  editing_ = false;
  InputPanel* input = inputPanel_.get();
  if (!input) return;
  try {
    input->transform()->SetSiblingIndex(siblinIndexOnStart_);
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
  }
  input->SetEditableMode(false);
  input->gameObject()->SetActive(wasInputPanelActiveOnStart_);
}

void EditControlsPanel::SaveCurrentPositions() {
  InputPanel* input = inputPanel_.get();
  if (!input) return;
  for (EditableControlItem* item : input->gameObject()->GetComponentsInChildren<EditableControlItem>(false)) {
    try {
      item->SavePosition();
    } catch (const PrefsWriteError& e) {
      eng::Log::Error(std::string("EditControlsPanel: layout not stored: ") + e.what());
    }
  }
}

void EditControlsPanel::ResetPositions() {
  InputPanel* input = inputPanel_.get();
  if (!input) return;
  for (EditableControlItem* item : input->gameObject()->GetComponentsInChildren<EditableControlItem>(false))
    item->ResetPosition();
}

void EditControlsPanel::OnApplyButtonClick() {
  SaveCurrentPositions();
  Hide();
}

void EditControlsPanel::OnCloseButtonClick() {
  ResetPositions();
  Hide();
}

void EditControlsPanel::OnResetButtonClick() {
  ResetPositions();
  SaveCurrentPositions();
}

// ---- template --------------------------------------------------------------------------------

void RegisterEditControlsPanelTemplate(eng::World& world) {
  using namespace PanelLayout;
  RegisterPanelTemplate<EditControlsPanel>(world, [&world] {
    // The dimmer keeps the screens below from taking clicks; the controls are drawn above it.
    auto* p = PanelRoot<EditControlsPanel>(world);
    eng::RectTransform* bar = Box(p->transform(), "Window", {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -30}, {1180, 290});
    GuiStyle::Dress(*bar->gameObject()->AddComponent<eng::Image>(), GuiStyle::Role::Window, GuiStyle::kWindow);
    LocalizedLabel(Box(bar, "HintBox", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {-40, 130}), "HintText",
                   "edit_controls_hint", 34, GuiStyle::kBodyText);
    struct ButtonRow {
      const char* name;
      const char* method;
      void (EditControlsPanel::*member)();
      const char* key;
      eng::Color color;
      float x;
    };
    const ButtonRow rows[] = {
        {"ResetButton", "OnResetButtonClick", &EditControlsPanel::OnResetButtonClick, "edit_controls_reset",
         GuiStyle::kNeutral, -380},
        {"CloseButton", "OnCloseButtonClick", &EditControlsPanel::OnCloseButtonClick, "edit_controls_close",
         GuiStyle::kNeutral, 0},
        {"ApplyButton", "OnApplyButtonClick", &EditControlsPanel::OnApplyButtonClick, "edit_controls_apply",
         GuiStyle::kConfirm, 380},
    };
    for (const ButtonRow& r : rows)
      LocalizedButton(bar, r.name, r.key, r.color, {r.x, 24}, {340, 110})
          .button->onClick.AddPersistentListener(p, r.method, r.member);
    p->gameObject()->SetActive(false);
    return p->gameObject();
  });
}

}  // namespace game

KV_COMPONENT(game::EditControlsPanel, "EditControlsPanel");
