#pragma once
// The screens the framework itself opens: the reward popup, the not-enough-money screen, the
// free-money screen (its least), the reconnect screen, the membership info (its least), and the
// desktop platform's store dialog and ad card, which the registry follows. The store itself is the
// garage's (GuiNeighbours::store). Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/desktop_ads.h"
#include "engine/platform/desktop_store.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/loot_cells.h"
#include "game/gui/framework/show_ad_helper.h"
#include "game/gui/framework/subscription_panels.h"
#include "game/gui/framework/text_localization.h"

namespace game {

class ActionHolder;

/// Store sections, the argument of `GUIManager.ShowStore`.
enum class StoreGUISection : int { CARS = 0, CHESTS = 1, GEMS = 2, COINS = 3, SPECIAL_OFFERS = 4, FREE = 5 };

/// The reward popup: one row of loot cells for what the server granted (money, battle-pass
/// experience, cars, the membership and the premium pass), and a callback run when the player
/// closes it. One reused panel: each ShowRewardPanel replaces what it showed (and the callback of
/// the call it replaced never runs), so a callback that shows the next reward keeps the popup open
/// on it. The back key acts as the close button.
class EarnedRewardPanel : public BaseGUIPanel {
 public:
  EarnedRewardPanel() { canReceiveGlobalBackButtonClick = true; }

  /// Run by the close button (or the back key); none for none.
  std::function<void()> callback;
  /// The hidden loot cell (a ChestLootGUIItem) cloned per item, and the row holding the clones.
  eng::Ref<eng::GameObject> lootTemplate;
  eng::Ref<eng::GameObject> lootParent;
  eng::Ref<TextLocalization> youGotText;
  /// Optional horizontal scroll over the row.
  eng::Ref<eng::ScrollRect> scrollRect;
  std::vector<eng::Ref<ChestLootGUIItem>> guiItems;
  int softCurrency = 0;
  int hardCurrency = 0;
  int battlePassExp = 0;
  std::optional<std::vector<int>> carIds;
  bool isBlueprint = false;
  bool showMembership = false;
  bool showBPPremium = false;

  /// Real seconds after the build before a row of four or more cells scrolls to its left end.
  static constexpr float kScrollResetDelay = 0.1f;

  /// At most one car (`carId` counts when above 0), with battle-pass experience and the premium badge.
  void ShowRewardPanel(int softCurrency, int hardCurrency, int carId, int bpExp, bool isBlueprint, bool showMembership,
                       bool leagueUnlocked, bool seasonReward, bool showBPPremium, std::function<void()> callback);
  /// Any number of cars (none for none), no experience and no premium badge.
  void ShowRewardPanel(int softCurrency, int hardCurrency, std::optional<std::vector<int>> carIds, bool isBlueprint,
                       bool showMembership, bool leagueUnlocked, bool seasonReward, std::function<void()> callback);
  /// Runs the callback once (an exception in it is logged), then hides the panel unless the
  /// callback showed another reward on it.
  void OnCloseButtonClick();
  void OnGlobalBackButtonClick() override { OnCloseButtonClick(); }
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("lootTemplate", &EarnedRewardPanel::lootTemplate);
    v("lootParent", &EarnedRewardPanel::lootParent);
    v("youGotText", &EarnedRewardPanel::youGotText);
    v("scrollRect", &EarnedRewardPanel::scrollRect);
  }

 private:
  void Present(bool leagueUnlocked, bool seasonReward);
  void BuildCells();
  void AddCell(ChestLootGUIItem::ChestLootType type, int value, bool blueprint);
  void ClearCells();
  /// Pads the row so that cells narrower together than the view sit in its middle; a wider row
  /// keeps its edge padding and scrolls.
  void CentreRowInView();
  /// The row's own edge padding (canvas units), read from the row at the first show.
  float rowEdgePadding_ = -1;
  /// Counts the shows, so a close can tell whether its callback showed the next reward.
  int shows_ = 0;
};

/// The prompt of a purchase that needs more coins or gems than the player has: the missing amounts
/// (each with its icon, only when above 0, the spacer between them only when both are), the
/// watch-video button while a rewarded video is ready when it is set up, and the store popup on the
/// gems section when gems are missing, else on coins.
class NotEnoughMoneyPanel : public BaseGUIPanel {
 public:
  NotEnoughMoneyPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> coinsCount;
  eng::Ref<eng::GameObject> coinsIcon;
  eng::Ref<eng::Text> gemsCount;
  eng::Ref<eng::GameObject> gemsIcon;
  eng::Ref<eng::GameObject> spaceObject;
  eng::Ref<eng::GameObject> wathAddButton;

  /// The missing coins and gems (each 0 or more).
  int softMoneyNeed = 0;
  int hardMoneyNeed = 0;

