#include "game/devtools/server/server_tests_panel.h"

#include <charconv>
#include <random>
#include <string_view>
#include <system_error>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/net/game_client.h"
#include "engine/platform/platform.h"
#include "game/core/localization_manager.h"
#include "game/core/time_helper.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ridechoice/battle_queue_panel.h"
#include "game/identity/games_service_cloud_saver.h"
#include "game/identity/user_id_helper.h"
#include "game/online/connection/server_manager.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/shop_items_controller.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/content/db.h"

namespace game {
namespace {

eng::HandlerKey Key(std::string_view name, const void* self) {
  eng::HandlerKey k = eng::HandlerKey::Of(name);
  k.target = self;
  return k;
}

/// The whole field as a decimal integer (spaces around it and a sign allowed); none otherwise.
template <class I>
std::optional<I> ParseInteger(const eng::InputField* field) {
  if (!field) return std::nullopt;
  std::string_view s = field->text();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  I value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::string UserIdText() { return UserIDHelper::GetUserID().value_or(std::string()); }

void SetInteractable(const eng::Ref<eng::Button>& button, bool on) {
  if (eng::Button* b = button.get()) b->SetInteractable(on);
}

}  // namespace

// --- ServerTestsPanel ---------------------------------------------------------------------------

void ServerTestsPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void ServerTestsPanel::Show() {
  BaseGUIPanel::Show();
  if (ServerManager* server = m_serverManager.get()) {
    Unsubscribe();
    server->onConnectAndLoginSuccess().Add(Key("server tests login", this), [this] { OnConnectAndLoginSuccess(); }, this);
    server->onConnectionLost().Add(Key("server tests lost", this), [this](std::string r) { OnConnectionLost(r); }, this);
  }
  if (userIDValText) userIDValText->SetText("uId=" + UserIdText());
  UpdateButtons();
}

void ServerTestsPanel::Unsubscribe() {
  if (ServerManager* server = m_serverManager.get()) {
    server->onConnectAndLoginSuccess().Remove(Key("server tests login", this));
    server->onConnectionLost().Remove(Key("server tests lost", this));
  }
}

void ServerTestsPanel::OnDisable() { Unsubscribe(); }

void ServerTestsPanel::UpdateButtons() {
  ServerManager* server = m_serverManager.get();
  const bool connected = server && server->isConnected();
  SetInteractable(connectButton, !connected);
  SetInteractable(disconnectButton, connected);
  SetInteractable(ghostsButton, connected);
  SetInteractable(killConnectionButton, connected);
}

void ServerTestsPanel::ShowPlayerName() {
  GDManager* gd = m_gdManager.get();
  UserDataController* user = gd ? gd->userDataController() : nullptr;
  if (user && playerNameInputField) playerNameInputField->SetText(user->name());
}

void ServerTestsPanel::OnConnectAndLoginSuccess() {
  GDManager* gd = m_gdManager.get();
  if (!gd || !gd->userDataController()) {
    eng::Log::Error("m_gdManager.userState = null!");
    return;
  }
  ShowPlayerName();
  UpdateButtons();
}

void ServerTestsPanel::OnConnectionLost(std::string) { UpdateButtons(); }

void ServerTestsPanel::OnConnectButtonClick() {
  if (ServerManager* server = m_serverManager.get()) server->ConnectAndLogin(false);
}

void ServerTestsPanel::OnDisconnectButtonClick() {
  if (ServerManager* server = m_serverManager.get()) server->Disconnect();
}

void ServerTestsPanel::OnKillConnectionButtonClick() {
  eng::Log::Info("Kill connection");
  ServerManager* server = m_serverManager.get();
  if (eng::net::GameClient* client = server ? server->serverInstance() : nullptr) client->KillConnection();
}

void ServerTestsPanel::OnStartBattleButtonClick() {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  if (rawHandmadeTest) gd->SendEnterQueueRequest(1, gd->lastSelectedCarId());
  else gd->GoToBattleQueue();
}

void ServerTestsPanel::OnReadyToBattleButtonClick() {
  if (ServerManager* server = m_serverManager.get())
    server->protocol().readyToBattleRequest().Request(Protocol::EmptyProxy::instance());
}

void ServerTestsPanel::OnBattunResultButtonClick() { eng::Log::Error("OnBattunResultButtonClick not implemented"); }

void ServerTestsPanel::OnShowBattleQueuePanelButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<BattleQueuePanel>();
}

void ServerTestsPanel::OnSetNameButtonClick() {
  ServerManager* server = m_serverManager.get();
  if (!server || !playerNameInputField) return;
  eng::Ref<ServerTestsPanel> self(this);
  server->protocol().changeNameRequest().Request(
      std::make_shared<Protocol::StringProxy>(playerNameInputField->text()),
      {Key("server tests name", this),
       [self](std::shared_ptr<Protocol::NewNameProxy> answer) {
         eng::Log::Info("OnSuccessChangePlayerName");
         ServerTestsPanel* p = self.get();
         if (!p) return;
         GDManager* gd = p->m_gdManager.get();
         UserDataController* user = gd ? gd->userDataController() : nullptr;
         if (answer && answer->success && user) user->setName(answer->newName.value_or(std::string()));
         p->ShowPlayerName();
       },
       this},
      {Key("server tests name failure", this), [] { eng::Log::Error("OnFailChangePlayerName"); }, this});
}

void ServerTestsPanel::OnBuyShopItemButtonClick() {
  const std::optional<int> id = ParseInteger<int>(shopItemIdInputField.get());
  if (!id) {
    eng::Log::Error("Cant parse shopItemId");
    return;
  }
  GDManager* gd = m_gdManager.get();
  if (ShopItemsController* shop = gd ? gd->shopItemsController() : nullptr) shop->PurchaseItem(*id);
}

void ServerTestsPanel::OnSendMessageButtonClick() {
  const auto type = ParseInteger<int>(msgTypeInputField.get());
  const auto invite = ParseInteger<int>(inviteRespTypeInputField.get());
  const auto phrase = ParseInteger<std::int32_t>(phraseDictIdInputField.get());
  const auto target = ParseInteger<std::int64_t>(targetUserIdInputField.get());
  const char* bad = !type ? "message type" : !invite ? "invite response" : !phrase ? "phrase id" : !target ? "target user id" : nullptr;
  if (bad) {
    eng::Log::Error(std::string("Input string was not in a correct format: ") + bad);
    if (sendMSGButtonText) sendMSGButtonText->SetColor(kSendFailedColor);
    return;
  }
  ServerManager* server = m_serverManager.get();
  if (!server) return;
  server->protocol().sendMessageRequest().Request(
      std::make_shared<Protocol::SendMessageProxy>(static_cast<UserMessageType>(*type),
                                                   static_cast<InviteResponseType>(*invite), *phrase, *target,
                                                   std::string("freeText")),
      {Key("server tests message", this),
       [](std::shared_ptr<Protocol::SendMessageResultProxy> answer) {
         eng::Log::Info("OnSendMessageResponce proxy=" + (answer ? answer->ToString() : std::string("null")));
       },
       this});
  if (sendMSGButtonText) sendMSGButtonText->SetColor(kSendOkColor);
}

void ServerTestsPanel::OnGhostsButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<GhostsAdminPanel>();
}

