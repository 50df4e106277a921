#pragma once
// Multicast events whose handlers have identity.
//
//   Event<int> onMoneyChanged;
//   onMoneyChanged.Remove(this, &Wallet::OnMoney);   // subscribers remove before adding:
//   onMoneyChanged.Add(this, &Wallet::OnMoney);      // remove-then-add is idempotent
//   onMoneyChanged.Add(HandlerKey::Of("hud-refresh"), [](int v) { ... });   // closure with a key
//
// Identity: a member function bound to an object (object address + member function), or a closure
// with an explicit key. Removing by identity removes every entry with that identity. A handler whose
// owner object (an engine Object) has been destroyed is dropped and never called.
//
// Raising: `Invoke` calls the handlers in subscription order on a snapshot (handlers added or
// removed while raising take effect from the next raise) and lets an exception through;
// `SafeInvoke` stops at the first handler that throws, logs the exception as an exception entry and
// returns normally.
//
// Copying an event copies no handlers: handlers belong to the live object that subscribed, not to
// a clone of the object that holds the event.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

/// The identity of a handler.
struct HandlerKey {
  const void* target = nullptr;
  std::array<unsigned char, 16> member{};
  std::uint64_t tag = 0;

  /// A closure key from any text (hashed) or number.
  static HandlerKey Of(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    HandlerKey k;
    k.tag = h | 1;  // never 0
    return k;
  }
  static HandlerKey Of(std::uint64_t number, const void* target = nullptr) {
    HandlerKey k;
    k.target = target;
    k.tag = number * 2 + 2;  // even, never 0 and never equal to a text key
    return k;
  }
  /// A key bound to a target object plus a member function.
  template <class T, class M>
  static HandlerKey Member(const T* target, M member) {
    static_assert(sizeof(M) <= 16, "member function pointer larger than expected");
    HandlerKey k;
    k.target = static_cast<const void*>(target);
    std::memcpy(k.member.data(), &member, sizeof(M));
    return k;
  }
  bool operator==(const HandlerKey&) const = default;
};

/// One handler: identity, owner liveness and the function.
template <class... Args>
class Callback {
 public:
  Callback() = default;
  Callback(HandlerKey key, std::function<void(Args...)> fn, const Object* owner = nullptr)
      : key_(key), fn_(std::make_shared<std::function<void(Args...)>>(std::move(fn))) {
    if (owner) owner_ = owner->life();
  }
  /// A member function of an object; when T is an engine Object, the handler dies with it.
  template <class T>
  Callback(T* obj, void (T::*member)(Args...))
      : Callback(HandlerKey::Member(obj, member),
                 [obj, member](Args... args) { (obj->*member)(std::forward<Args>(args)...); },
                 OwnerOf(obj)) {}

  const HandlerKey& key() const { return key_; }
  explicit operator bool() const { return fn_ && *fn_; }
  /// False when the owner object has been destroyed.
  bool ownerAlive() const { return !owner_ || owner_->alive; }
  bool hasOwner() const { return owner_ != nullptr; }
  void operator()(Args... args) const { (*fn_)(std::forward<Args>(args)...); }
  bool operator==(const Callback& other) const { return key_ == other.key_; }

 private:
  template <class T>
  static const Object* OwnerOf(T* obj) {
    if constexpr (std::is_base_of_v<Object, T>) return obj;
    else return nullptr;
  }
  HandlerKey key_;
  std::shared_ptr<std::function<void(Args...)>> fn_;
  std::shared_ptr<ObjectLife> owner_;
};

template <class... Args>
class Event {
 public:
  using CallbackType = Callback<Args...>;

  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  void Add(CallbackType cb) {
    if (cb) handlers_.push_back(std::move(cb));
  }
  template <class T>
  void Add(T* obj, void (T::*member)(Args...)) {
    Add(CallbackType(obj, member));
  }
  void Add(HandlerKey key, std::function<void(Args...)> fn, const Object* owner = nullptr) {
    Add(CallbackType(key, std::move(fn), owner));
  }

  /// Removes every entry with this identity.
  void Remove(const HandlerKey& key) {
    std::erase_if(handlers_, [&](const CallbackType& c) { return c.key() == key; });
  }
  void Remove(const CallbackType& cb) { Remove(cb.key()); }
  template <class T>
  void Remove(T* obj, void (T::*member)(Args...)) {
    Remove(HandlerKey::Member(obj, member));
  }

  bool Contains(const HandlerKey& key) const {
    return std::any_of(handlers_.begin(), handlers_.end(), [&](auto& c) { return c.key() == key; });
  }
  /// Number of handlers whose owner is still alive.
  std::size_t count() const {
    return std::count_if(handlers_.begin(), handlers_.end(), [](auto& c) { return c.ownerAlive(); });
  }
  bool empty() const { return count() == 0; }
  void Clear() { handlers_.clear(); }

  /// Calls every live handler in order; an exception goes to the caller.
  void Invoke(Args... args) {
    Prune();
    if (handlers_.empty()) return;
    std::vector<CallbackType> snapshot = handlers_;
    for (auto& h : snapshot) {
      if (!h.ownerAlive()) continue;
      h(args...);
    }
  }

  /// Calls every live handler in order; the first handler that throws stops the call, its
  /// exception is logged as an exception entry and not passed on.
  void SafeInvoke(Args... args) {
    try {
      Invoke(args...);
    } catch (const std::exception& e) {
      Log::Exception(e);
    } catch (...) {
      Log::Exception(std::current_exception());
    }
  }

 private:
  void Prune() {
    std::erase_if(handlers_, [](const CallbackType& c) { return !c.ownerAlive(); });
  }
  std::vector<CallbackType> handlers_;
};

}  // namespace eng
