#pragma once
// The free-roam room browser.
//
// MainFreeRoamPanel lists the server's custom rooms of battle mode Freeride page by page ("l_cb_rq"
// with the filters: not full, no password, part of the name): each show and each refresh asks for
// page 0 (the refresh button rests 0.5 real seconds), and while an answer is not the last page the
// next is asked for 1 real second later, appended to the rows; a refresh cancels the pending next
// page (an answer already on its way is still appended). Rows are placed by their index (row height
// from the row template) and only rows on the screen are kept active, checked once a second. A row
// pressed is the selection, kept across a refresh by room id; the join button needs one.
//
// Joining and creating pass the ad gate once per visit: with an active membership or after one
// watched rewarded video they go on at once; with no video ready the no-video message shows and
// nothing happens. Join: a room with a password asks for it first (EnterPasswordPanel); the ride
// mode free roam, the room and its capacity go to the game director, then
// "join_custom_battle_request" (car, room id, password); a refusal shows the join-failed dialog.
// Create (CreateCustomBattleRoomSubpanel): 2..8 players (opening on 4), the enabled drift-king
// tracks, collisions on or off, the room's name (the player's) and an optional password; the game
// director keeps the local room record (id -1, name "xz") and "create_custom_battle_request" goes
// out; a refusal shows the wrong-name marker. The server's battle start begins the ride.
//
// Back (or the back key on the table) returns to the garage home; the back key on the create
// sub-panel returns to the table. Keys and pad: the arrows move through the filters, the rows (Up and
// Down scroll the table to rows out of sight) and the buttons, Enter presses; switching between the
// table and the create sub-panel selects the first control of the part shown. Hiding clears the rows, the page chain and the watched ad.
// Main thread only; delays are real time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_2buttons_selector.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class World;
}

namespace game {

using RoomInfo = std::shared_ptr<Protocol::ShortCustomBattleInfoProxy>;

/// One row of the room table.
class ShortCustomBattleInfoProxyGUIItem : public ListableGUIItem<RoomInfo> {
 public:
  eng::Ref<eng::Text> roomNameText;
  eng::Ref<eng::Text> trackNameText;
  eng::Ref<eng::Text> collisionsModeText;
  eng::Ref<eng::Text> playersCountText;
  eng::Ref<eng::GameObject> selectedBackGO;
  eng::Ref<eng::Image> lineBackImage;
  std::function<void(ShortCustomBattleInfoProxyGUIItem*)> mainButtonCallback;

  template <class V>
  static void Fields(V& v) {
    using I = ShortCustomBattleInfoProxyGUIItem;
    v("roomNameText", &I::roomNameText);
    v("trackNameText", &I::trackNameText);
    v("collisionsModeText", &I::collisionsModeText);
    v("playersCountText", &I::playersCountText);
    v("selectedBackGO", &I::selectedBackGO);
    v("lineBackImage", &I::lineBackImage);
  }

  void SetupItem(const RoomInfo& room) override;
  void SetSelected(bool selected);
  bool selected() const { return selected_; }
  void OnMainButtonClick();

 private:
  bool selected_ = false;
};

/// Asks for a room's password.
class EnterPasswordPanel : public BaseGUIPanel {
 public:
  EnterPasswordPanel() { canReceiveGlobalBackButtonClick = true; }
  eng::Ref<eng::InputField> passwordInputField;
  std::function<void(const std::string&)> onJoinCallback;
  std::function<void()> onBackCallback;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("passwordInputField", &EnterPasswordPanel::passwordInputField);
  }

  /// The field starts empty.
  void Show() override;
  void OnJoinButtonClick();
  void OnBackButtonClick();
  void OnGlobalBackButtonClick() override { OnBackButtonClick(); }
};

/// The create-room sub-panel of the browser.
class CreateCustomBattleRoomSubpanel : public eng::Component {
 public:
  static inline const std::vector<int> playersCountValues{2, 3, 4, 5, 6, 7, 8};
  static inline const std::vector<bool> collisionsValues{true, false};

  eng::Ref<eng::Button> maxPlayersLeftButton, maxPlayersRightButton;
  eng::Ref<eng::Text> selectedMaxPlayersCountText;
  eng::Ref<eng::Button> trackLeftButton, trackRightButton;
  eng::Ref<eng::Text> selectedTrackText;
  eng::Ref<eng::Button> collisionsModeLeftButton, collisionsModeRightButton;
  eng::Ref<eng::Text> selectedCollisionModeText;
  eng::Ref<eng::InputField> roomNameInputField;
  eng::Ref<eng::InputField> passwordInputField;
  eng::Ref<eng::GameObject> wrongNamePanel;

  /// The three pickers; a copy of the sub-panel (a template's clone) starts with its own.
  struct Selectors {
    GUI2ButtonsSelector<int> maxPlayers;
    GUI2ButtonsSelector<int> tracks;  ///< over track ids
    GUI2ButtonsSelector<bool> collisionsMode;
    Selectors() = default;
    Selectors(const Selectors&) {}
    Selectors& operator=(const Selectors&) { return *this; }
  };
  Selectors selectors;

