#pragma once
// A value with a change event that fires on every assignment, equal values included. The event
// is raised with a plain call: a handler's exception reaches the assigning code.
#include <utility>

#include "engine/core/event.h"

namespace game {

template <class T>
class PropertyAndEvent {
 public:
  const T& Value() const { return _value; }
  void SetValue(T value) {
    _value = std::move(value);
    OnChange.Invoke(_value);
  }

  eng::Event<T> OnChange;

 private:
  T _value{};
};

}  // namespace game
