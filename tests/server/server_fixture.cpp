#include "tests/server/server_fixture.h"

#include "engine/data/digest.h"

#include <random>
#include <thread>

#include "game/online/protocol/protocol.h"
#include "server/server_log.h"

namespace kvserver::test {

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("kv-server-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal without throwing filesystem_error,
  // which would end the program if it left a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ServerSettings TestSettings(const std::filesystem::path& dir) {
  ServerSettings s;
  s.dataDir = dir;
  s.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
  s.bundlesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Bundles" / "Remote";
  s.musicDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Audio" / "Music";
  s.tyrePresetsFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Settings" / "carTiresHelper.txt";
  s.tcpPort = 0;
  s.udpPort = 0;
  s.botWaitMs = 100;
  s.ticksPerSec = 20;
  // The tests' races last a second or so but report the results of whole races.
  s.resultSlackS = 120;
  s.storeReceiptKey = kTestReceiptKey;
  return s;
}

std::string SignedReceipt(const std::string& transaction, const std::string& product, const std::string& store,
                          const std::string& key) {
  const std::string signature = eng::HmacSha256Hex(key, store + "\n" + transaction + "\n" + product);
  return R"({"Store":")" + store + R"(","TransactionID":")" + transaction + R"(","Payload":")" + product +
         R"(","Signature":")" + signature + R"("})";
}

eng::net::TypedObject Driver::DefaultLoginParams() {
  eng::net::TypedObject p;
  p.PutInt(Protocol::ProtocolVersionKey, Protocol::Version).PutString(Protocol::FBTokenKey, "");
  return p;
}

// The condition is checked before the deadline, so one that already holds succeeds even with a
// zero timeout. The thread sleeps 1 ms only when a pump returned 0.
bool Driver::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (client_->Pump() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool Driver::Login(const eng::net::ConnectionSettings& where, const std::string& user, const std::string& password,
                   eng::net::TypedObject params) {
  client_ = std::make_unique<eng::net::GameClient>();
  std::optional<bool> connected;
  // Handlers are set before Connect so that no early event is missed. Those capturing `this` tie
  // the client to this Driver's address, so don't move a Driver once it has logged in.
  client_->OnConnection([&](const eng::net::ConnectionEvent& e) { connected = e.success; });
  client_->OnLogin([this](const eng::net::LoginEvent& e) { login = e; });
  client_->OnLoginError([this](const eng::net::LoginErrorEvent& e) { loginError = e; });
  client_->OnExtensionResponse([this](const eng::net::ExtensionResponseEvent& e) { inbox_.push_back(e); });
  client_->OnConnectionLost([this](const eng::net::ConnectionLostEvent& e) { lost_ = e.reason; });
  client_->OnUdpInit([this](const eng::net::UdpInitEvent& e) { udpInit_ = e.success; });
  client_->Connect(where);
  if (!PumpUntil([&] { return connected.has_value(); }, std::chrono::seconds(5)) || !*connected) {
    error = "not connected";
    return false;
  }
  client_->Login(user, password, "", params);
  if (!PumpUntil([&] { return login || loginError; }, std::chrono::seconds(5))) {
    error = "no login answer";
    return false;
  }
  if (loginError) error = "login refused: " + loginError->message;
  return login.has_value();
}

// Takes the oldest match and leaves the rest queued in order: with A, B, A waiting, asking for B
// leaves A, A. A message that came during an earlier wait is therefore still found.
std::optional<eng::net::TypedObject> Driver::WaitFor(const std::string& command, std::chrono::milliseconds timeout) {
  std::optional<eng::net::TypedObject> found;
  PumpUntil([&] {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it)
      if (it->command == command) {
        found = std::move(it->params);
        inbox_.erase(it);
        return true;
      }
    return false;
  }, timeout);
  return found;
}

std::vector<eng::net::ExtensionResponseEvent> Driver::Next(std::size_t count, std::chrono::milliseconds timeout) {
  PumpUntil([&] { return inbox_.size() >= count; }, timeout);
  std::vector<eng::net::ExtensionResponseEvent> out;
  while (!inbox_.empty() && out.size() < count) {
    out.push_back(std::move(inbox_.front()));
    inbox_.pop_front();
  }
  return out;
}

int Driver::CountFor(const std::string& command, std::chrono::milliseconds duration) {
  // The condition never holds, so this always pumps for the full duration. Matches already queued
  // before the call are counted and removed too.
  PumpUntil([] { return false; }, duration);
  int n = 0;
  for (auto it = inbox_.begin(); it != inbox_.end();)
    if (it->command == command) {
      ++n;
      it = inbox_.erase(it);
    } else {
      ++it;
    }
  return n;
}

std::optional<eng::net::TypedObject> Driver::Request(const std::string& command, const eng::net::TypedObject& params,
                                                     const std::string& answer, bool udp,
                                                     std::chrono::milliseconds timeout) {
  // A request that could not be sent returns at once instead of using up the timeout.
  if (!client_->SendExtensionRequest(command, params, udp)) return std::nullopt;
  return WaitFor(answer, timeout);
}

Protocol::UserStateProxy Driver::State() {
  auto raw = Request("user_state_request", {}, "user_state_response");
  EXPECT_TRUE(raw.has_value()) << "no user state";
  return raw ? Protocol::UserStateProxy(*raw) : Protocol::UserStateProxy{};
}

bool Driver::InitUdp() {
  // Clears an earlier result, which would otherwise end the wait immediately.
  udpInit_.reset();
  client_->InitUdp();
  PumpUntil([&] { return udpInit_.has_value(); }, std::chrono::seconds(5));
  return udpInit_.value_or(false);
}

std::optional<std::string> Driver::WaitForLoss(std::chrono::milliseconds timeout) {
  PumpUntil([&] { return lost_.has_value(); }, timeout);
  return lost_;
}

void ServerFixture::SetUp() {
  settings_ = TestSettings(dir_.path());
  StartServer();
}

void ServerFixture::TearDown() {
  StopServer();
  ResetLogging();
}

void ServerFixture::StartServer() {
  server_ = std::make_unique<GameServer>(settings_, clock_);
  std::string error;
  ASSERT_TRUE(server_->Start(&error)) << error;
}

void ServerFixture::StopServer() {
  // The null check allows repeated stops, such as TearDown after a test stopped the server itself.
  if (server_) server_->Stop();
  server_.reset();
}

}  // namespace kvserver::test
