#pragma once
// Something on screen that shows one texture (the UI's raw image). Code that loads pictures for it
// (web images, built-in icons) sets the texture through this interface and tests whether the
// element still exists through its engine object, since it may be destroyed while a load runs.
// Main thread only.
#include <memory>

#include "engine/core/object.h"
#include "engine/image/texture2d.h"

namespace eng {

class IImageTarget {
 public:
  virtual ~IImageTarget() = default;
  /// Shows the texture (none clears it).
  virtual void SetTexture(std::shared_ptr<Texture2D> texture) = 0;
  virtual const std::shared_ptr<Texture2D>& texture() const = 0;
  /// The engine object whose life is the element's (usually the element itself).
  virtual const Object* imageObject() const = 0;
};

}  // namespace eng
