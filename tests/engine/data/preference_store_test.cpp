// Stored preferences: typed values, durability across a killed process, the protected store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/data/preference_store.h"
#include "tests/engine/data/temp_dir.h"

namespace {

using datatest::TempDir;
using eng::PreferenceKind;
using eng::PreferenceStore;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure it
// returns null, so callers assert the pointer before using it.
std::unique_ptr<PreferenceStore> MustOpen(const std::string& path, bool sealed) {
  auto r = sealed ? PreferenceStore::OpenProtected(path) : PreferenceStore::Open(path);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? std::move(r).value() : nullptr;
}

// The parameter is true for the protected store and false for the plain one, so both have to meet
// the same expectations.
class BothStores : public ::testing::TestWithParam<bool> {};

TEST_P(BothStores, TypedValuesDefaultsAndReopening) {
  TempDir tmp;
  // Nothing here creates the sub directory, so opening the store has to do it.
  const std::string path = tmp / "sub/prefs.db";
  {
    auto store = MustOpen(path, GetParam());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->isProtected(), GetParam());
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins", 7), 7);
    EXPECT_EQ(store->GetString("name", "dflt"), "dflt");

    ASSERT_TRUE(store->SetInt("coins", -42));
    ASSERT_TRUE(store->SetFloat("volume", 0.1f));
    ASSERT_TRUE(store->SetDouble("ticks", 1.0 / 3.0));
    // The explicit length keeps the bytes behind the embedded NUL. ö takes two bytes in UTF-8,
    // which makes seven in total.
    ASSERT_TRUE(store->SetString("name", std::string("Jörg\0x", 7)));
    // This key would break a statement built by pasting in the key's text. It must be stored and
    // found like any other.
    ASSERT_TRUE(store->SetString("'; DROP TABLE prefs; --", "still here"));
    ASSERT_TRUE(store->SetInt("coins", 5));  // overwrite

    EXPECT_TRUE(store->HasKey("coins"));
    EXPECT_EQ(store->GetInt("coins"), 5);
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetDouble("ticks"), 1.0 / 3.0);
    EXPECT_EQ(store->KindOf("volume"), PreferenceKind::Float);
    // A value of another kind reads as the default.
    EXPECT_EQ(store->GetInt("name", -1), -1);
    EXPECT_EQ(store->GetString("coins", "x"), "x");
    // ticks holds a double, and even the step from double to float is not converted: the caller's
    // 2.0f comes back.
    EXPECT_EQ(store->GetFloat("ticks", 2.0f), 2.0f);
    // The store is closed at the end of this block, so the checks below read what reached the
    // disk.
    ASSERT_TRUE(store->Save());
  }
  auto store = MustOpen(path, GetParam());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("coins"), 5);
  EXPECT_EQ(store->GetFloat("volume"), 0.1f);
  EXPECT_EQ(store->GetDouble("ticks"), 1.0 / 3.0);
  EXPECT_EQ(store->GetString("name"), std::string("Jörg\0x", 7));
  EXPECT_EQ(store->GetString("'; DROP TABLE prefs; --"), "still here");
  ASSERT_TRUE(store->DeleteKey("coins"));
  EXPECT_FALSE(store->HasKey("coins"));
  ASSERT_TRUE(store->DeleteAll());
  EXPECT_FALSE(store->HasKey("volume"));
}

