#pragma once
// Private to engine/render: the thread the GL device's work runs on. Jobs run one at a time, in the
// order they were given. Post returns at once; Run returns when its job (and so every job before
// it) has run, and throws what the job threw. What a posted job throws is kept and thrown by the
// owner's next Post, Run or Sync (the first such error; later ones are dropped).
// Threading: one owner thread calls everything here; the jobs run on the render thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace eng::gl {

class RenderThread {
 public:
  using Job = std::function<void()>;

  /// Starts the thread (named "kv-render").
  RenderThread();
  /// Stop().
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  /// Queues `job`; returns its number (1 for the first job, then counting up).
  std::uint64_t Post(Job job);
  /// Queues `job` and waits for it.
  void Run(const Job& job);
  /// Waits until every job given so far has run.
  void Sync();
  /// How many jobs have run; a job numbered n has run once this is n or more.
  std::uint64_t finished() const;
  /// Runs the jobs already queued, then ends the thread; a kept error is dropped. Idempotent.
  void Stop();

 private:
  void Loop();
  void Wait(std::uint64_t job);
  void ThrowKept();

  mutable std::mutex mutex_;
  std::condition_variable wake_;  ///< the render thread: a job or the stop
  std::condition_variable done_;  ///< the owner: a job finished
  std::deque<Job> jobs_;
  std::uint64_t posted_ = 0, finished_ = 0;
  std::exception_ptr kept_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace eng::gl
