#pragma once
// `ReconnectEventController`: obeys the server's "force_reconnect_event". It sets the host the next
// host choice must return (the current host, or the one after it in the cluster when the event asks
// for another server), waits until the player is out of a ride unless the event says "immediate",
// then disconnects and runs an ordinary connect-and-login; after its success the target is cleared
// and the game director sends the player to the garage or reloads it.
//
//   ReconnectEventController forced(manager, hosts, appStates, director);
//   forced.Initialize();   // subscribes the event on the manager's protocol
//
// Waits run on real time on the main-thread scheduler (0.1 s before and after the disconnect).
// Main thread only.
#include <memory>

#include "engine/core/event.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/protocol/protocol.h"

namespace game {

class ServerManager;

/// Whether the application is in a ride state, and its state changes.
class IAppStateWatch {
 public:
  virtual ~IAppStateWatch() = default;
  /// The current state is the ride state or one derived from it.
  virtual bool isInRideState() const = 0;
  /// Raised after each change of state.
  virtual eng::Event<>& onEnterToNewState() = 0;
};

class ReconnectEventController {
 public:
  ReconnectEventController(ServerManager& serverManager, IHostChooser& hosts, IAppStateWatch& states,
                           IConnectionDirector& director);
  ~ReconnectEventController();
  ReconnectEventController(const ReconnectEventController&) = delete;
  ReconnectEventController& operator=(const ReconnectEventController&) = delete;

  /// Subscribes "force_reconnect_event".
  void Initialize();
  /// Runs the handler as if the server had sent the event (a developer hook).
  void SimulateForcedReconnectEvent(std::shared_ptr<Protocol::ForceReconnectProxy> event);
  /// Waiting for the player to leave the ride.
  bool isWaitingForRideEnd() const { return waiting_; }

 private:
  void OnForceReconnect(std::shared_ptr<Protocol::ForceReconnectProxy> event);
  void OnEnterToNewState();
  void StartReconnect();
  void OnForcedReconnectDone();

  ServerManager& m_serverManager;
  IHostChooser& hosts_;
  IAppStateWatch& states_;
  IConnectionDirector& m_gdManager;
  bool waiting_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
