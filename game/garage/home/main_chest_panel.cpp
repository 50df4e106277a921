#include "game/garage/home/main_chest_panel.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "game/content/chests_db_helper.h"
#include "game/content/db.h"
#include "game/core/prefs_saved_data.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/home/car_text_data_subpanel.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"

namespace game {
namespace {

// Built at the first call, not at program start, with false as the default. Callers can
// dereference the result without a test.
std::unique_ptr<PrefsSavedDataBool>& FreeroamPref() {
  static std::unique_ptr<PrefsSavedDataBool> pref;
  if (!pref) pref = std::make_unique<PrefsSavedDataBool>(MainChestPanel::kFreeroamPrefKey, false);
  return pref;
}

// Drops the cached object on a reset; the next call to `FreeroamPref` builds a new one.
KV_JOIN_RESET("main chest panel", eng::ResetOrder::Game, [] { FreeroamPref().reset(); });

}  // namespace

bool MainChestPanel::freeroamButtonWasPressed() { return FreeroamPref()->GetValue(); }
void MainChestPanel::SetFreeroamButtonWasPressed(bool pressed) { FreeroamPref()->SetValue(pressed); }

void MainChestPanel::Show() {
  BaseGUIPanel::Show();
  // An exception in the set-up is logged and goes no further: the steps before the throw stay done
  // and the later ones are skipped.
  try {
    ShowSteps();
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  }
}

void MainChestPanel::ShowSteps() {
  GDManager* gd = m_gdManager.get();
  DB* db = m_dbManager.get();
  // A missing `gd` gives a null `chests`, so past this check `gd` is non-null and the lines below
  // rely on that.
  ChestsController* chests = gd ? gd->chestsController() : nullptr;
  if (!chests || !db || !db->chestsDBHelper()) {
    eng::Log::Error("MainChestPanel: no chests or dictionary");
    return;
  }
  std::vector<std::shared_ptr<Protocol::SlotProxy>> slots;
  for (const auto& slot : chests->slots())
    if (slot && slot->dictId == db->chestsDBHelper()->CenterSlotTypeId()) slots.push_back(slot);
  if (slots.size() != CENTER_SLOTS_COUNT) {
    eng::Log::Error("Center slots!=" + std::to_string(CENTER_SLOTS_COUNT));
    return;
  }
  // Slot ids 7, 3, 5, 4 become 3, 4, 5, 7, so the first widget gets slot 3 whatever order the
  // controller lists them in.
  std::sort(slots.begin(), slots.end(), SlotProxyComparer{});
  chestGUIItems.clear();
  if (centralChestsParent)
    for (ChestGUIItem* item : centralChestsParent->GetComponentsInChildren<ChestGUIItem>(false))
      chestGUIItems.emplace_back(item);
  if (chestGUIItems.size() != CENTER_SLOTS_COUNT) {
    eng::Log::Error("Center slots gui items!=" + std::to_string(CENTER_SLOTS_COUNT));
    return;
  }
  for (int i = 0; i < CENTER_SLOTS_COUNT; ++i) chestGUIItems[i]->SetupSlot(slots[i]);
  // `AdCheck` loops without end, so the loop of an earlier showing must stop first, or a second
  // one would run beside it.
  StopAllCoroutines();
  StartCoroutine(AdCheck());
  if (carTextDataSubpanel) carTextDataSubpanel->SetupTexts(gd->lastSelectedCarId());
  if (freeroamButtonPanel) {
    // 1024 x 768 gives 1.33 and the lower place; 1920 x 1080 gives 1.78 and the side place. The
    // `max` keeps a zero height from dividing by zero.
    const float ratio = float(eng::Screen::width()) / float(std::max(1, eng::Screen::height()));
    freeroamButtonPanel->SetAnchoredPosition(ratio < kNarrowScreenRatio ? eng::Vector2(0, -466) : eng::Vector2(336, -268));
  }
  // With no press yet, league 1 hides the pointer and league 2 shows it; after a press it is
  // hidden in any league.
  if (freeroamPointerGO)
    freeroamPointerGO->SetActive(!(freeroamButtonWasPressed() || gd->userDataController()->league < 2));
}

eng::Routine MainChestPanel::AdCheck() {
  for (;;) {
    if (freeSoftCurrencyPanelGO) freeSoftCurrencyPanelGO->SetActive(GuiNeighbours::ads().IsAdvertismentReady());
    co_await eng::WaitForSecondsRealtime{1.0f};
  }
}

void MainChestPanel::OnGlobalBackButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->GetPanel<BasePopupPanel>()->ShowCloseApplicationConfirmation();
}

void MainChestPanel::OnPlayButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (!gd || !gd->isVehicleBought(gd->lastSelectedCarId())) {
    eng::Log::Error("car is not bought!");
    return;
  }
  gd->GoToBattleQueue();
  Hide();
}

void MainChestPanel::OnFreeroamButtonClick() {
  Hide();
  // The room browser lives with the ride-choice screens, reached by its name.
  GUIManager* gui = m_guiManager.get();
  if (!gui || !gui->ShowByTypeName("MainFreeRoamPanel")) eng::Log::Error("MainFreeRoamPanel: no screen");
  SetFreeroamButtonWasPressed(true);
}

void MainChestPanel::OnBuyButtonClick() {
  GDManager* gd = m_gdManager.get();
  // The -1 gives the error line below a number to print when there is no manager.
  const int carId = gd ? gd->lastSelectedCarId() : -1;
  if (!gd || !gd->isVehicleBought(carId)) {
    eng::Log::Error("Car with id=" + std::to_string(carId) + " is not unlocked!");
    return;
  }
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SelectRideModePanel>();
}

void MainChestPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::MainChestPanel, "MainChestPanel");
