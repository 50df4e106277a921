#pragma once
// The two chest details screens.
//
//   `ChestInfoPanel`      one held chest (from a garage slot widget): its name, league, loot cards,
//                         unlock time and instant-open price, and the actions of its state: start the
//                         unlock, open at once for gems, or collect it once unlocked. It redraws on
//                         any chest's state change and when its own chest's unlock ends, rewrites
//                         the timer and price on every 10th frame in the states where they change,
//                         and hides itself when its chest leaves its slot.
//   `ShopChestInfoPanel`  a chest type the store sells (from the store's chest cell) and its buy
//                         button.
//
// Neither changes the account: the buttons call the chests and shop-item controllers, and the
// screens redraw from the controllers' events when the server's answers arrive. The tutorial aims
// at the markers "start_unlock" and "instant_unlock" of ChestInfoPanel. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/content/shop_item.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/progress/chest_instance.h"

namespace game {

class DB;
class GDManager;
class ChestsController;
class TextLocalizationWithParams;
struct ChestTypeMeta;

class ChestInfoPanel : public BaseGUIPanel {
 public:
  enum class ChestInfoGUIState : int { CLOSED = 0, CLOSED_CANT_START_OPEN = 1, OPENING = 2, OPENING_FINISHED = 3 };
  /// Frames between rewrites of the timer and price texts.
  static constexpr int kRefreshFramePeriod = 10;

  ChestInfoPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> leagueValueText;
  eng::Ref<eng::Text> chestNameValueText;
  eng::Ref<eng::RawImage> chestIconImage;
  eng::Ref<TextLocalizationWithParams> lootCardsTotalValueTextLocParam;
  eng::Ref<TextLocalizationWithParams> lootCardsRareValueTextLocParam;
  eng::Ref<TextLocalizationWithParams> lootCardsEpicValueTextLocParam;
  eng::Ref<eng::GameObject> lootCardsRareParent;
  eng::Ref<eng::GameObject> lootCardsEpicParent;
  eng::Ref<eng::GameObject> lootCardsEpicRareDetailsParent;
  /// Every text of a list shows the same value.
  std::vector<eng::Ref<eng::Text>> unlockTimerValueTexts;
  std::vector<eng::Ref<eng::Text>> instantUnlockCostValueTexts;
  eng::Ref<eng::GameObject> closedStateGO;
  eng::Ref<eng::GameObject> closedCantStartOpenStateGO;
  eng::Ref<eng::GameObject> openingStateGO;
  eng::Ref<eng::GameObject> openingFinishedStateGO;

  ChestInfoGUIState guiState = ChestInfoGUIState::CLOSED;

  /// Keeps the chest and redraws (called right after Show).
  void SetupScript(std::shared_ptr<ChestInstance> chest);
  const std::shared_ptr<ChestInstance>& chest() const { return m_chest; }
  /// The GUI state of the chest: its own state, CLOSED split by whether it may start unlocking.
  static ChestInfoGUIState StateOf(const ChestInstance& chest, const ChestsController& chests);

  void Show() override;
  void OnDisable() override;
  void Update() override;

  void OnStartUnlockButtonClick();
  void OnInstantUnlockButtonClick();
  void OnOpenNowForHardCurrencyButtonClick();
  void OnOpenNowButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("leagueValueText", &ChestInfoPanel::leagueValueText);
    v("chestNameValueText", &ChestInfoPanel::chestNameValueText);
    v("chestIconImage", &ChestInfoPanel::chestIconImage);
    v("lootCardsTotalValueTextLocParam", &ChestInfoPanel::lootCardsTotalValueTextLocParam);
    v("lootCardsRareValueTextLocParam", &ChestInfoPanel::lootCardsRareValueTextLocParam);
    v("lootCardsEpicValueTextLocParam", &ChestInfoPanel::lootCardsEpicValueTextLocParam);
    v("lootCardsRareParent", &ChestInfoPanel::lootCardsRareParent);
    v("lootCardsEpicParent", &ChestInfoPanel::lootCardsEpicParent);
    v("lootCardsEpicRareDetailsParent", &ChestInfoPanel::lootCardsEpicRareDetailsParent);
    v("closedStateGO", &ChestInfoPanel::closedStateGO);
    v("closedCantStartOpenStateGO", &ChestInfoPanel::closedCantStartOpenStateGO);
    v("openingStateGO", &ChestInfoPanel::openingStateGO);
    v("openingFinishedStateGO", &ChestInfoPanel::openingFinishedStateGO);
    v("m_gdManager", &ChestInfoPanel::m_gdManager);
    v("m_dbManager", &ChestInfoPanel::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void Subscribe();
  void Unsubscribe();
  void Redraw();
  void UpdateTimeTexts();
  void UpdateCostTexts();
  /// Logs the handler's line; the shown chest's slot id, or none (error logged) without a chest.
  ChestsController* Controller(const char* handler, int& slotId) const;

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  std::shared_ptr<ChestInstance> m_chest;
};

class ShopChestInfoPanel : public BaseGUIPanel {
 public:
  ShopChestInfoPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> leagueValueText;
  eng::Ref<eng::Text> chestNameValueText;
  eng::Ref<eng::RawImage> chestIconImage;
  eng::Ref<TextLocalizationWithParams> lootCardsTotalValueTextLocParam;
  eng::Ref<TextLocalizationWithParams> lootCardsRareValueTextLocParam;
  eng::Ref<TextLocalizationWithParams> lootCardsEpicValueTextLocParam;
  eng::Ref<eng::GameObject> lootCardsRareParent;
  eng::Ref<eng::GameObject> lootCardsEpicParent;
  eng::Ref<eng::GameObject> lootCardsEpicRareDetailsParent;
  eng::Ref<eng::Text> shopItemCostText;

  /// The chest type shown (none while the dictionary lacks it) and the shop item sold.
  const ChestTypeMeta* chestTypeMeta = nullptr;
  ShopItem shopItem;

  /// Looks the chest type up, keeps the item and redraws (called right after Show).
  void SetupScript(int chestTypeId, const ShopItem& item);
  /// Buys the shop item through the shop-item controller (its money check first).
  void OnBuyChestButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("leagueValueText", &ShopChestInfoPanel::leagueValueText);
    v("chestNameValueText", &ShopChestInfoPanel::chestNameValueText);
    v("chestIconImage", &ShopChestInfoPanel::chestIconImage);
    v("lootCardsTotalValueTextLocParam", &ShopChestInfoPanel::lootCardsTotalValueTextLocParam);
    v("lootCardsRareValueTextLocParam", &ShopChestInfoPanel::lootCardsRareValueTextLocParam);
    v("lootCardsEpicValueTextLocParam", &ShopChestInfoPanel::lootCardsEpicValueTextLocParam);
    v("lootCardsRareParent", &ShopChestInfoPanel::lootCardsRareParent);
    v("lootCardsEpicParent", &ShopChestInfoPanel::lootCardsEpicParent);
    v("lootCardsEpicRareDetailsParent", &ShopChestInfoPanel::lootCardsEpicRareDetailsParent);
    v("shopItemCostText", &ShopChestInfoPanel::shopItemCostText);
    v("m_gdManager", &ShopChestInfoPanel::m_gdManager);
    v("m_dbManager", &ShopChestInfoPanel::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

}  // namespace game
