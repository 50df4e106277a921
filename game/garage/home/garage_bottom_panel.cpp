/*
 * Keeps the selected tab, the centre screen, the background and the active camera in step. A
 * request comes from a tab handler, a tap on the car or another screen; it goes through
 * SelectMainButton, which sets the flags, background and camera, and then the GUI manager hides
 * the centre screens and shows the wanted one. Apart from that, enabling the bar injects the
 * managers, subscribes to their events and refreshes both badges, and disabling it unsubscribes.
 * The injection has to come first, because the subscription works through the injected managers.
 */
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/store/store_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/content/db.h"
#include "game/garage/cars/cars_and_upgrades_panel.h"
#include "game/garage/customize/customization_panels.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/home/rotation_helper_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/iap_manager.h"

namespace game {
namespace {

constexpr const char* kCustomizationPanel = "SuperMainCustomizationPanel";

/// A closure key of this bar.
eng::HandlerKey Key(std::string_view name, const void* self) {
  // Subscribe builds its keys afresh on each call, so removal works by an equal key: the same name
  // and the same bar. The target keeps two bars with the same handler names apart.
  eng::HandlerKey k = eng::HandlerKey::Of(name);
  k.target = self;
  return k;
}

void ShowBadge(eng::GameObject* badge, eng::Text* text, std::size_t n) {
  // A count of 0 hides the badge, though its text is still written, so it holds the current number
  // when it shows again.
  if (badge) badge->SetActive(n > 0);
  if (text) text->SetText(std::to_string(n));
}

}  // namespace

void GarageBottomPanel::BottomButton::SetSelect(bool selected) {
  selected_ = selected;
  if (activeImage) activeImage->SetActive(selected);
  if (activeLineImage) activeLineImage->SetActive(selected);
}

int GarageBottomPanel::selectedButton() const {
  for (int i = 0; i < kButtonsCount; ++i)
    if (mainButtons[i].selected()) return i;
  return -1;
}

void GarageBottomPanel::SelectMainButton(int index) {
  // Clearing the five flags before setting one keeps at most one tab selected. An index outside 0
  // to 4 leaves none selected, and selectedButton then returns -1; it also takes the else branch
  // below, with the MAIN background and the GUI camera.
  for (BottomButton& b : mainButtons) b.SetSelect(false);
  if (index >= 0 && index < kButtonsCount) mainButtons[index].SetSelect(true);
  GarageCanvas* canvas = GarageCanvas::current();
  if (index == kCustomizeButton || index == kMainButton) {
    MainBackgroundPanel::SetStateStatic(MainBackgroundPanel::BackState::NONE);
    if (canvas) canvas->Set3DCameraActive();
  } else {
    MainBackgroundPanel::SetStateStatic(MainBackgroundPanel::BackState::MAIN);
    if (canvas) canvas->SetGUICameraActive();
  }
}

void GarageBottomPanel::Activate() {
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

bool GarageBottomPanel::IsCentrePanelActive(const std::string& name) const {
  GUIManager* gui = m_guiManager.get();
  BaseGUIPanel* panel = gui ? gui->FindByTypeName(name) : nullptr;
  return panel && panel->isActiveAndEnabled();
}

void GarageBottomPanel::ShowCentrePanelByName(const std::string& name) {
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  gui->HideCenterPanels(false);
  if (BaseGUIPanel* panel = gui->FindByTypeName(name)) panel->Show();
  else eng::Log::Info(name + ".Show");
}

void GarageBottomPanel::ShowMainPanel() {
  Activate();
  SelectMainButton(kMainButton);
  GUIManager* gui = m_guiManager.get();
  if (gui) {
    gui->HideCenterPanels(false);
    gui->Show<MainChestPanel>();
  }
  // The near view belongs to the home screen, so a camera left in another preset is brought back
  // here.
  GarageCanvas::SetCameraRotatorForNearView();
}

void GarageBottomPanel::ShowStorePanel(int storeSection) {
  // Both fields are written before the GUI manager is looked up, so a request is recorded even
  // when there is no manager to show the store.
  lastStoreSection = storeSection;
  ++storeRequests;
  Activate();
  SelectMainButton(kStoreButton);
  eng::Log::Info("ShowStorePanel section=" + std::to_string(storeSection));
  if (GUIManager* gui = m_guiManager.get()) {
    gui->HideCenterPanels(false);
    gui->Show<StorePanel>()->SetActiveSection(StoreGUISection(storeSection));
  }
}

void GarageBottomPanel::ShowCustomizePanel(int carId) {
  // The flag alone is not enough: the tab is selected before the manager is checked, so it can be
  // selected with no panel showing. In that case the request goes through again.
  if (mainButtons[kCustomizeButton].selected() && IsCentrePanelActive(kCustomizationPanel)) return;
  eng::Log::Info("OnGarageButtonClick");
  Activate();
  SelectMainButton(kCustomizeButton);
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  gui->HideCenterPanels(false);
  SuperMainCustomizationPanel* frame = gui->Show<SuperMainCustomizationPanel>();
  frame->ShowMainCustomizationPanel();
  // 0 counts as a car id here; the default of -1 opens the customisation without choosing a car.
  if (carId >= 0) {
    eng::Log::Info("SuperMainCustomizationPanel.SelectCarById " + std::to_string(carId));
    frame->SelectCarById(carId);
  }
}

void GarageBottomPanel::CheckIfClickedOnCar(eng::Vector2 screenPosition) {
  if (!mainButtons[kMainButton].selected()) return;
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return;
  const eng::Ray ray = camera->ScreenPointToRay(eng::Vector3(screenPosition.x, screenPosition.y, 0));
  // The mask limits the ray to the Vehicle layer, so scenery in front of the car does not block
  // the tap, and Collide lets trigger colliders count as hits.
  const auto hit = eng::Physics::Raycast(ray, kCarTapDistance, eng::Layers::GetMask({"Vehicle"}),
                                         eng::QueryTriggerInteraction::Collide);
  if (hit && !IsCentrePanelActive(kCustomizationPanel)) ShowCustomizePanel();
}

void GarageBottomPanel::OnGarageButtonClick() { ShowCustomizePanel(); }

void GarageBottomPanel::OnUpgradesButtonClick() {
  if (mainButtons[kUpgradesButton].selected() && IsCentrePanelActive("CarsAndUpgradesPanel")) return;
  Activate();
  eng::Log::Info("OnUpgradesButtonClick");
  SelectMainButton(kUpgradesButton);
  if (GUIManager* gui = m_guiManager.get()) {
    gui->HideCenterPanels(false);
    gui->Show<CarsAndUpgradesPanel>();
  }
}

void GarageBottomPanel::OnMainScreenButtonClick() {
  GUIManager* gui = m_guiManager.get();
  // Without a GUI manager the test fails and ShowMainPanel still runs, which selects the tab and
  // sets the camera.
  if (mainButtons[kMainButton].selected() && gui && gui->IsPanelActive<MainChestPanel>()) return;
  eng::Log::Info("OnMainScreenButtonClick");
  ShowMainPanel();
}

void GarageBottomPanel::OnMarketButtonClick() {
  // This check stops a second press of the tab, not ShowStorePanel itself: other callers can still
  // switch to a different section while the store tab is selected.
  if (mainButtons[kStoreButton].selected()) return;
  eng::Log::Info("OnMarketButtonClick");
  ShowStorePanel(2);
}

void GarageBottomPanel::OnSingleplayerButtonClick() {
  if (mainButtons[kSingleplayerButton].selected()) return;
  eng::Log::Info("OnSingleplayerButtonClick");
  SelectMainButton(kSingleplayerButton);
  if (GUIManager* gui = m_guiManager.get()) {
    gui->HideCenterPanels(false);
    gui->Show<SelectRideModePanel>();
  }
}

void GarageBottomPanel::RefreshUpgradesBadge() {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  // A missing manager or controller counts as no upgrades, which hides the badge.
  ShowBadge(upgradesBadgeGO.get(), upgradesBadgeText.get(), cars ? cars->GetCarsWithAvailableUpgrades().size() : 0);
}

void GarageBottomPanel::RefreshOffersBadge() {
  GDManager* gd = m_gdManager.get();
  IAPManager* iap = m_iapManager.get();
  std::size_t n = iap ? iap->specialOfferController.specialOffers().size() : 0;
  // The membership offer adds one to the count, and a missing manager is treated like an inactive
  // membership. Two special offers without an active membership show 3; none with an active one
  // hides the badge.
  if (!gd || !gd->userDataController()->isSubscriptionActive()) ++n;
  ShowBadge(offersBadgeGO.get(), offersBadgeText.get(), n);
}

void GarageBottomPanel::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  const eng::HandlerKey carKey = Key("selected car", this);
  const eng::HandlerKey upgradesKey = Key("upgrades", this);
  const eng::HandlerKey offersKey = Key("offers", this);
  // Each handler is removed before it is added, so a repeated Subscribe(true) does not leave two
  // copies that would refresh a badge twice per event.
  if (gd) {
    gd->onLastSelectedCarIdChanged().Remove(carKey);
    if (add) gd->onLastSelectedCarIdChanged().Add(carKey, [](int) {});
    if (CarsController* cars = gd->carsController())
      for (auto* event : {&cars->onCarAdded, &cars->onCarRemoved, &cars->onCarLevelUp}) {
        event->Remove(upgradesKey);
        if (add) event->Add(upgradesKey, [this](std::shared_ptr<Protocol::CarProxy>) { RefreshUpgradesBadge(); }, this);
      }
    gd->userDataController()->onSubscriptionStatusChanged.Remove(offersKey);
    if (add)
      gd->userDataController()->onSubscriptionStatusChanged.Add(offersKey, [this](bool, bool) { RefreshOffersBadge(); }, this);
  }
  if (IAPManager* iap = m_iapManager.get())
    for (auto* event : {&iap->specialOfferController.onSpecialOfferAdded, &iap->specialOfferController.onSpecialOfferExpired}) {
      // The same key serves the membership event and both offer events, which lead to the same
      // refresh.
      event->Remove(offersKey);
      if (add) event->Add(offersKey, [this](std::shared_ptr<SpecialOfferInstance>) { RefreshOffersBadge(); }, this);
    }
  subscribed_ = add;
}

void GarageBottomPanel::OnEnable() {
  InjectDependencies();
  Subscribe(true);
  SelectMainButton(kMainButton);
  // Changes made while the bar was disabled raised no refresh, since its handlers were removed, so
  // both counts are read again here.
  RefreshUpgradesBadge();
  RefreshOffersBadge();
}

void GarageBottomPanel::OnDisable() {
  if (subscribed_) Subscribe(false);
}

void GarageBottomPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::GarageBottomPanel, "GarageBottomPanel");
