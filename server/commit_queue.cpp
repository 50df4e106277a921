/*
 * Producers append entries under `mutex_` and signal `wake_`; `Run`, on the commit thread, takes
 * the whole queue at once and hands it to the store with the mutex released. Results leave by two
 * routes: a `CommitNow` caller is woken directly, a `Submit` completion goes through `post_`.
 * `handedIn_` and `doneWith_` count writes in and out, which is what `Flush` waits on.
 */
#include "server/commit_queue.h"

#include <pthread.h>

#include <future>
#include <memory>
#include <vector>

namespace kvserver {

CommitQueue::CommitQueue(AccountStore& store, Post post) : store_(store), post_(std::move(post)) {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "kv-commit");
    Run();
  });
}

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void CommitQueue::Submit(AccountWrite write, Done done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Entry{std::move(write), std::move(done), nullptr});
    ++handedIn_;
  }
  wake_.notify_one();
}

void CommitQueue::SubmitAll(std::vector<std::pair<AccountWrite, Done>> writes) {
  if (writes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& [write, done] : writes) queue_.push_back(Entry{std::move(write), std::move(done), nullptr});
    handedIn_ += writes.size();
  }
  wake_.notify_one();
}

bool CommitQueue::CommitNow(AccountWrite write) {
  std::promise<bool> committed;
  auto result = committed.get_future();
  {
    std::lock_guard lock(mutex_);
    // Bypasses `post_`, since a caller on the thread that runs posts would wait for itself.
    // `result.get()` keeps the captured promise's frame alive until the value is set.
    queue_.push_back(Entry{std::move(write), nullptr, [&committed](bool ok) { committed.set_value(ok); }});
    ++handedIn_;
  }
  wake_.notify_one();
  return result.get();
}

void CommitQueue::Flush() {
  std::unique_lock lock(mutex_);
  // A snapshot, so later writes don't prolong the wait: with 5 handed in and 3 done, it returns
  // once `doneWith_` reaches 5.
  const std::uint64_t until = handedIn_;
  finished_.wait(lock, [&] { return doneWith_ >= until; });
}

CommitQueue::Counts CommitQueue::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void CommitQueue::Run() {
  std::vector<Entry> group;
  std::vector<AccountWrite> writes;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left
      group.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
      queue_.clear();
    }
    writes.clear();
    for (auto& e : group) writes.push_back(std::move(e.write));
    // `ok[i]` answers for `group[i]`, so both keep queue order.
    const std::vector<bool> ok = store_.SaveAll(writes);
    std::size_t committed = 0;
    for (bool b : ok) committed += b ? 1 : 0;
    {
      std::lock_guard lock(mutex_);
      // Three writes with one failure add 1 group, 2 writes and 3 to `doneWith_`; failures must
      // count there or `Flush` would hang.
      counts_.groups += committed > 0 ? 1 : 0;
      counts_.writes += committed;
      doneWith_ += group.size();
    }
    finished_.notify_all();
    // Shared because `std::function` needs a copyable callable, and the list must outlive this
    // round.
    auto completions = std::make_shared<std::vector<std::pair<Done, bool>>>();
    for (std::size_t i = 0; i < group.size(); ++i) {
      Entry& e = group[i];
      if (e.wake) e.wake(ok[i]);
      else if (e.done) completions->emplace_back(std::move(e.done), ok[i]);
    }
    if (!completions->empty())
      post_([completions] {
        for (auto& [done, committed] : *completions) done(committed);
      });
    group.clear();
  }
}

}  // namespace kvserver
