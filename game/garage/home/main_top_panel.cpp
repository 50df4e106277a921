#include "game/garage/home/main_top_panel.h"

#include "game/garage/battlepass/battle_pass_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/prefs_saved_data.h"
#include "game/garage/customize/decals_panel.h"
#include "game/garage/home/player_name_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/settings/settings_panel.h"
#include "game/identity/user_id_helper.h"
#include "game/identity/user_id_provider.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"

namespace game {
namespace {

/// The developer switch's server test screen (its template comes with the developer tools).
constexpr std::string_view kServerTestsPanel = "ServerTestsPanel";

// Joins a name with an object to give a lambda an identity. A lambda cannot be compared with
// another, so a later `Remove` needs this key to find it.
eng::HandlerKey Key(std::string_view name, const void* self) {
  eng::HandlerKey k = eng::HandlerKey::Of(name);
  k.target = self;
  return k;
}

void ShowAll(const std::vector<eng::Ref<eng::GameObject>>& objects, bool show) {
  for (const auto& go : objects)
    if (go) go->SetActive(show);
}

void SaveLocalProfileToCloud(MainTopPanel* panel, GUIManager* gui);

// Decides whose profile wins once cloud saving is confirmed. The answer comes through a callback,
// so the panel is held as a `Ref` and the provider is fetched again inside it.
void ProcessCloudIdSetup(MainTopPanel* panel, GUIManager* gui) {
  IUserIDProvider* provider = UserIDHelper::GetUserIDProvider();
  if (!provider) return;
  eng::Ref<MainTopPanel> self(panel);
  provider->GetUserIDFromCloud([self, gui](std::optional<std::string> cloudId) {
    IUserIDProvider* p = UserIDHelper::GetUserIDProvider();
    const std::optional<std::string> current = UserIDHelper::GetUserID();
    // With no cloud id, or the same id on both sides, there is nothing to choose and the local
    // profile is saved at once. Cloud "A" against local "B", or against no local id, goes on to
    // the player's choice.
    if (!cloudId || cloudId->empty() || (current && *cloudId == *current)) {
      SaveLocalProfileToCloud(self.get(), gui);
      return;
    }
    if (!p || !gui) return;
    gui->Show<BasePopupPanel>()->SelectLocalOrCloudProfile([self, gui] { SaveLocalProfileToCloud(self.get(), gui); },
                                                           [] { UserIDHelper::SaveCloudProfileToLocalAndReboot(); });
  });
}

// Both the direct path and the player's choice of the local profile end here. The panel may be
// null by then: the save and the message still happen, and just the button update is skipped.
void SaveLocalProfileToCloud(MainTopPanel* panel, GUIManager* gui) {
  if (IUserIDProvider* provider = UserIDHelper::GetUserIDProvider()) provider->SaveUserIDOnCloud();
  if (gui)
    gui->Show<BasePopupPanel>()->ShowMessageLocalized(
        ExtensionsCommon::ToUpperLocalized(LocalizationManager::GetLocale("message_progress_sync_done_header")),
        LocalizationManager::GetLocale("message_progress_sync_done_body"), nullptr);
  if (panel && panel->cloudPanelGO) panel->cloudPanelGO->SetActive(MainTopPanel::ShouldShowCloudButton());
}

}  // namespace

bool MainTopPanel::ShouldShowCloudButton() {
  IUserIDProvider* provider = UserIDHelper::GetUserIDProvider();
  if (!provider || !provider->shouldShowCloudIndicator()) return false;
  PrefsSavedDataBool* confirmed = UserIDHelper::userConfirmedCloudSave();
  // Unconfirmed shows the button, and a missing preference counts as unconfirmed. Confirmed but
  // unavailable shows it too, so the player can press it and be told. Confirmed and available
  // hides it.
  return !(confirmed && confirmed->GetValue()) || !provider->isCloudAvailable();
}

void MainTopPanel::PlayCupsAnimation() {
  if (cupAnimator) cupAnimator->Play(kCupsNotEnoughState);
}

void MainTopPanel::OnEnable() {
  // Has to come before `Subscribe`, which does nothing while `m_gdManager` is empty.
  InjectDependencies();
  Subscribe(true);
  RefreshCloudButton();
  if (cheatsButtonGO) cheatsButtonGO->SetActive(false);
  // The server test screen is a developer tool.
  if (networkButtonGO) networkButtonGO->SetActive(DeveloperSwitch::enabled());
}

void MainTopPanel::OnDisable() { Subscribe(false); }

// The removals run for both values of `add`, so enabling twice in a row still leaves one handler
// per event. Drawing the current value after each `Add` catches up with changes made while the
// panel was disabled.
void MainTopPanel::Subscribe(bool add) {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  UserDataController& user = *gd->userDataController();
  user.onMoneyChanged.Remove(Key("money", this));
  user.onNameChanged.Remove(this, &MainTopPanel::ShowName);
  user.onRatingChanged.Remove(this, &MainTopPanel::OnRatingChanged);
  user.onIconDictIdChanged.Remove(this, &MainTopPanel::ShowAvatar);
  user.onSubscriptionStatusChanged.Remove(this, &MainTopPanel::ShowMembership);
  if (!add) return;
  // The lambda drops the event's argument, as `ShowMoney` takes none and reads both amounts from
  // the controller.
  user.onMoneyChanged.Add(Key("money", this), [this](std::shared_ptr<Protocol::MoneyStateProxy>) { ShowMoney(); }, this);
  ShowMoney();
  user.onNameChanged.Add(this, &MainTopPanel::ShowName);
  ShowName(user.name());
  user.onRatingChanged.Add(this, &MainTopPanel::OnRatingChanged);
  OnRatingChanged(user.rating());
  user.onIconDictIdChanged.Add(this, &MainTopPanel::ShowAvatar);
  ShowAvatar(user.iconDictId());
  user.onSubscriptionStatusChanged.Add(this, &MainTopPanel::ShowMembership);
  ShowMembership(false, user.isSubscriptionActive());
}

void MainTopPanel::ShowMoney() {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  if (softCurrencyText) softCurrencyText->SetText(std::to_string(gd->userDataController()->softMoney()));
  if (hardCurrencyText) hardCurrencyText->SetText(std::to_string(gd->userDataController()->hardMoney()));
}

void MainTopPanel::ShowName(std::string name) {
  if (userNameText) userNameText->SetText(std::move(name));
}

void MainTopPanel::OnRatingChanged(int rating) {
  if (ratingText) ratingText->SetText(std::to_string(rating));
}

void MainTopPanel::ShowAvatar(int iconDictId) {
  DB* db = m_dbManager.get();
  if (!db || !avatarImage) return;
  // The loading is asynchronous. The callback sets a white, fully opaque tint, which lets the
  // texture show in its own colours; a target that is not a `RawImage` is left as it is.
  LoaderHelper::LoadTextureToImageAsync(db->GetUserIconPath(iconDictId), avatarImage.get(),
                                        [](const std::string&, eng::IImageTarget* target) {
                                          if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
                                        });
}

// The arguments are there to fit the event's signature. The state is read from the controller
// instead, since the choice also needs the verified flag, which the event does not carry.
void MainTopPanel::ShowMembership(bool, bool) {
  GDManager* gd = m_gdManager.get();
  const bool active = gd && gd->userDataController()->isSubscriptionActive();
  // Inactive switches both groups off, active and verified shows the first, active and unverified
  // the second; the two are not on together.
  const bool verified = active && gd->userDataController()->isSubscriptionVerifyed();
  ShowAll(membershipIndicatorsGO, verified);
  ShowAll(membershipNotVerifyedIndicatorsGO, active && !verified);
}

void MainTopPanel::RefreshCloudButton() {
  if (cloudPanelGO) cloudPanelGO->SetActive(ShouldShowCloudButton());
}

void MainTopPanel::OnBuyIAPsButtonClick() {
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  BaseGUIPanel* customisation = gui->FindByTypeName("SuperMainCustomizationPanel");
  // Over the customisation screens the store opens as its popup, on the gems section too.
  if (customisation && customisation->isActiveAndEnabled())
    gui->Show<StoreV2PopupPanel>()->SetActiveSection(StoreGUISection::GEMS);
  else gui->ShowStore(int(StoreGUISection::GEMS));
}

void MainTopPanel::OnFreeMoneyButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<FreeMoneyPanel>();
}

