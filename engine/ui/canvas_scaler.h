#pragma once
// Sets its canvas's scale factor from the screen size: with a reference resolution, one canvas unit
// is screen height / reference height pixels (matchWidthOrHeight = 1, the default), screen width /
// reference width (0), or their geometric blend in between; with ConstantPixelSize it is
// `constantScaleFactor`. Applied by the interface pass every frame and by Apply(). Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace eng {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1280, 720};  ///< canvas units
  float matchWidthOrHeight = 1.0f;         ///< 0 width, 1 height
  float constantScaleFactor = 1.0f;
  template <class V>
  static void Fields(V& v) {
    v("uiScaleMode", &CanvasScaler::uiScaleMode);
    v("referenceResolution", &CanvasScaler::referenceResolution);
    v("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    v("constantScaleFactor", &CanvasScaler::constantScaleFactor);
  }

  /// The factor for a screen of this many pixels.
  float ScaleFor(int screenWidth, int screenHeight) const;
  /// Sets the canvas's factor for the current screen.
  void Apply();
};

}  // namespace eng
