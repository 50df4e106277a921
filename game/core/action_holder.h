#pragma once
// One scheduled callback of the main-thread scheduler (TimeHelper): what to call, when (real
// seconds since start-up) and, for repeating callbacks, how often.
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/event.h"

namespace game {

/// A callback without arguments, with identity (an object and a member function, or a key), so
/// that it can be removed again by value. A callback whose owning engine object has been destroyed
/// is not called.
using Action = eng::Callback<>;

/// A key-less callback made from any function: it can only be removed through its holder.
Action MakeAction(std::function<void()> fn);

class ActionHolder {
 public:
  ActionHolder(float timeToExecute, Action action, float periodToExecute = 0.0f);
  virtual ~ActionHolder() = default;
  ActionHolder(const ActionHolder&) = delete;
  ActionHolder& operator=(const ActionHolder&) = delete;

  /// Calls the action when it is set and its owner is alive. An exception from it is caught and
  /// logged as the error "Exception in delayed callback: " + the exception's type and message;
  /// nothing is passed on.
  virtual void Call();

  /// Due time not after `now` (real seconds since start-up).
  bool IsReady(float now) const { return timeToExecute <= now; }
  void IncreaseExecuteTimeByPeriod() { timeToExecute += periodToExecute; }

  const Action& action() const { return action_; }

  /// Repeat period, s; 0 for one-shot callbacks.
  float periodToExecute;
  /// Due time, real seconds since start-up.
  float timeToExecute;

 protected:
  /// Logs a caught exception the way every delayed callback does.
  static void LogCallbackException(std::exception_ptr error);

 private:
  Action action_;
};

/// A holder whose callback takes one argument, kept until the call.
template <class T>
class ActionHolderWParam : public ActionHolder {
 public:
  ActionHolderWParam(float timeToExecute, std::function<void(T)> actionWParam, T param)
      : ActionHolder(timeToExecute, Action(), 0.0f), actionWParam(std::move(actionWParam)), param(std::move(param)) {}

  void Call() override {
    if (!actionWParam) return;
    try {
      actionWParam(param);
    } catch (...) {
      LogCallbackException(std::current_exception());
    }
  }

  std::function<void(T)> actionWParam;
  T param;
};

}  // namespace game
