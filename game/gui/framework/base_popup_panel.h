#pragma once
// `BasePopupPanel`: the one reusable modal dialog, a header, a message and a row of one to three
// buttons cloned from three button templates (yellow for cancel-like actions, green for confirming
// ones, green with a price and a gems or coins icon). Callers get it from the registry
// (`GetPanel<BasePopupPanel>()` or `Show`) and call one show operation; each fills the dialog,
// moves it on top, activates it (the base `Show` is not run, so `onShowPanel` is not raised) and
// decides what the back key does; its first button is selected (Enter, Space and pad A press it).
// Every button first hides the dialog, then runs its callback
// through the safe call. A show replaces an open dialog's content: its buttons are destroyed (gone at
// the end of the frame, inert at once) and their callbacks never run.
//
// Header and message arguments named "...Key" are localisation keys; a text that is not a key of
// the table shows as it is. Callbacks may be empty. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/text_localization.h"

namespace eng {
class GameObject;
}

namespace game {

class GUIManager;

class BasePopupPanel : public BaseGUIPanel {
 public:
  using Callback = std::function<void()>;

  eng::Ref<TextLocalization> headerTextLocale;
  eng::Ref<TextLocalization> messageTextLocale;
  /// Holds the current buttons; emptied on every show.
  eng::Ref<eng::GameObject> buttonsParent;
  eng::Ref<eng::GameObject> yellowButtonGO;
  eng::Ref<eng::GameObject> greenButtonGO;
  /// Has children "gemsIcon" and "coinsIcon".
  eng::Ref<eng::GameObject> greenWithCostButtonGO;
  /// Run after the dialog hides on the back key (spelled so).
  Callback onGlobalEcapeButtonClickCallback;

  /// Green "common_ok"; the back key hides and runs okCallback.
  void ShowMessage(const std::string& headerKey, const std::string& messageKey, Callback okCallback);
  /// Green button1; green button2 only when its key is not empty; back key "hide only": it hides
  /// the dialog and runs neither callback.
  void ShowMessage(const std::string& headerKey, const std::string& messageKey, const std::string& button1NameKey,
                   Callback button1Callback, const std::string& button2NameKey, Callback button2Callback);
  /// Ready texts; green "common_ok"; the back key hides and runs okCallback.
  void ShowMessageLocalized(const std::string& headerText, const std::string& messageText, Callback okCallback);
  void ShowNoVideoAdsMessage(Callback okCallback);
  void ShowSyncIsNotAvailableMessage(Callback okCallback);
  void ShowNotEnoughCupsWarning(int delta);
  /// Header "dialogs_buy_item" (upper case from then on), the question, yellow cancel and the green
  /// price button showing `itemCost` with the gems icon when `isHardMoney`, else the coins icon.
  void ShowBuyConfirmation(const std::string& questionText, const std::string& itemCost, bool isHardMoney,
                           Callback cancelCallback, Callback okCallback);
  void ShowUnlockConfirmation(const std::string& itemName, const std::string& unlockCost, Callback cancelCallback,
                              Callback okCallback);
  /// The shortfall in coins (`needSoftCurrency`) or gems: cancel; free coins while a rewarded
  /// video is ready (coins only); buy, which opens the store at COINS or GEMS.
  void ShowNotEnoughMoneyWarning(int moneyCount, bool needSoftCurrency, Callback cancelCallback,
                                 Callback freeMoneyCallback, Callback okCallback);
  void ShowCloseApplicationConfirmation();
  void ShowSaveOnCloudConfirmation(Callback cancelCallback, Callback okCallback);
  /// Refuses the back key: it passes on to older panels.
  void SelectLocalOrCloudProfile(Callback onLocalProfileSelected, Callback onCloudProfileSelected);
  void ShowCloseTutorialConfirmation(Callback okCallback, Callback cancellCallback);

  void OnGlobalBackButtonClick() override;
  /// Clones a template as the last button, labelled by key, hiding the dialog then calling back.
  eng::GameObject* AddButton(eng::GameObject* buttonTemplate, const std::string& labelKey, Callback callback);
  void HideButtonTemplates();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_guiManager", &BasePopupPanel::m_guiManager);
    v("headerTextLocale", &BasePopupPanel::headerTextLocale);
    v("messageTextLocale", &BasePopupPanel::messageTextLocale);
    v("buttonsParent", &BasePopupPanel::buttonsParent);
    v("yellowButtonGO", &BasePopupPanel::yellowButtonGO);
    v("greenButtonGO", &BasePopupPanel::greenButtonGO);
    v("greenWithCostButtonGO", &BasePopupPanel::greenWithCostButtonGO);
  }

 protected:
  void InjectDependencies() override { DI::DependencyInjector::MakeDependenciesInjected(this); }

 private:
  struct Line {
    std::string text;
    bool isKey;
  };
  struct ButtonSpec {
    eng::GameObject* buttonTemplate;
    std::string labelKey;
    Callback callback;
  };
  /// The steps every show shares; returns the new buttons in order.
  std::vector<eng::GameObject*> Present(const Line& header, const Line& message, std::vector<ButtonSpec> buttons,
                                        Callback backCallback, bool takesBackKey);
  static void SetLine(TextLocalization* target, const Line& line);

  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
