#pragma once
// The safe-call family: the standard way to raise a callback or an event from game and engine
// code alike.
//
//   SafeCall(onMoneyChanged, 250);        // an Event<int> or a ListenerEvent<int>: every live handler in order
//   SafeCall(request.onDone);             // a Callback<> or a std::function<void()>
//
// Nothing happens when no handler is set (an empty function, an empty event, a handler whose owner
// object is gone). Otherwise the handlers run in subscription order with the arguments; a handler
// that throws stops the remaining handlers of that call, its exception is written to the log as an
// exception entry and goes no further. Runs on the calling thread; zero to four arguments.
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/event.h"
#include "engine/core/listener_event.h"
#include "engine/core/log.h"

namespace eng {

/// Runs `f`; an exception it throws is logged as an exception entry and not passed on.
template <class F>
void GuardedCall(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    Log::Exception(e);
  } catch (...) {
    Log::Exception(std::current_exception());
  }
}

template <class... A, class... P>
  requires(sizeof...(A) <= 4 && sizeof...(A) == sizeof...(P))
void SafeCall(Event<A...>& callback, P&&... args) {
  callback.SafeInvoke(std::forward<P>(args)...);
}

template <class... A, class... P>
  requires(sizeof...(A) <= 4 && sizeof...(A) == sizeof...(P))
void SafeCall(ListenerEvent<A...>& callback, P&&... args) {
  callback.SafeInvoke(std::forward<P>(args)...);
}

template <class... A, class... P>
  requires(sizeof...(A) <= 4 && sizeof...(A) == sizeof...(P))
void SafeCall(const Callback<A...>& callback, P&&... args) {
  if (!callback || !callback.ownerAlive()) return;
  GuardedCall([&] { callback(std::forward<P>(args)...); });
}

template <class... A, class... P>
  requires(sizeof...(A) <= 4 && sizeof...(A) == sizeof...(P))
void SafeCall(const std::function<void(A...)>& callback, P&&... args) {
  if (!callback) return;
  GuardedCall([&] { callback(std::forward<P>(args)...); });
}

}  // namespace eng
