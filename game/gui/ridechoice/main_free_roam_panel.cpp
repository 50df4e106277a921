#include "game/gui/ridechoice/main_free_roam_panel.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/physics/extensions.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

GDManager* Gd() { return DI::DependencyInjector::Resolve<GDManager>(); }
GUIManager* Gui() { return DI::DependencyInjector::Resolve<GUIManager>(); }

std::string CollisionsText(bool on) { return LocalizationManager::GetLocale(on ? "common_enabled" : "common_disabled"); }

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

}  // namespace

// ---- a row -----------------------------------------------------------------------------------

void ShortCustomBattleInfoProxyGUIItem::SetupItem(const RoomInfo& room) {
  ListableGUIItem<RoomInfo>::SetupItem(room);
  SetSelected(false);
  if (!room) return;
  if (eng::Text* t = roomNameText.get()) t->SetText(room->name.value_or(""));
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  const TrackMeta* track = db ? db->GetTrackById(room->trackId) : nullptr;
  if (eng::Text* t = trackNameText.get()) t->SetText(track ? track->name : std::string());
  if (eng::Text* t = collisionsModeText.get()) t->SetText(CollisionsText(room->collisions));
  if (eng::Text* t = playersCountText.get())
    t->SetText(std::to_string(room->nowPlayers) + " / " + std::to_string(room->maxPlayers));
}

void ShortCustomBattleInfoProxyGUIItem::SetSelected(bool selected) {
  selected_ = selected;
  if (eng::GameObject* back = selectedBackGO.get()) back->SetActive(selected);
}

void ShortCustomBattleInfoProxyGUIItem::OnMainButtonClick() {
  auto callback = mainButtonCallback;
  if (callback) Extensions::SafeCall(callback, this);
}

// ---- the password prompt ---------------------------------------------------------------------

void EnterPasswordPanel::Show() {
  BaseGUIPanel::Show();
  if (eng::InputField* f = passwordInputField.get()) f->SetText("");
}

void EnterPasswordPanel::OnJoinButtonClick() {
  const std::string typed = passwordInputField ? passwordInputField->text() : std::string();
  auto callback = onJoinCallback;
  if (callback) Extensions::SafeCall(callback, typed);
  Hide();
}

void EnterPasswordPanel::OnBackButtonClick() {
  auto callback = onBackCallback;
  if (callback) Extensions::SafeCall(callback);
  Hide();
}

// ---- the create-room sub-panel ---------------------------------------------------------------

void CreateCustomBattleRoomSubpanel::OnEnable() {
  if (eng::GameObject* wrong = wrongNamePanel.get()) wrong->SetActive(false);
  selectors.maxPlayers.Initialize(maxPlayersLeftButton.get(), maxPlayersRightButton.get(), &playersCountValues,
                                {eng::HandlerKey::Of(1, this), [this](int n) {
                                   if (eng::Text* t = selectedMaxPlayersCountText.get()) t->SetText(std::to_string(n));
                                 }},
                                true);
  selectors.maxPlayers.SetCurrentValueIndex(2);
  if (eng::Text* t = selectedMaxPlayersCountText.get()) t->SetText(std::to_string(selectors.maxPlayers.currentValue()));

  trackIds_.clear();
  if (const DB* db = DI::DependencyInjector::Resolve<DB>())
    for (const TrackMeta* track : db->GetAllTracks())
      if (track && track->rideMode == RideMode::DRIFT_KING) trackIds_.push_back(track->id);
  selectors.tracks.Initialize(trackLeftButton.get(), trackRightButton.get(), &trackIds_,
                            {eng::HandlerKey::Of(2, this), [this](int id) { ShowTrack(id); }}, true);
  ShowTrack(selectors.tracks.currentValue());

  if (eng::InputField* f = roomNameInputField.get()) {
    GDManager* gd = Gd();
    const UserDataController* user = gd ? gd->userDataController() : nullptr;
    f->SetText(user ? user->name() : std::string());
  }
  selectors.collisionsMode.Initialize(collisionsModeLeftButton.get(), collisionsModeRightButton.get(), &collisionsValues,
                                    {eng::HandlerKey::Of(3, this), [this](bool on) { ShowCollisions(on); }}, true);
  ShowCollisions(selectors.collisionsMode.currentValue());
}

void CreateCustomBattleRoomSubpanel::ShowTrack(int trackId) {
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  const TrackMeta* track = db ? db->GetTrackById(trackId) : nullptr;
  if (eng::Text* t = selectedTrackText.get()) t->SetText(track ? track->name : std::string());
}

void CreateCustomBattleRoomSubpanel::ShowCollisions(bool on) {
  if (eng::Text* t = selectedCollisionModeText.get()) t->SetText(CollisionsText(on));
}

