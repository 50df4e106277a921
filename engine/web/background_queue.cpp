/*
 * Moves work through two queues under one mutex: Post appends to jobs_, Run takes one job at a
 * time on the worker and appends its result to completions_, and Pump swaps that queue out and
 * runs it. Jobs and completions run with the mutex released, so either may call Post.
 */
#include "engine/web/background_queue.h"

#include "engine/web/web_operation.h"

namespace eng {

BackgroundQueue::BackgroundQueue() : thread_([this] { Run(); }) {}

BackgroundQueue::~BackgroundQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void BackgroundQueue::Post(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    ++pending_;
  }
  wake_.notify_one();
}

int BackgroundQueue::Pump() {
  std::deque<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(completions_);
  }
  int ran = 0;
  for (auto& completion : ready) {
    SafeInvoke(completion);
    ++ran;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ -= ran;
  return ran;
}

int BackgroundQueue::pendingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

bool BackgroundQueue::WaitForWorker(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && !running_; });
}

void BackgroundQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the pop, so WaitForWorker cannot see an empty queue while a job
    // is still in hand.
    running_ = true;
    lock.unlock();
    std::function<void()> completion;
    try {
      completion = job();
    } catch (...) {
      Log::Exception(std::current_exception());
    }
    lock.lock();
    running_ = false;
    // A job that threw or returned nothing still queues an empty completion; without it Pump would
    // never take that job off pending_.
    completions_.push_back(completion ? std::move(completion) : std::function<void()>([] {}));
    idle_.notify_all();
  }
}

}  // namespace eng
