#include "engine/net/game_client.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include <asio.hpp>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"

namespace eng::net {

namespace {

using asio::ip::tcp;
using asio::ip::udp;

// Moves forward only: a failed attempt goes from Connecting straight to Closed, and nothing leaves
// Closed. Handlers that complete late rely on this when they test the state.
enum class NetState : std::uint8_t { Idle, Connecting, Connected, Closed };

// A frame larger than this arrives over several reads, and the FrameReader joins the pieces.
constexpr std::size_t kReadChunkBytes = 64 * 1024;
// 65536 bytes exceed the largest length a UDP header can state (65535), so a received datagram is
// not cut short.
constexpr std::size_t kUdpBufferBytes = 64 * 1024;
constexpr int kMaxUdpWarnings = 10;  // bad datagrams logged per client before going quiet
constexpr std::size_t kSmallEventBytes = 64;  // what an event without a payload counts against the bound

// Finds the position of T among the variant's alternatives at compile time. For B in variant<A, B,
// C>, A raises i to 1, B sets `found`, and C is skipped, giving 1. A type that is not in the list
// gives the number of alternatives.
template <class T, class V>
struct VariantIndex;
template <class T, class... Ts>
struct VariantIndex<T, std::variant<Ts...>> {
  static constexpr int value = [] {
    int i = 0;
    bool found = false;
    ((found || (std::is_same_v<T, Ts> ? (found = true) : (++i, false))), ...);
    return i;
  }();
};
// The same number that ClientEvent::index() returns for an event of type T, which is what Deliver
// compares it with.
template <class T>
constexpr int kEventIndex = VariantIndex<T, ClientEvent>::value;

}  // namespace

struct GameClient::Listener {
  ListenerId id = 0;
  int kind = -1;  // ClientEvent alternative index; -1: every event
  std::function<void(const ClientEvent&)> fn;
  // Set instead of erasing the entry while events are being delivered, because Deliver walks the
  // list by index.
  bool removed = false;
};

// Everything the network thread touches. Handlers run on the network thread only; the fields that
// the main thread reads are atomics or sit behind a mutex.
struct GameClient::Impl {
  // The thread starts in the constructor body, when every member exists, including those declared
  // after `thread`. The work guard keeps io.run() from returning while there is nothing to do yet.
  explicit Impl(ClientOptions o)
      : options(std::move(o)),
        work(asio::make_work_guard(io)),
        resolver(io),
        socket(io),
        connectTimer(io),
        udpResolver(io),
        udpSocket(io),
        udpTimer(io),
        reader(options.frameLimits) {
    thread = std::thread([this] { io.run(); });
  }

  // Stops new events first, then marks the state closed so that a handler still running backs out.
  // io.stop() makes run() return without waiting for pending operations, and the join must finish
  // before the members those handlers use are destroyed.
  ~Impl() {
    {
      std::lock_guard lock(queueMutex);
      accepting = false;
      ClearQueue();
    }
    state = NetState::Closed;
    work.reset();
    io.stop();
    thread.join();
  }

  // ---- event queue (any thread) ----

  /// Queues an event that came with `bytes` of wire data; past the bounds the connection is lost.
  /// Network thread.
  void Post(ClientEvent event, std::size_t bytes = kSmallEventBytes) {
    {
      std::lock_guard lock(queueMutex);
      if (!accepting) return;
      // The min keeps the unsigned subtraction from wrapping, since state changes queue their
      // events without a bound check. With a bound of 1000 and 1064 bytes queued, room is 0 rather
      // than a huge number.
      const std::size_t room = options.maxQueuedBytes - std::min(queuedBytes, options.maxQueuedBytes);
      if (queue.size() < options.maxQueuedEvents && bytes <= room) {
        PushLocked(std::move(event), bytes);
        return;
      }
    }
    // Called after the lock is released, because Overflow locks the same non-recursive mutex.
    Overflow();
  }

  /// Caller holds queueMutex.
  void PushLocked(ClientEvent event, std::size_t bytes) {
    // Does not test the bounds, so connection and loss events get in even when the queue is full.
    // queuedBytes stays the sum of the queued entries' `bytes`; Pump subtracts the same figure on
    // removal.
    queue.push_back(Queued{std::move(event), bytes});
    queuedBytes += bytes;
  }