void CreateCustomBattleRoomSubpanel::OnCreateButtonClick() {
  if (eng::GameObject* wrong = wrongNamePanel.get()) wrong->SetActive(false);
  GDManager* gd = Gd();
  if (!gd) return;
  const int maxPlayers = selectors.maxPlayers.currentValue();
  const bool collisions = selectors.collisionsMode.currentValue();
  const int trackId = selectors.tracks.currentValue();
  const std::string name = roomNameInputField ? roomNameInputField->text() : std::string();
  const std::string password = passwordInputField ? passwordInputField->text() : std::string();
  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_FREEROAM);
  gd->lastSelectedFreeroamRoomCapacity = maxPlayers;
  gd->lastSelectedServerRoom = std::make_shared<Protocol::ShortCustomBattleInfoProxy>(
      -1, std::string("xz"), BattleModeType::Freeride, !password.empty(), 1, maxPlayers, collisions, trackId);
  auto settings = std::make_shared<Protocol::BattleSettingsProxy>(false, BattleModeType::Freeride, name, password,
                                                                  maxPlayers, collisions, trackId);
  eng::Ref<eng::GameObject> wrong = wrongNamePanel.get();
  gd->protocol().createCustomBattleRequest().Request(
      std::make_shared<Protocol::CreateCustomBattleProxy>(gd->lastSelectedCarId(), std::move(settings)),
      {eng::HandlerKey::Of("CreateCustomBattleRoomSubpanel"), [wrong](std::shared_ptr<Protocol::SuccessProxy> answer) {
         if (answer && answer->success) return;
         if (eng::GameObject* go = wrong.get()) go->SetActive(true);
       }});
}

// ---- the browser -----------------------------------------------------------------------------

void MainFreeRoamPanel::Show() {
  BaseGUIPanel::Show();
  if (eng::GameObject* templ = roomGUIItemTemplate.get()) {
    templ->SetActive(false);
    if (auto* rt = dynamic_cast<eng::RectTransform*>(templ->transform())) roomGUIItemHeight_ = rt->sizeDelta().y;
  }
  SetActivePanel(roomsTablePanel.get());
  OnRefreshButtonClick();
  TimeHelper::RemoveRepeatCallback(visibility_);
  visibility_ = TimeHelper::CallFromMainThreadRepeat([this] { UpdateRowsVisibility(); }, 0.0f, kVisibilityPeriod);
  adsWasShowed_ = false;
  UpdateAdsIcons();
}

void MainFreeRoamPanel::OnDisable() {
  for (const auto& holder : pageCallbacks_) TimeHelper::RemoveCallback(holder);
  pageCallbacks_.clear();
  TimeHelper::RemoveRepeatCallback(visibility_);
  visibility_ = nullptr;
  ClearRows();
  adsWasShowed_ = false;
}

void MainFreeRoamPanel::ClearRows() {
  guiItemRects_.clear();
  roomsGUIList_.ClearAllItems();
  lastSelectedLineItem_ = nullptr;
}

void MainFreeRoamPanel::OnGlobalBackButtonClick() {
  if (createRoomPanel && createRoomPanel->activeSelf()) SetActivePanel(roomsTablePanel.get());
  else OnBackButtonClick();
}

void MainFreeRoamPanel::OnBackButtonClick() {
  Hide();
  if (GUIManager* gui = Gui())
    if (auto* bar = gui->GetPanelFromInstances<GarageBottomPanel>()) bar->ShowMainPanel();
}

bool MainFreeRoamPanel::NeedToShowAds() const {
  GDManager* gd = Gd();
  const UserDataController* user = gd ? gd->userDataController() : nullptr;
  return !(user && user->isSubscriptionActive()) && !adsWasShowed_;
}

void MainFreeRoamPanel::SetActivePanel(eng::GameObject* panel) {
  if (roomsTablePanel) roomsTablePanel->SetActive(false);
  if (createRoomPanel) createRoomPanel->SetActive(false);
  if (panel) panel->SetActive(true);
  UpdateAdsIcons();
  // The keys go on from the part now shown: a selection left in the hidden part moves to its first control.
  eng::UiSystem* ui = eng::UiSystem::Current();
  eng::GameObject* selected = ui ? ui->eventSystem().currentSelected() : nullptr;
  if (panel && isActiveAndEnabled() && (!selected || !selected->activeInHierarchy())) SelectDefaultControl();
}

void MainFreeRoamPanel::UpdateAdsIcons() {
  const bool show = NeedToShowAds();
  for (const auto& icon : adIcons)
    if (icon) icon->SetActive(show);
}