void ServerTestsPanel::OnShowAdminUserPanelButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<AdminUserPanel>();
}

void ServerTestsPanel::OnShowICloudTestsPanel() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<ICloudTestsPanel>();
}

void ServerTestsPanel::OnStartTurorialButtonClick() {
  if (GDManager* gd = m_gdManager.get()) gd->StartTutorialRide();
}

void ServerTestsPanel::OnCopyIdToClipboardButtonClick() {
  if (userIDValText) eng::Platform::clipboard().SetText(userIDValText->text());
}

void ServerTestsPanel::OnGamesServiceLoginButtonClick() {
  eng::Log::Info("OnGamesServiceLoginButtonClick");
  eng::Ref<ServerTestsPanel> self(this);
  eng::Platform::games().Authenticate([self](bool success) {
    if (ServerTestsPanel* p = self.get()) p->OnGamesServiceAuthenticate(success);
  });
}

void ServerTestsPanel::OnGamesServiceAuthenticate(bool success) {
  eng::Log::Info(std::string("OnGamesServiceAuthenticate success=") + (success ? "True" : "False"));
}

void ServerTestsPanel::OnSetEnglishButtonClick() { LocalizationManager::SetLanguage(SystemLanguage::English); }
void ServerTestsPanel::OnSetRussianButtonClick() { LocalizationManager::SetLanguage(SystemLanguage::Russian); }
void ServerTestsPanel::OnClearTutorialButtonClick() { TutorialManager::ClearTutorialStepsData(); }

