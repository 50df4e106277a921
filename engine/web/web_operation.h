#pragma once
// The base of the web services' pollable operations (bundle loads, asset loads, pings).
//
// An operation is created on the main thread, is worked on elsewhere, and completes on the main
// thread inside the Pump() of the service that made it: from then on isDone() is true and the
// completion callback has run. Routines wait on it through keepWaiting().
#include <functional>
#include <string>

#include "engine/core/routine.h"

namespace eng {

class WebOperation : public Waitable {
 public:
  using Callback = std::function<void(WebOperation&)>;

  virtual ~WebOperation() = default;

  bool isDone() const { return done_; }
  /// True while the operation runs; routines resume once it is false.
  bool keepWaiting() const override { return !done_; }
  /// 0..1; exactly 1 once the operation has completed successfully.
  float progress() const { return progress_; }
  /// Empty on success.
  const std::string& error() const { return error_; }
  bool succeeded() const { return done_ && error_.empty(); }

  /// Called once, on the main thread, when the operation completes; at once when it has already
  /// completed. An exception thrown by the callback is logged and goes no further.
  void SetOnComplete(Callback callback);

 protected:
  /// Marks the operation done and runs the callback; main thread only (the owning service's Pump).
  void Complete(std::string error);
  void SetProgress(float progress) { progress_ = progress; }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  std::string error_;
  Callback callback_;
};

/// Calls a completion callback the way every web service does: exceptions are logged, not passed on.
template <class F, class... Args>
void SafeInvoke(const F& f, Args&&... args);

}  // namespace eng

#include "engine/core/log.h"

namespace eng {

template <class F, class... Args>
void SafeInvoke(const F& f, Args&&... args) {
  if (!f) return;
  try {
    f(std::forward<Args>(args)...);
  } catch (...) {
    Log::Exception(std::current_exception());
  }
}

}  // namespace eng
