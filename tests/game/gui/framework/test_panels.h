#pragma once
// Small panel types for the registry tests, with their templates (the store and its popup, a panel
// type derived from another, are the game's own).
#include <string>

#include "engine/core/world.h"
#include "game/gui/framework/panel_templates.h"

namespace game::test {

struct PanelA : BaseGUIPanel {};
struct PanelB : BaseGUIPanel {};
/// Counts its back-key actions and keeps itself shown.
struct CountingPanel : BaseGUIPanel {
  int backs = 0;
  void OnGlobalBackButtonClick() override { ++backs; }
};
/// Has no template.
struct UnbuiltPanel : BaseGUIPanel {};
/// Its template's root carries another panel type.
struct MislabelledPanel : BaseGUIPanel {};

/// A template for T: a stretched root with T; back key taken when `takesBack`.
template <class T>
void RegisterTestPanel(eng::World& world, bool takesBack = true) {
  RegisterPanelTemplate<T>(world, [&world, takesBack] {
    T* p = PanelLayout::PanelRoot<T>(world, eng::Color(0.2f, 0.3f, 0.4f, 1));
    p->canReceiveGlobalBackButtonClick = takesBack;
    p->gameObject()->SetActive(false);
    return p->gameObject();
  });
}

inline void RegisterTestPanels(eng::World& world) {
  RegisterTestPanel<PanelA>(world);
  RegisterTestPanel<PanelB>(world);
  RegisterTestPanel<CountingPanel>(world);
  world.RegisterTemplate(GUIManager::TemplatePath<MislabelledPanel>(), [&world] {
    return PanelLayout::PanelRoot<PanelA>(world)->gameObject();
  });
}

}  // namespace game::test
