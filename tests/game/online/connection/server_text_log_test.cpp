// Text the server chooses (login errors, disconnection reasons, strings inside payloads) reaches the
// log escaped: a sender cannot write a line of its own, and a huge text costs one short entry that
// notes its size.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "tests/game/online/connection/connection_test_support.h"

namespace game::test {
namespace {

using eng::net::LoginDecision;

// Sends text with control bytes, or a million bytes long, through failed logins, a disconnection
// and a payload, and through LogSafeText directly, then reads the captured log entries. The
// game-side copies are checked too, because only the logged form may be escaped and cut. Logged
// raw, the text below would begin a second line that looks like an error entry and then send an
// escape sequence to the terminal.
const std::string kForged = "Banned\r\n[Error] forged entry\x1b[2J";
// Close to the largest frame the wire takes (1 MiB of body).
const std::string kHuge(1000000, 'x');

/// Every entry is one line of bounded size; returns the entries for further checks.
std::vector<eng::LogEntry> CheckedEntries(const eng::LogCapture& log) {
  std::vector<eng::LogEntry> entries = log.entries();
  for (const eng::LogEntry& e : entries) {
    // The failure message shows only the first 120 bytes, so an entry that was not cut does not
    // put a megabyte into the test output.
    EXPECT_EQ(e.message.find_first_of("\r\n\x1b"), std::string::npos) << e.message.substr(0, 120);
    EXPECT_LT(e.message.size(), 2048u) << e.message.substr(0, 120);
  }
  return entries;
}

int CountContaining(const std::vector<eng::LogEntry>& entries, const std::string& text) {
  int n = 0;
  // Each comparison adds 0 or 1, so an entry that holds the text twice still counts once.
  for (const eng::LogEntry& e : entries) n += e.message.find(text) != std::string::npos;
  return n;
}

TEST(LogSafeText, EscapesControlsKeepsUtf8AndCutsLongTextsNotingTheirSize) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string logged;
  };
  // Limits are in bytes and the noted size is that of the whole input. "abc" plus a two-byte
  // character is 5 bytes; a limit of 4 would split the character, so 3 bytes are kept and "(5
  // bytes)" is noted. A backslash is doubled so that a sender's own "\n" in two characters cannot
  // be taken for an escaped line break. Bytes that are not valid UTF-8 are escaped one by one,
  // while valid control characters are escaped by code point.
  const Case cases[] = {
      {"plain", "Banned user", 200, "Banned user"},
      {"line breaks and escape", "a\r\nb\tc\x1b[0m\x7f", 200, "a\\r\\nb\\tc\\x1b[0m\\x7f"},
      {"backslash", "C:\\x", 200, "C:\\\\x"},
      {"names in any script", "\xD0\x93\xD0\xBE\xD0\xBD\xD1\x89\xD0\xB8\xD0\xBA \xF0\x9F\x8F\x81", 200,
       "\xD0\x93\xD0\xBE\xD0\xBD\xD1\x89\xD0\xB8\xD0\xBA \xF0\x9F\x8F\x81"},
      {"C1 control and line separator", "a\xC2\x85" "b\xE2\x80\xA8" "c", 200, "a\\u0085b\\u2028c"},
      {"not UTF-8", "caf\xE9 \xED\xA0\x80", 200, "caf\\xe9 \\xed\\xa0\\x80"},
      {"cut", std::string(300, 'y'), 200, std::string(200, 'y') + "... (300 bytes)"},
      {"cut before a whole character", "abc\xD0\x93", 4, "abc... (5 bytes)"},
      {"exactly the limit", "abcd", 4, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eng::LogSafeText(c.text, c.maxBytes), c.logged);
  }
  // Without a second argument the limit is kLogTextBytes.
  EXPECT_EQ(eng::LogSafeText(kHuge), std::string(eng::kLogTextBytes, 'x') + "... (1000000 bytes)");
}

class ServerTextLogTest : public ConnectionTest {};

TEST_F(ServerTextLogTest, LoginErrorsAreLoggedEscapedAndCut) {
  struct Case {
    const char* name;
    std::string message;
    std::string logged;  ///< what the log line holds of it
  };
  const Case cases[] = {
      {"forged lines", kForged, "msg=Banned\\r\\n[Error] forged entry\\x1b[2J"},
      {"a megabyte", kHuge, "msg=" + std::string(eng::kLogTextBytes, 'x') + "... (1000000 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetLoginRule([&](const eng::net::LoginAttempt&) { return LoginDecision::Refuse(2, c.message); });
    outcomes.clear();
    // A new capture per row, so the count of exactly one entry below cannot include the previous
    // row's.
    eng::LogCapture log;
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    // The game itself keeps the whole text (the login-failed screen shows it).
    EXPECT_EQ(outcomes[0].substr(0, 13), "Login error: ");
    // The prefix is 13 bytes, so the huge message must give an outcome of 1000013 bytes, with
    // nothing cut.
    EXPECT_EQ(outcomes[0].size(), 13 + c.message.size());
    const auto entries = CheckedEntries(log);
    EXPECT_EQ(CountContaining(entries, c.logged), 1);
    Advance(0.5);  // the retry after the failure
    // A new ConnectAndLogin is refused while an attempt runs, so the retry has to be ended before
    // the next row.
    manager->Disconnect();
    Settle();
  }
}

TEST_F(ServerTextLogTest, DisconnectionReasonsAndPayloadStringsAreLoggedEscapedAndCut) {
  server.SetLoginRule([](const eng::net::LoginAttempt&) { return LoginDecision::Accept(LoginData("https://127.0.0.1/d.json")); });
  Protocol::UserStateProxy state;
  state.id = 42;
  // The line break stands near the front so that it survives the cut, and the long tail forces the
  // cut; one string thus tests both.
  state.name = "Driver\n[Error] forged entry" + kHuge;
  server.SetReply("user_state_request",
                  eng::net::ScriptedReply::Canned(kvserver::WritePayload(state), {}, "user_state_response"));
  neighbours.dictionaryLoadsAtOnce = true;
  eng::LogCapture log;
  manager->ConnectAndLogin(true);
  ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
  ASSERT_EQ(outcomes.back(), "success");
  ASSERT_EQ(neighbours.initialStates.size(), 1u);
  EXPECT_EQ(neighbours.initialStates[0]->name->size(), state.name->size()) << "the game keeps the whole name";

  server.DisconnectSession(server.openSessions().at(0), kForged);
  // The outcome holds the reason unescaped, which shows that escaping happens on the way to the
  // log and not on receipt.
  ASSERT_TRUE(PumpUntil([&] { return outcomes.back() == "lost " + kForged; }));
  const auto entries = CheckedEntries(log);
  EXPECT_EQ(CountContaining(entries, "\"Driver\\n[Error] forged entry"), 1);
  // The size is that of the name alone, not of the payload around it: 27 bytes before the tail
  // plus 1000000 make "... (1000027 bytes)".
  EXPECT_EQ(CountContaining(entries, "... (" + std::to_string(state.name->size()) + " bytes)"), 1);
  EXPECT_EQ(CountContaining(entries, "reason Banned\\r\\n[Error] forged entry\\x1b[2J"), 1);
}

}  // namespace
}  // namespace game::test
