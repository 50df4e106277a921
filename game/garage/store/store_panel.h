#pragma once
// `StorePanel`: the garage's store, six sections switched by a row of section buttons (cars' promo
// cards, chests, gems for real money, coins for gems, special offers with the membership, free
// rewards). Each section is a subpanel that fills itself when enabled (store_sections.h); only the
// chosen one is enabled. Showing the store opens GEMS; a caller that wants another section calls
// `SetActiveSection` right after. The special-offers button always shows: the bar is
// `sectionsSpecOfferAdditionalWidth` wider than its size captured at the first enable. The close
// button and the back key return the garage to its home. `StoreV2PopupPanel` is the same store as a
// popup over another screen, which only hides.
//
// The store grants nothing: its cells hand purchases to the controllers and redraw from their
// events. Main thread only.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/selectable_buttons_list.h"
#include "game/gui/framework/shared_panels.h"

namespace game {

class DB;
class GDManager;
class GUIManager;
class IAPManager;

class StorePanel : public BaseGUIPanel {
 public:
  static constexpr bool SPECIAL_OFFER_SECTION_ALWAYS_AVAILABLE = true;

  /// A section button: its section and the section's subpanel (may be none), (de)activated with it.
  class StoreSectionSelectableButton : public BaseSelectableButton {
   public:
    StoreGUISection section = StoreGUISection::GEMS;
    eng::Ref<eng::GameObject> sectionGO;
    void SetActive(bool active) override {
      BaseSelectableButton::SetActive(active);
      if (sectionGO) sectionGO->SetActive(active);
    }
  };

  StorePanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> specialOfferButtonGO;
  eng::Ref<eng::RectTransform> sectionsPanelRect;
  /// The bar's size, captured at the first enable (width 0 before).
  eng::Vector2 sectionsPanelRectInitialSizeDelta{0, 0};
  float sectionsSpecOfferAdditionalWidth = 250;
  eng::Ref<eng::Text> specialOfferEndsInText;
  std::vector<StoreSectionSelectableButton> sectionButtons;

  /// Only the button (and subpanel) of `section` active.
  void SetActiveSection(StoreGUISection section);
  /// The section shown; GEMS before the first.
  StoreGUISection activeSection() const { return activeSection_; }
  void UpdateSectionsPanel();

  void OnEnable() override;
  void OnDisable() override;
  void OnGlobalBackButtonClick() override;
  void OnCloseButtonClick();

  void OnCarsSectionButtonClick();
  void OnChestsSectionButtonClick();
  void OnGemsSectionButtonClick();
  void OnGoldSectionButtonClick();
  void OnSpecialOffersButtonClick();
  void OnFreeSectionButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("specialOfferButtonGO", &StorePanel::specialOfferButtonGO);
    v("sectionsPanelRect", &StorePanel::sectionsPanelRect);
    v("sectionsSpecOfferAdditionalWidth", &StorePanel::sectionsSpecOfferAdditionalWidth);
    v("specialOfferEndsInText", &StorePanel::specialOfferEndsInText);
    v("m_gdManager", &StorePanel::m_gdManager);
    v("m_db", &StorePanel::m_db);
    v("m_iapManager", &StorePanel::m_iapManager);
    v("m_guiManager", &StorePanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;
  void Subscribe(bool add);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_db;
  DI::Dependency<IAPManager> m_iapManager;
  DI::Dependency<GUIManager> m_guiManager;

 private:
  SelectableButtonsList<StoreSectionSelectableButton> sectionButtonsList;
  StoreGUISection activeSection_ = StoreGUISection::GEMS;
  bool subscribed_ = false;
};

class StoreV2PopupPanel : public StorePanel {
 public:
  void OnClosePopupButtonClick() { Hide(); }
  void OnGlobalBackButtonClick() override { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<StorePanel>(v);
  }
};

}  // namespace game
