#pragma once
// The car missions screen. `CarMissionsPanel` (opened by the ride-mode screen's missions button)
// holds one `CarMissionsSubpanel`, which steps through the player's owned cars (in the cars
// controller's order, cyclically, "#<position> / <count>") and shows the shown car's missions in a
// `CarMissionsListGUIItem`: the car's name and picture, one `CarMissionGUIItem` per mission in list
// order, the selected mission's tasks and track, the required-level note of the first locked
// mission the car's level keeps closed, and the play button, which starts the selected mission
// through `GDManager::StartLoadMission`. The first mission is selected at every build, locked or
// not; play is disabled while the selected mission is locked, and with no owned car or a list
// without missions the screen shows no mission and play stays disabled. A car without a mission
// list of its own falls back to the dictionary's first list (logged). The back button and the back
// key return to the ride-mode screen on its single-player family.
//
// `CarMissionGUIItem`: one mission: its number, locked or open backs, the selection border and its
// reward (the repeat reward once the car has completed it): a car, a chest, gems or coins, exactly
// one panel of the four. A tap selects an open mission; a locked one ignores it.
//
// `MissionItemPanel`: a row for a progress-mission record (description, progress, completed or
// not back); no screen uses it.
//
// Lock and reward follow the car record at the time of the build. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"
#include "game/gui/framework/text_localization.h"

namespace eng {
class World;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
class MissionData;
struct CarMissionMeta;
struct CarMissionsListMeta;

class CarMissionGUIItem : public ListableGUIItem<int> {
 public:
  eng::Ref<TextLocalizationWithParams> missionNameTextLocParams;
  eng::Ref<eng::GameObject> selectedBorder, lockedBack, lockedFront, unlockedBack;
  eng::Ref<eng::GameObject> softMoneyRewardPanel, hardMoneyRewardPanel, chestRewardPanel, carRewardPanel;
  eng::Ref<eng::RawImage> carIconImage, chestIconImage;
  eng::Ref<eng::Text> carNameText, chestName, softMoneyRewardValText, hardMoneyRewardValText;
  /// The reward panels in the order car 0, chest 1, hard money 2, soft money 3.
  std::vector<eng::Ref<eng::GameObject>> rewardsPanels;

  const CarMissionMeta* missionMeta() const { return missionMeta_; }
  const CarMissionsListMeta* carMissionsList() const { return carMissionsList_; }
  bool selected() const { return selected_; }
  bool locked() const { return locked_; }
  /// The index of the reward panel shown (see `rewardsPanels`); -1 before a set-up.
  int shownRewardPanel() const { return shownRewardPanel_; }

  void SetupItem(const int& missionId) override;
  void SetLocked(bool locked);
  void SetSelected(bool selected);
  void SetCallbacks(std::function<void(CarMissionGUIItem*)> onSetSelected) { onSetSelected_ = std::move(onSetSelected); }
  /// Selects an open, unselected mission and tells the list.
  void OnMainButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("missionNameTextLocParams", &CarMissionGUIItem::missionNameTextLocParams);
    v("selectedBorder", &CarMissionGUIItem::selectedBorder);
    v("lockedBack", &CarMissionGUIItem::lockedBack);
    v("lockedFront", &CarMissionGUIItem::lockedFront);
    v("unlockedBack", &CarMissionGUIItem::unlockedBack);
    v("softMoneyRewardPanel", &CarMissionGUIItem::softMoneyRewardPanel);
    v("hardMoneyRewardPanel", &CarMissionGUIItem::hardMoneyRewardPanel);
    v("chestRewardPanel", &CarMissionGUIItem::chestRewardPanel);
    v("carRewardPanel", &CarMissionGUIItem::carRewardPanel);
    v("carIconImage", &CarMissionGUIItem::carIconImage);
    v("chestIconImage", &CarMissionGUIItem::chestIconImage);
    v("carNameText", &CarMissionGUIItem::carNameText);
    v("chestName", &CarMissionGUIItem::chestName);
    v("softMoneyRewardValText", &CarMissionGUIItem::softMoneyRewardValText);
    v("hardMoneyRewardValText", &CarMissionGUIItem::hardMoneyRewardValText);
    v("m_gdManager", &CarMissionGUIItem::m_gdManager);
    v("m_guiManager", &CarMissionGUIItem::m_guiManager);
    v("m_dbManager", &CarMissionGUIItem::m_dbManager);
  }

 private:
  void UpdateRewardPanel();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  const CarMissionMeta* missionMeta_ = nullptr;
  const CarMissionsListMeta* carMissionsList_ = nullptr;
  bool selected_ = false;
  bool locked_ = false;
  int shownRewardPanel_ = -1;
  std::function<void(CarMissionGUIItem*)> onSetSelected_;
};

