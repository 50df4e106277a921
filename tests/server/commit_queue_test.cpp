// Group commits of accounts: one transaction for every write waiting, a failing write taken back
// alone, completions in the order of the writes and only once their write is in the file; and the
// server answers one session's pipelined requests in order while other sessions' commits group.
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/account_store.h"
#include "server/commit_queue.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

Account Named(std::int64_t id, const std::string& login, const std::string& name) {
  Account a;
  a.id = id;
  a.login = login;
  FillNones(a.state);
  a.state.name = name;
  return a;
}

/// Accounts "a0".."a(n-1)", their ids in order.
std::vector<std::int64_t> MakeAccounts(AccountStore& store, int n) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(*store.CreateHashed("a" + std::to_string(i), "$argon2id$stand-in", Named(0, "", "start")));
  return ids;
}

TEST(AccountStoreTest, AGroupCommitTakesBackOnlyTheWritesThatFail) {
  TempDir dir;
  AccountStore store(dir.path() / "accounts.sqlite");
  const auto ids = MakeAccounts(store, 3);
  ASSERT_TRUE(store.Save(Named(ids[2], "a2", "paid"), "txn-1"));
  struct Case {
    const char* what;
    AccountWrite write;
    bool committed;
  };
  auto write = [](std::int64_t id, const std::string& name, std::string txn = {}) {
    return AccountWrite::Of(Named(id, "", name), txn);
  };
  const Case cases[] = {
      {"a plain write", write(ids[0], "first"), true},
      {"a replayed store transaction", write(ids[1], "replayed", "txn-1"), false},
      {"an account that is not stored", write(9999, "nobody"), false},
      {"a new store transaction", write(ids[2], "paid again", "txn-2"), true},
      {"a later write of the first account", write(ids[0], "second"), true},
  };
  std::vector<AccountWrite> writes;
  for (const auto& c : cases) writes.push_back(c.write);
  const std::vector<bool> ok = store.SaveAll(writes);
  ASSERT_EQ(ok.size(), std::size(cases));
  for (std::size_t i = 0; i < ok.size(); ++i) EXPECT_EQ(ok[i], cases[i].committed) << cases[i].what;
  EXPECT_EQ(store.Load("a0")->state.name, "second");
  EXPECT_EQ(store.Load("a1")->state.name, "start");
  EXPECT_EQ(store.Load("a2")->state.name, "paid again");
  // The failed write's transaction id was not recorded with it; the committed one was.
  EXPECT_TRUE(store.Save(Named(ids[1], "a1", "later"), "txn-3"));
  EXPECT_FALSE(store.Save(Named(ids[1], "a1", "replay"), "txn-2"));
}

TEST(CommitQueueTest, WritesFromManyThreadsAreGroupedAndCompleteInOrderOnceStored) {
  TempDir dir;
  AccountStore store(dir.path() / "accounts.sqlite");
  constexpr int kAccounts = 8, kWritesEach = 60;
  const auto ids = MakeAccounts(store, kAccounts);
  // Completions run the moment they are posted (on the commit thread), so each sees the file as
  // it is right after its group.
  CommitQueue commits(store, [](std::function<void()> fn) { fn(); });
  std::vector<std::vector<int>> completed(kAccounts);
  std::vector<std::string> mismatches;
  std::vector<std::thread> writers;
  for (int a = 0; a < kAccounts; ++a)
    writers.emplace_back([&, a] {
      for (int i = 0; i < kWritesEach; ++i) {
        const std::string name = "n" + std::to_string(i);
        commits.Submit(AccountWrite::Of(Named(ids[std::size_t(a)], "", name)), [&, a, i, name](bool ok) {
          EXPECT_TRUE(ok);
          completed[std::size_t(a)].push_back(i);
          // The write is in the file when its completion runs (or a later one of the account is).
          const std::string stored = store.Load("a" + std::to_string(a))->state.name.value_or("");
          if (std::stoi(stored.substr(1)) < i) mismatches.push_back(name + " completed, " + stored + " stored");
        });
      }
    });
  for (auto& w : writers) w.join();
  // A write through CommitNow waits behind every write queued before it.
  EXPECT_TRUE(commits.CommitNow(AccountWrite::Of(Named(ids[0], "", "n999"))));
  // A write that fails (an account that is not stored) fails alone.
  EXPECT_FALSE(commits.CommitNow(AccountWrite::Of(Named(9999, "", "nobody"))));
  EXPECT_EQ(store.Load("a1")->state.name, "n" + std::to_string(kWritesEach - 1));
  commits.Flush();
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  for (int a = 0; a < kAccounts; ++a) {
    ASSERT_EQ(completed[std::size_t(a)].size(), std::size_t(kWritesEach));
    for (int i = 0; i < kWritesEach; ++i) EXPECT_EQ(completed[std::size_t(a)][std::size_t(i)], i);
  }
  EXPECT_EQ(store.Load("a0")->state.name, "n999");
  const auto counts = commits.counts();
  EXPECT_EQ(counts.writes, std::uint64_t(kAccounts * kWritesEach + 1));
  EXPECT_LT(counts.groups, counts.writes) << "writes handed in together share a transaction";
}

class PipelineTest : public ServerFixture {};

// Several sessions send name changes (each a commit) and pings without waiting for the answers:
// each session's answers come in the order of its requests, each name change with its own name,
// and every session ends with its last name stored.
TEST_F(PipelineTest, PipelinedRequestsAreAnsweredInOrderWhileCommitsGroup) {
  constexpr int kSessions = 4, kRequests = 40;
  std::vector<std::unique_ptr<Driver>> drivers;
  for (int d = 0; d < kSessions; ++d) {
    drivers.push_back(std::make_unique<Driver>());
    ASSERT_TRUE(drivers.back()->Login(server_->connectionSettings(), "piper-" + std::to_string(d))) << drivers.back()->error;
  }
  auto name = [](int d, int i) { return "Pipe" + std::to_string(d) + "-" + std::to_string(i); };
  for (int i = 0; i < kRequests; ++i)
    for (int d = 0; d < kSessions; ++d) {
      if (i % 2 == 0)
        ASSERT_TRUE(drivers[std::size_t(d)]->client().SendExtensionRequest(
            "change_name_request", WritePayload(Protocol::StringProxy(name(d, i)))));
      else
        ASSERT_TRUE(drivers[std::size_t(d)]->client().SendExtensionRequest("p", eng::net::TypedObject().PutInt("n", i)));
    }
  for (int d = 0; d < kSessions; ++d) {
    SCOPED_TRACE(d);
    const auto got = drivers[std::size_t(d)]->Next(kRequests);
    ASSERT_EQ(got.size(), std::size_t(kRequests));
    for (int i = 0; i < kRequests; ++i) {
      const auto& e = got[std::size_t(i)];
      if (i % 2 == 0) {
        ASSERT_EQ(e.command, "change_name_response") << i;
        Protocol::NewNameProxy answer(e.params);
        EXPECT_TRUE(answer.success);
        EXPECT_EQ(answer.newName, name(d, i));
      } else {
        ASSERT_EQ(e.command, "p") << i;
        EXPECT_EQ(e.params.GetInt("n"), i);
      }
    }
    EXPECT_EQ(drivers[std::size_t(d)]->State().name, name(d, kRequests - 2));
  }
  EXPECT_GE(server_->stats().commits, std::uint64_t(kSessions * kRequests / 2));
}

}  // namespace
}  // namespace kvserver::test
