/*
 * Collects callbacks under a mutex and runs them in batches, outside the lock.
 */
#include "engine/platform/main_thread_queue.h"

#include <exception>

#include "engine/core/log.h"

namespace eng {

void MainThreadQueue::Post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(fn));
}

int MainThreadQueue::Pump() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole batch and releasing the lock before running it lets a callback call Post,
    // which would otherwise lock a mutex this thread already holds.
    batch.swap(items_);
  }
  for (auto& fn : batch) {
    try {
      fn();
    } catch (...) {
      Log::Exception(std::current_exception());
    }
  }
  return int(batch.size());
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void MainThreadQueue::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

}  // namespace eng