void MainTopPanel::OnSettingsButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<SettingsPanel>();
}

void MainTopPanel::OnPlayerNameOrAvatarClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<PlayerNamePanel>();
}

void MainTopPanel::OnBattlePassButtonClick() {
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  // From the decal editor the design is saved (and paid for) first; a failed save stays there.
  auto* editor = gui->GetPanelFromInstances<DecalsPanel>();
  if (editor && editor->isActiveAndEnabled()) {
    editor->TrySaveDecalsAndClosePanel([gui] { gui->Show<BattlePassPanel>(); }, nullptr);
    return;
  }
  gui->Show<BattlePassPanel>();
}

void MainTopPanel::OnNetworkButtonClick() {
  if (!DeveloperSwitch::enabled()) return;
  GUIManager* gui = m_guiManager.get();
  if (!gui || !gui->ShowByTypeName(kServerTestsPanel)) eng::Log::Error(std::string(kServerTestsPanel) + " has no template");
}

void MainTopPanel::OnMembershipVerificationButtonClick() {
  if (GUIManager* gui = m_guiManager.get())
    gui->Show<BasePopupPanel>()->ShowMessage("message_subscription_verification_header",
                                             "message_subscription_verification_body", nullptr);
}

void MainTopPanel::OnUserLevelClick() { eng::Log::Info("OnUserLevelClick"); }

