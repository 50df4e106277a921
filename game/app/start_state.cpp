/*
 * Brings the player from launch to the garage by way of the login. OnEnter subscribes to the two
 * login results and starts an attempt; success leads to GoToGarage, while failure either schedules
 * RetryConnectAndLogin or shows the panel. A connection that is already up skips all of this.
 */
#include "game/app/start_state.h"

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/app/app_neighbours.h"
#include "game/app/garage_state.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"

namespace game {
namespace {

// The frame's wait moves the change out of the OnEnter or login event that asked for it.
eng::Routine GoToGarageRoutine() {
  co_await eng::NextFrame{};
  States::Change<GarageState>();
}

}  // namespace

void StartState::GlobalInitialization() {}

void StartState::OnInit() { m_serverManager = &AppNeighbours::connection(); }

void StartState::OnEnter() {
  BaseState::OnEnter();
  m_serverManager = &AppNeighbours::connection();
  if (m_serverManager->isConnected()) {
    GoToGarage();
    return;
  }
  auto& success = m_serverManager->onConnectAndLoginSuccess();
  auto& fail = m_serverManager->onConnectAndLoginFail();
  // Removing before adding keeps one subscription each when the state is entered again. Both are
  // in place before ConnectAndLogin, so a result raised within that call is not missed.
  success.Remove(this, &StartState::OnConnectAndLoginSuccess);
  success.Add(this, &StartState::OnConnectAndLoginSuccess);
  fail.Remove(this, &StartState::OnConnectAndLoginFail);
  fail.Add(this, &StartState::OnConnectAndLoginFail);
  m_serverManager->ConnectAndLogin(true);
}

void StartState::GoToGarage() { StartCoroutine(GoToGarageRoutine()); }

void StartState::OnConnectAndLoginSuccess() {
  eng::Log::Info("StartState.OnConnectAndLoginSuccess");
  // Without this, a later login would send the player to the garage again.
  m_serverManager->onConnectAndLoginSuccess().Remove(this, &StartState::OnConnectAndLoginSuccess);
  GoToGarage();
}

void StartState::OnConnectAndLoginFail(std::string /*reason*/, bool allHostsFailed) {
  eng::Log::Error("OnConnectAndLoginFail");
  if (allHostsFailed) {
    AppNeighbours::startScreens().ShowStartLoginFailedPanel(m_serverManager->lastSavedConnectErrorReason());
    return;
  }
  TimeHelper::AddCallback(0.1f, this, &StartState::RetryConnectAndLogin);
}

void StartState::RetryConnectAndLogin() { m_serverManager->ConnectAndLogin(false); }

}  // namespace game
