#pragma once
// `ServerManager`: the game's single connection to the game server, a component that lives for the
// whole run. It owns the request registry `protocol` (its send hook is SendRequest), the socket
// client of the current attempt (a new one for every attempt), the running connect-and-login attempt
// and the ping controller, and turns attempts and losses into its four events.
//
//   manager->ConnectAndLogin(true);                    // the start state, at start-up
//   manager->onConnectAndLoginSuccess().Add(...);      // or onConnectAndLoginFail(reason, allFailed)
//   manager->protocol().userStateRequest().Request(...);
//
// Frames: Update delivers the client's queued events (it runs in the client's queued mode), so
// every listener runs on the main thread inside Update. A replaced client, and the client of a
// failed attempt, are closed without a word: none of their events reaches the game.
//
// Attempts: while a host is being chosen (the hosts file may be downloading), an attempt runs or the
// automatic reconnect is under way,
// ConnectAndLogin logs "Already connecting to server!" and does nothing. Each attempt has a
// generation; the host choice, answers, failures and time-outs of an ended attempt do nothing. A
// loss during an attempt fails that attempt only; after a success, a loss with the idle or unknown
// reason pauses the game and asks for the automatic reconnect 1 s of real time later.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/net/game_client.h"
#include "game/core/action_holder.h"
#include "game/online/connection/connect_and_login_sequence.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/connection/reconnect_and_login_sequence.h"
#include "game/online/connection/server_host_params.h"
#include "game/online/protocol/protocol.h"
#include "game/online/requests/i_server_manager.h"
#include "game/online/requests/ping_controller.h"

namespace game {

/// The scene values of the connection manager.
struct ServerManagerSettings {
  HostType hostType = HostType::DEV;
  /// Every attempt goes to `customHostToConnect`; the hosts file is not used.
  bool connectToCustomHost = false;
  ServerHostParams customHostToConnect;
  /// Period of the TCP ping, s.
  float pingPeriodSeconds = 2.0f;
  /// Settings of each new socket client.
  eng::net::ClientOptions clientOptions;
  /// Time-outs of each connect-and-login attempt, s.
  float connectTimeout = 15.0f;
  float loginTimeout = 5.0f;
  float loadDictionariesTimeout = 15.0f;
  /// Delay from an idle or unknown loss to the automatic reconnect, s of real time.
  float reconnectDelay = 1.0f;
  /// Time-outs of each reconnect attempt, s.
  float reconnectConnectTimeout = 15.0f;
  float reconnectLoginTimeout = 5.0f;
};

class ServerManager : public eng::Component, public IServerManager {
 public:
  ServerManager() = default;
  ~ServerManager() override;

  /// Before the first frame: the settings and the neighbours (none may be null).
  void Configure(ServerManagerSettings settings, ConnectionNeighbours neighbours);
  /// Told when the automatic reconnect starts (1 s after an idle or unknown loss).
  std::function<void()> onReconnectDue;

  // ---- IServerManager ----
  Protocol& protocol() override { return protocol_; }
  bool IsServerInstanceConnected() const override { return serverInstance_ && serverInstance_->isConnected(); }
  bool udpWasInitializedSuccessfull() const override { return udpWasInitializedSuccessfull_; }
  bool IsUDPEnabled() const override { return isUDPEnabled_; }
  void SetUDPEnabled(bool udpEnabled) override;

  // ---- operations ----
  /// Starts one connect-and-login attempt; `clearLastSavedError` first clears the saved reason.
  void ConnectAndLogin(bool clearLastSavedError);
  /// Disconnects the current client when it is connected.
  void Disconnect();
  /// The send hook of `protocol`: drops the request unless the client is connected and logged in;
  /// UDP only when asked, initialised and enabled.
  void SendRequest(const std::string& command, const eng::net::TypedObject& params, bool useUdp);
  /// Makes and installs a new client; the previous one is closed silently.
  eng::net::GameClient& RenewServerInstance();
  eng::net::ConnectionSettings GetServerConfig() const { return ServerConfigOf(currentLoginHostParams_); }
  /// Records a failed host; true when every host of the selected cluster has now failed.
  bool CheckIfAllHostsWasFailed(const std::string& hostId);

