#pragma once
// The garage home's top bar and the money counter.
//
// `MainTopPanel` shows the player's wallet, name, rating and avatar and the membership state
// (verified indicators for a verified membership, the verification indicators for an active but
// unverified one), following the account events while enabled (each handler removed before it is
// added, and the current value shown at once). Its buttons lead to the store, the free-money
// screen, the player-name screen, the membership verification message and, with the developer
// switch on, the server test screen; a screen this build does not have is noted in the log. The
// cheats button stays hidden; the cloud button shows when the identity provider wants a cloud
// indicator and cloud saving is unconfirmed or unavailable. `PlayCupsAnimation` plays the
// "CupsNotEnough" state of the cups mark's animator (when a car's cups price is not met).
//
// `MoneySubpanel` shows both amounts and opens the store's gems section. Main thread only.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/animator.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace game {

class DB;
class GDManager;
class GUIManager;

class MainTopPanel : public BaseGUIPanel {
 public:
  eng::Ref<eng::Text> softCurrencyText;
  eng::Ref<eng::Text> hardCurrencyText;
  eng::Ref<eng::Text> userNameText;
  eng::Ref<eng::Text> ratingText;
  eng::Ref<eng::RawImage> avatarImage;
  eng::Ref<eng::GameObject> cloudPanelGO;
  eng::Ref<eng::GameObject> cheatsButtonGO;
  eng::Ref<eng::GameObject> networkButtonGO;
  std::vector<eng::Ref<eng::GameObject>> membershipIndicatorsGO;
  std::vector<eng::Ref<eng::GameObject>> membershipNotVerifyedIndicatorsGO;
  eng::Ref<eng::Animator> cupAnimator;

  /// The animator state `PlayCupsAnimation` plays.
  static constexpr const char* kCupsNotEnoughState = "CupsNotEnough";

  /// The identity provider wants a cloud indicator and cloud saving is unconfirmed or unavailable.
  static bool ShouldShowCloudButton();

  void OnBuyIAPsButtonClick();
  void OnFreeMoneyButtonClick();
  void OnSettingsButtonClick();
  void OnPlayerNameOrAvatarClick();
  void OnBattlePassButtonClick();
  void OnNetworkButtonClick();
  void OnMembershipVerificationButtonClick();
  void OnCloudButtonClick();
  void OnUserLevelClick();
  void OnDecalsButtonClick() {}
  void OnRatingChanged(int rating);
  void PlayCupsAnimation();

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_gdManager", &MainTopPanel::m_gdManager);
    v("m_dbManager", &MainTopPanel::m_dbManager);
    v("m_guiManager", &MainTopPanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void Subscribe(bool add);
  void ShowMoney();
  void ShowName(std::string name);
  void ShowAvatar(int iconDictId);
  void ShowMembership(bool wasActive, bool isActive);
  void RefreshCloudButton();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
};

class MoneySubpanel : public eng::Component {
 public:
  eng::Ref<eng::Text> hardMoneyText;
  eng::Ref<eng::Text> softMoneyText;

  void OnMoneyButtonClick();
  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("hardMoneyText", &MoneySubpanel::hardMoneyText);
    v("softMoneyText", &MoneySubpanel::softMoneyText);
    v("m_gdManager", &MoneySubpanel::m_gdManager);
    v("m_guiManager", &MoneySubpanel::m_guiManager);
  }

 private:
  void Show(int);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
};

}  // namespace game
