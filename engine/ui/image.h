#pragma once
// An image: a sprite (or plain colour without one) tinted by its colour, filling the box.
//   Simple   the sprite stretched over the box (preserveAspect: fitted inside it, centred)
//   Sliced   nine-slice: the sprite's borders keep their pixel size, the middle stretches
//   Filled   the left `fillAmount` (0..1) of the simple drawing (progress bars)
// Main thread only.
#include <memory>
#include <string>

#include "engine/core/reflect.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  float fillAmount = 1.0f;
  bool preserveAspect = false;

  /// The built-in look's name of the shown sprite ("Button", "Coins"; builtin_look.h), empty for no
  /// sprite or one of another source.
  std::string lookSprite() const;
  /// Shows the built-in look's sprite or icon of that name (the sprite only: type and aspect are
  /// fields of their own); empty clears the sprite; an unknown name clears it and logs an error.
  void SetLookSprite(const std::string& name);

  template <class V>
  static void Fields(V& v) {
    ReflectBase<Graphic>(v);
    v("lookSprite", &Image::lookSprite, &Image::SetLookSprite);
    v("type", &Image::type);
    v("fillAmount", &Image::fillAmount);
    v("preserveAspect", &Image::preserveAspect);
  }

  /// The sprite's size in pixels (zero without one).
  Vector2 spriteSize() const;
  /// Sets the box to the sprite's pixel size (in canvas units at `pixelsPerUnit`).
  void SetNativeSize(float pixelsPerUnit = 1.0f);

  void Draw(const UiDrawContext& ctx) override;
};

}  // namespace eng
