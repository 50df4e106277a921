#pragma once
// The screen template of a developer list panel (settings_list_base_panel.h): a window on the
// dimmed canvas with its title, a close button and a scrolling column (`itemsParent`), and the five
// row templates beside the list. `RegisterSettingsListTemplate<T>` registers it for panel type T
// under "GUI/Panels/" + T's name. Plain English texts; the window fits 1920x1080 and 1024x768.
#include <string>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/devtools/tuning/settings_list_base_panel.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/panel_templates_impl.h"

namespace game {

struct SettingsListTemplateParts {
  eng::RectTransform* window = nullptr;
  /// Holder of the row templates, outside the list (a subclass may add templates of its own).
  eng::RectTransform* templates = nullptr;
};

/// Builds the window, list and row templates on `panel`'s object, which starts hidden.
SettingsListTemplateParts BuildSettingsListTemplate(SettingsListBasePanel* panel, const std::string& title);
/// A row template: a box as wide as the list, one row high, laid out by the column.
eng::RectTransform* SettingsListRowTemplate(eng::Transform* parent, const std::string& name);

template <class T>
void RegisterSettingsListTemplate(eng::World& world, const std::string& title) {
  RegisterPanelTemplate<T>(world, [&world, title] {
    T* panel = PanelLayout::PanelRoot<T>(world);
    BuildSettingsListTemplate(panel, title);
    return panel->gameObject();
  });
}

}  // namespace game