  /// Caller holds queueMutex.
  void ClearQueue() {
    queue.clear();
    queue.shrink_to_fit();
    queuedBytes = 0;
  }

  /// The queue reached its bound: the waiting events are dropped (but an undelivered welcome, so
  /// that the listeners hear of the connection before its loss) and the connection ends.
  void Overflow() {
    std::size_t events = 0;
    std::size_t bytes = 0;
    {
      std::lock_guard lock(queueMutex);
      // The lock was free since Post gave up, so Disconnect may have closed the client meanwhile.
      // It also means that an event which overflows outside a connection is dropped with no
      // further effect.
      if (state != NetState::Connected) return;
      state = NetState::Closed;
      loggedIn = false;
      udpReady = false;
      events = queue.size();
      bytes = queuedBytes;
      // The kept welcome is queued again ahead of the loss event, and PushLocked counts its bytes
      // anew after ClearQueue has set the sum to 0.
      std::deque<Queued> kept;
      for (Queued& q : queue)
        if (std::holds_alternative<ConnectionEvent>(q.event)) kept.push_back(std::move(q));
      ClearQueue();
      for (Queued& q : kept) PushLocked(std::move(q.event), q.bytes);
      if (accepting) PushLocked(ConnectionLostEvent{std::string(disconnect_reason::kOverflow)}, kSmallEventBytes);
    }
    Log::Error("GameClient: " + std::to_string(events) + " events (" + std::to_string(bytes) +
               " bytes) waiting for Pump reached the bound; closing the connection");
    CloseSockets();
  }

  // ---- state changes (network thread) ----

  void FailConnect(const std::string& error) {
    {
      // The state test and the queued event share one lock, so of a timeout, a socket error and a
      // Disconnect the first one decides and the others change nothing.
      std::lock_guard lock(queueMutex);
      if (state != NetState::Connecting) return;
      state = NetState::Closed;
      if (accepting) PushLocked(ConnectionEvent{false, error}, kSmallEventBytes);
    }
    Log::Warning("GameClient: connecting to " + settings.host + ":" + std::to_string(settings.tcpPort) +
                 " failed: " + error);
    CloseSockets();
  }

  // The welcome completes the attempt. The timer may already have expired with its handler waiting
  // to run; FailConnect then finds the state is no longer Connecting and returns.
  void Established() {
    {
      std::lock_guard lock(queueMutex);
      if (state != NetState::Connecting) return;
      state = NetState::Connected;
      if (accepting) PushLocked(ConnectionEvent{true, {}}, kSmallEventBytes);
    }
    connectTimer.cancel();
  }

  // Ends an established connection once: a later error from a read or write finds the state Closed
  // and adds no second loss event. The flags are cleared before the event is visible, so a
  // listener sees isLoggedIn() as false.
  void Lost(std::string reason) {
    {
      std::lock_guard lock(queueMutex);
      if (state != NetState::Connected) return;
      state = NetState::Closed;
      loggedIn = false;
      udpReady = false;
      if (accepting) PushLocked(ConnectionLostEvent{reason}, kSmallEventBytes);
    }
    Log::Info("GameClient: connection lost, reason " + LogSafeText(reason));
    CloseSockets();
  }

  /// A broken stream: a failed attempt while connecting, an unknown loss afterwards.
  void Broken(const std::string& why) {
    // Disconnect can change the state right after this test, so both targets check it again under
    // the lock.
    if (state == NetState::Connecting) FailConnect(why);
    else Lost(std::string(disconnect_reason::kUnknown));
  }

  // May run more than once, for instance after a loss and again after Disconnect. Cancelled
  // operations still call their handlers, so the state must be Closed before this runs for them to
  // return early. Errors are ignored because the sockets are being given up anyway.
  void CloseSockets() {
    asio::error_code ignored;
    connectTimer.cancel();
    udpTimer.cancel();
    resolver.cancel();
    udpResolver.cancel();
    if (socket.is_open()) {
      socket.shutdown(tcp::socket::shutdown_both, ignored);
      socket.close(ignored);
    }
    if (udpSocket.is_open()) udpSocket.close(ignored);
    writeQueue.clear();
    writing = false;
    udpInitRunning = false;
  }