void MainFreeRoamPanel::SetSelectedGUIItem(ShortCustomBattleInfoProxyGUIItem* row) {
  if (ShortCustomBattleInfoProxyGUIItem* previous = lastSelectedLineItem_.get()) previous->SetSelected(false);
  lastSelectedLineItem_ = row;
  if (row) row->SetSelected(true);
  hasSelectedRoom_ = row && row->dataItem();
  if (hasSelectedRoom_) selectedRoomId_ = row->dataItem()->id;
  if (eng::Button* join = joinRoomButton.get()) join->SetInteractable(row != nullptr);
}

void MainFreeRoamPanel::OnTableLineButtonClick(ShortCustomBattleInfoProxyGUIItem* row) { SetSelectedGUIItem(row); }

// Page chain --------------------------------------------------------------------------------------

void MainFreeRoamPanel::OnRefreshButtonClick() {
  if (eng::Button* b = refreshButton.get()) b->SetInteractable(false);
  for (const auto& holder : pageCallbacks_) TimeHelper::RemoveCallback(holder);
  pageCallbacks_.clear();
  lastRequestedPage_ = 0;
  RequestPage(0, true);
  std::weak_ptr<bool> alive = alive_;
  eng::Ref<eng::Button> refresh = refreshButton.get();
  TimeHelper::AddCallback(kRefreshRestSeconds, [refresh] {
    if (eng::Button* b = refresh.get()) b->SetInteractable(true);
  });
}

void MainFreeRoamPanel::RequestPage(int page, bool first) {
  GDManager* gd = Gd();
  if (!gd) return;
  const bool notFull = notFullToggle && notFullToggle->isOn();
  const bool noPassword = noPassToggle && noPassToggle->isOn();
  const std::string namePart = roomNameInputField ? roomNameInputField->text() : std::string();
  std::weak_ptr<bool> alive = alive_;
  // Several pages may be on their way: each answer has its own callback.
  static int requestCounter = 0;
  gd->protocol().listCustomBattlesRequest().Request(
      std::make_shared<Protocol::ListCustomBattlesProxy>(BattleModeType::Freeride, notFull, noPassword, namePart, page),
      {eng::HandlerKey::Of(std::uint64_t(++requestCounter), &requestCounter),
       [this, alive, first](std::shared_ptr<Protocol::ShortCustomBattleInfoPageProxy> answer) {
         if (alive.expired()) return;
         OnPage(std::move(answer), first);
       }});
}

void MainFreeRoamPanel::OnPage(std::shared_ptr<Protocol::ShortCustomBattleInfoPageProxy> page, bool first) {
  if (!page) return;
  std::weak_ptr<bool> alive = alive_;
  if (first) {
    ClearRows();
    const int keepId = selectedRoomId_;
    const bool keep = hasSelectedRoom_;
    TimeHelper::AddCallback(kPutPageDelay, [this, alive, page, keepId, keep] {
      if (alive.expired()) return;
      roomsGUIList_.Initialize(roomGUIItemTemplate.get(), roomListParent.get(), page->a, true);
      ProcessAllGUIItems(true);
      ShortCustomBattleInfoProxyGUIItem* again = nullptr;
      if (keep)
        for (const auto& item : roomsGUIList_.items)
          if (auto* row = static_cast<ShortCustomBattleInfoProxyGUIItem*>(item.get()); row && row->dataItem() &&
                                                                                     row->dataItem()->id == keepId)
            again = row;
      SetSelectedGUIItem(again);
      UpdateRowsVisibility();
    });
  } else {
    for (const RoomInfo& room : page->a) roomsGUIList_.AddItem(room);
    ProcessAllGUIItems(false);
    UpdateRowsVisibility();
  }
  if (!page->lastPage)
    pageCallbacks_.push_back(TimeHelper::AddCallback(kNextPageDelay, [this, alive] {
      if (!alive.expired()) TryToGetAllRoomPages();
    }));
}

void MainFreeRoamPanel::TryToGetAllRoomPages() {
  ++lastRequestedPage_;
  RequestPage(lastRequestedPage_, false);
}

void MainFreeRoamPanel::ProcessAllGUIItems(bool clearRects) {
  if (clearRects) guiItemRects_.clear();
  int count = 0;
  for (const auto& item : roomsGUIList_.items) {
    auto* row = static_cast<ShortCustomBattleInfoProxyGUIItem*>(item.get());
    if (!row) continue;
    ++count;
    row->mainButtonCallback = [this](ShortCustomBattleInfoProxyGUIItem* r) { OnTableLineButtonClick(r); };
    auto* rt = dynamic_cast<eng::RectTransform*>(row->transform());
    if (!rt) continue;
    const int index = rt->GetSiblingIndex();
    rt->SetAnchoredPosition({rt->anchoredPosition().x, -(roomGUIItemHeight_ * float(index))});
    if (eng::Image* stripe = row->lineBackImage.get()) stripe->SetEnabled(index % 2 == 0);
    if (std::none_of(guiItemRects_.begin(), guiItemRects_.end(), [rt](const auto& r) { return r.get() == rt; }))
      guiItemRects_.emplace_back(rt);
  }
  if (auto* content = roomListParent ? dynamic_cast<eng::RectTransform*>(roomListParent->transform()) : nullptr)
    content->SetSizeDelta({content->sizeDelta().x, roomGUIItemHeight_ * float(count)});
}

