#pragma once
// Test support for the game server: a temporary data folder, a server on ephemeral loopback ports
// with a manual rules clock, and a driver that logs an engine/net client in and waits for answers.
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/game_client.h"
#include "server/game_server.h"
#include "server/payload_defaults.h"
#include "server/server_clock.h"

namespace kvserver::test {

/// A folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Settings for a test server in `dir`: ephemeral ports, the shipped dictionary, a short bot wait,
/// the store receipt key kTestReceiptKey.
ServerSettings TestSettings(const std::filesystem::path& dir);

/// The store receipt key of the test servers.
inline constexpr const char* kTestReceiptKey = "test receipt key";
/// A receipt of the local store's form, signed under `key`.
std::string SignedReceipt(const std::string& transaction, const std::string& product,
                          const std::string& store = "LocalStore", const std::string& key = kTestReceiptKey);

/// One logged-in game client, driven from the test thread.
class Driver {
 public:
  Driver() = default;
  /// Connects and logs in; false on any failure (the reason in `error`).
  bool Login(const eng::net::ConnectionSettings& where, const std::string& user, const std::string& password = "",
             eng::net::TypedObject params = DefaultLoginParams());
  static eng::net::TypedObject DefaultLoginParams();
  /// Sends a request and waits for the next answer of `answer`; none on time-out.
  std::optional<eng::net::TypedObject> Request(const std::string& command, const eng::net::TypedObject& params,
                                               const std::string& answer, bool udp = false,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// Waits for the next message of `command` (answers and events alike); none on time-out.
  std::optional<eng::net::TypedObject> WaitFor(const std::string& command,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// Pumps for `duration` and counts the messages of `command` received meanwhile.
  int CountFor(const std::string& command, std::chrono::milliseconds duration);
  /// The next `count` messages (answers and events alike) in the order they came; fewer on time-out.
  std::vector<eng::net::ExtensionResponseEvent> Next(std::size_t count,
                                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
  /// The typed answer of a request; fails the test when it does not read.
  template <class P>
  std::optional<P> Ask(const std::string& command, const eng::net::TypedObject& params, const std::string& answer) {
    auto raw = Request(command, params, answer);
    if (!raw) return std::nullopt;
    return P(*raw);
  }
  Protocol::UserStateProxy State();
  bool InitUdp();
  /// Waits for the connection to be lost; its reason, or none on time-out.
  std::optional<std::string> WaitForLoss(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  eng::net::GameClient& client() { return *client_; }
  std::string error;
  std::optional<eng::net::LoginEvent> login;
  std::optional<eng::net::LoginErrorEvent> loginError;

 private:
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  std::unique_ptr<eng::net::GameClient> client_;
  std::deque<eng::net::ExtensionResponseEvent> inbox_;
  std::optional<std::string> lost_;
  std::optional<bool> udpInit_;
};

/// A server in a temporary folder with a manual clock, started by the constructor.
class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Starts (again) a server on the same data folder with `settings_`.
  void StartServer();
  void StopServer();

  TempDir dir_;
  ServerSettings settings_;
  std::shared_ptr<ManualServerClock> clock_ = std::make_shared<ManualServerClock>();
  std::unique_ptr<GameServer> server_;
};

}  // namespace kvserver::test
