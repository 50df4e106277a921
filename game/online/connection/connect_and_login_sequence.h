#pragma once
// `ConnectAndLoginSequence`: one attempt to join the game server. It connects the given socket
// client, logs in, then loads the game dictionary named by the login answer and fetches the account
// state, both at once; when both are in it hands the state to the game director and calls the
// success callback. Every failure calls the failure callback with a reason of the table below and
// stores it in `lastSavedConnectErrorReason`.
//
//   auto attempt = ConnectAndLoginSequence::Make(protocol, neighbours);
//   attempt->ConnectAndLogin(client, settings, userId, password, onSuccess, onFail);
//
// Exactly one of the two callbacks is called, once. After it (or after Abandon) nothing of this
// attempt does anything: its client listeners and dictionary subscription are removed, its
// time-outs cancelled, and late answers of its requests are ignored. Time-outs run on real time on
// the main-thread scheduler (TimeHelper), s. The password is never logged; the user id is masked.
// Main thread only; the owner keeps the attempt alive (shared) while it runs; a destroyed attempt
// has abandoned itself.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/net/game_client.h"
#include "game/core/action_holder.h"
#include "game/online/connection/connection_neighbours.h"
#include "game/online/protocol/protocol.h"

namespace game {

class ConnectAndLoginSequence : public std::enable_shared_from_this<ConnectAndLoginSequence> {
 public:
  static constexpr std::string_view CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE =
      "CONNECT_FAIL_REASON_CLIENT_IS_OUT_OF_DATE";
  static constexpr std::string_view CONNECT_FAIL_REASON_CONNECT_TIMEOUT = "CONNECT_FAIL_REASON_CONNECT_TIMEOUT";
  static constexpr std::string_view CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL =
      "CONNECT_FAIL_REASON_SERVER_CONNECTION_FAIL";
  static constexpr std::string_view LOGIN_ERROR_PREFIX = "Login error: ";
  static constexpr std::string_view CONNECT_FAIL_REASON_LOGIN_TIMEOUT = "CONNECT_FAIL_REASON_LOGIN_TIMEOUT";
  static constexpr std::string_view CONNECT_FAIL_REASON_CANT_GET_SERVER_USER =
      "CONNECT_FAIL_REASON_CANT_GET_SERVER_USER";
  static constexpr std::string_view CONNECT_FAIL_REASON_CANT_LOAD_DICTIONARIES =
      "CONNECT_FAIL_REASON_CANT_LOAD_DICTIONARIES";
  static constexpr std::string_view CONNECT_FAIL_REASON_CANT_GET_USER_DATA = "CONNECT_FAIL_REASON_CANT_GET_USER_DATA";
  static constexpr std::string_view CONNECT_FAIL_REASON_CONNECTION_LOST = "CONNECT_FAIL_REASON_CONNECTION_LOST";

  using SuccessCallback = std::function<void()>;
  using FailCallback = std::function<void(const std::string& reason)>;

  static std::shared_ptr<ConnectAndLoginSequence> Make(Protocol& protocol, ConnectionNeighbours neighbours);
  ~ConnectAndLoginSequence();

  /// Runs the attempt on `client` (which must outlive it or be abandoned first).
  void ConnectAndLogin(eng::net::GameClient& client, const eng::net::ConnectionSettings& settings,
                       std::string userId, std::string password, SuccessCallback onSuccess, FailCallback onFail);
  /// Ends the attempt without calling either callback.
  void Abandon();
  /// An outcome was reported, or the attempt was abandoned.
  bool ended() const { return ended_; }

  /// Seconds of real time from the connect call to the connection event.
  float connectTimeout = 15.0f;
  /// Seconds from sending the login to its answer.
  float loginTimeout = 5.0f;
  /// Seconds from the login answer to the loaded dictionary.
  float loadDictionariesTimeout = 15.0f;

  /// The reason of the last failure of any attempt; empty at start and after a reset.
  static std::string& lastSavedConnectErrorReason();

  /// The dictionary address asked for: a ".json" ending becomes ".gzip".
  static std::string DictionaryAddress(std::string url);

 private:
  ConnectAndLoginSequence(Protocol& protocol, ConnectionNeighbours neighbours);
  void OnConnection(const eng::net::ConnectionEvent& e);
  void OnConnectionLost(const eng::net::ConnectionLostEvent& e);
  void OnLogin(const eng::net::LoginEvent& e);
  void OnLoginError(const eng::net::LoginErrorEvent& e);
  void OnGetUserState(std::shared_ptr<Protocol::UserStateProxy> state);
  void OnGetUserDataFailed();
  void OnLoadDictionaries();
  void TryFinish();
  void Fail(std::string reason);
  void CleanUp();
  /// A scheduler step that runs `member` unless the attempt has ended.
  std::shared_ptr<ActionHolder> Arm(float delay, void (ConnectAndLoginSequence::*member)());
  void OnConnectTimeout();
  void OnLoginTimeout();
  void OnLoadDictionariesTimeout();
  static void Cancel(std::shared_ptr<ActionHolder>& timer);

  Protocol& protocol_;
  ConnectionNeighbours neighbours_;
  std::string userId_, userPswrd_;
  eng::net::GameClient* serverInstance_ = nullptr;
  eng::net::ConnectionSettings connectConfig_;
  SuccessCallback onConnectAndLoginSuccess_;
  FailCallback onConnectAndLoginFail_;
  std::vector<eng::net::GameClient::ListenerId> listeners_;
  std::shared_ptr<ActionHolder> connectTimer_, loginTimer_, dictionariesTimer_;
  bool m_dictionariesLoaded = false;
  bool m_loginSuccess = false;
  bool ended_ = false;
  bool subscribedToDictionary_ = false;
  std::shared_ptr<Protocol::UserStateProxy> m_userState;
};

}  // namespace game