  // ---- TCP (network thread) ----

  void DoConnect() {
    // One deadline covers resolving, connecting and waiting for the welcome, since the timer is
    // cancelled only in Established or CloseSockets.
    connectTimer.expires_after(options.connectTimeout);
    connectTimer.async_wait([this](const asio::error_code& ec) {
      if (!ec) FailConnect("timeout");
    });
    resolver.async_resolve(settings.host, std::to_string(settings.tcpPort),
                           [this](const asio::error_code& ec, const tcp::resolver::results_type& results) {
                             // The attempt can have timed out or been closed while the resolver
                             // worked; going on would connect a client that is already closed.
                             if (state != NetState::Connecting) return;
                             if (ec) {
                               FailConnect("cannot resolve the host: " + ec.message());
                               return;
                             }
                             asio::async_connect(socket, results, [this](const asio::error_code& ec2, const tcp::endpoint&) {
                               if (state != NetState::Connecting) return;
                               if (ec2) {
                                 FailConnect(ec2.message());
                                 return;
                               }
                               asio::error_code ignored;
                               // Turns off Nagle's algorithm, so small frames are not held back to
                               // be merged with later ones. Failing to set it is no reason to give
                               // up the connection.
                               socket.set_option(tcp::no_delay(true), ignored);
                               // The state stays Connecting after the TCP connect; it is the
                               // server's welcome, read by the loop started next, that makes it
                               // Connected.
                               QueueWrite(EncodeFrame(HelloFrame{}, options.frameLimits));
                               StartRead();
                             });
                           });
  }

  void StartRead() {
    // Keeps one read outstanding: the handler starts the next one after it has used readBuffer,
    // which the next read overwrites.
    socket.async_read_some(asio::buffer(readBuffer), [this](const asio::error_code& ec, std::size_t n) {
      if (state == NetState::Closed) return;
      if (ec) {
        Broken(ec == asio::error::eof ? "connection closed by the server" : ec.message());
        return;
      }
      reader.Append({readBuffer.data(), n});
      try {
        // One read can hold several frames, and all complete ones are handled now because the
        // server may send nothing more to wake the handler. The state test stops the loop when a
        // frame, such as a disconnect, has ended the connection.
        while (state != NetState::Closed) {
          const std::size_t before = reader.buffered();
          std::optional<Frame> frame = reader.Next();
          if (!frame) break;
          // Header and body together, so a 100-byte body counts as 104 bytes against the queue
          // bound.
          frameBytes = before - reader.buffered();
          HandleFrame(std::move(*frame));
        }
      } catch (const ProtocolError& e) {
        Log::Error(std::string("GameClient: protocol error from the server, closing the connection: ") +
                   LogSafeText(e.what()));
        Broken("protocol error");
        return;
      }
      if (state != NetState::Closed) StartRead();
    });
  }

  // Sorts frames by phase: while connecting, a welcome or a disconnect is accepted, and afterwards
  // everything but a second welcome and the types a client sends. Violations throw to the read
  // loop, which closes the connection.
  void HandleFrame(Frame&& frame) {
    const bool connecting = state == NetState::Connecting;
    if (auto* welcome = std::get_if<WelcomeFrame>(&frame)) {
      if (!connecting) throw ProtocolError("welcome on an established connection");
      if (welcome->version != kProtocolVersion) {
        // Fails the attempt directly instead of throwing, so that the listeners get the server's
        // version and not a general protocol error.
        FailConnect("the server speaks protocol version " + std::to_string(welcome->version));
        return;
      }
      Established();
      return;
    }
    if (auto* bye = std::get_if<DisconnectFrame>(&frame)) {
      if (connecting) FailConnect("refused by the server (" + bye->reason + ")");
      else Lost(bye->reason.empty() ? std::string(disconnect_reason::kUnknown) : bye->reason);
      return;
    }
    if (connecting) throw ProtocolError(std::string(FrameTypeName(TypeOf(frame))) + " frame before the welcome");
    if (auto* ok = std::get_if<LoginOkFrame>(&frame)) {
      token = ok->udpToken;
      {
        std::lock_guard lock(userMutex);
        // Copied here, before the event below moves the user out of the frame.
        user = ok->user;
      }
      // Set after token and user, because SendExtensionRequest and user() test this flag before
      // they read those. It also precedes the event, so a login listener can send requests at
      // once.
      loggedIn = true;
      Post(LoginEvent{std::move(ok->user), std::move(ok->data)}, frameBytes);
    } else if (auto* refused = std::get_if<LoginErrorFrame>(&frame)) {
      Post(LoginErrorEvent{refused->code, std::move(refused->message)}, frameBytes);
    } else if (auto* response = std::get_if<ExtensionResponseFrame>(&frame)) {
      Post(ExtensionResponseEvent{std::move(response->command), std::move(response->params), false}, frameBytes);
    } else {
      throw ProtocolError(std::string("unexpected ") + FrameTypeName(TypeOf(frame)) + " frame from the server");
    }
  }

