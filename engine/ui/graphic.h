#pragma once
// The base of everything an interface tree draws (images, raw images, texts). A graphic fills its
// rect transform's box; the interface pass draws the graphics of each canvas depth first in
// sibling order (later siblings on top), with the alpha of the canvas groups above and the clip of
// the masks above, into the renderer's 2D layer in screen pixels. A rotated (or mirrored) box is
// drawn turned: the graphic draws into its unrotated box (UiDrawContext::box) and the 2D list's
// transform maps that onto the box's screen corners.
//
// A graphic with raycastTarget is what the event system hits (ui/event_system.h). Colours are
// multiplied by `tint`, which selectables' colour transitions set. Main thread only.
#include <array>
#include <optional>

#include "engine/core/reflect.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {

class Camera;
class RectTransform;
class Transform;
class UiDrawList;
struct UiTransform;

/// One drawing of a graphic: where, how transparent, clipped to what, and the effect pass's
/// offset and colour (outline and shadow draw the graphic again in their colour first).
struct UiDrawContext {
  UiDrawList* list = nullptr;
  const Camera* camera = nullptr;  ///< null: world space is screen pixels
  float alpha = 1.0f;              ///< canvas groups' alpha
  std::optional<Rect> clip;        ///< pixels
  Vector2 offset{0, 0};            ///< pixels (effect passes)
  std::optional<Color> colorOverride;  ///< effect passes: drawn in this colour (alpha multiplied)
  /// The box to draw in, pixels: the screen rect, or for a turned box the unrotated one (the list's
  /// transform turns it into place). Absent: the graphic works out its screen rect itself.
  std::optional<Rect> box;
  /// Pixels per canvas unit where the graphic is drawn (PixelsPerUnit); 0: the graphic works it out.
  float pixelsPerUnit = 0;
};

class Graphic : public Component {
 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  /// Multiplies the colour (selectables' transitions).
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }
  /// Hit by the event system when true.
  bool raycastTarget = true;
  /// The colour and the hit flag as scene fields (the tint is transition state, not a field).
  template <class V>
  static void Fields(V& v) {
    v("color", &Graphic::color, &Graphic::SetColor);
    v("raycastTarget", &Graphic::raycastTarget);
  }

  RectTransform* rectTransform() const;
  /// The box in screen pixels (bounding box of the projected corners).
  Rect ScreenRect(const Camera* camera) const;
  /// For a box whose screen corners are not upright (rotated, mirrored, sheared by a camera):
  /// true, with the unrotated box (same centre, the edges' lengths) and the map from it onto the
  /// corners. False for an upright box, with `box` its screen rect (`toScreen` untouched).
  bool ScreenFrame(const Camera* camera, Rect& box, UiTransform& toScreen) const;
  /// Pixels per canvas unit where this graphic is drawn (its world scale on an overlay).
  float PixelsPerUnit(const Camera* camera) const;
  /// The same three from the box's world corners (RectTransform::GetWorldCorners) and its local
  /// box (RectTransform::rect) as the caller already has them, for a walk that computed them once.
  static Rect ScreenRectOf(const std::array<Vector3, 4>& worldCorners, const Camera* camera);
  static bool ScreenFrameOf(const std::array<Vector3, 4>& worldCorners, const Camera* camera, Rect& box,
                            UiTransform& toScreen);
  float PixelsPerUnitOf(const std::array<Vector3, 4>& worldCorners, const Rect& localBox, const Camera* camera) const;
  /// True when the screen point falls on the graphic (its box; subclasses may refine).
  virtual bool Raycast(Vector2 screenPoint, const Camera* camera) const;

  /// Adds the graphic's quads (the interface pass calls it).
  virtual void Draw(const UiDrawContext& ctx) = 0;

 protected:
  /// The box to draw in: the context's turned box, or else the screen rect.
  Rect DrawRect(const UiDrawContext& ctx) const { return ctx.box ? *ctx.box : ScreenRect(ctx.camera); }
  /// The colour to draw with in this pass: colour × tint × groups' alpha, or the effect's.
  Color DrawColor(const UiDrawContext& ctx, const Color& base) const;

 private:
  Color color_ = Color::white;
  Color tint_ = Color::white;
  // The transform's kind, looked up once per transform (a copy on another object looks again).
  mutable const Transform* kindOf_ = nullptr;
  mutable RectTransform* rect_ = nullptr;
};

}  // namespace eng
