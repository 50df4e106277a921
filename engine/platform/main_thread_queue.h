#pragma once
// A queue of callbacks that a service fills (from any thread) and the main thread drains once per
// frame. Services whose real counterparts answer on the main thread (the store, the games service,
// the review prompt) deliver through one of these, so an answer never runs inside the call that
// asked for it.
//
// Threading: Post from any thread; Pump on the main thread only. A callback posted while the queue
// is being pumped runs at the next Pump. A throwing callback is logged as an exception entry and
// the others still run.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
 public:
  void Post(std::function<void()> fn);
  /// Runs every callback posted before this call, in posting order; returns how many ran.
  int Pump();
  std::size_t pending() const;
  /// Drops what is pending without running it.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> items_;
};

}  // namespace eng
