#pragma once
// The base of every engine object (scene objects and components) and the weak handle `Ref<T>`.
//
// Objects are owned by the World. Every reference from one object to another is a Ref: it reads
// as gone (null) once the target has been destroyed at the end of a frame. A destroyed object still
// exists, and its Refs still resolve, until the end of the frame in which Destroy was called.
//
// Refs held inside an object tree that is being cloned are rewritten: a Ref that points inside the
// cloned tree ends up pointing at the clone's counterpart; a Ref to an outside object stays.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Object;

/// Shared liveness record of one object; Refs and event handlers hold it.
struct ObjectLife {
  Object* object = nullptr;
  bool alive = true;
};

/// Thrown when code dereferences a Ref whose object is gone.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  Object();
  /// Copying an object gives a new identity (a new life record and instance id); the name is copied.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// Unique within the run, never reused.
  std::int64_t instanceId() const { return instanceId_; }
  /// True until the object has actually been destroyed.
  bool alive() const { return life_->alive; }
  const std::shared_ptr<ObjectLife>& life() const { return life_; }

 protected:
  std::string name_;

 private:
  friend class World;
  void MarkDead() { life_->alive = false; }
  std::shared_ptr<ObjectLife> life_;
  std::int64_t instanceId_;
};

/// Type-erased part of a Ref, visible to the clone machinery.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* target) {
    if (target) life_ = target->life();
  }
  RefBase(const RefBase& other);
  RefBase& operator=(const RefBase& other) {
    life_ = other.life_;
    return *this;
  }
  RefBase(RefBase&&) noexcept = default;
  RefBase& operator=(RefBase&&) noexcept = default;
  ~RefBase() = default;

  /// The target if it is still alive, else null.
  Object* object() const { return life_ && life_->alive ? life_->object : nullptr; }
  /// True when a target was set (even if it is gone now).
  bool assigned() const { return life_ != nullptr; }
  void Reset() { life_.reset(); }
  /// Identity comparison (a gone target still compares equal to itself).
  bool SameTarget(const RefBase& other) const { return life_ == other.life_; }

  /// Used by clone-and-remap only.
  void RetargetLife(std::shared_ptr<ObjectLife> life) { life_ = std::move(life); }
  const std::shared_ptr<ObjectLife>& targetLife() const { return life_; }

 private:
  std::shared_ptr<ObjectLife> life_;
};

/// Weak handle to an engine object of type T (T derives from Object).
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : RefBase(static_cast<const Object*>(target)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The target, or null when unset or gone.
  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const {
    T* p = get();
    if (!p) throw MissingReferenceError("The object of type " + std::string(typeid(T).name()) +
                                        " has been destroyed but you are still trying to access it.");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

/// Clone-and-remap support: while a CloneScope is active on this thread, every RefBase that is
/// copy-constructed registers itself, so the cloner can rewrite those that point inside the
/// cloned tree once every clone exists.
class CloneScope {
 public:
  CloneScope();
  ~CloneScope();
  CloneScope(const CloneScope&) = delete;
  CloneScope& operator=(const CloneScope&) = delete;

  static CloneScope* Current();
  void Register(RefBase* ref) { refs_.push_back(ref); }
  /// Adds an original -> clone pair.
  void Map(const Object* original, const Object* clone);
  /// Rewrites every registered Ref whose target was cloned; call once all clones exist.
  void Remap();

 private:
  std::vector<RefBase*> refs_;
  std::vector<std::pair<ObjectLife*, std::shared_ptr<ObjectLife>>> map_;
  CloneScope* previous_;
};

}  // namespace eng