  // Writes go out in queue order, one at a time. A frame added during a write waits, and that
  // write's handler picks it up.
  void QueueWrite(Bytes bytes) {
    if (state == NetState::Closed) return;
    writeQueue.push_back(std::move(bytes));
    if (!writing) DoWrite();
  }

  void DoWrite() {
    writing = true;
    // async_write may need several partial writes, so a second one started meanwhile could mix its
    // bytes in. The front element stays queued until completion because the operation reads from
    // it; push_back on a deque does not move it.
    asio::async_write(socket, asio::buffer(writeQueue.front()), [this](const asio::error_code& ec, std::size_t) {
      // CloseSockets has emptied the queue by the time an aborted write reports back, so popping
      // must not be reached then.
      if (state == NetState::Closed) return;
      if (ec) {
        Broken(ec.message());
        return;
      }
      writeQueue.pop_front();
      if (writeQueue.empty()) writing = false;
      else DoWrite();
    });
  }

  // ---- UDP (network thread) ----

  void DoInitUdp() {
    // Every refusal is answered with a failed UdpInitEvent, so a caller waiting for the outcome
    // hears of it.
    if (state != NetState::Connected || !loggedIn) {
      Log::Warning("GameClient: UDP init needs a logged-in connection");
      Post(UdpInitEvent{false});
      return;
    }
    if (udpReady) {
      Post(UdpInitEvent{true});
      return;
    }
    // A repeated call during the handshake adds nothing; the event of the running one answers
    // both.
    if (udpInitRunning) return;
    if (settings.udpPort == 0) {
      Log::Warning("GameClient: no UDP port in the connection settings");
      Post(UdpInitEvent{false});
      return;
    }
    udpInitRunning = true;
    const std::string& host = settings.udpHost.empty() ? settings.host : settings.udpHost;
    udpResolver.async_resolve(host, std::to_string(settings.udpPort),
                              [this](const asio::error_code& ec, const udp::resolver::results_type& results) {
                                if (state != NetState::Connected || !udpInitRunning) return;
                                if (ec || results.empty()) {
                                  UdpInitFailed("cannot resolve the UDP host");
                                  return;
                                }
                                udp::endpoint target = results.begin()->endpoint();
                                for (const auto& r : results)
                                  if (r.endpoint().address().is_v4()) {
                                    target = r.endpoint();
                                    break;
                                  }
                                // A connected socket only takes datagrams from the server's endpoint.
                                asio::error_code e;
                                udpSocket.open(target.protocol(), e);
                                if (!e) udpSocket.connect(target, e);
                                if (e) {
                                  UdpInitFailed(e.message());
                                  return;
                                }
                                // Receiving starts before the first send, so a read is already
                                // waiting when the acknowledgement arrives.
                                StartUdpReceive();
                                udpInitSent = 0;
                                SendUdpInit();
                              });
  }

  // Closes the socket as well, so that a later InitUdp can open it afresh, possibly for another
  // protocol.
  void UdpInitFailed(const std::string& why) {
    udpInitRunning = false;
    udpTimer.cancel();
    asio::error_code ignored;
    if (udpSocket.is_open()) udpSocket.close(ignored);
    Log::Warning("GameClient: UDP init failed: " + why);
    Post(UdpInitEvent{false});
  }