// Once saving is confirmed, a press can do no more than report that the cloud is unavailable.
// Before that it asks, and the work happens in the confirmation's callback.
void MainTopPanel::OnCloudButtonClick() {
  GUIManager* gui = m_guiManager.get();
  IUserIDProvider* provider = UserIDHelper::GetUserIDProvider();
  PrefsSavedDataBool* confirmed = UserIDHelper::userConfirmedCloudSave();
  if (!gui || !provider || !confirmed) return;
  if (confirmed->GetValue()) {
    if (!provider->isCloudAvailable()) gui->Show<BasePopupPanel>()->ShowSyncIsNotAvailableMessage(nullptr);
    return;
  }
  eng::Ref<MainTopPanel> self(this);
  gui->Show<BasePopupPanel>()->ShowSaveOnCloudConfirmation(nullptr, [self, gui] {
    IUserIDProvider* p = UserIDHelper::GetUserIDProvider();
    // Stored before the sign-in is tried, so the consent stands even if that fails. The button
    // then stays because the cloud is unavailable, not because saving is unconfirmed.
    if (PrefsSavedDataBool* flag = UserIDHelper::userConfirmedCloudSave()) flag->SetValue(true);
    if (!p) return;
    if (p->isCloudAvailable()) {
      ProcessCloudIdSetup(self.get(), gui);
      // With the flag set and the cloud available, `ShouldShowCloudButton` gives false here and
      // the button goes away.
      if (self) self->RefreshCloudButton();
      return;
    }
    const eng::HandlerKey key = Key("cloud sign-in", self.get());
    // Confirming again while a sign-in is pending replaces the waiting handler instead of adding a
    // second one.
    p->onInitializationFinished().Remove(key);
    p->onInitializationFinished().Add(key, [self, gui, key](bool) {
      IUserIDProvider* q = UserIDHelper::GetUserIDProvider();
      // The handler takes itself off first, so it serves one sign-in; a later initialization does
      // not bring the dialogue up again.
      if (q) q->onInitializationFinished().Remove(key);
      // A result that arrives after the panel was closed is dropped without a message.
      if (!self || !self->isActiveAndEnabled() || !q) return;
      if (q->isCloudAvailable()) ProcessCloudIdSetup(self.get(), gui);
      else gui->Show<BasePopupPanel>()->ShowSyncIsNotAvailableMessage(nullptr);
      self->RefreshCloudButton();
    });
    // Called after the handler is in place, so a sign-in that finishes at once is still noticed.
    p->Initialize();
  });
}

// One method serves both money events. It ignores its argument and redraws both amounts, so the 0
// passed at the end is a mere filler for the first drawing.
void MoneySubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  for (auto* e : {&gd->userDataController()->onHardMoneyChanged, &gd->userDataController()->onSoftMoneyChanged}) {
    e->Remove(this, &MoneySubpanel::Show);
    e->Add(this, &MoneySubpanel::Show);
  }
  Show(0);
}

// Mirrors `OnEnable`: the same two events and the same method, so the removal matches what was
// added.
void MoneySubpanel::OnDisable() {
  if (GDManager* gd = m_gdManager.get())
    for (auto* e : {&gd->userDataController()->onHardMoneyChanged, &gd->userDataController()->onSoftMoneyChanged})
      e->Remove(this, &MoneySubpanel::Show);
}

void MoneySubpanel::Show(int) {
  GDManager* gd = m_gdManager.get();
  if (!gd) return;
  if (hardMoneyText) hardMoneyText->SetText(std::to_string(gd->userDataController()->hardMoney()));
  if (softMoneyText) softMoneyText->SetText(std::to_string(gd->userDataController()->softMoney()));
}

void MoneySubpanel::OnMoneyButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->ShowStore(int(StoreGUISection::GEMS));
}

void MainTopPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

}  // namespace game

KV_COMPONENT(game::MainTopPanel, "MainTopPanel");
KV_COMPONENT(game::MoneySubpanel, "MoneySubpanel");
