#pragma once
// The first state after the root: connects and logs in, then goes to the garage. While some host
// of the cluster is untried, a failed attempt is retried 0.1 s of real time later, keeping the
// saved connect error; once every host failed, the login-failed panel shows the saved reason and
// the state waits.
#include <string>

#include "game/core/states/base_state.h"

namespace game {

class IConnectAndLogin;

class StartState : public BaseState {
 public:
  void OnInit() override;
  void OnEnter() override;

  /// Sets the screen to never sleep (no callers).
  static void GlobalInitialization();

 private:
  void OnConnectAndLoginSuccess();
  void OnConnectAndLoginFail(std::string reason, bool allHostsFailed);
  void RetryConnectAndLogin();
  void GoToGarage();

  IConnectAndLogin* m_serverManager = nullptr;
};

}  // namespace game