float MainFreeRoamPanel::tableContentHeight() const {
  auto* content = roomListParent ? dynamic_cast<eng::RectTransform*>(roomListParent->transform()) : nullptr;
  return content ? content->sizeDelta().y : 0.0f;
}

void MainFreeRoamPanel::UpdateRowsVisibility() {
  const float H = float(eng::Screen::height());
  for (const auto& r : guiItemRects_) {
    eng::RectTransform* rt = r.get();
    if (!rt || rt->gameObject()->destroyPending()) continue;
    rt->GetWorldCorners();  // a box read brings the pose up to date after a move of the parent
    const float y = rt->position().y;
    rt->gameObject()->SetActive(y > 0 && y < H);
  }
}

// Join and create -------------------------------------------------------------------------------

void MainFreeRoamPanel::TryProceedActionForAdsOrVIP(std::function<void()> action) {
  if (!NeedToShowAds()) {
    action();
    return;
  }
  GUIManager* gui = Gui();
  if (!AdsManager::IsAdvertismentReady()) {
    if (gui) gui->Show<BasePopupPanel>()->ShowNoVideoAdsMessage(nullptr);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  AdsManager::ShowAds(
      [this, alive, action](const std::string&) {
        if (alive.expired()) return;
        adsWasShowed_ = true;
        UpdateAdsIcons();
        action();
      },
      nullptr);
}

void MainFreeRoamPanel::OnJoinButtonClick() {
  ShortCustomBattleInfoProxyGUIItem* row = lastSelectedLineItem_.get();
  if (!row || !row->dataItem()) return;
  const RoomInfo room = row->dataItem();
  std::weak_ptr<bool> alive = alive_;
  TryProceedActionForAdsOrVIP([this, alive, room] {
    if (alive.expired()) return;
    if (!room->hasPassword) {
      JoinToSelectedRoom("");
      return;
    }
    GUIManager* gui = Gui();
    EnterPasswordPanel* prompt = gui ? gui->Show<EnterPasswordPanel>() : nullptr;
    if (!prompt) return;
    prompt->onJoinCallback = [this, alive](const std::string& password) {
      if (!alive.expired()) JoinToSelectedRoom(password);
    };
    prompt->onBackCallback = nullptr;
  });
}

void MainFreeRoamPanel::JoinToSelectedRoom(const std::string& password) {
  ShortCustomBattleInfoProxyGUIItem* row = lastSelectedLineItem_.get();
  GDManager* gd = Gd();
  if (!row || !row->dataItem() || !gd) return;
  const RoomInfo room = row->dataItem();
  gd->SetLastSelectedRideMode(RideMode::MULTIPLAYER_FREEROAM);
  gd->lastSelectedServerRoom = room;
  gd->lastSelectedFreeroamRoomCapacity = room->maxPlayers;
  gd->protocol().joinCustomBattleRequest().Request(
      std::make_shared<Protocol::JoinCustomBattleProxy>(gd->lastSelectedCarId(), room->id, password),
      {eng::HandlerKey::Of("MainFreeRoamPanel.join"), [](std::shared_ptr<Protocol::SuccessProxy> answer) {
         if (answer && answer->success) return;
         if (GUIManager* gui = Gui())
           gui->Show<BasePopupPanel>()->ShowMessageLocalized(Upper(LocalizationManager::GetLocale("message_foin_failed_header")),
                                                             LocalizationManager::GetLocale("message_foin_failed_body"),
                                                             nullptr);
       }});
}

void MainFreeRoamPanel::OnCreateRoomButtonClick() {
  std::weak_ptr<bool> alive = alive_;
  TryProceedActionForAdsOrVIP([this, alive] {
    if (!alive.expired()) SetActivePanel(createRoomPanel.get());
  });
}

}  // namespace game

KV_COMPONENT(game::ShortCustomBattleInfoProxyGUIItem, "ShortCustomBattleInfoProxyGUIItem");
KV_COMPONENT(game::EnterPasswordPanel, "EnterPasswordPanel");
KV_COMPONENT(game::CreateCustomBattleRoomSubpanel, "CreateCustomBattleRoomSubpanel");
KV_COMPONENT(game::MainFreeRoamPanel, "MainFreeRoamPanel");
