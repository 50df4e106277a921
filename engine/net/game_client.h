#pragma once
// The game-server socket client: one connection to a game server over TCP, with an optional UDP
// path for requests that prefer it.
//
// Networking runs on the client's own thread. Everything the server says becomes an event in a
// queue; `Pump()`, called on the main thread once per frame, hands the queued events to the
// listeners in arrival order. No listener is ever called from any other place.
//
//   GameClient client;
//   client.OnConnection([&](const ConnectionEvent& e) { if (e.success) client.Login("u", "", "", {}); });
//   client.OnLogin([&](const LoginEvent& e) { client.SendExtensionRequest("user_state_request", {}); });
//   ConnectionSettings where;
//   where.host = "127.0.0.1";
//   where.tcpPort = 9933;
//   where.zone = "Tarnwheel";
//   client.Connect(where);
//   ... every frame: client.Pump();
//
// One client serves one connection: make a new client for every attempt. After Disconnect() the
// queued events are dropped and the only event still delivered is one ConnectionLostEvent with the
// reason "manual", when the listeners had been told of the connection and not yet of its loss.
// A destroyed client delivers nothing (it may be destroyed from inside one of its own listeners).
//
// Listener registration, Pump, Connect, Login, InitUdp and Disconnect belong to the main thread;
// the queries may be read from any thread and reflect the network thread's current view.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/client_events.h"
#include "engine/net/datagram.h"
#include "engine/net/frame.h"
#include "engine/net/typed_object.h"

namespace eng::net {

/// Where to connect.
struct ConnectionSettings {
  std::string host;
  std::uint16_t tcpPort = 0;
  /// Zone that Login uses when it is given none.
  std::string zone;
  /// UDP host; empty: the same as `host`.
  std::string udpHost;
  /// UDP port; 0: this server has no UDP path (InitUdp fails).
  std::uint16_t udpPort = 0;
};

/// Settings of the client itself.
struct ClientOptions {
  /// Time allowed from Connect to the server's welcome.
  std::chrono::milliseconds connectTimeout{15000};
  /// Time between UDP init datagrams while no acknowledgement has come.
  std::chrono::milliseconds udpInitRetryInterval{500};
  /// UDP init datagrams sent before UDP init is reported as failed.
  int udpInitAttempts = 4;
  FrameLimits frameLimits;
  /// Requests over this size go over TCP even when UDP is asked for.
  DatagramLimits datagramLimits;
  /// Bound of the events waiting for Pump, in bytes as they came off the wire. A server that keeps
  /// sending while the main thread does not pump (a loading hitch, a paused window) would otherwise
  /// grow the queue without end; past either bound the connection is lost with the reason
  /// disconnect_reason::kOverflow and the waiting events are freed. 64 MiB is 64 frames of the
  /// largest size and thousands of times a real burst (a login's state is tens of KiB).
  std::size_t maxQueuedBytes = 64u << 20;
  /// Bound of the number of events waiting for Pump (a real burst is a few hundred).
  std::size_t maxQueuedEvents = 65536;
};

class GameClient {
 public:
  using ListenerId = std::uint64_t;

  explicit GameClient(ClientOptions options = {});
  ~GameClient();
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  // ---- listeners (main thread); each returns an id for RemoveListener ----
  ListenerId OnConnection(std::function<void(const ConnectionEvent&)> listener);
  ListenerId OnConnectionLost(std::function<void(const ConnectionLostEvent&)> listener);
  ListenerId OnLogin(std::function<void(const LoginEvent&)> listener);
  ListenerId OnLoginError(std::function<void(const LoginErrorEvent&)> listener);
  ListenerId OnExtensionResponse(std::function<void(const ExtensionResponseEvent&)> listener);
  ListenerId OnUdpInit(std::function<void(const UdpInitEvent&)> listener);
  /// Every event. Listeners of all kinds are called in the order they were added.
  ListenerId OnAnyEvent(std::function<void(const ClientEvent&)> listener);
  /// A listener removed while events are being delivered is not called again, not even for the
  /// event being delivered; one added then gets the events that follow.
  void RemoveListener(ListenerId id);
  void RemoveAllListeners();

  // ---- operations ----
  /// Starts connecting; answered by a ConnectionEvent (failure also after `connectTimeout`).
  /// A client that has already been used answers with a failed ConnectionEvent.
  void Connect(const ConnectionSettings& settings);
  /// Sends a login; answered by a LoginEvent or a LoginErrorEvent. An empty `zone` means the zone
  /// of the connection settings. Ignored, with a warning, while not connected.
  void Login(std::string_view userName, std::string_view password, std::string_view zone,
             const TypedObject& params);
  /// Sends an extension request: over UDP when `useUdp` is set, UDP is initialised and the request
  /// fits in a datagram; otherwise over TCP. False when not logged in, or when the request cannot
  /// be encoded (logged as an error).
  bool SendExtensionRequest(std::string_view command, const TypedObject& params, bool useUdp = false);
  /// Opens the UDP path; answered by a UdpInitEvent (failure when not logged in, when the server has
  /// no UDP port, or when no acknowledgement comes after `udpInitAttempts` tries).
  void InitUdp();
  /// Closes the connection (see the header comment for the events that still follow).
  void Disconnect();
  /// Drops the connection at once, as a broken network would: the sockets close without a goodbye,
  /// the events already queued are still delivered, and then one ConnectionLostEvent with the
  /// reason disconnect_reason::kUnknown. Nothing while not connected. For testing the handling of
  /// network failures (the developer test panel's "kill connection").
  void KillConnection();
  /// Delivers the events queued so far, in order; returns how many were delivered.
  std::size_t Pump();

  // ---- queries ----
  bool isConnected() const;
  bool isConnecting() const;
  bool isLoggedIn() const;
  bool isUdpInitialized() const;
  /// Events waiting for the next Pump.
  std::size_t queuedEvents() const;
  /// Wire bytes of the events waiting for the next Pump (see ClientOptions::maxQueuedBytes).
  std::size_t queuedBytes() const;
  /// The logged-in user, when logged in.
  std::optional<ServerUser> user() const;
  const ConnectionSettings& settings() const;
  /// Client and protocol version, for log lines.
  static std::string version();
  /// "socket": the transport of this client.
  std::string_view connectionMode() const { return "socket"; }

 private:
  struct Impl;
  struct Listener;
  ListenerId Add(int kind, std::function<void(const ClientEvent&)> listener);
  void Deliver(const ClientEvent& event, const std::shared_ptr<bool>& alive);

  std::unique_ptr<Impl> impl_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  ListenerId nextListenerId_ = 1;
  int delivering_ = 0;
  std::shared_ptr<bool> alive_;
};

}  // namespace eng::net
