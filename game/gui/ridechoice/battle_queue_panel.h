#pragma once
// `BattleQueuePanel`: the matchmaking screen of the league battle. Show fills the player's card
// (name, rating, avatar, car name and level, a photo of the car taken in the off-screen studio about
// a second later) and an unknown opponent, and listens, while enabled, to the director's protocol:
// the enter answer (a refusal closes the screen), the enter timeout (closes it), the leave answer
// (closes it whatever it says) and "battle_start_event", which names the track and the opponent and
// photographs the opponent's car. The close button and the back key send "leave_queue_request" while
// the director counts the player as queued (the answer clears that), and otherwise close at once.
// The first-battle tutorial hides the close button (SetTutorialState) until the screen is made
// anew. Disabling it in the garage returns to the garage home; the game director, not this screen,
// starts the ride.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/image/texture2d.h"
#include "engine/math/vector3.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/online/protocol/protocol.h"

namespace eng {
class GameObject;
}

namespace game {

class DB;
class GDManager;
class GUIManager;
class ServerManager;
class SettingsManager;
class TextLocalizationWithParams;

class BattleQueuePanel : public BaseGUIPanel {
 public:
  BattleQueuePanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> leagueNameText, trackNameText;
  eng::Ref<eng::Text> playerNameText, playerPointsText;
  eng::Ref<eng::RawImage> playerAvatarImage, enemyAvatarImage;
  eng::Ref<eng::Text> playerCarNameText, enemyCarNameText;
  eng::Ref<TextLocalizationWithParams> playerCarLevelTextLoc, enemyCarLevelTextLoc;
  eng::Ref<eng::Text> enemyNameText;
  std::vector<eng::Ref<eng::GameObject>> enemyUnknownGOs, enemyKnownGOs;
  eng::Ref<eng::GameObject> exitFromQueueButtonGO;
  eng::Ref<eng::RawImage> playerCarRawImage, enemyCarRawImage;
  std::shared_ptr<eng::Texture2D> playerCarPhotoTexture, enemyCarPhotoTexture;
  eng::Ref<eng::GameObject> playerCarRendererTemplate, enemyCarRendererTemplate;
  eng::Vector3 spawnPlayerCarRendererPosition{-100, -100, 0};
  eng::Vector3 spawnEnemyCarRendererPosition{100, -100, 0};
  eng::Ref<eng::GameObject> picturesInstancesHolder;

  void Show() override;
  void OnGlobalBackButtonClick() override { OnCloseButtonClick(); }
  void OnDisable() override;
  /// The first-battle tutorial: the close button is hidden.
  void SetTutorialState();
  void OnCloseButtonClick();

  void OnEnterQueueSuccess(std::shared_ptr<Protocol::EnterQueueResultProxy> result);
  void OnEnterQueueFail();
  void OnLeaveQueueResponce(std::shared_ptr<Protocol::SuccessProxy> result);
  void OnBattleStartEvent(std::shared_ptr<Protocol::BattleInfoProxy> info);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("leagueNameText", &BattleQueuePanel::leagueNameText);
    v("trackNameText", &BattleQueuePanel::trackNameText);
    v("playerNameText", &BattleQueuePanel::playerNameText);
    v("playerPointsText", &BattleQueuePanel::playerPointsText);
    v("playerAvatarImage", &BattleQueuePanel::playerAvatarImage);
    v("enemyAvatarImage", &BattleQueuePanel::enemyAvatarImage);
    v("playerCarNameText", &BattleQueuePanel::playerCarNameText);
    v("enemyCarNameText", &BattleQueuePanel::enemyCarNameText);
    v("playerCarLevelTextLoc", &BattleQueuePanel::playerCarLevelTextLoc);
    v("enemyCarLevelTextLoc", &BattleQueuePanel::enemyCarLevelTextLoc);
    v("enemyNameText", &BattleQueuePanel::enemyNameText);
    v("exitFromQueueButtonGO", &BattleQueuePanel::exitFromQueueButtonGO);
    v("playerCarRawImage", &BattleQueuePanel::playerCarRawImage);
    v("enemyCarRawImage", &BattleQueuePanel::enemyCarRawImage);
    v("playerCarRendererTemplate", &BattleQueuePanel::playerCarRendererTemplate);
    v("enemyCarRendererTemplate", &BattleQueuePanel::enemyCarRendererTemplate);
    v("m_settingsManager", &BattleQueuePanel::m_settingsManager);
    v("m_serverManager", &BattleQueuePanel::m_serverManager);
    v("m_gdManager", &BattleQueuePanel::m_gdManager);
    v("m_dbManager", &BattleQueuePanel::m_dbManager);
    v("m_guiManager", &BattleQueuePanel::m_guiManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  /// The protocol the director queues on (the connection's in the game).
  Protocol* protocol() const;
  void Subscribe(bool add);
  void FillPlayer();
  void SetEnemyKnown(bool known);
  void OnProtocolDestroying() { subscribed_ = nullptr; }

  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<ServerManager> m_serverManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
  /// The protocol subscribed to, so that the handlers leave the one they joined.
  Protocol* subscribed_ = nullptr;
};

}  // namespace game
