#pragma once
// `DailyBonusPanel`: the daily-bonus calendar the garage shows when the server has just granted the
// day's bonus (`DailyBonusController` shows it, then calls `SetupPanel` with the answer). It draws
// every day of the dictionary's calendar as a `DailyBonusGUIItem` in a strip, highlights the granted
// day, marks the days before it as past, and moves the strip one cell right on the first day and one
// cell left on the last. It grants nothing: the wallet and the car were applied before it showed.
// Its button (and the back key) closes it. Day cells are destroyed when the panel is disabled.
//
// `DailyBonusGUIItem`: one day: its 1-based title, the reward ("+" and the amount, or the car's name
// and picture), the currency icons, the granted day's border and title back, the last day's title
// back and the past-day mark. A car day shows the car while it is still to be won (a future day
// whose car the player lacks, or the granted day whose answer added the car), else the car's
// compensation, hard when above 0, else soft. A day with both money rewards shows the hard one.
// Pictures stay transparent until loaded. Main thread only.
#include <memory>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/daily_bonus_meta.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class GDManager;

class DailyBonusGUIItem : public eng::Component {
 public:
  enum class RewardType { SOFT_MONEY = 0, HARD_MONEY = 1, CHEST = 2, CAR = 3 };

  eng::Ref<TextLocalizationWithParams> dayNumberTextLocParam;
  eng::Ref<eng::Text> rewardDesriptionText;
  eng::Ref<eng::RawImage> chestIcon, carIcon;
  eng::Ref<eng::Image> coinsIcon, gemsIcon;
  eng::Ref<eng::GameObject> coinsCountIconGO, gemsCountIconGO;
  eng::Ref<eng::GameObject> commonTitleBack, selectedTitleBack, lastDayTitleBack;
  eng::Ref<eng::GameObject> selectedBorder, raysBack, pastDayImageGO;

  RewardType rewardType = RewardType::SOFT_MONEY;
  /// The cell's day and the granted day, counted from 0.
  int dayNumber = 0;
  int selectedDayNumber = 0;
  int chestId = 0;
  int carId = 0;
  int moneyCount = 0;
  DailyBonusMeta dailyBonusMeta;
  bool hasMeta = false;

  bool isSelected() const { return dayNumber == selectedDayNumber; }

  /// Draws day `dayNumber` of the calendar against the granted day; without a record only stores.
  void SetupItem(const DailyBonusMeta* meta, int dayNumber, int selectedDayNumber);
  /// Takes the amount and type of the record's car compensation without drawing.
  void SetupToShowCarCompensation(const DailyBonusMeta& meta);

  void OnEnable() override;

  template <class V>
  static void Fields(V& v) {
    v("dayNumberTextLocParam", &DailyBonusGUIItem::dayNumberTextLocParam);
    v("rewardDesriptionText", &DailyBonusGUIItem::rewardDesriptionText);
    v("chestIcon", &DailyBonusGUIItem::chestIcon);
    v("carIcon", &DailyBonusGUIItem::carIcon);
    v("coinsIcon", &DailyBonusGUIItem::coinsIcon);
    v("gemsIcon", &DailyBonusGUIItem::gemsIcon);
    v("coinsCountIconGO", &DailyBonusGUIItem::coinsCountIconGO);
    v("gemsCountIconGO", &DailyBonusGUIItem::gemsCountIconGO);
    v("commonTitleBack", &DailyBonusGUIItem::commonTitleBack);
    v("selectedTitleBack", &DailyBonusGUIItem::selectedTitleBack);
    v("lastDayTitleBack", &DailyBonusGUIItem::lastDayTitleBack);
    v("selectedBorder", &DailyBonusGUIItem::selectedBorder);
    v("raysBack", &DailyBonusGUIItem::raysBack);
    v("pastDayImageGO", &DailyBonusGUIItem::pastDayImageGO);
    v("m_dbManager", &DailyBonusGUIItem::m_dbManager);
    v("m_gdManager", &DailyBonusGUIItem::m_gdManager);
  }

 private:
  void UpdateItemInfo();
  int DaysInCalendar() const;

  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GDManager> m_gdManager;
};

class DailyBonusPanel : public BaseGUIPanel {
 public:
  DailyBonusPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> dailyBonusTemplate;
  eng::Ref<eng::RectTransform> dailyBonusParent;

  /// Rebuilds the calendar for the answer's granted day (`dayNum`, from 0).
  void SetupPanel(const std::shared_ptr<Protocol::DailyBonusResultProxy>& answer);
  /// The strip's move in cell widths for the granted day of a calendar of `days`: 1 on the first
  /// day (also of a one-day calendar), -1 on the last, 0 otherwise.
  static int StripOffsetFactor(int dayNum, int days);
  void OnGetRewardButtonClick() { Hide(); }
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("dailyBonusTemplate", &DailyBonusPanel::dailyBonusTemplate);
    v("dailyBonusParent", &DailyBonusPanel::dailyBonusParent);
    v("m_dbManager", &DailyBonusPanel::m_dbManager);
  }

 private:
  void DestroyCells();

  DI::Dependency<DB> m_dbManager;
};

/// Registers "GUI/Panels/DailyBonusPanel".
void RegisterDailyBonusPanelTemplate(eng::World& world);

}  // namespace game