  void SendUdpInit() {
    // Tested before sending, so the last try gets its full wait too. With 3 attempts, the fourth
    // call, one interval after the third datagram, reports the failure.
    if (udpInitSent >= options.udpInitAttempts) {
      UdpInitFailed("no acknowledgement after " + std::to_string(udpInitSent) + " tries");
      return;
    }
    ++udpInitSent;
    SendDatagram(std::make_shared<Bytes>(EncodeDatagram(DatagramType::UdpInit, token, {}, TypedObject{},
                                                        options.datagramLimits)));
    udpTimer.expires_after(options.udpInitRetryInterval);
    udpTimer.async_wait([this](const asio::error_code& ec) {
      // An acknowledgement cancels the timer, but a handler that was already due still runs
      // without an error; udpInitRunning catches that case.
      if (ec || state != NetState::Connected || !udpInitRunning) return;
      SendUdpInit();
    });
  }

  void SendDatagram(std::shared_ptr<Bytes> datagram) {
    if (!udpSocket.is_open()) return;
    // The handler's copy of the pointer keeps the bytes alive until the send has finished. The
    // result is ignored: a lost init is sent again by the timer.
    udpSocket.async_send(asio::buffer(*datagram), [datagram](const asio::error_code&, std::size_t) {});
  }

  void StartUdpReceive() {
    udpSocket.async_receive(asio::buffer(udpBuffer), [this](const asio::error_code& ec, std::size_t n) {
      if (state != NetState::Connected || ec == asio::error::operation_aborted || !udpSocket.is_open()) return;
      // Other errors (an ICMP "port unreachable" reported on the connected socket) leave the path
      // open: the init retries or the UDP health checks above decide.
      if (!ec) OnDatagram(n);
      // Restarted after OnDatagram has decoded the contents, since the next datagram lands in the
      // same buffer.
      if (udpSocket.is_open()) StartUdpReceive();
    });
  }

  void UdpWarning(const std::string& text) {
    if (udpWarnings >= kMaxUdpWarnings) return;
    // With a limit of 10, the first nine warnings appear as they are, the tenth carries the note,
    // and later ones are dropped.
    if (++udpWarnings == kMaxUdpWarnings) Log::Warning("GameClient: " + text + " (further bad datagrams not logged)");
    else Log::Warning("GameClient: " + text);
  }

  void OnDatagram(std::size_t n) {
    Datagram d;
    try {
      d = DecodeDatagram({udpBuffer.data(), n}, options.datagramLimits);
    } catch (const ProtocolError& e) {
      UdpWarning(std::string("bad datagram dropped: ") + e.what());
      return;
    }
    // Checked before the type, so datagrams that do not carry this login's token can neither
    // complete the handshake nor reach the listeners.
    if (d.token != token) {
      UdpWarning("datagram with a foreign session token dropped");
      return;
    }
    if (d.type == DatagramType::UdpInitAck) {
      // Several init tries can each be acknowledged; the first ends the handshake and the rest are
      // ignored, so there is one success event.
      if (!udpInitRunning) return;
      udpInitRunning = false;
      udpTimer.cancel();
      udpReady = true;
      Post(UdpInitEvent{true});
    } else if (d.type == DatagramType::ExtensionResponse) {
      // Responses that overtake the acknowledgement are dropped without a warning, so listeners
      // get no UDP data before the UdpInitEvent.
      if (udpReady) Post(ExtensionResponseEvent{std::move(d.command), std::move(d.params), true}, n);
    } else {
      UdpWarning(std::string("unexpected ") + DatagramTypeName(d.type) + " datagram dropped");
    }
  }

  // ---- fields ----

  ClientOptions options;
  // Declared before the guard, resolvers, sockets and timers: they are built from it and must be
  // destroyed before it.
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  tcp::resolver resolver;
  tcp::socket socket;
  asio::steady_timer connectTimer;
  udp::resolver udpResolver;
  udp::socket udpSocket;
  asio::steady_timer udpTimer;
  std::thread thread;

  ConnectionSettings settings;  // written before the connect is posted, then read-only
  std::atomic<NetState> state{NetState::Idle};
  std::atomic<bool> loggedIn{false};
  std::atomic<bool> udpReady{false};
  std::atomic<std::uint64_t> token{0};
  mutable std::mutex userMutex;
  std::optional<ServerUser> user;

