#include "engine/render/gl/render_thread.h"

#include <pthread.h>

#include <stdexcept>

namespace eng::gl {

RenderThread::RenderThread() : thread_([this] { Loop(); }) {
  pthread_setname_np(thread_.native_handle(), "kv-render");
}

RenderThread::~RenderThread() { Stop(); }

std::uint64_t RenderThread::Post(Job job) {
  std::uint64_t n;
  {
    std::lock_guard lock(mutex_);
    if (stop_) throw std::logic_error("the render thread has stopped");
    ThrowKept();
    jobs_.push_back(std::move(job));
    n = ++posted_;
  }
  wake_.notify_one();
  return n;
}

void RenderThread::Run(const Job& job) {
  // Written on the render thread before the job counts as finished, read here after: the mutex
  // orders the two.
  std::exception_ptr error;
  const std::uint64_t n = Post([&job, &error] {
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
  });
  Wait(n);
  if (error) std::rethrow_exception(error);
}

void RenderThread::Sync() {
  std::uint64_t n;
  {
    std::lock_guard lock(mutex_);
    n = posted_;
  }
  Wait(n);
  std::lock_guard lock(mutex_);
  ThrowKept();
}

std::uint64_t RenderThread::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void RenderThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  kept_ = nullptr;
}

void RenderThread::Loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    std::exception_ptr error;
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    // The job's captures go here, before it counts as finished.
    job = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (error && !kept_) kept_ = error;
      ++finished_;
    }
    done_.notify_all();
  }
}

void RenderThread::Wait(std::uint64_t job) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return finished_ >= job; });
}

void RenderThread::ThrowKept() {
  if (!kept_) return;
  std::exception_ptr e = kept_;
  kept_ = nullptr;
  std::rethrow_exception(e);
}

}  // namespace eng::gl
