#pragma once
// The root canvases of the scenes and two small canvas helpers.
//
// `BaseCanvas` is the base of each scene's root canvas component (garage, start screen, ride). When
// it wakes it fills its dependencies and makes itself the registry's main canvas, so the screens the
// registry creates from then on go under its `canvas` object; the last canvas to wake is the main
// one (the registry also rescans after every scene load, by the "MAIN_CANVAS" tag). `canvas` and
// `canvasScaler` default to the components of the same object when not set.
//
// `RidingCanvas` (the ride scene's canvas) asks for a rewarded video to load when it starts, so one
// is ready for the result screens. `MainCanvasHelper` only marks an object. 
// `SafeAreaFromFullScreenSetter` shrinks a rect stretched over a full-screen canvas whose units are
// screen pixels to the device's safe area each time it is enabled. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/dependency_injector.h"

namespace eng {
class Canvas;
class CanvasScaler;
class RectTransform;
}  // namespace eng

namespace game {

class GUIManager;

class BaseCanvas : public eng::Component {
 public:
  eng::Ref<eng::Canvas> canvas;
  eng::Ref<eng::CanvasScaler> canvasScaler;

  /// The wake hook: dependencies, then `GUIManager.SetMainCanvas`.
  void Awake() override;

  template <class V>
  static void Fields(V& v) {
    v("canvas", &BaseCanvas::canvas);
    v("canvasScaler", &BaseCanvas::canvasScaler);
    v("m_guiManager", &BaseCanvas::m_guiManager);
  }

 protected:
  DI::Dependency<GUIManager> m_guiManager;
};

class RidingCanvas : public BaseCanvas {
 public:
  void Start() override;
};

class MainCanvasHelper : public eng::Component {};

class SafeAreaFromFullScreenSetter : public eng::Component {
 public:
  eng::RectTransform* rectTransform();
  void OnEnable() override;
  /// Size delta = safe size − screen size; anchored position = safe origin + half that difference.
  void UpdateSafeArea();

 private:
  eng::Ref<eng::RectTransform> _rectTransform;
};

}  // namespace game
