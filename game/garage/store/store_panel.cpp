/*
 * Switches the store's subpanels and keeps its event handlers in step with the panel being
 * enabled. Enabling resolves the dependencies first, because Subscribe reads the managers from
 * them, then measures the bar, subscribes, lays the bar out and selects gems. Section clicks all
 * go through SetActiveSection, which visits the section buttons and records the choice.
 */
#include "game/garage/store/store_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/analytics/analytics_helper.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {
const eng::HandlerKey kStoreKey = eng::HandlerKey::Of("store-panel");
}

void StorePanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

void StorePanel::OnEnable() {
  InjectDependencies();
  AnalyticsHelper::SendStorePanelWasOpened();
  // A positive width marks the size as captured, so later enables skip this. Capturing again would
  // read the already widened bar: a width of 600 would become 850, then 1100.
  if (sectionsPanelRect && !(sectionsPanelRectInitialSizeDelta.x > 0))
    sectionsPanelRectInitialSizeDelta = sectionsPanelRect->sizeDelta();
  Subscribe(true);
  UpdateSectionsPanel();
  // The list receives pointers into sectionButtons, so growing or replacing that vector while the
  // list is in use would leave them dangling.
  std::vector<StoreSectionSelectableButton*> buttons;
  for (StoreSectionSelectableButton& b : sectionButtons) buttons.push_back(&b);
  sectionButtonsList = SelectableButtonsList<StoreSectionSelectableButton>(std::move(buttons));
  SetActiveSection(StoreGUISection::GEMS);
}

void StorePanel::OnDisable() {
  // Subscribe sets the flag, so disabling a panel that is not subscribed touches no manager.
  if (subscribed_) Subscribe(false);
}

// Each event first loses the handler under this key and gets it back only when adding, so a
// repeated call with true still leaves one handler.
void StorePanel::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  IAPManager* iap = m_iapManager.get();
  if (iap)
    for (auto* event : {&iap->specialOfferController.onSpecialOfferAdded, &iap->specialOfferController.onSpecialOfferExpired}) {
      event->Remove(kStoreKey);
      if (add) event->Add(kStoreKey, [this](std::shared_ptr<SpecialOfferInstance>) { UpdateSectionsPanel(); }, this);
    }
  if (gd) {
    gd->userDataController()->onSubscriptionStatusChanged.Remove(kStoreKey);
    if (add)
      gd->userDataController()->onSubscriptionStatusChanged.Add(kStoreKey, [this](bool, bool) { UpdateSectionsPanel(); },
                                                                this);
  }
  subscribed_ = add;
}

void StorePanel::UpdateSectionsPanel() {
  if (!SPECIAL_OFFER_SECTION_ALWAYS_AVAILABLE) return;
  // Starts from the captured size, not the current one, so repeated calls from the events give the
  // same width: 600 + 250 stays 850.
  if (sectionsPanelRect)
    sectionsPanelRect->SetSizeDelta(sectionsPanelRectInitialSizeDelta + eng::Vector2(sectionsSpecOfferAdditionalWidth, 0));
  if (specialOfferButtonGO) specialOfferButtonGO->SetActive(true);
}

void StorePanel::SetActiveSection(StoreGUISection section) {
  // Recorded even when no button carries this section, in which case all the buttons and their
  // subpanels end up inactive.
  activeSection_ = section;
  // The others first, so only the chosen subpanel is enabled at any moment.
  for (StoreSectionSelectableButton& b : sectionButtons)
    if (b.section != section) b.SetActive(false);
  for (StoreSectionSelectableButton& b : sectionButtons)
    if (b.section == section) b.SetActive(true);
}

void StorePanel::OnGlobalBackButtonClick() { OnCloseButtonClick(); }

void StorePanel::OnCloseButtonClick() {
  GUIManager* gui = m_guiManager.get();
  if (GarageBottomPanel* bar = gui ? gui->GetPanelFromInstances<GarageBottomPanel>() : nullptr) bar->ShowMainPanel();
  else Hide();
}

void StorePanel::OnCarsSectionButtonClick() {
  eng::Log::Info("OnCarsSectionButtonClick");
  SetActiveSection(StoreGUISection::CARS);
}
void StorePanel::OnChestsSectionButtonClick() {
  eng::Log::Info("OnChestsSectionButtonClick");
  SetActiveSection(StoreGUISection::CHESTS);
}
void StorePanel::OnGemsSectionButtonClick() {
  eng::Log::Info("OnGemsSectionButtonClick");
  SetActiveSection(StoreGUISection::GEMS);
}
void StorePanel::OnGoldSectionButtonClick() {
  eng::Log::Info("OnGoldSectionButtonClick");
  SetActiveSection(StoreGUISection::COINS);
}
void StorePanel::OnSpecialOffersButtonClick() {
  eng::Log::Info("OnSpecialOffersButtonClick");
  SetActiveSection(StoreGUISection::SPECIAL_OFFERS);
}
void StorePanel::OnFreeSectionButtonClick() {
  eng::Log::Info("OnFreeSectionButtonClick");
  SetActiveSection(StoreGUISection::FREE);
}

}  // namespace game

KV_COMPONENT(game::StorePanel, "StorePanel");
KV_COMPONENT(game::StoreV2PopupPanel, "StoreV2PopupPanel");