class CarMissionsListGUIItem : public ListableGUIItem<int> {
 public:
  eng::Ref<eng::Text> carNameText, trackNameText, missionDescriptionText;
  eng::Ref<eng::RawImage> carIconImage;
  eng::Ref<TextLocalizationWithParams> requiredCarLevelTextLocParams;
  eng::Ref<eng::GameObject> requiredCarLevelPanel;
  eng::Ref<eng::GameObject> carMissionsParent, carMissionTemplate;
  /// Interactable while an open mission is selected.
  eng::Ref<eng::Button> playButton;

  GUIList<int> carMissionsGUIList;

  const CarMissionsListMeta* missionsListMeta() const { return missionsListMeta_; }
  CarMissionGUIItem* selectedMissionItem() const { return selectedMissionItem_.get(); }
  /// The mission cells in list order.
  std::vector<CarMissionGUIItem*> missionItems() const;

  /// Shows the missions of car `carId`.
  void SetupItem(const int& carId) override;
  /// Shows no mission at all (no owned car): empty texts, no cells, play disabled.
  void ShowEmpty();
  /// Starts the selected mission; refused while it is locked.
  void OnPlayButtonClick();
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("carNameText", &CarMissionsListGUIItem::carNameText);
    v("trackNameText", &CarMissionsListGUIItem::trackNameText);
    v("missionDescriptionText", &CarMissionsListGUIItem::missionDescriptionText);
    v("carIconImage", &CarMissionsListGUIItem::carIconImage);
    v("requiredCarLevelTextLocParams", &CarMissionsListGUIItem::requiredCarLevelTextLocParams);
    v("requiredCarLevelPanel", &CarMissionsListGUIItem::requiredCarLevelPanel);
    v("carMissionsParent", &CarMissionsListGUIItem::carMissionsParent);
    v("carMissionTemplate", &CarMissionsListGUIItem::carMissionTemplate);
    v("playButton", &CarMissionsListGUIItem::playButton);
    v("m_gdManager", &CarMissionsListGUIItem::m_gdManager);
    v("m_guiManager", &CarMissionsListGUIItem::m_guiManager);
    v("m_dbManager", &CarMissionsListGUIItem::m_dbManager);
  }

 private:
  void UpdateItemInfo();
  void ShowMissionInfo();
  void UpdatePlayButton();
  void OnSetSelectedMissionItem(CarMissionGUIItem* item);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  const CarMissionsListMeta* missionsListMeta_ = nullptr;
  eng::Ref<CarMissionGUIItem> selectedMissionItem_;
};

class CarMissionsSubpanel : public eng::Component {
 public:
  eng::Ref<CarMissionsListGUIItem> carMissionsListGUIItem;
  eng::Ref<eng::Text> carIndexText;
  /// The dictionary id of the car shown; 0 with none.
  int currentMissionCarId = 0;

  /// The owned cars' dictionary ids, in the cars controller's order.
  std::vector<int> CarsToBrowse() const;
  /// Shows the selected car (or the first owned one when the selected car is not owned).
  void ShowMissions();
  void OnLeftArrowButtonClick() { Step(-1); }
  void OnRightArrowButtonClick() { Step(1); }
  void OnEnable() override { ShowMissions(); }

  template <class V>
  static void Fields(V& v) {
    v("carMissionsListGUIItem", &CarMissionsSubpanel::carMissionsListGUIItem);
    v("carIndexText", &CarMissionsSubpanel::carIndexText);
    v("m_dbManager", &CarMissionsSubpanel::m_dbManager);
    v("m_gdManager", &CarMissionsSubpanel::m_gdManager);
  }

 private:
  void Step(int delta);
  void ShowCar(const std::vector<int>& cars);

  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GDManager> m_gdManager;
};

class CarMissionsPanel : public BaseGUIPanel {
 public:
  CarMissionsPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<CarMissionsSubpanel> carMissionsSubpanel;

  void Show() override;
  /// Back to the ride-mode screen on its single-player family.
  void OnBackButtonClick();
  void OnGlobalBackButtonClick() override { OnBackButtonClick(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("carMissionsSubpanel", &CarMissionsPanel::carMissionsSubpanel);
    v("m_guiManager", &CarMissionsPanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<GUIManager> m_guiManager;
};

class MissionItemPanel : public eng::Component {
 public:
  eng::Ref<eng::Text> descriptionText, progressText;
  eng::Ref<eng::Image> backImage;
  std::shared_ptr<eng::Sprite> missionCompletedBack, missionNotCompletedBack;

  void SetupMission(std::shared_ptr<MissionData> mission);
  const std::shared_ptr<MissionData>& mission() const { return mission_; }

  template <class V>
  static void Fields(V& v) {
    v("descriptionText", &MissionItemPanel::descriptionText);
    v("progressText", &MissionItemPanel::progressText);
    v("backImage", &MissionItemPanel::backImage);
  }

 private:
  std::shared_ptr<MissionData> mission_;
};

/// Registers "GUI/Panels/CarMissionsPanel".
void RegisterCarMissionsPanelTemplate(eng::World& world);

}  // namespace game
