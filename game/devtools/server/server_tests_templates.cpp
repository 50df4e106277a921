// The templates of the server test screens: buttons from one table per screen, captioned fields.
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/content/db.h"
#include "game/gui/framework/gui_manager.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"
#include "game/core/panel_names.h"
#include "game/devtools/dev_layout.h"
#include "game/devtools/server/server_tests_panel.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/panel_templates_impl.h"

namespace game {
namespace {

namespace S = GuiStyle;
using PanelLayout::ButtonParts;

KV_PANEL_NAMES(kNetworkButtonScreens, "MainTopPanel.OnNetworkButtonClick", "ServerTestsPanel");
using PanelLayout::PanelRoot;

template <class T>
struct ButtonRow {
  const char* name;   ///< the button object's name
  const char* label;  ///< its text
  const char* handler;
  void (T::*method)();
};

/// The table's buttons in a grid of `columns` from `topLeft`; returns them in table order.
template <class T>
std::vector<ButtonParts> ButtonGrid(T* panel, eng::Transform* window, const std::vector<ButtonRow<T>>& rows,
                                    eng::Vector2 topLeft, int columns, eng::Vector2 size, float gap) {
  std::vector<ButtonParts> made;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const float x = topLeft.x + float(i % columns) * (size.x + gap);
    const float y = topLeft.y + float(i / columns) * (size.y + gap);
    ButtonParts b = DevLayout::Button(window, rows[i].name, rows[i].label, {x, y}, size, S::kNeutral);
    b.button->onClick.AddPersistentListener(panel, rows[i].handler, rows[i].method);
    made.push_back(b);
  }
  return made;
}

template <class T>
void CloseButton(T* panel, eng::Transform* window) {
  ButtonParts close = PanelLayout::LabelledButton(window, "CloseButton", S::kCancel, {0, 24}, {280, 80});
  close.label->SetText("Close");
  close.button->onClick.AddPersistentListener(panel, "OnCloseButtonClick", &T::OnCloseButtonClick);
}

using STP = ServerTestsPanel;
const std::vector<ButtonRow<STP>> kServerTestButtons = {
    {"connectButton", "Connect", "OnConnectButtonClick", &STP::OnConnectButtonClick},
    {"disconnectButton", "Disconnect", "OnDisconnectButtonClick", &STP::OnDisconnectButtonClick},
    {"killConnectionButton", "Kill connection", "OnKillConnectionButtonClick", &STP::OnKillConnectionButtonClick},
    {"StartBattleButton", "Start battle", "OnStartBattleButtonClick", &STP::OnStartBattleButtonClick},
    {"ReadyToBattleButton", "Ready to battle", "OnReadyToBattleButtonClick", &STP::OnReadyToBattleButtonClick},
    {"BattleResultButton", "Battle result", "OnBattunResultButtonClick", &STP::OnBattunResultButtonClick},
    {"ShowBattleQueueButton", "Battle queue", "OnShowBattleQueuePanelButtonClick",
     &STP::OnShowBattleQueuePanelButtonClick},
    {"SetNameButton", "Set name", "OnSetNameButtonClick", &STP::OnSetNameButtonClick},
    {"BuyShopItemButton", "Buy shop item", "OnBuyShopItemButtonClick", &STP::OnBuyShopItemButtonClick},
    {"SendMessageButton", "Send message", "OnSendMessageButtonClick", &STP::OnSendMessageButtonClick},
    {"ghostsButton", "Ghosts", "OnGhostsButtonClick", &STP::OnGhostsButtonClick},
    {"AdminUserButton", "Admin user", "OnShowAdminUserPanelButtonClick", &STP::OnShowAdminUserPanelButtonClick},
    {"CloudTestsButton", "Cloud tests", "OnShowICloudTestsPanel", &STP::OnShowICloudTestsPanel},
    {"StartTutorialButton", "Start tutorial", "OnStartTurorialButtonClick", &STP::OnStartTurorialButtonClick},
    {"CopyIdButton", "Copy id", "OnCopyIdToClipboardButtonClick", &STP::OnCopyIdToClipboardButtonClick},
    {"GamesServiceLoginButton", "Games service login", "OnGamesServiceLoginButtonClick",
     &STP::OnGamesServiceLoginButtonClick},
    {"SetEnglishButton", "English", "OnSetEnglishButtonClick", &STP::OnSetEnglishButtonClick},
    {"SetRussianButton", "Russian", "OnSetRussianButtonClick", &STP::OnSetRussianButtonClick},
    {"ClearTutorialButton", "Clear tutorial", "OnClearTutorialButtonClick", &STP::OnClearTutorialButtonClick},
    {"WatchInterstitialButton", "Interstitial", "OnWatchInterstitialButtonClick", &STP::OnWatchInterstitialButtonClick},
    {"MultiChestButton", "Multi chest", "OnCheatGetMultiChestButtonClick", &STP::OnCheatGetMultiChestButtonClick},
    {"ComboChestButton", "Combo chest", "OnCheatGetComboChestButtonClick", &STP::OnCheatGetComboChestButtonClick},
    {"FreeChestButton", "Free chest", "OnCheatGetFreeChestButtonClick", &STP::OnCheatGetFreeChestButtonClick},
    {"LootButton", "Loot", "OnCheatGetLootButtonClick", &STP::OnCheatGetLootButtonClick},
    {"SpecialOffer1Button", "Special offer 1", "OnGrantSpecialOfferId1ButtonClick",
     &STP::OnGrantSpecialOfferId1ButtonClick},
    {"SpecialOffer2Button", "Special offer 2", "OnGrantSpecialOfferId2ButtonClick",
     &STP::OnGrantSpecialOfferId2ButtonClick},
    {"ServerStatsButton", "Server stats", "OnServerStatsButtonClick", &STP::OnServerStatsButtonClick},
    {"ClearBattlePassStatusButton", "Clear pass status", "OnClearBattlePassStatusButtonClick",
     &STP::OnClearBattlePassStatusButtonClick},
    {"ClearBattlePassQuestsButton", "Clear pass quests", "OnClearBattlePassQuestsButtonClick",
     &STP::OnClearBattlePassQuestsButtonClick},
    {"UpdateAllCarsSettingsButton", "Update cars settings", "UpdateAllCarsSettings", &STP::UpdateAllCarsSettings},
};

eng::GameObject* BuildServerTests(eng::World& world) {
  auto* panel = PanelRoot<STP>(world);
  eng::RectTransform* window = DevLayout::Window(panel->transform(), {1400, 1000}, "Server tests");
  panel->userIDValText = DevLayout::Line(window, "userIDValText", {40, 92}, {1000, 40}, S::kCaptionFontSize, S::kInfoText);
  panel->serverStatsText = DevLayout::Line(window, "serverStatsText", {700, 92}, {660, 40}, S::kCaptionFontSize,
                                           S::kBodyText, eng::TextAnchor::MiddleRight);
  // The fields: two rows of four.
  struct FieldRow {
    const char* name;
    const char* caption;
    eng::Ref<eng::InputField> STP::*field;
  };
  const std::vector<FieldRow> fields = {
      {"playerNameInputField", "Player name", &STP::playerNameInputField},
      {"softMoneyToSetInputField", "Soft money", &STP::softMoneyToSetInputField},
      {"hardMoneyToSetInputField", "Hard money", &STP::hardMoneyToSetInputField},
      {"shopItemIdInputField", "Shop item id", &STP::shopItemIdInputField},
      {"msgTypeInputField", "Message type", &STP::msgTypeInputField},
      {"inviteRespTypeInputField", "Invite response", &STP::inviteRespTypeInputField},
      {"phraseDictIdInputField", "Phrase id", &STP::phraseDictIdInputField},
      {"targetUserIdInputField", "Target user id", &STP::targetUserIdInputField},
  };
  for (std::size_t i = 0; i < fields.size(); ++i)
    panel->*fields[i].field = DevLayout::Field(window, fields[i].name, fields[i].caption,
                                               {40 + float(i % 4) * 335, 140 + float(i / 4) * 100}, 315);
  std::vector<ButtonParts> buttons =
      ButtonGrid(panel, window, kServerTestButtons, {40, 350}, 5, {250, 70}, 14);
  panel->connectButton = buttons[0].button;
  panel->disconnectButton = buttons[1].button;
  panel->killConnectionButton = buttons[2].button;
  panel->ghostsButton = buttons[10].button;
  panel->sendMSGButtonText = buttons[9].label;
  CloseButton(panel, window);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildAdminUser(eng::World& world) {
  using A = AdminUserPanel;
  auto* panel = PanelRoot<A>(world);
  eng::RectTransform* window = DevLayout::Window(panel->transform(), {1300, 820}, "Admin user");
  panel->currentUserIdText = DevLayout::Line(window, "currentUserIdText", {40, 92}, {900, 40}, S::kCaptionFontSize, S::kInfoText);
  struct FieldRow {
    const char* name;
    const char* caption;
    eng::Ref<eng::InputField> A::*field;
  };
  const std::vector<FieldRow> fields = {
      {"suIdInputField", "Server user id", &A::suIdInputField},
      {"uIdInputField", "User id", &A::uIdInputField},
      {"getUserDataResultInputField", "User data", &A::getUserDataResultInputField},
      {"addSoftMoneyInputField", "Add soft", &A::addSoftMoneyInputField},
      {"addHardMoneyInputField", "Add hard", &A::addHardMoneyInputField},
      {"addCupMoneyInputField", "Add cups", &A::addCupMoneyInputField},
      {"carIdInputField", "Car id", &A::carIdInputField},
      {"carLevelInputField", "Car level", &A::carLevelInputField},
      {"maxLeagueInputField", "Max league", &A::maxLeagueInputField},
      {"shiftSubscriptionEndsInputField", "Shift membership", &A::shiftSubscriptionEndsInputField},
  };
  for (std::size_t i = 0; i < fields.size(); ++i)
    panel->*fields[i].field = DevLayout::Field(window, fields[i].name, fields[i].caption,
                                               {40 + float(i % 4) * 305, 140 + float(i / 4) * 100}, 285);
  const std::vector<ButtonRow<A>> rows = {
      {"CopyIdButton", "Copy id", "OnCopyIdToClipboardButtonClick", &A::OnCopyIdToClipboardButtonClick},
      {"GetUserDataButton", "Get user data", "OnGetUserDataButtonClick", &A::OnGetUserDataButtonClick},
      {"SetMaxLeagueButton", "Set max league", "OnSetMaxLeagueButtonClick", &A::OnSetMaxLeagueButtonClick},
      {"AddMoneyButton", "Add money", "OnAddMoneyButtonClick", &A::OnAddMoneyButtonClick},
      {"AddCarButton", "Add car", "OnAddCarButtonClick", &A::OnAddCarButtonClick},
      {"SetCarLevelButton", "Set car level", "OnSetCarLevelButtonClick", &A::OnSetCarLevelButtonClick},
      {"ShiftSubscriptionButton", "Shift membership", "OnShiftSubscriptionTimeButtonClick",
       &A::OnShiftSubscriptionTimeButtonClick},
  };
  ButtonGrid(panel, window, rows, {40, 460}, 4, {290, 70}, 15);
  CloseButton(panel, window);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildCloudTests(eng::World& world) {
  using C = ICloudTestsPanel;
  auto* panel = PanelRoot<C>(world);
  eng::RectTransform* window = DevLayout::Window(panel->transform(), {1000, 640}, "Cloud tests");
  panel->tokenText = DevLayout::Line(window, "tokenText", {40, 92}, {920, 40}, S::kCaptionFontSize, S::kInfoText);
  panel->cloudUserIdText = DevLayout::Line(window, "cloudUserIdText", {40, 136}, {920, 40}, S::kCaptionFontSize, S::kInfoText);
  panel->testValueInputField = DevLayout::Field(window, "testValueInputField", "Test value", {40, 190}, 440);
  panel->testValueText = DevLayout::Line(window, "testValueText", {520, 220}, {440, 56}, S::kBodyFontSize, S::kBodyText);
  const std::vector<ButtonRow<C>> rows = {
      {"SetTestValueButton", "Set test value", "OnSetTestValueButtonClick", &C::OnSetTestValueButtonClick},
      {"GetTestValueButton", "Get test value", "OnGetTestValueButtonClick", &C::OnGetTestValueButtonClick},
      {"ClearButton", "Clear", "ClearTextValueText", &C::ClearTextValueText},
  };
  ButtonGrid(panel, window, rows, {40, 320}, 3, {290, 70}, 15);
  CloseButton(panel, window);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

eng::GameObject* BuildGhostsAdmin(eng::World& world) {
  using G = GhostsAdminPanel;
  auto* panel = PanelRoot<G>(world);
  eng::RectTransform* window = DevLayout::Window(panel->transform(), {1000, 520}, "Ghosts");
  panel->newGhostName = DevLayout::Field(window, "newGhostName", "New ghost name", {40, 100}, 440);
  panel->newGhostLeague = DevLayout::Field(window, "newGhostLeague", "New ghost league", {520, 100}, 440);
  CloseButton(panel, window);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

}  // namespace

void RegisterServerTestPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<ServerTestsPanel>(world, [&world] { return BuildServerTests(world); });
  RegisterPanelTemplate<AdminUserPanel>(world, [&world] { return BuildAdminUser(world); });
  RegisterPanelTemplate<ICloudTestsPanel>(world, [&world] { return BuildCloudTests(world); });
  RegisterPanelTemplate<GhostsAdminPanel>(world, [&world] { return BuildGhostsAdmin(world); });
}

}  // namespace game
