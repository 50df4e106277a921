#pragma once
// The developer screens for exercising the game server and the account by hand, opened from the
// garage top bar's network button (developer switch on only; with it off the button is hidden and
// nothing opens them).
//
// `ServerTestsPanel`: connect, disconnect and drop the connection abruptly (as a network failure
// would: the reconnect screen follows), the matchmaking queue, a rename, a shop item bought by id, a
// raw player message, the language, the tutorial, the interstitial ad, the platform sign-in, and the
// doors to `AdminUserPanel`, `ICloudTestsPanel` and `GhostsAdminPanel`. While shown it follows the
// connection: connect is usable exactly while disconnected, disconnect, kill and ghosts exactly
// while connected. The buttons of the placeholders exist and do nothing. Every handler is a public
// operation named after its button; a field that does not parse is logged and nothing is sent.
//
// The other three are small: `AdminUserPanel` shows and copies the user id (its account buttons are
// placeholders), `ICloudTestsPanel` stores and reads a test value of the games service's cloud save,
// `GhostsAdminPanel` is shown and hidden only.
//
// Main thread only; plain English texts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class GDManager;
class GUIManager;
class ServerManager;

class ServerTestsPanel : public BaseGUIPanel {
 public:
  static inline const eng::Color kSendOkColor{1, 1, 1, 1};
  static inline const eng::Color kSendFailedColor{1, 0, 0, 1};

  ServerTestsPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> userIDValText;
  eng::Ref<eng::Button> connectButton;
  eng::Ref<eng::Button> disconnectButton;
  eng::Ref<eng::Button> killConnectionButton;
  eng::Ref<eng::Button> ghostsButton;
  eng::Ref<eng::InputField> playerNameInputField;
  eng::Ref<eng::InputField> softMoneyToSetInputField;
  eng::Ref<eng::InputField> hardMoneyToSetInputField;
  eng::Ref<eng::InputField> shopItemIdInputField;
  eng::Ref<eng::InputField> msgTypeInputField;
  eng::Ref<eng::InputField> inviteRespTypeInputField;
  eng::Ref<eng::InputField> phraseDictIdInputField;
  eng::Ref<eng::InputField> targetUserIdInputField;
  eng::Ref<eng::Text> sendMSGButtonText;
  eng::Ref<eng::Text> serverStatsText;
  /// Start battle sends the queue request alone (true) or opens the queue screen.
  bool rawHandmadeTest = true;

  void Show() override;
  void OnDisable() override;
  void UpdateButtons();

  void OnConnectButtonClick();
  void OnDisconnectButtonClick();
  void OnKillConnectionButtonClick();
  void OnStartBattleButtonClick();
  void OnReadyToBattleButtonClick();
  void OnBattunResultButtonClick();
  void OnShowBattleQueuePanelButtonClick();
  void OnSetNameButtonClick();
  void OnBuyShopItemButtonClick();
  void OnSendMessageButtonClick();
  void OnGhostsButtonClick();
  void OnShowAdminUserPanelButtonClick();
  void OnShowICloudTestsPanel();
  void OnStartTurorialButtonClick();
  void OnCopyIdToClipboardButtonClick();
  void OnGamesServiceLoginButtonClick();
  void OnGamesServiceAuthenticate(bool success);
  void OnSetEnglishButtonClick();
  void OnSetRussianButtonClick();
  void OnClearTutorialButtonClick();
  void OnWatchInterstitialButtonClick();
  void OnCloseButtonClick() { Hide(); }
  // Placeholders: kept, doing nothing.
  void OnCheatGetMultiChestButtonClick() {}
  void OnCheatGetComboChestButtonClick() {}
  void OnCheatGetFreeChestButtonClick() {}
  void OnCheatGetLootButtonClick() {}
  void OnGrantSpecialOfferId1ButtonClick() {}
  void OnGrantSpecialOfferId2ButtonClick() {}
  void OnServerStatsButtonClick() {}
  void OnClearBattlePassStatusButtonClick() {}
  void OnClearBattlePassQuestsButtonClick() {}
  void UpdateAllCarsSettings() {}

