/*
 * Owns the socket client and drives its life: host choice, login, pings, loss and automatic
 * reconnect. ConnectAndLogin leads through the host chooser and the user identity to a
 * ConnectAndLoginSequence, whose result comes back to the success or fail handler. A later loss
 * for the idle or unknown reason starts a ReconnectAndLoginSequence instead. generation_ marks the
 * current login attempt so that late answers of an older one are ignored, and three flags keep
 * attempts from overlapping. Update has to be called regularly, since it pumps the client.
 */
#include "game/online/connection/server_manager.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "engine/net/client_events.h"
#include "game/core/time_helper.h"
#include "game/physics/extensions.h"

namespace game {

// Sequences are abandoned first because they remove their listeners from the client, which must
// still exist then. The timer goes too, as its callback captures this.
ServerManager::~ServerManager() {
  if (sequence_) sequence_->Abandon();
  if (reconnectSequence_) reconnectSequence_->Abandon();
  if (reconnectTimer_) TimeHelper::RemoveCallback(reconnectTimer_);
  CloseSilently(std::move(serverInstance_));
}

void ServerManager::Configure(ServerManagerSettings settings, ConnectionNeighbours neighbours) {
  settings_ = std::move(settings);
  neighbours_ = neighbours;
}

// Requests made on protocol_ reach the socket through this hook.
void ServerManager::Awake() {
  protocol_.onRequestSend = {this, &ServerManager::SendRequest};
}

void ServerManager::Start() { pingController_ = std::make_unique<PingController>(*this); }

void ServerManager::Update() {
  // The pump may replace the client from inside a listener; the old one then delivers nothing more.
  if (serverInstance_) serverInstance_->Pump();
}

void ServerManager::OnApplicationQuit() { Disconnect(); }

void ServerManager::OnDestroy() {
  if (pingController_) pingController_->StopPing();
}

void ServerManager::ConnectAndLogin(bool clearLastSavedError) {
  // The flags cover host choice, a running login, and the whole time from a loss to a successful
  // reconnect. A refused call only logs: neither the success nor the fail event is raised for it.
  if (isConnectingToServer_ || isChoosingHost_ || reconnectPending_) {
    eng::Log::Error("Already connecting to server!");
    return;
  }
  if (clearLastSavedError) ConnectAndLoginSequence::lastSavedConnectErrorReason().clear();
  udpWasInitializedSuccessfull_ = false;
  if (settings_.connectToCustomHost) {
    eng::Log::Warning("Connecting to custom host!");
    ConnectAndLoginPrivate(settings_.customHostToConnect);
    return;
  }
  isChoosingHost_ = true;
  const std::uint64_t generation = ++generation_;
  // The last failed host is passed along so that the choice can move on to the next one in the
  // cluster.
  neighbours_.hosts->GetHostAsync(settings_.hostType, failedLoginHostParams_,
                                  [this, generation](const ServerHostParams& host) {
                                    // Drops an answer that belongs to an older call, and also a
                                    // repeated answer, since the first one clears isChoosingHost_.
                                    if (generation != generation_ || !isChoosingHost_) return;
                                    isChoosingHost_ = false;
                                    ConnectAndLoginPrivate(host);
                                  });
}

void ServerManager::ConnectAndLoginPrivate(const ServerHostParams& host) {
  eng::Log::Info("ConnectAndLoginPrivate hostId=" + host.id + ", address=" + host.serverUrl +
                 ", port=" + std::to_string(host.tcpPort));
  currentLoginHostParams_ = host;
  RenewServerInstance();
  isConnectingToServer_ = true;
  isConnected_ = false;
  // The new number makes callbacks of the previous attempt stale before its sequence is abandoned.
  const std::uint64_t generation = ++generation_;
  if (sequence_) sequence_->Abandon();
  sequence_ = ConnectAndLoginSequence::Make(protocol_, neighbours_);
  sequence_->connectTimeout = settings_.connectTimeout;
  sequence_->loginTimeout = settings_.loginTimeout;
  sequence_->loadDictionariesTimeout = settings_.loadDictionariesTimeout;
  IUserIdentity& identity = *neighbours_.identity;
  if (identity.isInitialized()) {
    eng::Log::Info("!!!!! userIdProvider=" + identity.typeName() + ", userId=" + MaskUserId(identity.userId()));
    RunAttempt(generation);
    return;
  }
  const eng::HandlerKey key = eng::HandlerKey::Of(0x1D, this);
  // The key is the same for each attempt of this manager, so a newer attempt replaces a handler
  // still waiting for the identity. isConnectingToServer_ is already true during that wait, and
  // further ConnectAndLogin calls are refused.
  identity.onInitializationFinished().Remove(key);
  identity.onInitializationFinished().Add(key, [this, generation, key] {
    neighbours_.identity->onInitializationFinished().Remove(key);
    RunAttempt(generation);
  });
}

// May run long after the attempt was set up, when the identity becomes ready, hence the checks.
// User id and password are read only now for the same reason.
void ServerManager::RunAttempt(std::uint64_t generation) {
  if (generation != generation_ || !sequence_ || !serverInstance_) return;
  sequence_->ConnectAndLogin(
      *serverInstance_, GetServerConfig(), neighbours_.identity->userId(), neighbours_.identity->password(),
      [this, generation] { OnConnectAndLoginSuccess(generation); },
      [this, generation](const std::string& reason) { OnConnectAndLoginFail(generation, reason); });
}

// The new client has its listeners and is in place before the old one is closed, so
// serverInstance_ never points at a client being shut down. The returned reference is valid until
// the next renewal, which destroys that client.
eng::net::GameClient& ServerManager::RenewServerInstance() {
  auto client = std::make_unique<eng::net::GameClient>(settings_.clientOptions);
  client->OnConnectionLost([this](const eng::net::ConnectionLostEvent& e) { OnConnectionLost(e); });
  client->OnUdpInit([this](const eng::net::UdpInitEvent& e) { OnUdpInit(e); });
  client->OnExtensionResponse([this](const eng::net::ExtensionResponseEvent& e) { OnExtensionResponse(e); });
  CloseSilently(std::exchange(serverInstance_, std::move(client)));
  return *serverInstance_;
}

// Listeners are removed before disconnecting so that a deliberate close is not reported as a
// connection loss. The client is destroyed on return.
void ServerManager::CloseSilently(std::unique_ptr<eng::net::GameClient> client) {
  if (!client) return;
  client->RemoveAllListeners();
  client->Disconnect();
}

// Both result handlers call this before raising their event, so a listener may start a new
// ConnectAndLogin from inside it.
void ServerManager::EndAttempt() {
  isConnectingToServer_ = false;
  sequence_.reset();
}

void ServerManager::OnConnectAndLoginSuccess(std::uint64_t generation) {
  if (generation != generation_) return;
  eng::Log::Info("OnConnectAndLoginSuccess!!111");
  EndAttempt();
  isConnected_ = true;
  // Login counts as complete without UDP; the outcome arrives later in OnUdpInit, and until then
  // requests go out without it.
  if (serverInstance_ && !serverInstance_->isUdpInitialized()) serverInstance_->InitUdp();
  if (pingController_) pingController_->StartPing(settings_.pingPeriodSeconds, 1.0f);
  // A success starts the count of failed hosts afresh. A custom host is not stored as the last
  // successful one, so it does not influence later choices from the hosts file.
  allFailedHostsIds_.clear();
  if (!settings_.connectToCustomHost) neighbours_.hosts->SetLastSuccessLoginedHostId(currentLoginHostParams_.id);
  Extensions::SafeCall(onConnectAndLoginSuccess_);
}

void ServerManager::OnConnectAndLoginFail(std::uint64_t generation, const std::string& reason) {
  if (generation != generation_) return;
  eng::Log::Error("OnConnectAndLoginFail!!111");
  EndAttempt();
  // The failed attempt's client says nothing more (its loss would otherwise reach the game).
  if (serverInstance_) {
    serverInstance_->RemoveAllListeners();
    serverInstance_->Disconnect();
  }
  // Stored before the event is raised, so a listener that retries at once already moves past this
  // host.
  failedLoginHostParams_ = currentLoginHostParams_;
  const bool allFailed = CheckIfAllHostsWasFailed(currentLoginHostParams_.id);
  Extensions::SafeCall(onConnectAndLoginFail_, reason, allFailed);
  // Emptied after a full round so that the next round counts from zero.
  if (allFailed) allFailedHostsIds_.clear();
}

// Counts different hosts, not attempts. In a cluster of three, failures on A, A, B and C give list
// sizes 1, 1, 2 and 3, and only the last returns true. Without a known host count, as with a
// custom host, a single failure already means that all have failed.
bool ServerManager::CheckIfAllHostsWasFailed(const std::string& hostId) {
  if (hostId.empty()) return false;
  const std::optional<int> hostCount =
      settings_.connectToCustomHost ? std::nullopt : neighbours_.hosts->selectedClusterHostCount();
  if (!hostCount) return true;
  if (std::find(allFailedHostsIds_.begin(), allFailedHostsIds_.end(), hostId) == allFailedHostsIds_.end())
    allFailedHostsIds_.push_back(hostId);
  return static_cast<int>(allFailedHostsIds_.size()) == *hostCount;
}

// Unlike CloseSilently, this leaves the listeners attached, so a loss event that follows still
// goes through OnConnectionLost. A client that is still connecting is left alone.
void ServerManager::Disconnect() {
  if (serverInstance_ && serverInstance_->isConnected()) serverInstance_->Disconnect();
}

void ServerManager::SendRequest(const std::string& command, const eng::net::TypedObject& params, bool useUdp) {
  // Without a logged-in connection the request is dropped silently; the caller gets no error and
  // nothing is queued.
  if (!serverInstance_ || !serverInstance_->isConnected() || !serverInstance_->isLoggedIn()) return;
  // UDP needs the caller's wish, an initialized channel and the session switch together; if one is
  // absent, the request is still sent, but not over UDP.
  const bool udp = useUdp && serverInstance_->isUdpInitialized() && isUDPEnabled_;
  serverInstance_->SendExtensionRequest(command, params, udp);
}

void ServerManager::SetUDPEnabled(bool udpEnabled) {
  eng::Log::Info(std::string("SetUDPEnabled udpEnabled=") + (udpEnabled ? "True" : "False"));
  isUDPEnabled_ = udpEnabled;
  protocol_.setUdpEnabledRequest().Request(std::make_shared<Protocol::SuccessProxy>(udpEnabled, ""));
}

// Success sets the flags directly, while failure goes through SetUDPEnabled, which also tells the
// server to stop using UDP.
void ServerManager::OnUdpInit(const eng::net::UdpInitEvent& e) {
  if (e.success) {
    isUDPEnabled_ = true;
    udpWasInitializedSuccessfull_ = true;
    if (pingController_) pingController_->StartUDPPing(1.0f);
    eng::Log::Info("OnUDPInit success!");
  } else {
    eng::Log::Error("OnUDPInit failed, disabling UDP for the session!");
    SetUDPEnabled(false);
  }
}

void ServerManager::OnExtensionResponse(const eng::net::ExtensionResponseEvent& e) {
  // Exceptions stop here so that one failing response handler does not unwind through the client's
  // pump into Update.
  try {
    protocol_.HandleExtResponse(e.command, e.params);
  } catch (const std::exception& ex) {
    eng::Log::Error("Exception handling response: " + eng::LogSafeText(ex.what()) + " >>> " + typeid(ex).name());
  } catch (...) {
    eng::Log::Error("Exception handling response: unknown >>> " + eng::LogSafeText(e.command));
  }
}

void ServerManager::OnConnectionLost(const eng::net::ConnectionLostEvent& e) {
  // While a reconnect is pending, its sequence handles losses itself; acting here too would start
  // a second one.
  if (reconnectPending_) return;
  // A loss before the attempt logged in is that attempt's failure alone (the attempt reports it).
  if (isConnectingToServer_) return;
  isConnected_ = false;
  const std::string& reason = e.reason;
  // Only these two reasons lead to an automatic reconnect. For other reasons the loss is just
  // announced through the event below, which is raised in both cases.
  if (reason == eng::net::disconnect_reason::kIdle || reason == eng::net::disconnect_reason::kUnknown) {
    neighbours_.director->SetPause(true);
    // Stays set through all the retries until OnReconnectAndLoginSuccess clears it.
    reconnectPending_ = true;
    reconnectTimer_ = TimeHelper::AddCallback(settings_.reconnectDelay, std::function<void()>([this] {
                                                // The timer has fired, so the destructor must not
                                                // find a handle to remove.
                                                reconnectTimer_.reset();
                                                StartReconnect();
                                              }));
    neighbours_.analytics->SendConnectionLost(reason);
  }
  if (pingController_) pingController_->StopPing();
  Extensions::SafeCall(onConnectionLost_, reason);
}

void ServerManager::StartReconnect() {
  if (reconnectSequence_) reconnectSequence_->Abandon();
  // The sequence only borrows clients: each attempt asks for a fresh one through this callback,
  // and the manager keeps ownership.
  reconnectSequence_ = ReconnectAndLoginSequence::Make(protocol_, neighbours_,
                                                       [this]() -> eng::net::GameClient& { return RenewServerInstance(); });
  reconnectSequence_->connectTimeout = settings_.reconnectConnectTimeout;
  reconnectSequence_->loginTimeout = settings_.reconnectLoginTimeout;
  eng::Log::Info("UserIDHelper.GetUserID() = " + MaskUserId(neighbours_.identity->userId()));
  // This optional hook runs once per reconnect, after the sequence exists but before its first
  // attempt.
  if (onReconnectDue) onReconnectDue();
  reconnectSequence_->ReconnectAndLogin(GetServerConfig(), neighbours_.identity->userId(),
                                        [this](bool canContinueBattle) { OnReconnectAndLoginSuccess(canContinueBattle); });
}

void ServerManager::OnReconnectAndLoginSuccess(bool canContinueBattle) {
  // Cleared before the event is raised, so that a new loss or a ConnectAndLogin call from a
  // listener is handled normally.
  reconnectPending_ = false;
  // The sequence is still on the stack: it goes at the end of this call.
  std::shared_ptr<ReconnectAndLoginSequence> ended = std::move(reconnectSequence_);
  isConnectingToServer_ = false;
  isConnected_ = true;
  if (serverInstance_ && !serverInstance_->isUdpInitialized()) serverInstance_->InitUdp();
  // OnConnectionLost stopped the pings, so they have to be started again here.
  if (pingController_) pingController_->StartPing(settings_.pingPeriodSeconds, 1.0f);
  Extensions::SafeCall(onReconnectAndLoginSuccess_, canContinueBattle);
}

}  // namespace game
