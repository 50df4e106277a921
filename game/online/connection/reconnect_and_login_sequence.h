#pragma once
// `ReconnectAndLoginSequence`: the automatic reconnect after a connection loss with the idle or the
// unknown reason. Each attempt makes a new socket client (through the connection manager), connects
// to the same host, logs in, fetches the account state, and tells the server whether the
// interrupted battle can go on (true only while a ride is riding); the server's answer is passed to
// the success callback. Every failure sets `lastErrorString` and waits before the next attempt:
// 2, 3, 4, 5, 10, 15, 20, 25, 30 s, then 30 s for ever. It never gives up.
//
//   auto reconnect = ReconnectAndLoginSequence::Make(protocol, neighbours, [&]() -> eng::net::GameClient& {
//     return manager.RenewServerInstance(); });
//   reconnect->ReconnectAndLogin(settings, userId, [](bool canContinueBattle) { ... });
//
// Each attempt has a generation: listeners, time-outs and request answers of an ended attempt do
// nothing. The login carries the user id and an empty password (a reconnect never sends the
// identity's password). Time-outs and delays run
// on real time on the main-thread scheduler, s. Main thread only; the owner keeps the sequence
// alive (shared) while it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/game_client.h"
#include "game/core/action_holder.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/protocol/protocol.h"

namespace game {

class ReconnectAndLoginSequence : public std::enable_shared_from_this<ReconnectAndLoginSequence> {
 public:
  /// Shown by the reconnect screen as "Status: " + the name.
  enum class SequenceState : int {
    NONE = 0,
    CONNECTING = 1,
    WAITING_TO_CONNECT = 2,
    LOGING_IN = 3,
    GETTING_USER_DATA = 4,
    ABORTED = 5,
    DONE = 6,
  };
  static std::string_view NameOf(SequenceState state);

  using RenewClient = std::function<eng::net::GameClient&()>;
  static std::shared_ptr<ReconnectAndLoginSequence> Make(Protocol& protocol, ConnectionNeighbours neighbours,
                                                         RenewClient renewServerInstance);
  ~ReconnectAndLoginSequence();

  /// Starts the first attempt at once.
  void ReconnectAndLogin(const eng::net::ConnectionSettings& settings, std::string userId,
                         std::function<void(bool canContinueBattle)> onSuccess);
  /// Ends the sequence without calling back.
  void Abandon();

  SequenceState currentState() const { return currentState_; }
  /// The last failure text; cleared at the start of each attempt.
  const std::string& lastErrorString() const { return lastErrorString_; }
  /// The base of the back-off delay, s.
  float waitingToReconnectTimeout() const { return waitingToReconnectTimeout_; }
  /// Attempts started so far.
  int attempts() const { return static_cast<int>(generation_); }

  /// Seconds of real time for the connection event and for the login answer.
  float connectTimeout = 15.0f;
  float loginTimeout = 5.0f;

 private:
  ReconnectAndLoginSequence(Protocol& protocol, ConnectionNeighbours neighbours, RenewClient renew);
  void TryToConnect();
  void OnConnection(const eng::net::ConnectionEvent& e);
  void OnLogin(const eng::net::LoginEvent& e);
  void OnLoginError(const eng::net::LoginErrorEvent& e);
  void OnConnectionLost();
  void OnGetUserState(std::shared_ptr<Protocol::UserStateProxy> state);
  void OnClientInitFinished(std::shared_ptr<Protocol::CanContinueBattleProxy> answer);
  /// Logs `log` as an error, keeps `text` and waits for the next attempt.
  void FailAttempt(const std::string& log, std::string text);
  void StartWaitingToConnectState();
  void StartWaitingAfterConnectTimeout();
  void StartWaitingAfterLoginTimeout();
  void CleanUp();
  /// A scheduler step of the current attempt.
  std::shared_ptr<ActionHolder> Arm(float delay, void (ReconnectAndLoginSequence::*member)());
  /// A callback of the current attempt: runs `f` only while this attempt is the current one.
  template <class... A>
  std::function<void(A...)> OfAttempt(std::function<void(ReconnectAndLoginSequence&, A...)> f);

  Protocol& protocol_;
  ConnectionNeighbours neighbours_;
  RenewClient renew_;
  eng::net::ConnectionSettings connectConfig_;
  std::string userId_;
  std::function<void(bool)> onReconnectAndLoginSuccess_;
  eng::net::GameClient* serverInstance_ = nullptr;
  std::vector<eng::net::GameClient::ListenerId> listeners_;
  std::shared_ptr<ActionHolder> connectTimer_, loginTimer_, nextAttemptTimer_;
  SequenceState currentState_ = SequenceState::NONE;
  std::string lastErrorString_;
  float waitingToReconnectTimeout_ = 1.0f;
  bool gotUserState_ = false;
  bool ended_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace game
