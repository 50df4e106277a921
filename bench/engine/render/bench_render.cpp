// Cost of drawing a ride-sized scene at 1280 x 720: a track of 100 352 triangles, 8 stand-in cars
// (body, cabin, four wheels, a blob shadow and a smoke emitter of 120 live particles each) and an
// interface of 300 quads with 30 text labels.
//   BM_BuildFrame     CPU time to simulate the particles and build the frame's draw list (no device)
//   BM_HeadlessFrame  one whole frame on the headless device, waited for: the CPU column is the
//                     main thread's submit cost, the real-time column the headless frame time
// Counters: draw calls and triangles per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/text/font_library.h"

namespace {

using namespace eng;

// Builds one fixed scene and times whole world frames over it, with or without a render device.
// Build fills a fresh world and runs it until the smoke is steady. Each timed StepFrame then lets
// the emitters add particles and UiFiller queue its quads and texts before the render system turns
// it all into a draw list. Report reads the last frame's lists afterwards, so it has to run before
// the world, which owns the render system, is destroyed.
std::shared_ptr<Mesh> Track() {
  auto mesh = ProceduralMesh::Plane(448, 448, 224, 8);  // 224² cells, two triangles each
  std::vector<Vector3> v = mesh->vertices();
  for (Vector3& p : v) p.y = 0.6f * std::sin(p.x * 0.05f) * std::cos(p.z * 0.04f);
  mesh->SetVertices(std::move(v));
  mesh->RecalculateNormals();
  return mesh;
}

// The meshes are shared between cars, but each call makes its own material, so 8 cars of 6 parts
// bring 48 materials to the draw list.
void Part(Transform* parent, std::shared_ptr<Mesh> mesh, const Color& c, const Vector3& p) {
  GameObject* go = GameObject::Create("part", parent);
  go->transform()->SetLocalPosition(p);
  go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  auto m = std::make_shared<Material>("Standard");
  m->SetColor(c);
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
}

class SmokeEmitter : public Component {
 public:
  // Two particles a frame at 60 frames per second are 120 a second, and their sideways speeds are
  // -0.15 and +0.15. The offset behind the car is in world axes, which fits because Build leaves
  // the cars unrotated.
  void Update() override {
    auto* ps = GetComponent<ParticleSystem>();
    Vector3 p = transform()->position();
    for (int i = 0; i < 2; ++i)
      ps->Emit({p + Vector3(0, 0.3f, -2.2f), Vector3(0.3f * float(i) - 0.15f, 1.2f, -1), 0.8f, 1.0f,
                Color32(200, 200, 200, 160)});
  }
};

struct Scene {
  std::unique_ptr<World> world;
  RenderSystem* render = nullptr;
  // UiFiller keeps a raw pointer to this library, so it must outlive the world. Moving the Scene
  // out of Build leaves the pointer valid, since only the owner changes.
  std::unique_ptr<FontLibrary> fonts;
};

class UiFiller : public Component {
 public:
  FontLibrary* fonts = nullptr;
  void LateUpdate() override {
    UiDrawList& ui = RenderSystem::Current()->ui();
    const Rect kScreen(0, 0, 1280, 720);  // the canvas clip
    // 20 columns of 64 by 15 rows of 48 cover 1280 x 720 exactly. Quad 299 lands at x = 19 * 64 =
    // 1216, y = 14 * 48 = 672.
    for (int i = 0; i < 300; ++i) {
      float x = float(i % 20) * 64, y = float(i / 20) * 48;
      ui.AddQuad(Rect(x, y, 60, 40), Color(0.1f, 0.1f, 0.15f, 0.6f), nullptr, Rect(0, 0, 1, 1), kScreen);
      // Every tenth quad gets a label, 30 in all, in columns 0 and 10. The strings are the same
      // each frame.
      if (i % 10 == 0) ui.AddText(*fonts, "Drift x" + std::to_string(i), 18, Vector2(x + 4, y + 14), Color::white, kScreen);
    }
  }
};

Scene Build(bool device) {
  Scene s;
  Log::SetEchoToStderr(false);
  // Cleared before the new world exists, so that no service carries over from the previous
  // benchmark run.
  Services::ResetAll();
  s.world = std::make_unique<World>();
  std::unique_ptr<RenderDevice> dev;
  if (device) {
    RenderDeviceSettings ds;
    ds.kind = RenderDeviceKind::Headless;
    dev = CreateRenderDevice(ds);
  } else {
    // Without a device the render system gets a null one, and the screen size is set by hand here.
    Screen::SetSize(1280, 720);
  }
  s.render = s.world->AddSystem(std::make_unique<RenderSystem>(std::move(dev)));
  s.fonts = std::make_unique<FontLibrary>();

  GameObject* sun = GameObject::Create("sun");
  sun->AddComponent<Light>();
  sun->transform()->SetEulerAngles({50, -30, 0});
  GameObject* ground = GameObject::Create("track");
  ground->AddComponent<MeshFilter>()->mesh = Track();
  ground->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Standard"));
  auto body = ProceduralMesh::RoundedBox({1.8f, 0.6f, 4.2f}, 0.2f);
  auto cabin = ProceduralMesh::RoundedBox({1.5f, 0.5f, 2.0f}, 0.18f);
  auto wheel = ProceduralMesh::Cylinder(0.34f, 0.26f, 20);
  for (int i = 0; i < 8; ++i) {
    GameObject* car = GameObject::Create("car");
    // Two rows of four: x runs -7.5, -2.5, 2.5, 7.5, and z is 8 for cars 0 to 3 and 17 for cars 4
    // to 7, ahead of the camera at z = -12.
    car->transform()->SetPosition({float(i % 4) * 5 - 7.5f, 0.6f, float(i / 4) * 9 + 8});
    Transform* t = car->transform();
    Part(t, body, Color(0.8f, 0.1f, 0.1f), {0, 0.6f, 0});
    Part(t, cabin, Color(0.1f, 0.1f, 0.15f), {0, 1.1f, -0.3f});
    for (float x : {-0.85f, 0.85f})
      for (float z : {-1.35f, 1.35f}) Part(t, wheel, Color(0.05f, 0.05f, 0.05f), {x, 0.34f, z});
    car->AddComponent<BlobShadow>()->groundY = 0;
    auto* ps = car->AddComponent<ParticleSystem>();
    ps->maxParticles = 120;
    car->AddComponent<SmokeEmitter>();
  }
  GameObject* camGo = GameObject::Create("cam");
  camGo->transform()->SetPosition({0, 6, -12});
  camGo->transform()->SetEulerAngles({15, 0, 0});
  camGo->AddComponent<Camera>()->farClipPlane = 600;
  GameObject* ui = GameObject::Create("ui");
  ui->AddComponent<UiFiller>()->fonts = s.fonts.get();
  // 90 frames emit 180 particles per car, more than the cap of 120, so the timed frames don't
  // include the fill-up.
  s.world->StepFrames(90, 1.0f / 60);  // emitters reach their steady state
  return s;
}

void Report(benchmark::State& state, const Scene& s) {
  const FrameDrawList& f = s.render->lastFrame();
  std::size_t items = 0;
  for (const CameraPass& p : f.passes) items += p.items.size();
  state.counters["scene_draws"] = double(items);
  state.counters["ui_batches"] = double(f.ui.batches().size());
  // The build-only run has no device and so reports only the scene and interface counts.
  if (s.render->device()) {
    state.counters["draw_calls"] = double(s.render->device()->lastStats().drawCalls);
    state.counters["triangles"] = double(s.render->device()->lastStats().triangles);
  }
}

void BM_BuildFrame(benchmark::State& state) {
  Scene s = Build(false);
  for (auto _ : state) s.world->StepFrame(1.0f / 60, 1.0f / 60);
  Report(state, s);
  // Destroyed by hand before the services are reset, and while the fonts that UiFiller points to
  // still exist.
  s.world.reset();
  Services::ResetAll();
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrame(benchmark::State& state) {
  Scene s = Build(true);
  for (auto _ : state) {
    s.world->StepFrame(1.0f / 60, 1.0f / 60);
    // Waiting inside the loop puts the device's work into the real time of the same iteration.
    // Otherwise frames could overlap and the time would show only the submit.
    s.render->device()->WaitIdle();
  }
  Report(state, s);
  s.world.reset();
  Services::ResetAll();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