  void SetupData(int coinsNeeded, int gemsNeeded);
  void OnCancelButtonClick() { Hide(); }
  /// The free-money screen over this prompt, which stays.
  void OnWatchAdButtonClick();
  /// The store popup at the missing currency's section, then hides the prompt.
  void OnVisitStoreButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("coinsCount", &NotEnoughMoneyPanel::coinsCount);
    v("coinsIcon", &NotEnoughMoneyPanel::coinsIcon);
    v("gemsCount", &NotEnoughMoneyPanel::gemsCount);
    v("gemsIcon", &NotEnoughMoneyPanel::gemsIcon);
    v("spaceObject", &NotEnoughMoneyPanel::spaceObject);
    v("wathAddButton", &NotEnoughMoneyPanel::wathAddButton);
  }
};

/// The rewarded video for free money, a short-lived overlay: each opening starts one attempt
/// (`ShowAdHelper`) and the screen closes when the video ends, fails or is missing (then one frame
/// later); its close button shows only when the exchange takes longer than `kCloseButtonDelay`.
class FreeMoneyPanel : public BaseGUIPanel {
 public:
  /// Real seconds before the close button shows.
  static constexpr float kCloseButtonDelay = 3.0f;

  eng::Ref<eng::GameObject> closeButtonGO;
  ShowAdHelper showAdHelper;

  void OnEnable() override;
  void OnDisable() override;
  /// A new attempt with the same callbacks as on opening.
  void OnWatchVideoButtonClick() { StartAttempt(); }
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("closeButtonGO", &FreeMoneyPanel::closeButtonGO);
  }

 private:
  void StartAttempt();
  std::shared_ptr<ActionHolder> closeButtonCallback_;
};

/// Shown while the automatic reconnect runs: every frame its state and last failure in plain
/// English, an animated "Trying to reconnect" line whose dots follow real time (one more each
/// second, 0 to 3), and the update-client button while the server asks for a newer client. Hidden
/// by the reconnect's success. Reads GuiNeighbours::reconnectSource().
class ReconnectPanel : public BaseGUIPanel {
 public:
  eng::Ref<eng::Text> reconnectingText;
  eng::Ref<eng::Text> reconnectStatusText;
  eng::Ref<eng::Text> lastErrorText;
  eng::Ref<eng::GameObject> updateClientButtonGO;

  /// "Trying to reconnect" and (whole real seconds since start-up modulo 4) dots.
  static std::string ReconnectingLine(double realSecondsSinceStartup);

  /// The base Show, then listens to the reconnect's success and empties the status and error lines.
  void Show() override;
  void Update() override;
  void OnDisable() override;
  /// Bound to the update-client button: opens the game's store page; the panel stays.
  void OnUpdateClientButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("reconnectingText", &ReconnectPanel::reconnectingText);
    v("reconnectStatusText", &ReconnectPanel::reconnectStatusText);
    v("lastErrorText", &ReconnectPanel::lastErrorText);
    v("updateClientButtonGO", &ReconnectPanel::updateClientButtonGO);
  }

 private:
  void OnReconnectSuccess(bool canContinueBattle);
};

/// The local store's purchase dialog (engine/platform/desktop_store.h) as a popup: the product's
/// title and price, the store's test-purchase note, and its "Buy" and "Cancel" buttons (the back
/// key cancels). The screen registry shows it while the platform's desktop store waits for the
/// player and hides it once the purchase is answered; no money changes hands.
class StorePurchaseDialogPanel : public BaseGUIPanel {
 public:
  StorePurchaseDialogPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> titleText;
  eng::Ref<eng::Text> priceText;
  eng::Ref<eng::Text> messageText;
  eng::Ref<eng::Text> buyText;
  eng::Ref<eng::Text> cancelText;

  /// Shows the dialog's texts.
  void Setup(const eng::PurchaseDialog& dialog);
  /// The player buys: the store completes the purchase.
  void OnBuyButtonClick();
  /// The player declines: the purchase fails as cancelled.
  void OnCancelButtonClick();
  void OnGlobalBackButtonClick() override { OnCancelButtonClick(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("titleText", &StorePurchaseDialogPanel::titleText);
    v("priceText", &StorePurchaseDialogPanel::priceText);
    v("messageText", &StorePurchaseDialogPanel::messageText);
    v("buyText", &StorePurchaseDialogPanel::buyText);
    v("cancelText", &StorePurchaseDialogPanel::cancelText);
  }
};

/// The desktop ads' card (engine/platform/desktop_ads.h) over the game while an ad shows: its title,
/// its countdown message and its close button, whose label tells whether closing still earns the
/// reward. The screen registry shows it while the platform's desktop ads show a card, redraws it
/// every frame from the card, and hides it when the card closes. Closing it (the button or the
/// back key) closes the card: a rewarded ad closed before its countdown ends grants nothing.
class AdCardPanel : public BaseGUIPanel {
 public:
  AdCardPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> titleText;
  eng::Ref<eng::Text> messageText;
  eng::Ref<eng::Text> closeText;

  /// Shows the card's texts.
  void Setup(const eng::AdCard& card);
  void OnCloseButtonClick();
  void OnGlobalBackButtonClick() override { OnCloseButtonClick(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("titleText", &AdCardPanel::titleText);
    v("messageText", &AdCardPanel::messageText);
    v("closeText", &AdCardPanel::closeText);
  }
};

}  // namespace game
