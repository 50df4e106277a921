#pragma once
// One worker thread for slow local work (bundle reads, image decodes). A job runs on the worker
// and hands back a completion, which runs on the main thread inside Pump(), in job order.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

class BackgroundQueue {
 public:
  /// Runs on the worker thread; returns what Pump runs on the main thread (may be empty).
  using Job = std::function<std::function<void()>()>;

  BackgroundQueue();
  /// Finishes the running job, drops the rest and every completion not pumped yet.
  ~BackgroundQueue();
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  void Post(Job job);
  /// Runs the completions of the jobs finished so far; returns how many ran. Main thread.
  int Pump();
  /// Jobs posted whose completion has not run yet.
  int pendingCount() const;
  /// Waits until every posted job has finished on the worker (completions may still await Pump);
  /// false when `timeout` passed first. For tests and shutdown.
  bool WaitForWorker(std::chrono::milliseconds timeout) const;

 private:
  void Run();

  mutable std::mutex mutex_;
  mutable std::condition_variable wake_;
  mutable std::condition_variable idle_;
  std::deque<Job> jobs_;
  std::deque<std::function<void()>> completions_;
  int pending_ = 0;
  bool running_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace eng