  // Connected to nothing (kept for the server's statistics and money cheats).
  void ServerStatsRequest_onGetResponce(std::shared_ptr<Protocol::StringProxy> answer);
  void OnCheatSetMoneyResponce(std::shared_ptr<Protocol::MoneyStateProxy> answer);
  std::shared_ptr<Protocol::MoneyStateProxy> GetMoneyStateFromInputFields() const;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("userIDValText", &ServerTestsPanel::userIDValText);
    v("connectButton", &ServerTestsPanel::connectButton);
    v("disconnectButton", &ServerTestsPanel::disconnectButton);
    v("killConnectionButton", &ServerTestsPanel::killConnectionButton);
    v("ghostsButton", &ServerTestsPanel::ghostsButton);
    v("playerNameInputField", &ServerTestsPanel::playerNameInputField);
    v("softMoneyToSetInputField", &ServerTestsPanel::softMoneyToSetInputField);
    v("hardMoneyToSetInputField", &ServerTestsPanel::hardMoneyToSetInputField);
    v("shopItemIdInputField", &ServerTestsPanel::shopItemIdInputField);
    v("msgTypeInputField", &ServerTestsPanel::msgTypeInputField);
    v("inviteRespTypeInputField", &ServerTestsPanel::inviteRespTypeInputField);
    v("phraseDictIdInputField", &ServerTestsPanel::phraseDictIdInputField);
    v("targetUserIdInputField", &ServerTestsPanel::targetUserIdInputField);
    v("sendMSGButtonText", &ServerTestsPanel::sendMSGButtonText);
    v("serverStatsText", &ServerTestsPanel::serverStatsText);
    v("m_serverManager", &ServerTestsPanel::m_serverManager);
    v("m_gdManager", &ServerTestsPanel::m_gdManager);
    v("m_guiManager", &ServerTestsPanel::m_guiManager);
    v("dbManager", &ServerTestsPanel::dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void OnConnectAndLoginSuccess();
  void OnConnectionLost(std::string reason);
  void Unsubscribe();
  void ShowPlayerName();

  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> dbManager;
};

class AdminUserPanel : public BaseGUIPanel {
 public:
  AdminUserPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> currentUserIdText;
  eng::Ref<eng::InputField> suIdInputField;
  eng::Ref<eng::InputField> uIdInputField;
  eng::Ref<eng::InputField> getUserDataResultInputField;
  eng::Ref<eng::InputField> addSoftMoneyInputField;
  eng::Ref<eng::InputField> addHardMoneyInputField;
  eng::Ref<eng::InputField> addCupMoneyInputField;
  eng::Ref<eng::InputField> carIdInputField;
  eng::Ref<eng::InputField> carLevelInputField;
  eng::Ref<eng::InputField> maxLeagueInputField;
  eng::Ref<eng::InputField> shiftSubscriptionEndsInputField;

  void Show() override;
  void OnCopyIdToClipboardButtonClick();
  void OnCloseButtonClick() { Hide(); }
  // Placeholders.
  void OnGetUserDataButtonClick() {}
  void OnSetMaxLeagueButtonClick() {}
  void OnAddMoneyButtonClick() {}
  void OnAddCarButtonClick() {}
  void OnSetCarLevelButtonClick() {}
  void OnShiftSubscriptionTimeButtonClick() {}
  // Connected to nothing.
  void OnGetUserChangeResponceFail();
  void GetUserDataRequest_onGetFailResponce();
  /// The server user id field as a 64-bit integer; 0 when it does not parse.
  std::int64_t GetInputServerUserId() const;
  /// Soft, hard and cup money from the three fields, each 0 when it does not parse.
  std::shared_ptr<Protocol::MoneyStateProxy> GetMoneyToAdd() const;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("currentUserIdText", &AdminUserPanel::currentUserIdText);
    v("suIdInputField", &AdminUserPanel::suIdInputField);
    v("uIdInputField", &AdminUserPanel::uIdInputField);
    v("getUserDataResultInputField", &AdminUserPanel::getUserDataResultInputField);
    v("addSoftMoneyInputField", &AdminUserPanel::addSoftMoneyInputField);
    v("addHardMoneyInputField", &AdminUserPanel::addHardMoneyInputField);
    v("addCupMoneyInputField", &AdminUserPanel::addCupMoneyInputField);
    v("carIdInputField", &AdminUserPanel::carIdInputField);
    v("carLevelInputField", &AdminUserPanel::carLevelInputField);
    v("maxLeagueInputField", &AdminUserPanel::maxLeagueInputField);
    v("shiftSubscriptionEndsInputField", &AdminUserPanel::shiftSubscriptionEndsInputField);
    v("m_serverManager", &AdminUserPanel::m_serverManager);
    v("m_gdManager", &AdminUserPanel::m_gdManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<GDManager> m_gdManager;
};

class ICloudTestsPanel : public BaseGUIPanel {
 public:
  ICloudTestsPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> tokenText;  ///< not filled
  eng::Ref<eng::Text> cloudUserIdText;
  eng::Ref<eng::InputField> testValueInputField;
  eng::Ref<eng::Text> testValueText;

  void Show() override;
  void OnSetTestValueButtonClick();
  void OnGetTestValueButtonClick();
  void ClearTextValueText();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("tokenText", &ICloudTestsPanel::tokenText);
    v("cloudUserIdText", &ICloudTestsPanel::cloudUserIdText);
    v("testValueInputField", &ICloudTestsPanel::testValueInputField);
    v("testValueText", &ICloudTestsPanel::testValueText);
  }
};

class GhostsAdminPanel : public BaseGUIPanel {
 public:
  GhostsAdminPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::InputField> newGhostName;
  eng::Ref<eng::InputField> newGhostLeague;
  eng::Ref<eng::Dropdown> leaguesDropdown;
  eng::Ref<eng::Dropdown> ghostsDropdown;
  eng::Ref<eng::Dropdown> tracksDropdown;
  std::vector<TrackMeta> leaguesTracks;
  int selectedLeague = 0;

  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("newGhostName", &GhostsAdminPanel::newGhostName);
    v("newGhostLeague", &GhostsAdminPanel::newGhostLeague);
    v("leaguesDropdown", &GhostsAdminPanel::leaguesDropdown);
    v("ghostsDropdown", &GhostsAdminPanel::ghostsDropdown);
    v("tracksDropdown", &GhostsAdminPanel::tracksDropdown);
    v("m_serverManager", &GhostsAdminPanel::m_serverManager);
    v("m_gdManager", &GhostsAdminPanel::m_gdManager);
    v("m_dbManager", &GhostsAdminPanel::m_dbManager);
  }

 private:
  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
};

/// The four screens' templates.
void RegisterServerTestPanelTemplates(eng::World& world);

}  // namespace game
