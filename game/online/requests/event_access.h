#pragma once
// A subscribe-only view of an event: the owner keeps the event private and raises it; everyone else
// gets this view, which can add and remove handlers but neither raise nor clear them.
//
//   request.onGetResponce().Remove(this, &Chests::OnChestOpened);   // remove before adding
//   request.onGetResponce().Add(this, &Chests::OnChestOpened);
#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/event.h"

namespace game {

template <class... Args>
class EventAccess {
 public:
  using CallbackType = eng::Callback<Args...>;

  explicit EventAccess(eng::Event<Args...>& event) : event_(&event) {}

  void Add(CallbackType callback) { event_->Add(std::move(callback)); }
  template <class T>
  void Add(T* target, void (T::*member)(Args...)) {
    event_->Add(target, member);
  }
  void Add(eng::HandlerKey key, std::function<void(Args...)> fn, const eng::Object* owner = nullptr) {
    event_->Add(key, std::move(fn), owner);
  }

  /// Removes every handler with this identity; nothing when none is subscribed.
  void Remove(const eng::HandlerKey& key) { event_->Remove(key); }
  void Remove(const CallbackType& callback) { event_->Remove(callback); }
  template <class T>
  void Remove(T* target, void (T::*member)(Args...)) {
    event_->Remove(target, member);
  }

  bool Contains(const eng::HandlerKey& key) const { return event_->Contains(key); }
  bool Contains(const CallbackType& callback) const { return event_->Contains(callback.key()); }
  /// Handlers whose owner is alive.
  std::size_t count() const { return event_->count(); }

 private:
  eng::Event<Args...>* event_;
};

}  // namespace game
