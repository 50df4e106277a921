#pragma once
// An event with two kinds of listeners, as interface controls have them (a button's click, a
// slider's change):
//
//   persistent  bound when the template or scene is built: a target object plus a registered
//               method (name and member function). They belong to the tree: cloning the holder
//               copies them, and a target inside the cloned tree is remapped to its clone (the
//               Ref rewrite of the clone scope), so a cloned list cell's button calls the cell's
//               own method. A target that is gone is skipped.
//   run-time    added by code while running (Event handlers with identity, event.h). A clone
//               copies none of them, and RemoveAllListeners removes only these.
//
// Invoke calls the persistent listeners in order, then the run-time ones; SafeInvoke stops at the
// first that throws and logs it as an exception entry. Main thread only.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

template <class... Args>
class ListenerEvent {
 public:
  // Persistent listeners -------------------------------------------------------------------
  template <class T>
    requires std::is_base_of_v<Object, T>
  void AddPersistentListener(T* target, std::string methodName, void (T::*method)(Args...)) {
    persistent_.push_back(Persistent{Ref<Object>(target), std::move(methodName),
                                     [method](Object* o, Args... args) {
                                       (static_cast<T*>(o)->*method)(std::forward<Args>(args)...);
                                     }});
  }
  int persistentListenerCount() const { return int(persistent_.size()); }
  /// The target of a persistent listener; null when gone or out of range.
  Object* GetPersistentTarget(int index) const {
    return index >= 0 && index < int(persistent_.size()) ? persistent_[index].target.get() : nullptr;
  }
  /// The method name of a persistent listener; empty when out of range.
  const std::string& GetPersistentMethodName(int index) const {
    static const std::string none;
    return index >= 0 && index < int(persistent_.size()) ? persistent_[index].method : none;
  }
  void RemovePersistentListener(int index) {
    if (index >= 0 && index < int(persistent_.size())) persistent_.erase(persistent_.begin() + index);
  }

  // Run-time listeners ---------------------------------------------------------------------
  void AddListener(Callback<Args...> cb) { runtime_.Add(std::move(cb)); }
  template <class T>
  void AddListener(T* obj, void (T::*member)(Args...)) {
    runtime_.Add(obj, member);
  }
  void AddListener(HandlerKey key, std::function<void(Args...)> fn, const Object* owner = nullptr) {
    runtime_.Add(key, std::move(fn), owner);
  }
  void RemoveListener(const HandlerKey& key) { runtime_.Remove(key); }
  template <class T>
  void RemoveListener(T* obj, void (T::*member)(Args...)) {
    runtime_.Remove(obj, member);
  }
  /// Removes every run-time listener; persistent ones stay.
  void RemoveAllListeners() { runtime_.Clear(); }
  std::size_t runtimeListenerCount() const { return runtime_.count(); }

  // Raising --------------------------------------------------------------------------------
  void Invoke(Args... args) {
    std::vector<Persistent> snapshot = persistent_;
    for (auto& p : snapshot)
      if (Object* o = p.target.get()) p.call(o, args...);
    runtime_.Invoke(args...);
  }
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
  struct Persistent {
    Ref<Object> target;  // a Ref: rewritten by the clone scope when it points inside the clone
    std::string method;
    std::function<void(Object*, Args...)> call;
  };
  std::vector<Persistent> persistent_;
  Event<Args...> runtime_;  // copying an Event copies no handlers
};

}  // namespace eng
