// Camera conversions between world, viewport and screen space.
#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace eng {
namespace {

TEST(CameraTest, ScreenPointsAndRaysAgree) {
  World world;
  Screen::SetSize(800, 600);
  GameObject* go = GameObject::Create("cam");
  go->SetTag("MainCamera");
  auto* cam = go->AddComponent<Camera>();
  go->transform()->SetPosition({0, 5, -10});
  go->transform()->SetEulerAngles({30, 0, 0});  // pitched down
  EXPECT_EQ(Camera::main(), cam);

  struct Case {
    Vector3 world;
  } cases[] = {{{0, 0, 0}}, {{3, 1, 4}}, {{-2, 0.5f, 20}}};
  for (const Case& c : cases) {
    Vector3 s = cam->WorldToScreenPoint(c.world);
    Ray r = cam->ScreenPointToRay(s);
    // The world point lies on the ray through its own screen point.
    Vector3 toPoint = c.world - r.origin;
    Vector3 along = r.direction * Vector3::Dot(toPoint, r.direction);
    EXPECT_LT((toPoint - along).magnitude(), 1e-3f);
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_LT((back - c.world).magnitude(), 1e-3f);
  }
  // The screen centre looks along the camera's forward axis.
  Ray centre = cam->ScreenPointToRay({400, 300, 0});
  EXPECT_LT((centre.direction - go->transform()->forward()).magnitude(), 1e-5f);
  Vector3 ahead = cam->WorldToScreenPoint(go->transform()->position() + go->transform()->forward() * 7);
  EXPECT_NEAR(ahead.x, 400, 1e-3);
  EXPECT_NEAR(ahead.y, 300, 1e-3);
  EXPECT_NEAR(ahead.z, 7, 1e-4);
  Screen::SetSize(1280, 720);
}

}  // namespace
}  // namespace eng