  struct Queued {
    ClientEvent event;
    std::size_t bytes = 0;
  };
  mutable std::mutex queueMutex;
  std::deque<Queued> queue;
  std::size_t queuedBytes = 0;
  bool accepting = true;            // false after Disconnect or destruction
  bool connectionDelivered = false;  // a successful ConnectionEvent reached the listeners
  bool lossDelivered = false;        // a ConnectionLostEvent reached the listeners

  // network thread only
  FrameReader reader;
  std::size_t frameBytes = 0;  // wire size of the frame being handled
  std::array<std::uint8_t, kReadChunkBytes> readBuffer{};
  std::deque<Bytes> writeQueue;
  bool writing = false;
  bool udpInitRunning = false;
  int udpInitSent = 0;
  std::array<std::uint8_t, kUdpBufferBytes> udpBuffer{};
  int udpWarnings = 0;
};

// ---- GameClient ----

GameClient::GameClient(ClientOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))), alive_(std::make_shared<bool>(true)) {}

// Clears the flag first, because a listener may destroy the client from inside Pump, which holds
// its own copy of the pointer and tests it afterwards. Resetting impl_ then joins the network
// thread.
GameClient::~GameClient() {
  *alive_ = false;
  impl_.reset();
}

GameClient::ListenerId GameClient::Add(int kind, std::function<void(const ClientEvent&)> listener) {
  auto l = std::make_shared<Listener>();
  l->id = nextListenerId_++;
  l->kind = kind;
  l->fn = std::move(listener);
  // Added at the end, so listeners are called in the order they were registered. `l` is empty
  // after the move, hence the id is read back from the list.
  listeners_.push_back(std::move(l));
  return listeners_.back()->id;
}

// Deliver compares the kind before calling, so std::get in this wrapper and in those below meets
// the alternative it asks for.
GameClient::ListenerId GameClient::OnConnection(std::function<void(const ConnectionEvent&)> listener) {
  return Add(kEventIndex<ConnectionEvent>,
             [f = std::move(listener)](const ClientEvent& e) { f(std::get<ConnectionEvent>(e)); });
}
GameClient::ListenerId GameClient::OnConnectionLost(std::function<void(const ConnectionLostEvent&)> listener) {
  return Add(kEventIndex<ConnectionLostEvent>,
             [f = std::move(listener)](const ClientEvent& e) { f(std::get<ConnectionLostEvent>(e)); });
}
GameClient::ListenerId GameClient::OnLogin(std::function<void(const LoginEvent&)> listener) {
  return Add(kEventIndex<LoginEvent>, [f = std::move(listener)](const ClientEvent& e) { f(std::get<LoginEvent>(e)); });
}
GameClient::ListenerId GameClient::OnLoginError(std::function<void(const LoginErrorEvent&)> listener) {
  return Add(kEventIndex<LoginErrorEvent>,
             [f = std::move(listener)](const ClientEvent& e) { f(std::get<LoginErrorEvent>(e)); });
}
GameClient::ListenerId GameClient::OnExtensionResponse(std::function<void(const ExtensionResponseEvent&)> listener) {
  return Add(kEventIndex<ExtensionResponseEvent>,
             [f = std::move(listener)](const ClientEvent& e) { f(std::get<ExtensionResponseEvent>(e)); });
}
GameClient::ListenerId GameClient::OnUdpInit(std::function<void(const UdpInitEvent&)> listener) {
  return Add(kEventIndex<UdpInitEvent>, [f = std::move(listener)](const ClientEvent& e) { f(std::get<UdpInitEvent>(e)); });
}
GameClient::ListenerId GameClient::OnAnyEvent(std::function<void(const ClientEvent&)> listener) {
  return Add(-1, std::move(listener));
}

// An unknown id changes nothing. During delivery the entry is only marked, which is enough for
// Deliver to skip it, and the outermost Pump erases it at the end.
void GameClient::RemoveListener(ListenerId id) {
  for (auto& l : listeners_)
    if (l->id == id) l->removed = true;
  if (delivering_ == 0) std::erase_if(listeners_, [](const auto& l) { return l->removed; });
}