// Bool() runs each TEST_P of the suite with false and true, including the one defined further
// down, and the lambda names the runs Plain and Protected.
INSTANTIATE_TEST_SUITE_P(PlainAndProtected, BothStores, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

// The child writes keys as fast as it can and reports each acknowledged write through a pipe; the
// parent kills it in the middle of the burst. Every write it was told about must be there.
TEST_P(BothStores, EveryAcknowledgedWriteSurvivesAKill) {
  TempDir tmp;
  const std::string path = tmp / "prefs.db";
  const bool sealed = GetParam();
  // The rounds share one database, so later ones open a file that a killed writer left behind. The
  // round number in the key keeps their values apart.
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not return into the test framework. It leaves by _exit, which skips
    // destructors and exit handlers copied from the parent, or is killed.
    if (pid == 0) {
      ::close(fds[0]);
      eng::Log::SetEchoToStderr(false);
      // The store is opened after the fork because an SQLite connection must not be carried across
      // one.
      auto r = sealed ? PreferenceStore::OpenProtected(path) : PreferenceStore::Open(path);
      if (!r) ::_exit(2);
      PreferenceStore& store = *r.value();
      // There is no end condition: the loop runs until a step fails or the parent's signal
      // arrives.
      for (int i = 0;; ++i) {
        std::string key = "r" + std::to_string(round) + "_" + std::to_string(i);
        // Both writes must have reported success before i is sent, so one number vouches for two
        // keys.
        if (!store.SetInt(key, i * 3 + round) || !store.SetString(key + "s", std::string(200, char('a' + i % 26))))
          ::_exit(3);
        // Writes this small are atomic on a pipe, so the parent does not see half a number.
        if (::write(fds[1], &i, sizeof i) != ssize_t(sizeof i)) ::_exit(4);
      }
    }
    ::close(fds[1]);
    // The kill comes after 40, 65 and 90 acknowledgements, so the rounds stop at different points.
    const int killAfter = 40 + round * 25;
    int last = -1;
    int got = 0;
    while (got < killAfter) {
      int i;
      ssize_t n = ::read(fds[0], &i, sizeof i);
      // The parent has closed its own write end, so a child that exits early makes read return 0
      // and this fails instead of waiting forever.
      ASSERT_EQ(n, ssize_t(sizeof i)) << "the writer stopped early";
      last = i;
      ++got;
    }
    ::kill(pid, SIGKILL);
    // Acknowledgements already in the pipe count too.
    int i;
    while (::read(fds[0], &i, sizeof i) == ssize_t(sizeof i)) last = i;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Being ended by a signal shows that the child was still writing. Exit codes 2, 3 and 4 would
    // mean that opening, storing or reporting had failed.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = MustOpen(path, sealed);
    ASSERT_TRUE(store);
    // Numbers were sent in order from 0, so everything up to last was acknowledged. Later writes
    // may or may not have survived and are not checked.
    for (int k = 0; k <= last; ++k) {
      std::string key = "r" + std::to_string(round) + "_" + std::to_string(k);
      // In round 1, k = 10 must give 31, and its text must be 200 times the letter k.
      ASSERT_EQ(store->GetInt(key, -1), k * 3 + round) << key;
      ASSERT_EQ(store->GetString(key + "s"), std::string(200, char('a' + k % 26))) << key;
    }
  }
}

TEST(ProtectedStore, OwnerOnlyFilesAndNoPlainTextAtRest) {
  TempDir tmp;
  const std::string path = tmp / "protected_prefs.db";
  const std::string secret = "user-4f0c2a9e-secret-id";
  {
    // The store stays open during the checks below because SQLite normally removes the -wal file
    // when the last connection closes.
    auto store = MustOpen(path, true);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("user_id", secret));
    for (const std::string& f : {path, path + ".key", path + "-wal"}) {
      struct stat st {};
      ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
      // The mask drops the file type bits; 0600 lets only the owner read and write.
      EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    // Neither the database nor its log holds the value in clear (the key name is not secret).
    for (const std::string& f : {path, path + "-wal"}) {
      auto bytes = eng::Files::ReadText(f);
      ASSERT_TRUE(bytes.ok());
      EXPECT_EQ(bytes->find(secret), std::string::npos) << f;
    }
  }
  // A plain store at the same place sees only sealed bytes.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(value), length(value) FROM prefs WHERE key = 'user_id'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "blob");
    // The sealed form has to be longer than the text, since it carries more than the encrypted
    // characters.
    EXPECT_GT(sqlite3_column_int(st, 1), int(secret.size()));
    // The statement is finalized first; sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  auto store = MustOpen(path, true);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("user_id"), secret);
}

