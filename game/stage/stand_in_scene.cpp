/*
 * Builds a small scene entirely from procedural meshes and flat colours, so it needs no content
 * files. Registering only stores a builder under the scene's name; the objects are made when that
 * scene is loaded, or when another scene's builder calls the same function. The builder sets the
 * current render settings, then creates light, ground, car and camera. The car is built at the
 * origin and turned afterwards, and the camera is aimed at that same spot.
 */
#include "game/stage/stand_in_scene.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_settings.h"

namespace game {
namespace {

using namespace eng;

// The texture holds two by two squares of 32 pixels, which makes a checker when repeated. Pixel
// (40, 10) lies in square (1, 0); the sum is odd, so it is dark: 110, with green at 122.
std::shared_ptr<Texture2D> GroundTexture() {
  const int n = 64;
  auto t = std::make_shared<Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      bool light = ((x / 32) + (y / 32)) % 2 == 0;
      std::uint8_t v = light ? 150 : 110;
      t->SetPixel(x, y, Color32(v, std::uint8_t(v + 12), v, 255));
    }
  return t;
}

// Each call makes its own material, so recolouring one part leaves the others as they are. The
// mesh may be shared between parts.
GameObject* Part(const char* name, std::shared_ptr<Mesh> mesh, const Color& color, Transform* parent,
                 const Vector3& localPos) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(localPos);
  go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  auto m = std::make_shared<Material>("Standard");
  m->SetColor(color);
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  return go;
}

}  // namespace

GameObject* BuildStandInCar() {
  GameObject* car = GameObject::Create("StandInCar");
  Transform* t = car->transform();
  Part("body", ProceduralMesh::RoundedBox({1.8f, 0.6f, 4.2f}, 0.2f), Color(0.85f, 0.12f, 0.1f), t, {0, 0.6f, 0})
      ->SetTag("body_colored");
  Part("cabin", ProceduralMesh::RoundedBox({1.5f, 0.5f, 2.0f}, 0.18f), Color(0.15f, 0.17f, 0.2f), t, {0, 1.1f, -0.3f});
  // One mesh serves the four wheels. Each call copies the pointer, so the move inside Part does
  // not empty this one.
  auto wheel = ProceduralMesh::Cylinder(0.34f, 0.26f, 20);
  const Vector3 wheels[4] = {{-0.85f, 0.34f, 1.35f}, {0.85f, 0.34f, 1.35f}, {-0.85f, 0.34f, -1.35f}, {0.85f, 0.34f, -1.35f}};
  for (const Vector3& p : wheels) {
    GameObject* w = Part("wheel", wheel, Color(0.08f, 0.08f, 0.08f), t, p);
    // A quarter turn about z brings the mesh's y axis onto the car's x axis, across the car.
    w->transform()->SetLocalEulerAngles({0, 0, 90});
  }
  // The shadow is larger than the 1.8 by 4.2 body, so it shows 0.25 beyond each side and 0.3
  // beyond each end.
  auto* shadow = car->AddComponent<BlobShadow>();
  shadow->size = Vector2(2.3f, 4.8f);
  shadow->groundY = 0;
  return car;
}

void RegisterStandInScene() {
  World::current().RegisterScene(std::string(kStandInSceneName), [](Scene&) { BuildStandInSceneObjects(); });
}

void BuildStandInSceneObjects() {
  {
    RenderSettingsData& rs = RenderSettings::current();
    rs.ambientLight = Color(0.38f, 0.4f, 0.46f);
    rs.fog = true;
    rs.fogMode = FogMode::Linear;
    // Taking the sky's horizon colour lets the far ground fade into the sky without a visible
    // edge. With linear fog from 60 to 220, a point 200 away is (200 - 60) / 160 = 0.875 fogged.
    rs.fogColor = rs.sky.horizon;
    rs.fogStartDistance = 60;
    rs.fogEndDistance = 220;

    GameObject* sun = GameObject::Create("Sun");
    auto* light = sun->AddComponent<Light>();
    light->color = Color(1.0f, 0.96f, 0.88f);
    light->intensity = 0.75f;
    sun->transform()->SetEulerAngles({50, -30, 0});

    GameObject* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->mesh = ProceduralMesh::Plane(400, 400, 8, 8);
    auto gm = std::make_shared<Material>("Standard");
    gm->SetMainTexture(GroundTexture());
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(gm);

    GameObject* car = BuildStandInCar();
    car->transform()->SetEulerAngles({0, 25, 0});

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->fieldOfView = 55;
    camGo->transform()->SetPosition({3.5f, 3.0f, -8.0f});
    // Target minus eye gives the view direction, here (-3.5, -2.2, 8). The eye repeats the
    // position set above, so the two must change together.
    camGo->transform()->SetForward(Vector3(0, 0.8f, 0) - Vector3(3.5f, 3.0f, -8.0f));
  }
}

}  // namespace game
