#pragma once
// A canvas: the root of a tree of interface elements (rect transforms) drawn and hit together.
//
//   ScreenSpaceOverlay  the canvas covers the screen; world space is screen pixels (x right, y up
//                       from the bottom-left corner); drawn after every scene pass, above canvases
//                       of lower sort order, then in sibling order of the roots.
//   ScreenSpaceCamera   the same box placed `planeDistance` metres in front of `worldCamera`,
//                       facing it, scaled to fill its view (without a camera it acts as an overlay).
//   WorldSpace          the rect transform is placed by code like any object.
//
// One canvas unit is scaleFactor() pixels; the canvas box is the screen size divided by it (the
// scaler, canvas_scaler.h, sets the factor). The interface pass (ui_system.h) places every enabled
// root canvas each frame; Place() does it now. A canvas below another canvas only overrides the
// sort order of its subtree. Main thread only.
#include "engine/core/reflect.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// Higher draws later (on top) and is hit first.
  int sortingOrder = 0;
  /// For ScreenSpaceCamera (and the event camera of WorldSpace).
  Ref<Camera> worldCamera;
  /// Metres in front of the camera (ScreenSpaceCamera).
  float planeDistance = 100.0f;
  template <class V>
  static void Fields(V& v) {
    v("renderMode", &Canvas::renderMode);
    v("sortingOrder", &Canvas::sortingOrder);
    v("worldCamera", &Canvas::worldCamera);
    v("planeDistance", &Canvas::planeDistance);
  }

  /// Pixels per canvas unit.
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);

  RectTransform* rectTransform() const;
  /// True when no ancestor has an enabled canvas.
  bool isRootCanvas() const;
  /// The top-most canvas above (or this).
  Canvas* rootCanvas() const;
  /// The camera events and screen-point tests use: null for overlays.
  const Camera* eventCamera() const;

  /// Places the canvas box for the current screen (overlay and camera modes) and resolves its tree.
  void Place();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  /// Place() without resolving the tree (the interface pass resolves it after the safe areas).
  RectTransform* PlaceBox();

  float scaleFactor_ = 1.0f;
};

}  // namespace eng