void GameClient::RemoveAllListeners() {
  for (auto& l : listeners_) l->removed = true;
  if (delivering_ == 0) listeners_.clear();
}

void GameClient::Connect(const ConnectionSettings& settings) {
  NetState expected = NetState::Idle;
  // The exchange lets one call through even if two race, and fails after Disconnect as well, since
  // the state is then no longer Idle.
  if (!impl_->state.compare_exchange_strong(expected, NetState::Connecting)) {
    Log::Warning("GameClient: Connect on a client that has already been used; make a new client per connection");
    std::lock_guard lock(impl_->queueMutex);  // not Post: its overflow path belongs to the network thread
    if (impl_->accepting) impl_->PushLocked(ConnectionEvent{false, "client already used"}, kSmallEventBytes);
    return;
  }
  impl_->settings = settings;
  // A raw pointer is enough in posted work, because ~Impl joins the network thread before the
  // object goes away.
  asio::post(impl_->io, [impl = impl_.get()] { impl->DoConnect(); });
}

void GameClient::Login(std::string_view userName, std::string_view password, std::string_view zone,
                       const TypedObject& params) {
  if (impl_->state != NetState::Connected) {
    Log::Warning("GameClient: Login while not connected; ignored");
    return;
  }
  LoginFrame login;
  login.zone = zone.empty() ? impl_->settings.zone : std::string(zone);
  login.userName = userName;
  login.password = password;
  login.params = params;
  // Encoded on the calling thread, so content that cannot be sent is noticed here. It is logged
  // and nothing is sent, with no LoginErrorEvent.
  Bytes frame;
  try {
    frame = EncodeFrame(login, impl_->options.frameLimits);
  } catch (const TypedError& e) {
    Log::Error(std::string("GameClient: cannot send the login: ") + e.what());
    return;
  }
  asio::post(impl_->io, [impl = impl_.get(), f = std::move(frame)]() mutable {
    // Checked again because the connection may have ended between the call and this handler.
    if (impl->state == NetState::Connected) impl->QueueWrite(std::move(f));
  });
}

// True means the request was encoded and handed to the network thread, not that it was sent or
// received; a connection that ends in between drops it. Without UDP set up, useUdp falls back to
// TCP silently.
bool GameClient::SendExtensionRequest(std::string_view command, const TypedObject& params, bool useUdp) {
  Impl* impl = impl_.get();
  if (!impl->loggedIn) return false;
  if (useUdp && impl->udpReady) {
    try {
      auto datagram = std::make_shared<Bytes>(
          EncodeDatagram(DatagramType::Extension, impl->token, command, params, impl->options.datagramLimits));
      asio::post(impl->io, [impl, datagram] {
        if (impl->state == NetState::Connected && impl->udpReady) impl->SendDatagram(datagram);
      });
      return true;
    } catch (const TypedError&) {
      // Too large for a datagram (or not encodable at all): TCP below decides.
    }
  }
  Bytes frame;
  try {
    frame = EncodeExtensionFrame(FrameType::Extension, command, params, impl->options.frameLimits);
  } catch (const TypedError& e) {
    Log::Error("GameClient: cannot send \"" + std::string(command) + "\": " + e.what());
    return false;
  }
  asio::post(impl->io, [impl, f = std::move(frame)]() mutable {
    if (impl->state == NetState::Connected) impl->QueueWrite(std::move(f));
  });
  return true;
}

void GameClient::InitUdp() {
  asio::post(impl_->io, [impl = impl_.get()] { impl->DoInitUdp(); });
}

void GameClient::Disconnect() {
  Impl* impl = impl_.get();
  {
    // State, flags and queue change under one lock, so no network handler can slip an event in
    // between. Once `accepting` is false, further calls return here.
    std::lock_guard lock(impl->queueMutex);
    if (!impl->accepting) return;
    impl->accepting = false;
    impl->state = NetState::Closed;
    impl->loggedIn = false;
    impl->udpReady = false;
    impl->ClearQueue();
    // Reports the loss only to listeners that heard of the connection: disconnecting during the
    // attempt gives no event at all. The loss event is pushed directly, as Post would now refuse
    // it.
    if (impl->connectionDelivered && !impl->lossDelivered)
      impl->PushLocked(ConnectionLostEvent{std::string(disconnect_reason::kManual)}, kSmallEventBytes);
  }
  // Sockets and timers belong to the network thread, so closing them is left to it.
  asio::post(impl->io, [impl] { impl->CloseSockets(); });
}

