// What the account file gives away and what a password guesser gets: owner-only files, login names
// as keyed hashes (older files migrated), slow password hashes, logins throttled by name and address.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include "server/server_log.h"
#include "tests/server/raw_connection.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using namespace std::chrono_literals;

unsigned Mode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

std::string Contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs SQL on the account file with SQLite directly; the first column of the first row.
std::string Sql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
      sqlite3_column_text(st, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

/// Logs in over a raw connection from `from`; "ok", or the refusal's message.
std::string RawLogin(std::uint16_t port, const char* from, const std::string& name, const std::string& password) {
  RawConnection c(port, from);
  c.Send(eng::net::EncodeFrame(eng::net::HelloFrame{}));
  c.Send(eng::net::EncodeFrame(eng::net::LoginFrame{"Tarnwheel", name, password, Driver::DefaultLoginParams()}));
  for (int i = 0; i < 3; ++i) {
    auto f = c.NextFrame(5s);
    if (!f) return "no answer";
    if (std::holds_alternative<eng::net::LoginOkFrame>(*f)) return "ok";
    if (auto* e = std::get_if<eng::net::LoginErrorFrame>(&*f)) return e->message;
  }
  return "no answer";
}

class CredentialsTest : public ServerFixture {};

TEST_F(CredentialsTest, TheAccountFileIsTheOwnersAndHoldsNoLoginNameOrFastHash) {
  StopServer();
  std::filesystem::permissions(dir_.path(), std::filesystem::perms(0755));
  StartServer();
  Driver d;
  ASSERT_TRUE(d.Login(server_->connectionSettings(), "alice.secret@example", "hunter2")) << d.error;
  const std::int64_t id = d.login->user->id;
  ASSERT_TRUE(d.Request("change_name_request", WritePayload(Protocol::StringProxy("Alice")), "change_name_response"));
  EXPECT_EQ(Mode(dir_.path()), 0700u);
  EXPECT_EQ(Mode(dir_.path() / "accounts.sqlite"), 0600u);
  EXPECT_EQ(Mode(dir_.path() / "accounts.sqlite-wal"), 0600u);
  EXPECT_EQ(Mode(dir_.path() / "login.key"), 0600u);
  for (const char* f : {"accounts.sqlite", "accounts.sqlite-wal"})
    EXPECT_EQ(Contents(dir_.path() / f).find("alice.secret"), std::string::npos) << f;
  const auto file = dir_.path() / "accounts.sqlite";
  EXPECT_TRUE(Sql(file, "SELECT pwhash FROM accounts").starts_with("$argon2id$"));
  EXPECT_TRUE(Sql(file, "SELECT login FROM accounts").starts_with("k1$"));
  // The same name finds the same account after a restart; a wrong password does not.
  d = Driver();
  StopServer();
  StartServer();
  Driver again;
  ASSERT_TRUE(again.Login(server_->connectionSettings(), "alice.secret@example", "hunter2")) << again.error;
  EXPECT_EQ(again.login->user->id, id);
  EXPECT_EQ(again.State().name, "Alice");
  Driver wrong;
  EXPECT_FALSE(wrong.Login(server_->connectionSettings(), "alice.secret@example", "hunter3"));
  ASSERT_TRUE(wrong.loginError);
  EXPECT_EQ(wrong.loginError->message, "wrong password");
}

// A file of the older form (names in clear, a fast salted hash, no Argon2id column) opens with its
// names hashed at once and each password rehashed at its owner's next good login.
TEST_F(CredentialsTest, AnOlderAccountFileIsMigratedAndItsAccountsStayReadable) {
  Driver d;
  ASSERT_TRUE(d.Login(server_->connectionSettings(), "veteran", "old-pw")) << d.error;
  const std::int64_t id = d.login->user->id;
  ASSERT_TRUE(d.Request("change_name_request", WritePayload(Protocol::StringProxy("Vet")), "change_name_response"));
  d = Driver();
  StopServer();
  // Back to the older form.
  const auto file = dir_.path() / "accounts.sqlite";
  unsigned char salt[32], hash[32];
  randombytes_buf(salt, sizeof salt);
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>("old-pw"), 6, salt, sizeof salt);
  char saltHex[65], hashHex[65];
  sodium_bin2hex(saltHex, sizeof saltHex, salt, sizeof salt);
  sodium_bin2hex(hashHex, sizeof hashHex, hash, sizeof hash);
  Sql(file, std::string("UPDATE accounts SET login = 'veteran', salt = x'") + saltHex + "', pass_hash = x'" + hashHex + "'");
  Sql(file, "ALTER TABLE accounts DROP COLUMN pwhash");
  ASSERT_EQ(Sql(file, "SELECT login FROM accounts"), "veteran");

  std::vector<std::string> lines;
  std::mutex linesMutex;
  SetLogSink([&](const std::string& l) {
    std::lock_guard lock(linesMutex);
    lines.push_back(l);
  });
  StartServer();
  EXPECT_TRUE(Sql(file, "SELECT login FROM accounts").starts_with("k1$"));
  EXPECT_EQ(Contents(file).find("veteran"), std::string::npos);
  Driver wrong;
  EXPECT_FALSE(wrong.Login(server_->connectionSettings(), "veteran", "guess"));
  EXPECT_EQ(Sql(file, "SELECT pwhash FROM accounts"), "") << "a wrong password changes nothing";
  Driver back;
  ASSERT_TRUE(back.Login(server_->connectionSettings(), "veteran", "old-pw")) << back.error;
  EXPECT_EQ(back.login->user->id, id);
  EXPECT_EQ(back.State().name, "Vet");
  EXPECT_TRUE(Sql(file, "SELECT pwhash FROM accounts").starts_with("$argon2id$"));
  EXPECT_EQ(Sql(file, "SELECT length(pass_hash) FROM accounts"), "0") << "the fast hash is gone";
  SetLogSink(nullptr);
  std::lock_guard lock(linesMutex);
  int migrated = 0, rehashed = 0;
  for (const auto& l : lines) {
    migrated += l.find("event=accounts_migrated count=1") != std::string::npos ? 1 : 0;
    rehashed += l.find("event=password_rehashed") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(migrated, 1);
  EXPECT_EQ(rehashed, 1);
}

// Wrong passwords are counted a minute by login name and by address: past the limit, logins of that
// name (from anywhere) or from that address (of any name) are refused unchecked.
TEST_F(CredentialsTest, WrongPasswordsThrottleTheNameAndTheAddress) {
  struct Case {
    std::string what;
    int perName, perAddress;
    const char* guesser;    // where the wrong passwords come from
    const char* blockedAt;  // a right password from here is refused
    const char* freeAt;     // and from here it is not
    bool otherNameBlocked;  // another account's login from the guesser's address is refused too
  };
  const Case cases[] = {
      {"by name", 3, 100, "127.0.0.5", "127.0.0.6", nullptr, false},
      {"by address", 100, 3, "127.0.0.5", "127.0.0.5", "127.0.0.6", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.maxLoginFailuresPerName = c.perName;
    settings_.maxLoginFailuresPerAddress = c.perAddress;
    StopServer();
    StartServer();
    const std::uint16_t port = server_->tcpPort();
    const std::string target = "target-" + c.what.substr(3), other = "other-" + c.what.substr(3);
    ASSERT_EQ(RawLogin(port, "127.0.0.1", target, "right"), "ok");
    ASSERT_EQ(RawLogin(port, "127.0.0.1", other, "right"), "ok");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RawLogin(port, c.guesser, target, "wrong" + std::to_string(i)), "wrong password");
    EXPECT_EQ(RawLogin(port, c.blockedAt, target, "right"), "too many attempts");
    if (c.freeAt) {
      EXPECT_EQ(RawLogin(port, c.freeAt, target, "right"), "ok");
    }
    EXPECT_EQ(RawLogin(port, c.guesser, other, "right"), c.otherNameBlocked ? "too many attempts" : "ok");
  }
}

}  // namespace
}  // namespace kvserver::test
