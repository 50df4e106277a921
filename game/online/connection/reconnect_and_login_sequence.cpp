/*
 * Retries a lost game-server connection until one attempt gets through connect, login, account
 * state and the closing battle question. Each stage starts the next from its event or answer, and
 * a failure in one of them goes through FailAttempt, which closes the client and arms a timer for
 * TryToConnect. The stages share generation_, ended_, the timers and the listener ids. Callbacks
 * are wrapped by OfAttempt, so those left over from an ended attempt return without touching this
 * state.
 */
#include "game/online/connection/reconnect_and_login_sequence.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "game/online/connection/server_host_params.h"
#include "game/core/time_helper.h"

namespace game {

std::string_view ReconnectAndLoginSequence::NameOf(SequenceState state) {
  switch (state) {
    case SequenceState::NONE: return "NONE";
    case SequenceState::CONNECTING: return "CONNECTING";
    case SequenceState::WAITING_TO_CONNECT: return "WAITING_TO_CONNECT";
    case SequenceState::LOGING_IN: return "LOGING_IN";
    case SequenceState::GETTING_USER_DATA: return "GETTING_USER_DATA";
    case SequenceState::ABORTED: return "ABORTED";
    case SequenceState::DONE: return "DONE";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "NONE";
}

std::shared_ptr<ReconnectAndLoginSequence> ReconnectAndLoginSequence::Make(Protocol& protocol,
                                                                           ConnectionNeighbours neighbours,
                                                                           RenewClient renewServerInstance) {
  // The constructor is private, so std::make_shared cannot reach it. Shared ownership is required:
  // OfAttempt and OnClientInitFinished rely on weak_from_this and shared_from_this.
  return std::shared_ptr<ReconnectAndLoginSequence>(
      new ReconnectAndLoginSequence(protocol, neighbours, std::move(renewServerInstance)));
}

ReconnectAndLoginSequence::ReconnectAndLoginSequence(Protocol& protocol, ConnectionNeighbours neighbours,
                                                     RenewClient renew)
    : protocol_(protocol), neighbours_(neighbours), renew_(std::move(renew)) {}

// After Abandon or a success this runs CleanUp a second time. That does no harm: the timers are
// null and listeners_ is empty, so serverInstance_ is not dereferenced even if its client is gone.
ReconnectAndLoginSequence::~ReconnectAndLoginSequence() {
  ended_ = true;
  CleanUp();
}

// The settings are copied once and used by each retry, so the host does not change between
// attempts. An object serves one run: ended_ is never set back, and after Abandon or a success
// TryToConnect returns at once.
void ReconnectAndLoginSequence::ReconnectAndLogin(const eng::net::ConnectionSettings& settings, std::string userId,
                                                  std::function<void(bool)> onSuccess) {
  currentState_ = SequenceState::NONE;
  connectConfig_ = settings;
  userId_ = std::move(userId);
  onReconnectAndLoginSuccess_ = std::move(onSuccess);
  TryToConnect();
}

void ReconnectAndLoginSequence::Abandon() {
  ended_ = true;
  CleanUp();
}

// Captures the generation at the time of wrapping and compares it when the callback runs. The weak
// pointer keeps a pending timer or request from prolonging the sequence's life, while the locked
// pointer holds it for the length of the call. A callback wrapped at generation 1 does nothing
// once a failure has raised the counter to 2.
template <class... A>
std::function<void(A...)> ReconnectAndLoginSequence::OfAttempt(std::function<void(ReconnectAndLoginSequence&, A...)> f) {
  std::weak_ptr<ReconnectAndLoginSequence> weak = weak_from_this();
  const std::uint64_t generation = generation_;
  return [weak, generation, f = std::move(f)](A... args) {
    auto self = weak.lock();
    if (!self || self->ended_ || self->generation_ != generation) return;
    f(*self, std::forward<A>(args)...);
  };
}

// The step is bound to the generation current at this call, so a caller that raises generation_
// must do so before arming.
std::shared_ptr<ActionHolder> ReconnectAndLoginSequence::Arm(float delay, void (ReconnectAndLoginSequence::*member)()) {
  return TimeHelper::AddCallback(
      delay, OfAttempt<>(std::function<void(ReconnectAndLoginSequence&)>(
                 [member](ReconnectAndLoginSequence& self) { (self.*member)(); })));
}

// Cancels the timers and takes this sequence's listeners off the client, leaving the client
// connected and the manager's own listeners in place. It may run repeatedly, since handles and ids
// are dropped as they are used.
void ReconnectAndLoginSequence::CleanUp() {
  for (auto* timer : {&connectTimer_, &loginTimer_, &nextAttemptTimer_}) {
    if (*timer) TimeHelper::RemoveCallback(*timer);
    timer->reset();
  }
  if (serverInstance_)
    for (auto id : listeners_) serverInstance_->RemoveListener(id);
  listeners_.clear();
}

void ReconnectAndLoginSequence::TryToConnect() {
  if (ended_) return;
  ++generation_;  // everything of the previous attempt is now stale
  lastErrorString_.clear();
  currentState_ = SequenceState::CONNECTING;
  // Must precede renew_(): the manager destroys the old client there, and the listener ids can
  // only be removed while that client exists.
  CleanUp();
  eng::net::GameClient& client = renew_();
  serverInstance_ = &client;
  using Self = ReconnectAndLoginSequence;
  // Listeners go on before Connect so that no event of this attempt is missed. Connection loss is
  // watched through all the stages, not just while connecting.
  listeners_.push_back(client.OnConnection(OfAttempt<const eng::net::ConnectionEvent&>(
      std::function<void(Self&, const eng::net::ConnectionEvent&)>(
          [](Self& s, const eng::net::ConnectionEvent& e) { s.OnConnection(e); }))));
  listeners_.push_back(client.OnConnectionLost(OfAttempt<const eng::net::ConnectionLostEvent&>(
      std::function<void(Self&, const eng::net::ConnectionLostEvent&)>(
          [](Self& s, const eng::net::ConnectionLostEvent&) { s.OnConnectionLost(); }))));
  listeners_.push_back(client.OnLogin(OfAttempt<const eng::net::LoginEvent&>(
      std::function<void(Self&, const eng::net::LoginEvent&)>([](Self& s, const eng::net::LoginEvent& e) { s.OnLogin(e); }))));
  listeners_.push_back(client.OnLoginError(OfAttempt<const eng::net::LoginErrorEvent&>(
      std::function<void(Self&, const eng::net::LoginErrorEvent&)>(
          [](Self& s, const eng::net::LoginErrorEvent& e) { s.OnLoginError(e); }))));
  client.Connect(connectConfig_);
  connectTimer_ = Arm(connectTimeout, &Self::StartWaitingAfterConnectTimeout);
}

void ReconnectAndLoginSequence::StartWaitingAfterConnectTimeout() {
  // This timer has already fired. Dropping the handle keeps CleanUp from trying to remove it.
  connectTimer_.reset();
  FailAttempt("Connect timeout duting reconnect", "Connection timeout.");
}

void ReconnectAndLoginSequence::StartWaitingAfterLoginTimeout() {
  loginTimer_.reset();
  FailAttempt("Login timeout during ReConnectAndLogin", "Login timeout.");
}

// The connect timer is cancelled first on both outcomes; left running, it would report a time-out
// during the login that follows.
void ReconnectAndLoginSequence::OnConnection(const eng::net::ConnectionEvent& e) {
  if (connectTimer_) TimeHelper::RemoveCallback(connectTimer_);
  connectTimer_.reset();
  if (!e.success) {
    FailAttempt("Connection failed; is the server running at all?", "Connection to server failed");
    return;
  }
  eng::Log::Info("Connected: client " + eng::net::GameClient::version() + ", mode " +
                 std::string(serverInstance_->connectionMode()));
  currentState_ = SequenceState::LOGING_IN;
  eng::net::TypedObject params;
  params.PutInt(Protocol::ProtocolVersionKey, Protocol::Version);
  params.PutString(Protocol::FBTokenKey, std::string());
  // Armed before the request goes out, so an answer handled during the Login call already finds a
  // timer to cancel.
  loginTimer_ = Arm(loginTimeout, &ReconnectAndLoginSequence::StartWaitingAfterLoginTimeout);
  serverInstance_->Login(userId_, std::string(), connectConfig_.zone, params);
}

void ReconnectAndLoginSequence::OnLogin(const eng::net::LoginEvent& e) {
  if (loginTimer_) TimeHelper::RemoveCallback(loginTimer_);
  loginTimer_.reset();
  // A login event without a user counts as a failure, because the log line below reads the user's
  // id and name.
  if (!e.user) {
    FailAttempt("Login fail, cant get user! during reconnect!", "Login fail, cant get server user");
    return;
  }
  // The server user's name is the login name, the user id: it is shown masked.
  eng::Log::Info("Login Succes! User=User(id=" + std::to_string(e.user->id) + ", name=" + eng::LogSafeText(MaskUserId(e.user->name)) + ")");
  gotUserState_ = false;
  currentState_ = SequenceState::GETTING_USER_DATA;
  using Self = ReconnectAndLoginSequence;
  using State = std::shared_ptr<Protocol::UserStateProxy>;
  // From here on no timer is armed by the sequence; a failed request comes back through the second
  // handler. Keys are built from the generation so that steps and attempts do not share one:
  // generation 1 uses 5 to 8 and generation 3 uses 13 to 16 across the two requests.
  protocol_.userStateRequest().Request(
      Protocol::EmptyProxy::instance(),
      {eng::HandlerKey::Of(generation_ * 4 + 1, this),
       OfAttempt<State>(std::function<void(Self&, State)>([](Self& s, State st) { s.OnGetUserState(std::move(st)); }))},
      {eng::HandlerKey::Of(generation_ * 4 + 2, this), OfAttempt<>(std::function<void(Self&)>([](Self& s) {
         s.FailAttempt("OnGetUserDateFailed! during reconnect!", "Login fail, cant get user state from server.");
       }))});
}

void ReconnectAndLoginSequence::OnGetUserState(std::shared_ptr<Protocol::UserStateProxy> state) {
  eng::Log::Info("OnGetUserState success!");
  gotUserState_ = true;
  // The received state is handed to the director before IsRiding is asked, so the answer sent to
  // the server reflects the director after that update.
  neighbours_.director->SetupInitialUserStateOnReconnect(std::move(state));
  const bool canContinueBattle = neighbours_.director->IsRiding();
  eng::Log::Info(std::string("clientInitFinishedRequest on reconnect. canContinueBattle=") +
                 (canContinueBattle ? "True" : "False"));
  using Self = ReconnectAndLoginSequence;
  using Answer = std::shared_ptr<Protocol::CanContinueBattleProxy>;
  protocol_.clientInitFinishedRequest().Request(
      std::make_shared<Protocol::CanContinueBattleProxy>(canContinueBattle),
      {eng::HandlerKey::Of(generation_ * 4 + 3, this),
       OfAttempt<Answer>(std::function<void(Self&, Answer)>([](Self& s, Answer a) { s.OnClientInitFinished(std::move(a)); }))},
      {eng::HandlerKey::Of(generation_ * 4 + 4, this), OfAttempt<>(std::function<void(Self&)>([](Self& s) {
         s.FailAttempt("OnClientInitFinishedResponceFail! during reconnect!",
                       "Client init finished responce fail (looks like timeout)");
       }))});
}

// Takes the server's decision rather than the local one that was sent; a null answer counts as
// "cannot continue".
void ReconnectAndLoginSequence::OnClientInitFinished(std::shared_ptr<Protocol::CanContinueBattleProxy> answer) {
  eng::Log::Info("OnClientInitFinishedResponce");
  const bool canContinueBattle = answer && answer->canContinueBattle;
  neighbours_.analytics->SendReconnectSuccess(canContinueBattle);
  // Ending comes before the callback, so a connection loss from now on is no longer a failed
  // attempt here. With the listeners removed, it is left to the manager's own handler.
  ended_ = true;
  // The success callback may release the owner's reference, as ServerManager does, so this one
  // keeps the object alive until the method returns.
  auto keep = shared_from_this();
  CleanUp();
  if (onReconnectAndLoginSuccess_) onReconnectAndLoginSuccess_(canContinueBattle);
}

// The server's message is passed through LogSafeText for the log, while lastErrorString_ keeps it
// as received.
void ReconnectAndLoginSequence::OnLoginError(const eng::net::LoginErrorEvent& e) {
  if (loginTimer_) TimeHelper::RemoveCallback(loginTimer_);
  loginTimer_.reset();
  FailAttempt("Login error during ReConnectAndLogin. OnLoginError code=" + std::to_string(e.code) +
                  ", msg=" + eng::LogSafeText(e.message),
              "Login error: " + e.message);
}

void ReconnectAndLoginSequence::OnConnectionLost() {
  FailAttempt("Connection lost during ConnectAndLogin", "Connection lost during reconnect.");
}

void ReconnectAndLoginSequence::FailAttempt(const std::string& log, std::string text) {
  eng::Log::Error(log);
  lastErrorString_ = std::move(text);
  StartWaitingToConnectState();
}

void ReconnectAndLoginSequence::StartWaitingToConnectState() {
  // Raised before Disconnect so that a loss event caused by closing the client is not taken for
  // another failure. The retry timer below is armed with the new number: attempt 1 fails, the
  // counter becomes 2, the timer carries 2, and TryToConnect raises it to 3.
  ++generation_;  // the failed attempt's late answers and events do nothing
  CleanUp();
  if (serverInstance_ && (serverInstance_->isConnected() || serverInstance_->isConnecting())) {
    // An exception while closing is logged and swallowed; otherwise the retry timer would not be
    // armed and the sequence would stop.
    try {
      serverInstance_->Disconnect();
    } catch (const std::exception& e) {
      eng::Log::Error(std::string("Error on disconnect: ") + e.what());
    }
  }
  currentState_ = SequenceState::WAITING_TO_CONNECT;
  // The step depends on the previous delay, which grows before it is used. From 4 s it adds 1 and
  // waits 5; from 5 it adds 5 and waits 10; at 30 it adds nothing. Progress within an attempt,
  // such as a successful login, does not shorten the delay.
  const float step = waitingToReconnectTimeout_ < 5.0f ? 1.0f : waitingToReconnectTimeout_ < 30.0f ? 5.0f : 0.0f;
  waitingToReconnectTimeout_ += step;
  nextAttemptTimer_ = Arm(waitingToReconnectTimeout_, &ReconnectAndLoginSequence::TryToConnect);
}

}  // namespace game
