#pragma once
// `NeighbourSlot<Interface, Default>`: one neighbour of a registry (the `*Neighbours` classes that
// stand between a subsystem and services built elsewhere): the service set from outside, not
// owned, or while none is set, the registry's own default (a stand-in, or the real default the
// registry names). `NeighbourSlot<Interface>` has no default: `get()` is null until one is set.
// A registry keeps its slots in one state object that it rebuilds in the one services reset.
// Main thread only.
namespace game {

template <class Interface, class Default = void>
class NeighbourSlot {
 public:
  /// The service set, else the default.
  Interface& get() { return set_ ? *set_ : default_; }
  const Interface& get() const { return set_ ? *set_ : default_; }
  /// The service set; null while the default serves.
  Interface* set() const { return set_; }
  /// Replaces the service (not owned); null goes back to the default.
  void Set(Interface* service) { set_ = service; }
  Default& fallback() { return default_; }

 private:
  Default default_{};
  Interface* set_ = nullptr;
};

template <class Interface>
class NeighbourSlot<Interface, void> {
 public:
  /// The service set; null when none.
  Interface* get() const { return set_; }
  Interface* set() const { return set_; }
  void Set(Interface* service) { set_ = service; }

 private:
  Interface* set_ = nullptr;
};

}  // namespace game