// A new key may be made only when nothing depends on the old one. With values stored, replacing it
// would make them unreadable for good, so opening has to fail and leave the key file as it is.
TEST(ProtectedStore, AKeyFileLeftIncompleteByACrashIsReplacedOnlyWhileTheStoreIsEmpty) {
  struct Case {
    const char* what;
    std::string keyBytes;  // what the crash left in the key file
    bool storedValue;      // the store already holds a value sealed under the lost key
    bool opens;
  } cases[] = {
      {"empty key, empty store", "", false, true},
      {"short key, empty store", std::string(11, '\x5a'), false, true},
      {"empty key, values stored", "", true, false},
      {"long key, values stored", std::string(40, '\x5a'), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string path = tmp / "protected_prefs.db";
    // Opening creates a good key and seals a value under it. The store closes at the end of this
    // block, before the key file is overwritten.
    if (c.storedValue) {
      auto store = MustOpen(path, true);
      ASSERT_TRUE(store);
      ASSERT_TRUE(store->SetString("user_id", "u-1"));
    }
    ASSERT_TRUE(eng::Files::WriteText(path + ".key", c.keyBytes));
    // The capture starts before the store is opened, since the message about the key is logged
    // during opening.
    eng::LogCapture log;
    auto reopened = PreferenceStore::OpenProtected(path);
    ASSERT_EQ(reopened.ok(), c.opens) << (reopened.ok() ? "" : reopened.error());
    if (!c.opens) {
      EXPECT_NE(reopened.error().find("damaged"), std::string::npos) << reopened.error();
      EXPECT_EQ(eng::Files::ReadText(path + ".key").ValueOr("?"), c.keyBytes) << "the key is left for repair";
      continue;
    }
    EXPECT_TRUE(log.Contains("incomplete"));
    ASSERT_TRUE((*reopened)->SetString("user_id", "u-2"));
    // The new store is opened before the assignment destroys the old one, so it has to find the
    // replaced key in the file.
    reopened = PreferenceStore::OpenProtected(path);  // closes the first store, opens a new one
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    EXPECT_EQ((*reopened)->GetString("user_id"), "u-2");
    struct stat st {};
    ASSERT_EQ(::stat((path + ".key").c_str(), &st), 0);
    // The fragment of 0 or 11 bytes has become a full key of 32 bytes, and the owner-only mode is
    // kept.
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST(ProtectedStore, TamperedValuesReadAsDefaultsWithAnError) {
  TempDir tmp;
  const std::string path = tmp / "p.db";
  {
    auto store = MustOpen(path, true);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("user_id", "abc"));
    ASSERT_TRUE(store->SetString("standalone_user_id", "def"));
  }
  // Move one key's sealed value under another key: it must not open there.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE prefs SET value = (SELECT value FROM prefs WHERE key = 'user_id') "
                           "WHERE key = 'standalone_user_id'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  {
    auto store = MustOpen(path, true);
    ASSERT_TRUE(store);
    eng::LogCapture log;
    EXPECT_EQ(store->GetString("standalone_user_id", "fallback"), "fallback");
    // The value is read once and must log one error; a silent default would hide the damage.
    EXPECT_EQ(log.Count("Could not decrypt", eng::LogType::Error), 1);
    // The original is still readable, so one bad value does not affect the others.
    EXPECT_EQ(store->GetString("user_id"), "abc");
  }
  // Another install's key opens nothing.
  ASSERT_TRUE(eng::Files::WriteBytes(path + ".key", std::vector<std::uint8_t>(32, 7)));
  // A key of the right length is accepted when opening. That it is the wrong one shows only when a
  // value is read.
  auto store = MustOpen(path, true);
  ASSERT_TRUE(store);
  eng::LogCapture log;
  EXPECT_EQ(store->GetString("user_id", "none"), "none");
  EXPECT_TRUE(log.Contains("Could not decrypt"));
  // A damaged key file is refused instead of being replaced (which would lose the values).
  ASSERT_TRUE(eng::Files::WriteText(path + ".key", "short"));
  auto refused = PreferenceStore::OpenProtected(path);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("damaged"), std::string::npos) << refused.error();
}

TEST(PreferenceStoreFallback, AStoreThatCannotOpenReadsDefaultsAndFailsWrites) {
  eng::LogCapture log;
  // /dev/null is not a directory, so no file can be created below it, whatever rights the user
  // has.
  auto store = PreferenceStore::OpenOrFallback("/dev/null/prefs.db", false);
  ASSERT_TRUE(store);
  EXPECT_TRUE(log.Contains("Could not open the preferences"));
  // Drops the message from opening, so the count below covers only the three reads.
  log.Clear();
  EXPECT_EQ(store->GetInt("a", 3), 3);
  EXPECT_EQ(store->GetString("a", "d"), "d");
  EXPECT_FALSE(store->HasKey("a"));
  // GetInt, GetString and HasKey must each log at least one error.
  EXPECT_GE(log.Count("is not open", eng::LogType::Error), 3);
  // A write reports its failure to the caller, while the reads above return their defaults.
  EXPECT_FALSE(store->SetInt("a", 1));
  EXPECT_FALSE(store->Save());
}

}  // namespace
