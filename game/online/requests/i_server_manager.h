#pragma once
// What the ping controller needs of the game's connection manager (ServerManager implements it): the
// protocol, whether the socket client exists and is connected, and the UDP switch.
#include "game/online/protocol/protocol.h"

namespace game {

class IServerManager {
 public:
  virtual ~IServerManager() = default;

  /// The request registry, whose send hook is the connection manager's SendRequest.
  virtual Protocol& protocol() = 0;
  /// A socket client exists and is connected.
  virtual bool IsServerInstanceConnected() const = 0;
  /// A client initialised UDP since the last connect-and-login.
  virtual bool udpWasInitializedSuccessfull() const = 0;
  /// Requests that ask for UDP may use it.
  virtual bool IsUDPEnabled() const = 0;
  /// Switches UDP use and tells the server with "set_udp_enabled_request".
  virtual void SetUDPEnabled(bool udpEnabled) = 0;
};

}  // namespace game
