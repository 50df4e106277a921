/*
 * Carries out a reconnect ordered by the server: it fixes the target host, waits for a ride to end
 * if needed, then disconnects and logs in again through ServerManager. The event handler either
 * subscribes to state changes or goes straight to StartReconnect, and both ways end in
 * OnForcedReconnectDone after a successful login. The target host stays set until that success.
 */
#include "game/online/connection/reconnect_event_controller.h"

#include <utility>

#include "engine/core/log.h"
#include "game/core/time_helper.h"
#include "game/online/connection/server_manager.h"

namespace game {

ReconnectEventController::ReconnectEventController(ServerManager& serverManager, IHostChooser& hosts,
                                                   IAppStateWatch& states, IConnectionDirector& director)
    : m_serverManager(serverManager), hosts_(hosts), states_(states), m_gdManager(director) {}

// The events belong to other objects, so handlers still registered here would be called on a
// destroyed controller. The manager and the state watch must therefore outlive it.
ReconnectEventController::~ReconnectEventController() {
  *alive_ = false;
  m_serverManager.protocol().forceReconnectEvent().onGetResponce().Remove(this, &ReconnectEventController::OnForceReconnect);
  states_.onEnterToNewState().Remove(this, &ReconnectEventController::OnEnterToNewState);
  m_serverManager.onConnectAndLoginSuccess().Remove(this, &ReconnectEventController::OnForcedReconnectDone);
}

void ReconnectEventController::Initialize() {
  auto event = m_serverManager.protocol().forceReconnectEvent().onGetResponce();
  // Removing first keeps a single registration when Initialize is called again.
  event.Remove(this, &ReconnectEventController::OnForceReconnect);
  event.Add(this, &ReconnectEventController::OnForceReconnect);
}

void ReconnectEventController::SimulateForcedReconnectEvent(std::shared_ptr<Protocol::ForceReconnectProxy> event) {
  OnForceReconnect(std::move(event));
}

void ReconnectEventController::OnForceReconnect(std::shared_ptr<Protocol::ForceReconnectProxy> event) {
  // A null event reads as neither flag set: same host, and wait for the ride to end.
  const bool immediate = event && event->immediate;
  const bool toAnotherServer = event && event->toAnotherServer;
  const ServerHostParams current = m_serverManager.currentLoginHostParams();
  hosts_.SetHostToReconnect(toAnotherServer ? hosts_.NextHostAfter(current) : current);
  if (!immediate && states_.isInRideState()) {
    // A second event during the wait replaces the target host but does not add a second handler.
    states_.onEnterToNewState().Remove(this, &ReconnectEventController::OnEnterToNewState);
    states_.onEnterToNewState().Add(this, &ReconnectEventController::OnEnterToNewState);
    waiting_ = true;
    return;
  }
  StartReconnect();
}

void ReconnectEventController::OnEnterToNewState() {
  // Moving from one ride state to another keeps the wait going.
  if (states_.isInRideState()) return;
  states_.onEnterToNewState().Remove(this, &ReconnectEventController::OnEnterToNewState);
  waiting_ = false;
  StartReconnect();
}

// The two delayed steps capture a raw this, so each checks the weak alive_ first; it expires when
// the controller is destroyed.
void ReconnectEventController::StartReconnect() {
  std::weak_ptr<bool> alive = alive_;
  TimeHelper::AddCallback(0.1f, std::function<void()>([this, alive] {
    if (alive.expired()) return;
    m_serverManager.Disconnect();
    TimeHelper::AddCallback(0.1f, std::function<void()>([this, alive] {
      if (alive.expired()) return;
      m_serverManager.onConnectAndLoginSuccess().Remove(this, &ReconnectEventController::OnForcedReconnectDone);
      m_serverManager.onConnectAndLoginSuccess().Add(this, &ReconnectEventController::OnForcedReconnectDone);
      // Passing false keeps the last saved connect error. If this login fails, the success handler
      // and the target host both remain for a later login.
      m_serverManager.ConnectAndLogin(false);
    }));
  }));
}

void ReconnectEventController::OnForcedReconnectDone() {
  // Cleared so that later host choices follow the usual order again.
  hosts_.SetHostToReconnect(std::nullopt);
  m_serverManager.onConnectAndLoginSuccess().Remove(this, &ReconnectEventController::OnForcedReconnectDone);
  m_gdManager.ForcedGoToGarageOrReload();
}

}  // namespace game
