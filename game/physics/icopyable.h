#pragma once
// Records that can make an independent copy of themselves through a base pointer.
#include <memory>

namespace game {

class ICopyable {
 public:
  virtual ~ICopyable() = default;
  /// A new, independent object with the same values.
  virtual std::unique_ptr<ICopyable> DeepCopy() const = 0;
};

}  // namespace game
