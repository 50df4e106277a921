#pragma once
// Small pieces of the garage home:
//   `LeaderboardButtonSubpanel`  the rating leaderboard's button: hides itself when it starts while
//                                the platform's leaderboards are off, and opens the current
//                                season's leaderboard when pressed;
//   `ChatSubPanel`               a place held for a chat box (a message text and an input field):
//                                enabling it empties the message; sending does nothing.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"

namespace game {

class GDManager;

class LeaderboardButtonSubpanel : public eng::Component {
 public:
  void Start() override;
  void OnLeaderboardButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("m_gdManager", &LeaderboardButtonSubpanel::m_gdManager);
  }

 private:
  DI::Dependency<GDManager> m_gdManager;
};

class ChatSubPanel : public eng::Component {
 public:
  eng::Ref<eng::Text> messageText;
  eng::Ref<eng::InputField> inputField;

  void OnEnable() override;
  void OnSendButtonClick() {}

  template <class V>
  static void Fields(V& v) {
    v("messageText", &ChatSubPanel::messageText);
    v("inputField", &ChatSubPanel::inputField);
  }
};

}  // namespace game
