#pragma once
// Routine wait objects that end when an event fires: a routine awaits the shared object and resumes
// once the handler it handed out has been called.
//
//   auto wait = std::make_shared<WaitForAction<>>();
//   someEvent.Add(eng::HandlerKey::Of("wait"), wait->GetHandler());
//   co_await wait;
//
// WaitForAction<T> waits for a handler taking one T and keeps the argument in Arg().
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace game {

template <class T = void>
class WaitForAction : public eng::Waitable, public std::enable_shared_from_this<WaitForAction<T>> {
 public:
  /// A missing callback raises "Instruction: , event can not be null".
  explicit WaitForAction(std::function<void(T)> callback) {
    if (!callback) throw std::invalid_argument("Instruction: , event can not be null");
    _eventInstance.Add(eng::HandlerKey::Of(1, this), std::move(callback));
    _eventInstance.Add(eng::HandlerKey::Of(2, this), [this](T arg) { Handler(std::move(arg)); });
  }

  /// A callback bound to this object's handler, to subscribe to the event waited for.
  std::function<void(T)> GetHandler() {
    std::weak_ptr<WaitForAction> self = this->weak_from_this();
    return [self](T arg) {
      if (auto s = self.lock()) s->_eventInstance.Invoke(std::move(arg));
    };
  }

  bool Dispatched() const { return dispatched_; }
  const T& Arg() const { return arg_; }
  bool keepWaiting() const override { return !dispatched_; }

 private:
  void Handler(T arg) {
    dispatched_ = true;
    arg_ = std::move(arg);
    _eventInstance.Remove(eng::HandlerKey::Of(2, this));
  }

  eng::Event<T> _eventInstance;
  T arg_{};
  bool dispatched_ = false;
};

template <>
class WaitForAction<void> : public eng::Waitable, public std::enable_shared_from_this<WaitForAction<void>> {
 public:
  explicit WaitForAction(std::function<void()> callback = {}) {
    if (callback) _eventInstance.Add(eng::HandlerKey::Of(1, this), std::move(callback));
    _eventInstance.Add(eng::HandlerKey::Of(2, this), [this] { Handler(); });
  }

  std::function<void()> GetHandler() {
    std::weak_ptr<WaitForAction> self = weak_from_this();
    return [self] {
      if (auto s = self.lock()) s->_eventInstance.Invoke();
    };
  }

  bool Dispatched() const { return dispatched_; }
  bool keepWaiting() const override { return !dispatched_; }

 private:
  void Handler() {
    dispatched_ = true;
    _eventInstance.Remove(eng::HandlerKey::Of(2, this));
  }

  eng::Event<> _eventInstance;
  bool dispatched_ = false;
};

}  // namespace game
