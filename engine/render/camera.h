#pragma once
// Cameras: projection, per-layer cull distances and the conversions between world, viewport and
// screen space. A camera looks along its transform's forward axis (+z). Screen points are in pixels
// from the bottom-left corner of the screen (Screen::width x Screen::height), or of the target texture
// when the camera has one; viewport points are 0..1.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_texture.h"

namespace eng {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;    ///< vertical, degrees
  float nearClipPlane = 0.3f;   ///< m
  float farClipPlane = 1000.0f; ///< m
  bool orthographic = false;
  float orthographicSize = 5.0f;  ///< half the view height, m
  /// Normalised viewport rectangle on the screen.
  Rect rect{0, 0, 1, 1};
  int cullingMask = Layers::kAll;
  /// Per-layer far distances (m); 0 = the far clip plane.
  std::array<float, Layers::kCount> layerCullDistances{};
  float depth = 0;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  /// Draws into this texture instead of the screen; the viewport rect is then within the texture.
  std::shared_ptr<RenderTexture> targetTexture;
  template <class V>
  static void Fields(V& v) {
    v("fieldOfView", &Camera::fieldOfView);
    v("nearClipPlane", &Camera::nearClipPlane);
    v("farClipPlane", &Camera::farClipPlane);
    v("orthographic", &Camera::orthographic);
    v("orthographicSize", &Camera::orthographicSize);
    v("cullingMask", &Camera::cullingMask);
    v("depth", &Camera::depth);
    v("backgroundColor", &Camera::backgroundColor);
    v("clearFlags", &Camera::clearFlags);
  }

  /// Enter and leave the world's DrawRegistry.
  void OnEnable() override;
  void OnDisable() override;

  /// Draws this camera now into its target (the current world's render system); false without one.
  bool Render();

  /// The enabled camera tagged "MainCamera" (first in creation order), or null.
  static Camera* main();
  /// Every enabled camera in the loaded scenes.
  static std::vector<Camera*> allCameras();

  /// The viewport's size in pixels of the target texture, or of the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  Matrix4x4 projectionMatrix() const;
  /// World -> view space (right-handed view space: the camera looks down -z).
  Matrix4x4 worldToCameraMatrix() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  /// x, y in pixels; z is the distance along the view axis in metres.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// z is the distance from the camera in metres.
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  /// A ray from the near plane through the screen point (pixels).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

 private:
  int TargetWidth() const;
  int TargetHeight() const;
};

}  // namespace eng
