#pragma once
// Account commits on a thread of their own, as group commits: every write waiting when the thread
// comes round goes into one transaction (each write in a savepoint of its own, so a write that
// fails takes back only itself). Writes are committed in the order they were handed in. Writes come
// encoded (AccountWrite::Of, on the thread that owns the account): only their bytes cross threads.
//
//   CommitQueue commits(store, [&io](auto fn) { asio::post(io, std::move(fn)); });
//   commits.Submit(AccountWrite::Of(account), [](bool committed) { ...answer... });   // network thread
//   bool ok = commits.CommitNow(std::move(write));                          // waits for it
//
// Threading: Submit and CommitNow may be called from any thread. A Submit's completion runs
// through `post` (on the caller's thread, e.g. the server's network thread) once its write is
// committed or known to have failed (one post per group, its completions in order); a committed write is in the file when its completion runs, so
// an answer sent from the completion cannot be lost by the process dying. The destructor commits
// what is queued, posts those completions and joins the thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "server/account_store.h"

namespace kvserver {

class CommitQueue {
 public:
  using Done = std::function<void(bool committed)>;
  using Post = std::function<void(std::function<void()>)>;

  CommitQueue(AccountStore& store, Post post);
  ~CommitQueue();
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  /// Queues the write; `done` is posted with whether it was committed.
  void Submit(AccountWrite write, Done done);
  /// Queues the writes in their order (one wake of the commit thread for all of them).
  void SubmitAll(std::vector<std::pair<AccountWrite, Done>> writes);
  /// Queues the write behind every one queued before and waits for it: true when committed.
  bool CommitNow(AccountWrite write);
  /// Waits until every write handed in before is committed (or failed); their completions may
  /// still be on their way.
  void Flush();

  /// Transactions committed and writes they held (a group's writes share one transaction).
  struct Counts {
    std::uint64_t groups = 0;
    std::uint64_t writes = 0;
  };
  Counts counts() const;

 private:
  struct Entry {
    AccountWrite write;
    Done done;                       ///< posted (Submit)
    std::function<void(bool)> wake;  ///< called on the commit thread (CommitNow)
  };
  void Run();

  AccountStore& store_;
  Post post_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::uint64_t handedIn_ = 0;  ///< writes handed in so far
  std::uint64_t doneWith_ = 0;  ///< of those, committed or failed
  std::deque<Entry> queue_;
  bool stop_ = false;
  Counts counts_;
  std::thread thread_;
};

}  // namespace kvserver