  // ---- state ----
  eng::net::GameClient* serverInstance() const { return serverInstance_.get(); }
  bool isConnectingToServer() const { return isConnectingToServer_; }
  /// A host is being chosen for an attempt (the hosts file may be downloading).
  bool isChoosingHost() const { return isChoosingHost_; }
  bool isConnected() const { return isConnected_; }
  const ServerHostParams& currentLoginHostParams() const { return currentLoginHostParams_; }
  const std::optional<ServerHostParams>& failedLoginHostParams() const { return failedLoginHostParams_; }
  const std::vector<std::string>& allFailedHostsIds() const { return allFailedHostsIds_; }
  /// Made on the first frame.
  PingController* pingController() const { return pingController_.get(); }
  const ServerManagerSettings& settings() const { return settings_; }
  /// The neighbours given to Configure.
  const ConnectionNeighbours& neighbours() const { return neighbours_; }
  /// The `clusterName` of the cluster the host choice selected; empty before one is selected.
  std::string selectedClusterName() const { return neighbours_.hosts ? neighbours_.hosts->selectedClusterName() : std::string(); }
  /// The reason of the last failed connect-and-login attempt (empty after a clearing ConnectAndLogin).
  std::string lastSavedConnectErrorReason() const { return ConnectAndLoginSequence::lastSavedConnectErrorReason(); }
  /// The automatic reconnect under way; null when none.
  ReconnectAndLoginSequence* reconnectSequence() const { return reconnectSequence_.get(); }

  // ---- events (raised through SafeCall) ----
  eng::Event<>& onConnectAndLoginSuccess() { return onConnectAndLoginSuccess_; }
  eng::Event<std::string, bool>& onConnectAndLoginFail() { return onConnectAndLoginFail_; }
  eng::Event<std::string>& onConnectionLost() { return onConnectionLost_; }
  eng::Event<bool>& onReconnectAndLoginSuccess() { return onReconnectAndLoginSuccess_; }

  /// The end of an automatic reconnect that logged in again.
  void OnReconnectAndLoginSuccess(bool canContinueBattle);

  // ---- component ----
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void ConnectAndLoginPrivate(const ServerHostParams& host);
  void RunAttempt(std::uint64_t generation);
  void OnConnectAndLoginSuccess(std::uint64_t generation);
  void OnConnectAndLoginFail(std::uint64_t generation, const std::string& reason);
  void OnConnectionLost(const eng::net::ConnectionLostEvent& e);
  void OnUdpInit(const eng::net::UdpInitEvent& e);
  void OnExtensionResponse(const eng::net::ExtensionResponseEvent& e);
  /// Closes a client without any of its events reaching the game.
  static void CloseSilently(std::unique_ptr<eng::net::GameClient> client);
  void EndAttempt();
  void StartReconnect();

  ServerManagerSettings settings_;
  ConnectionNeighbours neighbours_;
  Protocol protocol_;
  std::unique_ptr<eng::net::GameClient> serverInstance_;
  std::shared_ptr<ConnectAndLoginSequence> sequence_;
  std::unique_ptr<PingController> pingController_;
  ServerHostParams currentLoginHostParams_;
  std::optional<ServerHostParams> failedLoginHostParams_;
  std::vector<std::string> allFailedHostsIds_;
  bool isConnectingToServer_ = false;
  bool isChoosingHost_ = false;
  bool isConnected_ = false;
  bool isUDPEnabled_ = false;
  bool udpWasInitializedSuccessfull_ = false;
  bool reconnectPending_ = false;
  /// Generation of the newest attempt; callbacks carry theirs and do nothing when it is not this.
  std::uint64_t generation_ = 0;
  std::shared_ptr<ActionHolder> reconnectTimer_;
  std::shared_ptr<ReconnectAndLoginSequence> reconnectSequence_;
  eng::Event<> onConnectAndLoginSuccess_;
  eng::Event<std::string, bool> onConnectAndLoginFail_;
  eng::Event<std::string> onConnectionLost_;
  eng::Event<bool> onReconnectAndLoginSuccess_;
};

}  // namespace game