void GameClient::KillConnection() {
  asio::post(impl_->io, [impl = impl_.get()] {
    if (impl->state != NetState::Connected) return;
    Log::Info("GameClient: dropping the connection as a network failure would");
    impl->Lost(std::string(disconnect_reason::kUnknown));
  });
}

std::size_t GameClient::Pump() {
  // A copy on the stack, so the flag outlives the client if a listener destroys it.
  const std::shared_ptr<bool> alive = alive_;
  Impl* impl = impl_.get();
  std::size_t pending;
  {
    std::lock_guard lock(impl->queueMutex);
    // Fixes how many events this call delivers; those queued meanwhile wait for the next call, so
    // a listener that causes new events cannot keep Pump running forever.
    pending = impl->queue.size();
  }
  std::size_t delivered = 0;
  ++delivering_;
  try {
    while (delivered < pending) {
      ClientEvent event;
      {
        // Held only to take one event out, so listeners run unlocked and may call back into the
        // client. The queue can have shrunk since it was counted, through Disconnect, an overflow
        // or a nested Pump.
        std::lock_guard lock(impl->queueMutex);
        if (impl->queue.empty()) break;
        event = std::move(impl->queue.front().event);
        impl->queuedBytes -= impl->queue.front().bytes;
        impl->queue.pop_front();
        // Recorded before the listeners run, so that Disconnect called from one of them already
        // knows what has been reported.
        if (auto* c = std::get_if<ConnectionEvent>(&event); c && c->success) impl->connectionDelivered = true;
        if (std::holds_alternative<ConnectionLostEvent>(event)) impl->lossDelivered = true;
      }
      ++delivered;
      Deliver(event, alive);
      if (!*alive) return delivered;  // destroyed by a listener: touch nothing more
    }
  } catch (...) {
    // The event whose listener threw is already out of the queue; the remaining ones stay for the
    // next Pump.
    if (*alive) --delivering_;
    throw;
  }
  --delivering_;
  // A nested Pump leaves marked listeners in place, because the outer Deliver still indexes into
  // the list.
  if (delivering_ == 0) std::erase_if(listeners_, [](const auto& l) { return l->removed; });
  return delivered;
}

void GameClient::Deliver(const ClientEvent& event, const std::shared_ptr<bool>& alive) {
  const int kind = static_cast<int>(event.index());
  const std::size_t count = listeners_.size();  // listeners added now wait for the next event
  for (std::size_t i = 0; i < count; ++i) {
    // Holding a copy keeps the listener alive during its call, even if the call adds listeners and
    // the vector reallocates.
    std::shared_ptr<Listener> l = listeners_[i];
    if (l->removed || (l->kind != -1 && l->kind != kind)) continue;
    l->fn(event);
    if (!*alive) return;
  }
}

bool GameClient::isConnected() const { return impl_->state == NetState::Connected; }
bool GameClient::isConnecting() const { return impl_->state == NetState::Connecting; }
bool GameClient::isLoggedIn() const { return impl_->loggedIn; }
bool GameClient::isUdpInitialized() const { return impl_->udpReady; }

std::size_t GameClient::queuedEvents() const {
  std::lock_guard lock(impl_->queueMutex);
  return impl_->queue.size();
}

std::size_t GameClient::queuedBytes() const {
  std::lock_guard lock(impl_->queueMutex);
  return impl_->queuedBytes;
}

std::optional<ServerUser> GameClient::user() const {
  // After a loss the stored user remains, but the cleared flag hides it.
  if (!impl_->loggedIn) return std::nullopt;
  std::lock_guard lock(impl_->userMutex);
  return impl_->user;
}

// The reference points into the client's own state and is valid as long as the client exists.
const ConnectionSettings& GameClient::settings() const { return impl_->settings; }

std::string GameClient::version() { return "eng-net 1.0, protocol " + std::to_string(kProtocolVersion); }

}  // namespace eng::net
