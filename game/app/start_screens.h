#pragma once
// The screens before the garage.
//
// `StartCanvas`: the start scene's root canvas. Enabled, it is kept across scene changes and
// listens to the states' entries; entering the garage state (or a state derived from it) destroys
// it, with the screens under it. Entering any other state (the ride, a popup state) keeps it.
//
// `StartLoginFailedPanel`: shown when every host of the chosen cluster failed at start-up. It shows
// the failure's localised reason (a key without a text shows as the key), "uId: " and the user id
// (the account's login: masked to "****" and its last four characters unless the developer switch
// is on), and either the update button (this build is below the hosts file's minimum build) or the
// reconnect button, never both. Reconnect starts a new attempt that clears the saved reason and
// hides the screen; update opens the game's store page.
//
// `PolicyConfirmationPanel` (accept runs the callback once, decline quits) and `RateUsPanel` (1 to
// 4 stars, 5 stars or later, each running its callback) are ready for a caller; no screen opens
// them.
//
// `GuiStartScreens`: the start state's screens through the panel registry. Main thread only.
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/app/app_neighbours.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/base_gui_panel.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class BaseState;

class StartCanvas : public BaseCanvas {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnEnterToNewState(BaseState* state);
};

class StartLoginFailedPanel : public BaseGUIPanel {
 public:
  eng::Ref<eng::Text> errorMessageText;
  eng::Ref<eng::Text> uIdText;
  eng::Ref<eng::GameObject> updateClientButtonGO;
  eng::Ref<eng::GameObject> reconnectButtonGO;
  /// The reason key set last.
  std::string errorMessageKey;

  void Show() override;
  /// Keeps the key and shows its text.
  void SetErrorMessage(const std::string& key);
  void OnConnectAndLoginSuccess() { Hide(); }
  void OnReconnectButtonClick();
  void OnUpdateClientButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("errorMessageText", &StartLoginFailedPanel::errorMessageText);
    v("uIdText", &StartLoginFailedPanel::uIdText);
    v("updateClientButtonGO", &StartLoginFailedPanel::updateClientButtonGO);
    v("reconnectButtonGO", &StartLoginFailedPanel::reconnectButtonGO);
  }
};

class PolicyConfirmationPanel : public BaseGUIPanel {
 public:
  std::function<void()> acceptCallback;
  void SetupPanel(std::function<void()> onAccept) { acceptCallback = std::move(onAccept); }
  /// Runs the callback (logged if it throws), forgets it and hides.
  void OnAcceptButtonClick();
  /// Quits the application.
  void OnDecline();
};

class RateUsPanel : public BaseGUIPanel {
 public:
  eng::Ref<eng::GameObject> kvLogo;
  eng::Ref<eng::GameObject> zorLogo;
  std::function<void()> onLowStarsRatesCallback;
  std::function<void()> onLaterCallback;
  std::function<void()> on5StarsCallback;

  void SetCallbacks(std::function<void()> onLowStars, std::function<void()> onLater, std::function<void()> on5Stars);
  void Show() override;
  void OnFrom1To4StarsButtonClick();
  void On5StarsButtonClick();
  void OnLaterButtonClick();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("kvLogo", &RateUsPanel::kvLogo);
    v("zorLogo", &RateUsPanel::zorLogo);
  }
};

/// Shows `StartLoginFailedPanel` through the registry and hands it the key; without a registry
/// or template the failure is logged.
class GuiStartScreens final : public IStartScreens {
 public:
  void ShowStartLoginFailedPanel(const std::string& errorKey) override;
};

/// The templates of the four start screens.
void RegisterStartPanelTemplates(eng::World& world);

}  // namespace game
