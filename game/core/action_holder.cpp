/*
 * Wraps functions as uniquely keyed actions and runs scheduled ones so that their exceptions end
 * in the log rather than in the caller.
 */
#include "game/core/action_holder.h"

#include <atomic>
#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "game/core/type_name.h"

namespace game {

Action MakeAction(std::function<void()> fn) {
  // Each call takes the next number (1, 2, 3), so wrapping the same function twice gives two
  // different keys.
  static std::atomic<std::uint64_t> next{1};
  // Keys of this range are never produced by member-function or text keys.
  static const int kTagTarget = 0;
  return Action(eng::HandlerKey::Of(next.fetch_add(1), &kTagTarget), std::move(fn));
}

ActionHolder::ActionHolder(float timeToExecute, Action action, float periodToExecute)
    : periodToExecute(periodToExecute), timeToExecute(timeToExecute), action_(std::move(action)) {}

void ActionHolder::Call() {
  if (!action_ || !action_.ownerAlive()) return;
  try {
    action_();
  } catch (...) {
    LogCallbackException(std::current_exception());
  }
}

void ActionHolder::LogCallbackException(std::exception_ptr error) {
  std::string text;
  try {
    // An exception_ptr can't be inspected directly; rethrowing it lets the handlers below read its
    // dynamic type and message.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = TypeFullName(typeid(e)) + ": " + e.what();
  } catch (...) {
    text = "unknown exception";
  }
  eng::Log::Error("Exception in delayed callback: " + text);
}

}  // namespace game
