#pragma once
// A raw image: one whole texture (or the `uvRect` part of it) over the box. Transparent until a
// texture is set; setting one makes the colour opaque white, so a picture loaded from the web shows
// as it is. It is the image target the web-image loader fills (image_target.h). Main thread only.
#include <memory>

#include "engine/core/reflect.h"
#include "engine/image/image_target.h"
#include "engine/ui/graphic.h"

namespace eng {

class RawImage : public Graphic, public IImageTarget {
 public:
  RawImage() { SetColor(Color::clear); }
  /// Texture coordinates shown (0..1).
  Rect uvRect{0, 0, 1, 1};
  /// The texture is an asset and not among the scene fields.
  template <class V>
  static void Fields(V& v) {
    ReflectBase<Graphic>(v);
  }

  void SetTexture(std::shared_ptr<Texture2D> texture) override;
  const std::shared_ptr<Texture2D>& texture() const override { return texture_; }
  const Object* imageObject() const override { return this; }

  void Draw(const UiDrawContext& ctx) override;

 private:
  std::shared_ptr<Texture2D> texture_;
};

}  // namespace eng
