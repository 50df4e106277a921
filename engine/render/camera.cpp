#include "engine/render/camera.h"

#include "engine/core/type_registry.h"
#include "engine/render/draw_registry.h"
#include "engine/render/light.h"

#include <cmath>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace eng {

Camera* Camera::main() {
  for (Camera* c : World::current().FindObjectsOfType<Camera>())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() { return World::current().FindObjectsOfType<Camera>(); }

int Camera::TargetWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::TargetHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

int Camera::pixelWidth() const {
  // Rounds to the nearest pixel instead of truncating: half of a 1921 pixel target is 960.5, which
  // gives 961.
  return int(std::lround(rect.width * float(TargetWidth())));
}
int Camera::pixelHeight() const {
  return int(std::lround(rect.height * float(TargetHeight())));
}

void Camera::OnEnable() { DrawRegistry::Enabled(this); }
void Camera::OnDisable() { DrawRegistry::Disabled(this); }
void Light::OnEnable() { DrawRegistry::Enabled(this); }
void Light::OnDisable() { DrawRegistry::Disabled(this); }

bool Camera::Render() {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) return false;
  return rs->RenderCamera(*this);
}

float Camera::aspect() const {
  int h = pixelHeight();
  // A viewport with no height answers 1, which keeps a division by zero out of the projection
  // matrix.
  return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    // The width follows from the height: size 5 at aspect 1.6 spans 8 m to each side.
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return Matrix4x4::Ortho(-halfW, halfW, -halfH, halfH, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Unscaled camera pose, then flip z so that the camera looks down -z.
  Transform* t = transform();
  Matrix4x4 pose = Matrix4x4::TRS(t->position(), t->rotation(), Vector3(1, 1, 1));
  // The flip comes after the inverse, in the camera's own axes: a point 10 m ahead has z = 10
  // there and -10 in view space.
  return Matrix4x4::Scale(Vector3(1, 1, -1)) * pose.inverse();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector3 ndc = projectionMatrix().MultiplyPoint(view);
  // Maps -1..1 to 0..1. The depth comes from view space because ndc.z is not in metres; it is
  // negative behind the camera.
  return Vector3((ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, -view.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  float x0 = rect.x * float(TargetWidth()), y0 = rect.y * float(TargetHeight());
  return Vector3(x0 + v.x * float(pixelWidth()), y0 + v.y * float(pixelHeight()), v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  Ray r = ViewportPointToRay(viewport);
  // Distance along the view axis, as for WorldToViewportPoint.
  Vector3 fwd = transform()->forward();
  float cosA = Vector3::Dot(r.direction, fwd);
  Vector3 camPos = transform()->position();
  // Orthographic rays start on the near plane, so that distance is already covered: z = 10 with a
  // near plane of 0.3 moves 9.7 along the ray.
  if (orthographic) return r.origin + r.direction * (viewport.z - nearClipPlane);
  // z is measured along the forward axis, so a slanted ray must travel further: at 60 degrees off
  // axis cosA is 0.5, and z = 10 needs 20 m. The threshold avoids dividing by almost zero.
  return camPos + r.direction * (cosA > 1e-6f ? viewport.z / cosA : viewport.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  float x0 = rect.x * float(TargetWidth()), y0 = rect.y * float(TargetHeight());
  float w = float(pixelWidth()), h = float(pixelHeight());
  // A viewport without width or height has no scale to divide by, so that coordinate becomes 0,
  // the left or bottom edge.
  return ViewportToWorldPoint(Vector3(w > 0 ? (screen.x - x0) / w : 0, h > 0 ? (screen.y - y0) / h : 0, screen.z));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
  float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
  // The same x and y are unprojected at both ends of clip depth, -1 for near and 1 for far, and
  // the ray joins them. This serves both projections, and viewport.z plays no part.
  Vector3 nearPoint = inv.MultiplyPoint(Vector3(nx, ny, -1.0f));
  Vector3 farPoint = inv.MultiplyPoint(Vector3(nx, ny, 1.0f));
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
  float x0 = rect.x * float(TargetWidth()), y0 = rect.y * float(TargetHeight());
  float w = float(pixelWidth()), h = float(pixelHeight());
  return ViewportPointToRay(Vector3(w > 0 ? (screen.x - x0) / w : 0, h > 0 ? (screen.y - y0) / h : 0, 0));
}

}  // namespace eng

KV_COMPONENT(eng::Camera, "Camera");
// Lights have no source file of their own; every program that draws links this one.
KV_COMPONENT(eng::Light, "Light");