  template <class V>
  static void Fields(V& v) {
    using C = CreateCustomBattleRoomSubpanel;
    v("maxPlayersLeftButton", &C::maxPlayersLeftButton);
    v("maxPlayersRightButton", &C::maxPlayersRightButton);
    v("selectedMaxPlayersCountText", &C::selectedMaxPlayersCountText);
    v("trackLeftButton", &C::trackLeftButton);
    v("trackRightButton", &C::trackRightButton);
    v("selectedTrackText", &C::selectedTrackText);
    v("collisionsModeLeftButton", &C::collisionsModeLeftButton);
    v("collisionsModeRightButton", &C::collisionsModeRightButton);
    v("selectedCollisionModeText", &C::selectedCollisionModeText);
    v("roomNameInputField", &C::roomNameInputField);
    v("passwordInputField", &C::passwordInputField);
    v("wrongNamePanel", &C::wrongNamePanel);
  }

  /// 4 players, the first drift-king track, collisions on, the player's name.
  void OnEnable() override;
  void OnCreateButtonClick();
  void OnNameTextChanged(const std::string&) {}

 private:
  void ShowTrack(int trackId);
  void ShowCollisions(bool on);
  std::vector<int> trackIds_;
};

class MainFreeRoamPanel : public BaseGUIPanel {
 public:
  static constexpr float kRefreshRestSeconds = 0.5f;
  static constexpr float kNextPageDelay = 1.0f;
  static constexpr float kPutPageDelay = 0.01f;
  static constexpr float kVisibilityPeriod = 1.0f;

  MainFreeRoamPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::GameObject> roomsTablePanel;
  eng::Ref<eng::GameObject> createRoomPanel;
  eng::Ref<eng::GameObject> roomGUIItemTemplate;
  eng::Ref<eng::GameObject> roomListParent;
  eng::Ref<eng::Button> joinRoomButton;
  eng::Ref<eng::Button> refreshButton;
  eng::Ref<eng::Toggle> noPassToggle;
  eng::Ref<eng::Toggle> notFullToggle;
  eng::Ref<eng::InputField> roomNameInputField;
  std::vector<eng::Ref<eng::GameObject>> adIcons;

  template <class V>
  static void Fields(V& v) {
    using M = MainFreeRoamPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("roomsTablePanel", &M::roomsTablePanel);
    v("createRoomPanel", &M::createRoomPanel);
    v("roomGUIItemTemplate", &M::roomGUIItemTemplate);
    v("roomListParent", &M::roomListParent);
    v("joinRoomButton", &M::joinRoomButton);
    v("refreshButton", &M::refreshButton);
    v("noPassToggle", &M::noPassToggle);
    v("notFullToggle", &M::notFullToggle);
    v("roomNameInputField", &M::roomNameInputField);
    v("adIcons", &M::adIcons);
  }

  void Show() override;
  void OnDisable() override;
  void OnGlobalBackButtonClick() override;

  void OnRefreshButtonClick();
  void OnTableLineButtonClick(ShortCustomBattleInfoProxyGUIItem* row);
  void OnJoinButtonClick();
  void OnCreateRoomButtonClick();
  void OnBackFromCreateRoomButtonClick() { SetActivePanel(roomsTablePanel.get()); }
  void OnBackButtonClick();

  /// No active membership and no video watched on this visit.
  bool NeedToShowAds() const;
  void SetActivePanel(eng::GameObject* panel);
  void UpdateAdsIcons();
  void SetSelectedGUIItem(ShortCustomBattleInfoProxyGUIItem* row);
  /// Joins the selected room with the password (the game director's selection, then the request).
  void JoinToSelectedRoom(const std::string& password);

  const GUIList<RoomInfo>& rows() const { return roomsGUIList_; }
  ShortCustomBattleInfoProxyGUIItem* selectedRow() const { return lastSelectedLineItem_.get(); }
  int lastRequestedPage() const { return lastRequestedPage_; }
  float tableContentHeight() const;

 private:
  void RequestPage(int page, bool first);
  void OnPage(std::shared_ptr<Protocol::ShortCustomBattleInfoPageProxy> page, bool first);
  void TryToGetAllRoomPages();
  void ProcessAllGUIItems(bool clearRects);
  void UpdateRowsVisibility();
  void TryProceedActionForAdsOrVIP(std::function<void()> action);
  void ClearRows();

  GUIList<RoomInfo> roomsGUIList_;
  eng::Ref<ShortCustomBattleInfoProxyGUIItem> lastSelectedLineItem_;
  int selectedRoomId_ = 0;
  bool hasSelectedRoom_ = false;
  int lastRequestedPage_ = 0;
  std::vector<eng::Ref<eng::RectTransform>> guiItemRects_;
  float roomGUIItemHeight_ = 0;
  bool adsWasShowed_ = false;
  std::vector<std::shared_ptr<ActionHolder>> pageCallbacks_;
  std::shared_ptr<ActionHolder> visibility_;
  /// Expires with this panel; a copy (a template's clone) gets a token of its own.
  struct AliveToken {
    std::shared_ptr<bool> token = std::make_shared<bool>(true);
    AliveToken() = default;
    AliveToken(const AliveToken&) {}
    AliveToken& operator=(const AliveToken&) { return *this; }
    operator std::weak_ptr<bool>() const { return token; }
  };
  AliveToken alive_;
};

/// Registers the browser's and the password prompt's templates.
void RegisterFreeRoamPanelTemplates(eng::World& world);

}  // namespace game
