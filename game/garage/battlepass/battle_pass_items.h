#pragma once
// The battle-pass screen's cells.
//
// `BattlePassCheckPointGUIItem`: one checkpoint of the claimed level's track: the level's ad point
// ("LV<level>", gems and ads icons; claimed once the level's ad was watched, ready until then; its
// reward hidden below the levels that show the ad) or a substep ("25%", "50%", "75%", then
// "LV<level + 1>" for the last; claimed below the claimed substep; ready at the claimed substep once
// the experience reaches it and, from `levelToStartInevitablyWatchAd` on, only after the level's ad
// or with VIP). The reward icon follows the prize type; chest and car pictures show once loaded. A
// ready cell is enlarged and lit and its claim button passes the checkpoint to the screen.
//
// `BattlePassQuestGUIItem`: one quest row: its description with the step's target (drift points and
// metres in thousands, drift seconds in minutes) and the car or track name of a dependent quest, its
// state (collected, ready with its claim button, or in progress with "(<counter>/<target>)"), its
// experience reward with the VIP share, and its icon "GUI/BattlePassIcons/<name>". While a claim is
// shown as collected (`ClaimedFromGUI`) status updates leave it alone; a status whose claimed steps
// grow marks it collected and keeps the old status for display.
//
// `BPQuestsSorter`: the order of the base quest list: missing quests first, then quests whose step
// is completed, then by progress, highest first. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/quest_dict_entity.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_list.h"
#include "game/progress/battle_pass_quest.h"

namespace game {

class DB;
class GDManager;
struct BattlePassDictEntity;

/// The icon name of a quest counter type ("ic-quest-GainCups" for a type without its own).
std::string QuestIconName(QuestCounterType type);
/// A counter value as the quest rows show it: drift points and metres in thousands, drift seconds
/// in minutes (integer division), others unchanged.
int QuestCounterOnScreen(QuestCounterType type, int value);
/// The VIP share of `exp` experience: exp x percent / 100, rounded to the nearest, halves to even.
int VipExpShare(int exp, int percent);

class BattlePassCheckPointGUIItem : public ListableGUIItem<BattlePassLevelCheckPoint> {
 public:
  eng::Ref<eng::Text> pointLabel;
  eng::Ref<eng::Image> backImage;
  eng::Ref<eng::GameObject> claimedIconGO, coinsIconGO, gemsIconGO, adsIconGO;
  eng::Ref<eng::RawImage> chestIcon, carIcon;
  eng::Ref<eng::GameObject> rewardHolderGO, readyToClaimFXGO;
  eng::Ref<eng::Selectable> claimButton;
  eng::Color claimedBackColor{0.2f, 0.72f, 0.36f}, readyToClaimBackColor{1.0f, 0.84f, 0.3f},
      notReadyToClaimBackColor{0.22f, 0.26f, 0.36f};
  std::function<void(const BattlePassLevelCheckPoint&)> claimCallback;

  /// The point's label: "LV<guiLvl>" for the ad point, "<percent>%" for a substep below the last,
  /// "LV<guiLvl + 1>" for the last.
  static std::string Label(const BattlePassLevelCheckPoint& point);
  /// Claimed and ready as drawn, for the battle-pass state and dictionary values given.
  static bool IsClaimed(const BattlePassLevelCheckPoint& point, const Protocol::BattlePassStatusProxy& state);
  static bool IsReadyToClaim(const BattlePassLevelCheckPoint& point, const Protocol::BattlePassStatusProxy& state,
                             const BattlePassDictEntity& pass);

  /// Stores the point and draws it.
  void SetupData(const BattlePassLevelCheckPoint& point, std::function<void(const BattlePassLevelCheckPoint&)> onClaim);
  void UpdateView();
  bool IsReadyToClaim() const;
  void OnClaimButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("pointLabel", &BattlePassCheckPointGUIItem::pointLabel);
    v("backImage", &BattlePassCheckPointGUIItem::backImage);
    v("claimedIconGO", &BattlePassCheckPointGUIItem::claimedIconGO);
    v("coinsIconGO", &BattlePassCheckPointGUIItem::coinsIconGO);
    v("gemsIconGO", &BattlePassCheckPointGUIItem::gemsIconGO);
    v("adsIconGO", &BattlePassCheckPointGUIItem::adsIconGO);
    v("chestIcon", &BattlePassCheckPointGUIItem::chestIcon);
    v("carIcon", &BattlePassCheckPointGUIItem::carIcon);
    v("rewardHolderGO", &BattlePassCheckPointGUIItem::rewardHolderGO);
    v("readyToClaimFXGO", &BattlePassCheckPointGUIItem::readyToClaimFXGO);
    v("claimButton", &BattlePassCheckPointGUIItem::claimButton);
    v("m_gdManager", &BattlePassCheckPointGUIItem::m_gdManager);
    v("m_dbManager", &BattlePassCheckPointGUIItem::m_dbManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

class BattlePassQuestGUIItem : public ListableGUIItem<std::shared_ptr<BattlePassQuest>> {
 public:
  int listIndex = 0;
  eng::Ref<eng::RectTransform> rect;
  eng::Ref<eng::Text> description, questRewardValue, progressValueText;
  eng::Ref<eng::Selectable> claimButton;
  eng::Ref<eng::Image> background;
  eng::Ref<eng::GameObject> lightGreenBack, lightBlueBack, claimedIconGO, incompletePanelGO;
  eng::Ref<eng::RawImage> questIcon;
  eng::Color backCollected{0.6f, 0.74f, 0.64f}, backReadyToCollect{0.66f, 0.9f, 0.7f}, backNotDone{0.8f, 0.84f, 0.92f};
  std::function<void(const std::shared_ptr<Protocol::DoubleIdProxy>&)> claimBattlePassQuestRewardCallback;

  /// Takes the quest, draws it and listens to its status.
  void SetupItem(const std::shared_ptr<BattlePassQuest>& quest) override;
  /// Draws the quest; a failure is logged and ends the drawing.
  void UpdateView();
  void OnClaimButtonClick();
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("rect", &BattlePassQuestGUIItem::rect);
    v("description", &BattlePassQuestGUIItem::description);
    v("questRewardValue", &BattlePassQuestGUIItem::questRewardValue);
    v("progressValueText", &BattlePassQuestGUIItem::progressValueText);
    v("claimButton", &BattlePassQuestGUIItem::claimButton);
    v("background", &BattlePassQuestGUIItem::background);
    v("lightGreenBack", &BattlePassQuestGUIItem::lightGreenBack);
    v("lightBlueBack", &BattlePassQuestGUIItem::lightBlueBack);
    v("claimedIconGO", &BattlePassQuestGUIItem::claimedIconGO);
    v("incompletePanelGO", &BattlePassQuestGUIItem::incompletePanelGO);
    v("questIcon", &BattlePassQuestGUIItem::questIcon);
    v("m_dbManager", &BattlePassQuestGUIItem::m_dbManager);
  }

 private:
  void Listen(bool add);
  void DataItem_OnStatusUpdated(BattlePassQuest::Status newStatus, BattlePassQuest::Status oldStatus);
  void Draw();

  DI::Dependency<DB> m_dbManager;
  std::shared_ptr<BattlePassQuest> listened_;
};

struct BPQuestsSorter {
  /// Negative when x comes before y, positive after, 0 when equal.
  static int Compare(const BattlePassQuest* x, const BattlePassQuest* y);
  bool operator()(const std::shared_ptr<BattlePassQuest>& x, const std::shared_ptr<BattlePassQuest>& y) const {
    return Compare(x.get(), y.get()) < 0;
  }
};

}  // namespace game
