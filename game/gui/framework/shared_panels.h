#pragma once
// The least of the later screens that the framework itself opens: the garage bottom bar's store
// entry, the reward screen, the not-enough-money screen, the free-money screen, the reconnect
// screen and the membership info. Each keeps what it was given and shows it in its template's
// texts; the screens' own work grows on these classes. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "game/gui/framework/base_gui_panel.h"

namespace game {

/// Store sections, the argument of `GUIManager.ShowStore`.
enum class StoreGUISection : int { CARS = 0, CHESTS = 1, GEMS = 2, COINS = 3, SPECIAL_OFFERS = 4, FREE = 5 };

/// The garage's bottom bar; here only its store entry.
class GarageBottomPanel : public BaseGUIPanel {
 public:
  /// Opens the store at a section (records it; -1 before the first call).
  virtual void ShowStorePanel(int storeSection);
  int lastStoreSection = -1;
  int storeRequests = 0;
};

/// The reward screen: money and cars granted, closed by the player.
class EarnedRewardPanel : public BaseGUIPanel {
 public:
  eng::Ref<eng::Text> summaryText;

  /// Shows the screen with the granted amounts and car ids; `onClose` runs once when it hides.
  void ShowRewardPanel(int softMoney, int hardMoney, std::vector<int> carIds, bool isBlueprint, bool showMembership,
                       bool leagueUnlocked, bool seasonReward, std::function<void()> onClose);
  void Hide() override;
  /// Bound to the close button.
  void OnCloseButtonClick() { Hide(); }

  int softMoney = 0;
  int hardMoney = 0;
  std::vector<int> carIds;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("summaryText", &EarnedRewardPanel::summaryText);
  }

 private:
  std::function<void()> onClose_;
};

/// The two-currency shortfall screen.
class NotEnoughMoneyPanel : public BaseGUIPanel {
 public:
  eng::Ref<eng::Text> softText;
  eng::Ref<eng::Text> hardText;

  /// The missing coins and gems (each 0 or more).
  void SetupData(int missingSoft, int missingHard);
  void OnCloseButtonClick() { Hide(); }

  int missingSoft = 0;
  int missingHard = 0;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("softText", &NotEnoughMoneyPanel::softText);
    v("hardText", &NotEnoughMoneyPanel::hardText);
  }
};

/// The rewarded-video offer for free coins.
class FreeMoneyPanel : public BaseGUIPanel {
 public:
  void OnCloseButtonClick() { Hide(); }
};

/// Shown while the connection is restored.
class ReconnectPanel : public BaseGUIPanel {};

/// The membership's description.
class SubscriptionInfoPanelV2 : public BaseGUIPanel {
 public:
  void OnCloseButtonClick() { Hide(); }
};

}  // namespace game
