/*
 * Runs one login attempt as a chain of events: connect, log in, then wait for the dictionary and
 * the account state together. Each network step arms a timer before it starts, and the handlers
 * either move the chain on or end it in Fail. TryFinish is reached from both final answers and
 * succeeds on whichever comes second. The ended_ flag is the shared gate that makes later events
 * do nothing, while CleanUp detaches the attempt from the client, the dictionary and the
 * scheduler.
 */
#include "game/online/connection/connect_and_login_sequence.h"

#include <string>
#include <utility>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "game/core/time_helper.h"
#include "game/online/connection/server_host_params.h"

namespace game {
namespace {

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other globals.
std::string& SavedReason() {
  static std::string reason;
  return reason;
}
KV_JOIN_RESET("connect-and-login-saved-reason", eng::ResetOrder::Game, [] { SavedReason().clear(); });

}  // namespace

std::string& ConnectAndLoginSequence::lastSavedConnectErrorReason() { return SavedReason(); }

std::string ConnectAndLoginSequence::DictionaryAddress(std::string url) {
  constexpr std::string_view kJson = ".json";
  // The size test comes first so that the subtraction cannot wrap on short or empty addresses.
  // "db.json" becomes "db.gzip"; the match is case-sensitive and only looks at the very end, so
  // "db.json?x" stays as it is.
  if (url.size() >= kJson.size() && url.compare(url.size() - kJson.size(), kJson.size(), kJson) == 0)
    url.replace(url.size() - kJson.size(), kJson.size(), ".gzip");
  return url;
}

std::shared_ptr<ConnectAndLoginSequence> ConnectAndLoginSequence::Make(Protocol& protocol,
                                                                       ConnectionNeighbours neighbours) {
  // The constructor is private, which std::make_shared could not reach. Shared ownership is
  // required, because Arm and the request handlers rely on weak_from_this.
  return std::shared_ptr<ConnectAndLoginSequence>(new ConnectAndLoginSequence(protocol, neighbours));
}

ConnectAndLoginSequence::ConnectAndLoginSequence(Protocol& protocol, ConnectionNeighbours neighbours)
    : protocol_(protocol), neighbours_(neighbours) {}

// The client listeners and the dictionary subscription hold a raw this, so they have to be removed
// before the object goes away.
ConnectAndLoginSequence::~ConnectAndLoginSequence() { CleanUp(); }

void ConnectAndLoginSequence::ConnectAndLogin(eng::net::GameClient& client,
                                              const eng::net::ConnectionSettings& settings, std::string userId,
                                              std::string password, SuccessCallback onSuccess, FailCallback onFail) {
  userId_ = std::move(userId);
  userPswrd_ = std::move(password);
  serverInstance_ = &client;
  connectConfig_ = settings;
  onConnectAndLoginSuccess_ = std::move(onSuccess);
  onConnectAndLoginFail_ = std::move(onFail);
  eng::Log::Info("userId = " + MaskUserId(userId_));
  // The callbacks are already stored at this point because Fail needs them. An outdated client
  // ends here, before any listener, timer or connection exists.
  if (neighbours_.director->NeedToUpdateClient()) {
    Fail(std::string(CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE));
    return;
  }
  listeners_.push_back(client.OnConnection([this](const eng::net::ConnectionEvent& e) { OnConnection(e); }));
  listeners_.push_back(
      client.OnConnectionLost([this](const eng::net::ConnectionLostEvent& e) { OnConnectionLost(e); }));
  listeners_.push_back(client.OnLogin([this](const eng::net::LoginEvent& e) { OnLogin(e); }));
  listeners_.push_back(client.OnLoginError([this](const eng::net::LoginErrorEvent& e) { OnLoginError(e); }));
  m_dictionariesLoaded = false;
  m_loginSuccess = false;
  // The timer and listeners are in place before Connect, so even an event raised during that call
  // is handled.
  connectTimer_ = Arm(connectTimeout, &ConnectAndLoginSequence::OnConnectTimeout);
  client.Connect(settings);
}

void ConnectAndLoginSequence::Abandon() {
  // Setting the flag without going through Fail or TryFinish is what keeps both callbacks silent.
  ended_ = true;
  CleanUp();
}

std::shared_ptr<ActionHolder> ConnectAndLoginSequence::Arm(float delay, void (ConnectAndLoginSequence::*member)()) {
  // The scheduled step holds only a weak reference, so a pending timer neither prolongs the
  // attempt's life nor runs on a destroyed one.
  std::weak_ptr<ConnectAndLoginSequence> weak = weak_from_this();
  return TimeHelper::AddCallback(delay, std::function<void()>([weak, member] {
                                   auto self = weak.lock();
                                   if (self && !self->ended_) ((*self).*member)();
                                 }));
}

// The holder is taken by reference and emptied, so cancelling the same timer again does nothing.
void ConnectAndLoginSequence::Cancel(std::shared_ptr<ActionHolder>& timer) {
  if (timer) TimeHelper::RemoveCallback(timer);
  timer.reset();
}

void ConnectAndLoginSequence::OnConnection(const eng::net::ConnectionEvent& e) {
  if (ended_) return;
  Cancel(connectTimer_);
  if (!e.success) {
    // Fail cleans up as well; the second pass finds nothing left to remove.
    CleanUp();
    eng::Log::Error("Connection failed; is the server running at all?");
    Fail(std::string(CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL));
    return;
  }
  eng::Log::Info("Connected: client " + eng::net::GameClient::version() + ", mode " +
                 std::string(serverInstance_->connectionMode()));
  eng::net::TypedObject params;
  params.PutInt(Protocol::ProtocolVersionKey, Protocol::Version);
  params.PutString(Protocol::FBTokenKey, std::string());
  loginTimer_ = Arm(loginTimeout, &ConnectAndLoginSequence::OnLoginTimeout);
  serverInstance_->Login(userId_, userPswrd_, connectConfig_.zone, params);
}

void ConnectAndLoginSequence::OnLogin(const eng::net::LoginEvent& e) {
  if (ended_) return;
  Cancel(loginTimer_);
  if (!e.user) {
    eng::Log::Error("Login fail, cant get user!");
    CleanUp();
    Fail(std::string(CONNECT_FAIL_REASON_CANT_GET_SERVER_USER));
    return;
  }
  // The server user's name is the login name, the user id: it is shown masked.
  eng::Log::Info("Login Succes! User=User(id=" + std::to_string(e.user->id) + ", name=" + eng::LogSafeText(MaskUserId(e.user->name)) + ")");
  // A missing address becomes an empty string and a missing version becomes 0; neither ends the
  // attempt here.
  const std::string url = DictionaryAddress(e.data.GetString(Protocol::ClientDictUrlKey).value_or(""));
  const int version = e.data.TryGetInt(Protocol::ClientDictVersionKey).value_or(0);
  dictionariesTimer_ = Arm(loadDictionariesTimeout, &ConnectAndLoginSequence::OnLoadDictionariesTimeout);
  eng::Event<>& loaded = neighbours_.dictionary->onLoadDictionaries();
  // Removing the handler before adding it keeps it from being subscribed twice.
  loaded.Remove(this, &ConnectAndLoginSequence::OnLoadDictionaries);
  loaded.Add(this, &ConnectAndLoginSequence::OnLoadDictionaries);
  subscribedToDictionary_ = true;
  // The account state goes out first: a dictionary already in the device's cache arrives within
  // LoadDictionaries, and the finish then waits for the state.
  std::weak_ptr<ConnectAndLoginSequence> weak = weak_from_this();
  protocol_.userStateRequest().Request(
      Protocol::EmptyProxy::instance(),
      {eng::HandlerKey::Of(1, this),
       [weak](std::shared_ptr<Protocol::UserStateProxy> state) {
         if (auto self = weak.lock()) self->OnGetUserState(std::move(state));
       }},
      {eng::HandlerKey::Of(2, this), [weak] {
         if (auto self = weak.lock()) self->OnGetUserDataFailed();
       }});
  // The request may have reported failure before returning, which ends the attempt; the dictionary
  // must not be loaded for it then.
  if (ended_) return;
  neighbours_.dictionary->LoadDictionaries(version, url, neighbours_.director->useLocalDBFileInEditor());
}

void ConnectAndLoginSequence::OnGetUserState(std::shared_ptr<Protocol::UserStateProxy> state) {
  if (ended_) return;
  eng::Log::Info("OnGetUserState success! " + (state ? state->ToString() : std::string("null")));
  // This goes out as soon as the account state arrives, even if the dictionary is still loading.
  protocol_.clientInitFinishedRequest().Request(std::make_shared<Protocol::CanContinueBattleProxy>(false));
  m_loginSuccess = true;
  m_userState = std::move(state);
  TryFinish();
}

void ConnectAndLoginSequence::OnLoadDictionaries() {
  if (ended_) return;
  m_dictionariesLoaded = true;
  Cancel(dictionariesTimer_);
  TryFinish();
}

void ConnectAndLoginSequence::TryFinish() {
  if (!m_dictionariesLoaded || !m_loginSuccess || ended_) return;
  // The flag is set before the director and the callback run, so anything they trigger on this
  // attempt is ignored.
  ended_ = true;
  // The callback may release the owner's last reference; this one keeps the object alive until the
  // function returns.
  auto keep = shared_from_this();
  CleanUp();
  neighbours_.director->SetupInitialUserState(m_userState);
  if (onConnectAndLoginSuccess_) onConnectAndLoginSuccess_();
}

void ConnectAndLoginSequence::OnConnectTimeout() {
  // This timer has just fired, so its holder is dropped here and CleanUp has no callback to remove
  // for it.
  connectTimer_.reset();
  eng::Log::Error("Connect timeout");
  CleanUp();
  Fail(std::string(CONNECT_FAIL_REASON_CONNECT_TIMEOUT));
}

void ConnectAndLoginSequence::OnLoginError(const eng::net::LoginErrorEvent& e) {
  if (ended_) return;
  Cancel(loginTimer_);
  eng::Log::Error("Login error during ConnectAndLogin. OnLoginError code=" + std::to_string(e.code) +
                  ", msg=" + eng::LogSafeText(e.message));
  CleanUp();
  // The reason carries the server's text after the prefix, for example "Login error: Banned", so
  // compare the prefix rather than the whole string.
  Fail(std::string(LOGIN_ERROR_PREFIX) + e.message);
}

void ConnectAndLoginSequence::OnLoginTimeout() {
  loginTimer_.reset();
  eng::Log::Error("Login timeout");
  CleanUp();
  Fail(std::string(CONNECT_FAIL_REASON_LOGIN_TIMEOUT));
}

void ConnectAndLoginSequence::OnLoadDictionariesTimeout() {
  dictionariesTimer_.reset();
  eng::Log::Error("OnLoadDictionariesTimeout");
  CleanUp();
  Fail(std::string(CONNECT_FAIL_REASON_CANT_LOAD_DICTIONARIES));
}

// The account state has no timer of its own in this class; a failed request is reported through
// this handler.
void ConnectAndLoginSequence::OnGetUserDataFailed() {
  if (ended_) return;
  eng::Log::Error("OnGetUserDataFailed!");
  CleanUp();
  Fail(std::string(CONNECT_FAIL_REASON_CANT_GET_USER_DATA));
}

// Listening goes on after login, so a connection lost while the dictionary or account state is
// pending also ends the attempt.
void ConnectAndLoginSequence::OnConnectionLost(const eng::net::ConnectionLostEvent&) {
  if (ended_) return;
  Cancel(loginTimer_);
  Cancel(connectTimer_);
  eng::Log::Error("Connection lost during ConnectAndLogin");
  CleanUp();
  Fail(std::string(CONNECT_FAIL_REASON_CONNECTION_LOST));
}

void ConnectAndLoginSequence::Fail(std::string reason) {
  // Only the first failure counts; later ones neither replace the saved reason nor call back.
  if (ended_) return;
  ended_ = true;
  // Locking the weak reference yields null when no shared owner is left, where shared_from_this
  // would throw.
  auto keep = weak_from_this().lock();
  CleanUp();
  // The reason is saved before the callback runs, so the callback can already read it from
  // lastSavedConnectErrorReason.
  SavedReason() = reason;
  neighbours_.analytics->SendLoginError(reason);
  if (onConnectAndLoginFail_) onConnectAndLoginFail_(reason);
}

// Can be called repeatedly and at any stage: the list is emptied, the subscription flag cleared
// and each timer reset. It does not set ended_, so callers do that themselves or go on to Fail.
void ConnectAndLoginSequence::CleanUp() {
  if (serverInstance_) {
    for (auto id : listeners_) serverInstance_->RemoveListener(id);
  }
  listeners_.clear();
  if (subscribedToDictionary_ && neighbours_.dictionary) {
    neighbours_.dictionary->onLoadDictionaries().Remove(this, &ConnectAndLoginSequence::OnLoadDictionaries);
    subscribedToDictionary_ = false;
  }
  Cancel(connectTimer_);
  Cancel(loginTimer_);
  Cancel(dictionariesTimer_);
}

}  // namespace game