void ServerTestsPanel::OnWatchInterstitialButtonClick() {
  AdsManager::TryLoadInterstitial(false);
  TimeHelper::AddCallback(2.0f, std::function<void()>([] {
    AdsManager::ShowInterstitialAds([] { eng::Log::Info("ShowInterstitialAds callback!"); });
  }));
}

void ServerTestsPanel::ServerStatsRequest_onGetResponce(std::shared_ptr<Protocol::StringProxy> answer) {
  if (serverStatsText && answer) serverStatsText->SetText(answer->str.value_or(std::string()));
}

void ServerTestsPanel::OnCheatSetMoneyResponce(std::shared_ptr<Protocol::MoneyStateProxy> answer) {
  GDManager* gd = m_gdManager.get();
  if (UserDataController* user = gd ? gd->userDataController() : nullptr) user->SetMoneyState(answer);
}

std::shared_ptr<Protocol::MoneyStateProxy> ServerTestsPanel::GetMoneyStateFromInputFields() const {
  const auto soft = ParseInteger<std::int32_t>(softMoneyToSetInputField.get());
  const auto hard = ParseInteger<std::int32_t>(hardMoneyToSetInputField.get());
  if (!soft || !hard) return nullptr;
  return std::make_shared<Protocol::MoneyStateProxy>(*soft, *hard, 0);
}

// --- AdminUserPanel -----------------------------------------------------------------------------

void AdminUserPanel::InjectDependencies() { DI::DependencyInjector::MakeDependenciesInjected(this); }

void AdminUserPanel::Show() {
  BaseGUIPanel::Show();
  if (currentUserIdText) currentUserIdText->SetText(UserIdText());
}

void AdminUserPanel::OnCopyIdToClipboardButtonClick() {
  if (currentUserIdText) eng::Platform::clipboard().SetText(currentUserIdText->text());
}

void AdminUserPanel::OnGetUserChangeResponceFail() {
  if (getUserDataResultInputField) getUserDataResultInputField->SetText("<color=#ff0000>Fail!</color>");
}

void AdminUserPanel::GetUserDataRequest_onGetFailResponce() { OnGetUserChangeResponceFail(); }

std::int64_t AdminUserPanel::GetInputServerUserId() const {
  return ParseInteger<std::int64_t>(suIdInputField.get()).value_or(0);
}

std::shared_ptr<Protocol::MoneyStateProxy> AdminUserPanel::GetMoneyToAdd() const {
  return std::make_shared<Protocol::MoneyStateProxy>(ParseInteger<std::int32_t>(addSoftMoneyInputField.get()).value_or(0),
                                                     ParseInteger<std::int32_t>(addHardMoneyInputField.get()).value_or(0),
                                                     ParseInteger<std::int32_t>(addCupMoneyInputField.get()).value_or(0));
}

// --- ICloudTestsPanel ---------------------------------------------------------------------------

void ICloudTestsPanel::Show() {
  BaseGUIPanel::Show();
  if (cloudUserIdText)
    cloudUserIdText->SetText(std::string("Local user: ") +
                             (eng::Platform::games().IsAuthenticated() ? "signed in" : "not signed in"));
  if (testValueInputField) {
    static std::mt19937 random{std::random_device{}()};
    testValueInputField->SetText(std::to_string(std::uniform_int_distribution<int>(1, 99)(random)));
  }
}

void ICloudTestsPanel::OnSetTestValueButtonClick() {
  if (testValueInputField) GamesServiceCloudSaver::Instance().SetTestValue(testValueInputField->text(), true);
}

void ICloudTestsPanel::OnGetTestValueButtonClick() {
  eng::Ref<ICloudTestsPanel> self(this);
  GamesServiceCloudSaver::Instance().LoadTestVal([self](std::string value) {
    if (ICloudTestsPanel* p = self.get(); p && p->testValueText) p->testValueText->SetText(value);
  });
}

void ICloudTestsPanel::ClearTextValueText() {
  if (testValueText) testValueText->SetText("");
}

}  // namespace game

KV_COMPONENT(game::ServerTestsPanel, "ServerTestsPanel");
KV_COMPONENT(game::AdminUserPanel, "AdminUserPanel");
KV_COMPONENT(game::ICloudTestsPanel, "ICloudTestsPanel");
KV_COMPONENT(game::GhostsAdminPanel, "GhostsAdminPanel");
