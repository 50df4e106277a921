#include "game/app/start_screens.h"

#include <exception>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/app/garage_state.h"
#include "game/core/dependency_injector.h"
#include "game/core/localization_manager.h"
#include "game/core/states/states.h"
#include "game/core/utils_common.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/gui_style.h"
#include "game/gui/framework/panel_templates.h"
#include "game/identity/user_id_helper.h"
#include "game/progress/gd_manager.h"

KV_COMPONENT(game::StartCanvas, "StartCanvas");
KV_COMPONENT(game::StartLoginFailedPanel, "StartLoginFailedPanel");
KV_COMPONENT(game::PolicyConfirmationPanel, "PolicyConfirmationPanel");
KV_COMPONENT(game::RateUsPanel, "RateUsPanel");

namespace game {
namespace {

void Run(const std::function<void()>& callback, const char* what) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(what) + ": " + e.what());
  }
}

}  // namespace

// ---- StartCanvas ----------------------------------------------------------------------------------

void StartCanvas::OnEnable() {
  gameObject()->world()->DontDestroyOnLoad(gameObject());
  const eng::HandlerKey key = eng::HandlerKey::Of(1, this);
  States::onEnterToNewState().Remove(key);
  States::onEnterToNewState().Add(key, [this](BaseState* state) { OnEnterToNewState(state); }, this);
}

void StartCanvas::OnDisable() { States::onEnterToNewState().Remove(eng::HandlerKey::Of(1, this)); }

void StartCanvas::OnEnterToNewState(BaseState* state) {
  if (dynamic_cast<GarageState*>(state)) gameObject()->world()->Destroy(gameObject());
}

// ---- StartLoginFailedPanel ------------------------------------------------------------------------

void StartLoginFailedPanel::Show() {
  BaseGUIPanel::Show();
  // The id is the account's login: players see only its end, developers all of it.
  const std::string id = UserIDHelper::GetUserID().value_or("");
  if (eng::Text* t = uIdText.get()) t->SetText("uId: " + (DeveloperSwitch::enabled() ? id : MaskUserIdForLog(id)));
  const GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  const bool update = gd && const_cast<GDManager*>(gd)->NeedToUpdateClient();
  if (eng::GameObject* go = updateClientButtonGO.get()) go->SetActive(update);
  if (eng::GameObject* go = reconnectButtonGO.get()) go->SetActive(!update);
}

void StartLoginFailedPanel::SetErrorMessage(const std::string& key) {
  errorMessageKey = key;
  if (eng::Text* t = errorMessageText.get()) t->SetText(LocalizationManager::GetLocale(key));
}

void StartLoginFailedPanel::OnReconnectButtonClick() {
  AppNeighbours::connection().ConnectAndLogin(true);
  Hide();
}

void StartLoginFailedPanel::OnUpdateClientButtonClick() {
  eng::Log::Info("OnUpdateClientButtonClick");
  UtilsCommon::OpenUpdateClientLink();
}

// ---- PolicyConfirmationPanel ----------------------------------------------------------------------

void PolicyConfirmationPanel::OnAcceptButtonClick() {
  std::function<void()> callback = std::move(acceptCallback);
  acceptCallback = nullptr;
  Run(callback, "PolicyConfirmationPanel accept");
  Hide();
}

void PolicyConfirmationPanel::OnDecline() { GuiNeighbours::quit().CloseApplication(); }

// ---- RateUsPanel ----------------------------------------------------------------------------------

void RateUsPanel::SetCallbacks(std::function<void()> onLowStars, std::function<void()> onLater,
                               std::function<void()> on5Stars) {
  onLowStarsRatesCallback = std::move(onLowStars);
  onLaterCallback = std::move(onLater);
  on5StarsCallback = std::move(on5Stars);
}

void RateUsPanel::Show() {
  BaseGUIPanel::Show();
  if (kvLogo) kvLogo->SetActive(true);
  if (zorLogo) zorLogo->SetActive(false);
}

void RateUsPanel::OnFrom1To4StarsButtonClick() {
  eng::Log::Info("OnFrom1To4StarsButtonClick");
  Run(onLowStarsRatesCallback, "RateUsPanel 1 to 4 stars");
  Hide();
}

void RateUsPanel::On5StarsButtonClick() {
  eng::Log::Info("On5StarsButtonClick");
  Run(on5StarsCallback, "RateUsPanel 5 stars");
  Hide();
}

void RateUsPanel::OnLaterButtonClick() {
  eng::Log::Info("OnLaterButtonClick");
  Run(onLaterCallback, "RateUsPanel later");
  Hide();
}

// ---- the start state's screens --------------------------------------------------------------------

void GuiStartScreens::ShowStartLoginFailedPanel(const std::string& errorKey) {
  GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
  StartLoginFailedPanel* panel = gui ? gui->Show<StartLoginFailedPanel>() : nullptr;
  if (!panel) {
    eng::Log::Error("No login-failed screen for: " + errorKey);
    return;
  }
  panel->SetErrorMessage(errorKey);
}

// ---- templates ------------------------------------------------------------------------------------

