#pragma once
// `SelectTrainingTrackPanel`: the track list of the training and drift (grind) modes, one
// `SingleplayerTrackGUIItem` cell per track of every league (each track once, sorted by guiSort),
// locked or unlocked by the player's league (a membership or the developer flag unlocks all). A tap
// on an unlocked cell starts a local training ride at once (selection in the game director, then the
// ride state) or, in the drift mode, asks the server for a private grind ride, which the server's
// battle start then starts. A league listing a track id the dictionary does not hold: that id is
// left out with an error line. The back key and the back button return to the ride mode screen's
// single-player family. Main thread only.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/ride_mode.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"

namespace eng {
class GameObject;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
class ServerManager;
class TextLocalizationWithParams;
struct LeagueMeta;
struct TrackMeta;

class SingleplayerTrackGUIItem : public ListableGUIItem<int> {
 public:
  eng::Ref<eng::Text> trackNameText;
  eng::Ref<eng::Text> bestDPText;
  eng::Ref<eng::Text> unlockConditionText;
  eng::Ref<eng::RawImage> trackImage;
  eng::Ref<eng::GameObject> lockPanelGO;
  eng::Ref<eng::Button> mainButton;
  const TrackMeta* trackMeta = nullptr;
  const LeagueMeta* firstLeagueToAppearIn = nullptr;
  bool isTrackUnlocked = false;
  /// What a tap starts: GRIND after SetupItem, overwritten by the list.
  RideMode rideMode = RideMode::GRIND;

  void SetupItem(const int& trackId) override;
  void SetupRideModeForItem(RideMode mode) { rideMode = mode; }
  /// Lock, name, picture and texts from the current account.
  void UpdateControls();
  bool IsTrackUnlocked();
  void OnMainButtonClick();
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("trackNameText", &SingleplayerTrackGUIItem::trackNameText);
    v("bestDPText", &SingleplayerTrackGUIItem::bestDPText);
    v("unlockConditionText", &SingleplayerTrackGUIItem::unlockConditionText);
    v("trackImage", &SingleplayerTrackGUIItem::trackImage);
    v("lockPanelGO", &SingleplayerTrackGUIItem::lockPanelGO);
    v("mainButton", &SingleplayerTrackGUIItem::mainButton);
    v("m_gdManager", &SingleplayerTrackGUIItem::m_gdManager);
    v("m_dbManager", &SingleplayerTrackGUIItem::m_dbManager);
    v("m_serverManager", &SingleplayerTrackGUIItem::m_serverManager);
  }

 private:
  void OnSubscriptionStatusChanged(bool, bool) { UpdateControls(); }
  void Subscribe(bool add);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<ServerManager> m_serverManager;
  bool subscribed_ = false;
};

class SelectTrainingTrackPanel : public BaseGUIPanel {
 public:
  SelectTrainingTrackPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> trackConfigItem;
  eng::Ref<eng::GameObject> trackConfigItemsParent;
  GUIList<int> tracksGUIList;
  std::vector<int> unlockedTracksIds;
  std::vector<int> lockedTracksIds;
  eng::Ref<TextLocalizationWithParams> unlockedTracksTextLocParam;
  eng::Ref<eng::Text> headerText;
  RideMode rideMode = RideMode::DRIFT_KING;

  void Show() override;
  void OnGlobalBackButtonClick() override { OnBackButtonClick(); }
  /// Stores the mode, gives it to every cell and refreshes the header.
  void SetRideMode(RideMode mode);
  void OnBackButtonClick();
  void OnDisable() override;

  /// Every track id of every league once, in league order; fills the unlocked and locked lists.
  std::vector<int> GetAllLeaguesTracks();
  /// The ids by guiSort; ids the dictionary does not hold are dropped with an error line.
  std::vector<int> SortTracks(const std::vector<int>& ids) const;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("trackConfigItem", &SelectTrainingTrackPanel::trackConfigItem);
    v("trackConfigItemsParent", &SelectTrainingTrackPanel::trackConfigItemsParent);
    v("unlockedTracksTextLocParam", &SelectTrainingTrackPanel::unlockedTracksTextLocParam);
    v("headerText", &SelectTrainingTrackPanel::headerText);
    v("m_gdManager", &SelectTrainingTrackPanel::m_gdManager);
    v("m_db", &SelectTrainingTrackPanel::m_db);
    v("m_guiManager", &SelectTrainingTrackPanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void UpdateHeader();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_db;
  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