namespace {

using namespace PanelLayout;
namespace S = GuiStyle;

template <class T>
eng::RectTransform* Dialog(eng::World& world, T*& panel, const std::string& header, eng::Vector2 size) {
  panel = PanelRoot<T>(world);
  eng::RectTransform* window = Window(panel->transform(), size);
  Header(window, header, "headerText");
  return window;
}

template <class T>
eng::Button* DialogButton(eng::Transform* window, T* panel, const std::string& name, const std::string& key,
                          const eng::Color& color, float x, const char* method, void (T::*handler)()) {
  ButtonParts b = LocalizedButton(window, name, key, color, {x, S::kButtonBottom});
  b.button->onClick.AddPersistentListener(panel, method, handler);
  return b.button;
}

eng::Text* BodyText(eng::Transform* window, const std::string& name, float y, float height, float fontSize,
                    const eng::Color& color) {
  eng::RectTransform* box = Box(window, name + "Box", {0, 1}, {1, 1}, {.5f, 1}, {0, y}, {-2 * S::kWindowInset, height});
  return Label(box, name, fontSize, color, eng::TextAnchor::MiddleCenter);
}

TextLocalization* BodyKey(eng::Transform* window, const std::string& key, float y, float height) {
  eng::RectTransform* box = Box(window, "BodyBox", {0, 1}, {1, 1}, {.5f, 1}, {0, y}, {-2 * S::kWindowInset, height});
  return LocalizedLabel(box, "bodyText", key, S::kSmallFontSize, S::kBodyText);
}

}  // namespace

void RegisterStartPanelTemplates(eng::World& world) {
  RegisterPanelTemplate<StartLoginFailedPanel>(world, [&world] {
    StartLoginFailedPanel* p = nullptr;
    eng::RectTransform* w = Dialog(world, p, "start_login_failed_header", {1100, 640});
    p->errorMessageText = BodyText(w, "errorMessageText", -170, 200, S::kSmallFontSize, S::kBodyText);
    p->uIdText = BodyText(w, "uIdText", -390, 60, S::kCaptionFontSize, S::kNeutral);
    p->reconnectButtonGO =
        DialogButton(w, p, "ReconnectButton", "common_refresh", S::kConfirm, 0, "OnReconnectButtonClick",
                     &StartLoginFailedPanel::OnReconnectButtonClick)
            ->gameObject();
    p->updateClientButtonGO =
        DialogButton(w, p, "UpdateClientButton", "common_update", S::kCancel, 0, "OnUpdateClientButtonClick",
                     &StartLoginFailedPanel::OnUpdateClientButtonClick)
            ->gameObject();
    p->gameObject()->SetActive(false);
    return p->gameObject();
  });
  RegisterPanelTemplate<PolicyConfirmationPanel>(world, [&world] {
    PolicyConfirmationPanel* p = nullptr;
    eng::RectTransform* w = Dialog(world, p, "policy_header", {1100, 640});
    BodyKey(w, "policy_body", -170, 260);
    DialogButton(w, p, "DeclineButton", "policy_decline", S::kCancel, -210, "OnDecline", &PolicyConfirmationPanel::OnDecline);
    p->defaultSelectable = DialogButton(w, p, "AcceptButton", "policy_accept", S::kConfirm, 210, "OnAcceptButtonClick",
                                        &PolicyConfirmationPanel::OnAcceptButtonClick);
    p->gameObject()->SetActive(false);
    return p->gameObject();
  });
  RegisterPanelTemplate<RateUsPanel>(world, [&world] {
    RateUsPanel* p = nullptr;
    eng::RectTransform* w = Dialog(world, p, "rateus_header", {1300, 700});
    // The game's logo, and another project's that this game keeps hidden.
    auto logo = [&](const std::string& name, const std::string& text, const eng::Color& color) {
      eng::RectTransform* box = Box(w, name, {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -150}, {420, 110});
      BoxBack(box, "Back", color);
      Label(box, "Text", S::kTitleFontSize, S::kHeaderText, eng::TextAnchor::MiddleCenter)->SetText(text);
      return box->gameObject();
    };
    p->kvLogo = logo("kvLogo", "KORVESSA", S::kBar);
    p->zorLogo = logo("zorLogo", "", S::kInset);
    p->zorLogo->SetActive(false);
    BodyKey(w, "rateus_body", -290, 180);
    DialogButton(w, p, "LowStarsButton", "rateus_1_4_stars", S::kNeutral, -420, "OnFrom1To4StarsButtonClick",
                 &RateUsPanel::OnFrom1To4StarsButtonClick);
    p->defaultSelectable = DialogButton(w, p, "FiveStarsButton", "rateus_5_stars", S::kConfirm, 0, "On5StarsButtonClick",
                                        &RateUsPanel::On5StarsButtonClick);
    DialogButton(w, p, "LaterButton", "rateus_later", S::kCancel, 420, "OnLaterButtonClick", &RateUsPanel::OnLaterButtonClick);
    p->gameObject()->SetActive(false);
    return p->gameObject();
  });
}

}  // namespace game
