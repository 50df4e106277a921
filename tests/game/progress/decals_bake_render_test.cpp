// A bake on a headless OpenGL device with the decal pictures downloaded from the local game server's
// web part: a three-layer design (tinted flames, a mirrored number roundel, a reflected star) baked
// into the 1024 x 1024 texture, which a car's paint then wears. The tint, the mirror (against a bake
// without it) and the reflection (against the layer itself) are checked in the pixels. Saved as
// $TMPDIR/kv_render/decals_baked.png and decals_car.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "game/content/db.h"
#include "game/content/rs.h"
#include "game/content/track/car_models.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/core/web_access.h"
#include "game/progress/decals_manager.h"
#include "game/progress/decals_renderer_script.h"
#include "server/game_server.h"
#include "server/server_clock.h"
#include "tests/support/unique_temp_dir.h"

namespace game {
namespace {

std::filesystem::path RenderDir() {
  auto d = std::filesystem::temp_directory_path() / "kv_render";
  std::filesystem::create_directories(d);
  return d;
}

void WritePng(const eng::Texture2D& t, const std::string& name) {
  const auto png = t.EncodeToPNG();
  std::ofstream(RenderDir() / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

class DecalsBakeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    dir = kvtest::UniqueTempDir("kv-decals-bake-");
    kvserver::ServerSettings s;
    s.dataDir = dir / "server";
    s.dictionaryFile = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json";
    s.imagesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Images";
    s.tcpPort = 0;
    s.udpPort = 0;
    server = std::make_unique<kvserver::GameServer>(s, std::make_shared<kvserver::ManualServerClock>());
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;

    world = std::make_unique<eng::World>();
    eng::RenderDeviceSettings rs;
    rs.kind = eng::RenderDeviceKind::Headless;
    rs.width = 640;
    rs.height = 360;
    std::unique_ptr<eng::RenderDevice> device;
    try {
      device = eng::CreateRenderDevice(rs);
    } catch (const std::exception& e) {
      FAIL() << "no headless GL device: " << e.what();
    }
    world->AddSystem(std::make_unique<eng::RenderSystem>(std::move(device)));
    eng::PhysicsWorld::Of(*world);
    eng::Files::SetPersistentDataPath((dir / "persistent").string());
    eng::HttpClientSettings hs;
    hs.caBundlePath = server->caCertificateFile().string();
    http = std::make_unique<eng::HttpClient>(hs);
    WebAccess::SetHttpClient(http.get());
    TimeHelper::Spawn();
    RS::Init();
    // The dictionary as the server hands it out: its image address leads to the server.
    auto request = eng::WebRequest::Get(server->dictionaryUrl());
    ASSERT_TRUE(http->Send(request));
    ASSERT_TRUE(Until([&] { return request->isDone(); }));
    ASSERT_EQ(request->responseCode(), 200);
    const std::string text(request->bytes().begin(), request->bytes().end());
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(text));
    ASSERT_EQ(DI::DependencyInjector::Resolve<DB>()->GetImageFullUrl("x").rfind("https://127.0.0.1", 0), 0u);
    manager = std::make_unique<DecalsManager>();
  }
  void TearDown() override {
    manager.reset();
    RS::Reset();
    WebAccess::SetHttpClient(nullptr);
    world.reset();
    http.reset();
    if (server) server->Stop();
    eng::Files::SetPersistentDataPath("");
    std::filesystem::remove_all(dir);
    eng::Services::ResetAll();
  }
  bool Until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      http->Pump();
      if (world) world->StepFrame(0.02f, 0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  /// Flames tinted orange, the "13" roundel tinted blue (mirrored or not), a yellow star reflected.
  static std::shared_ptr<DecalsData> Design(bool mirrored) {
    auto d = std::make_shared<DecalsData>();
    auto& slot = d->slots->emplace_back();
    auto layer = [&](int item, eng::Vector2 at, eng::Vector2 scale, eng::Color32 tint, bool mirror, bool reflect) {
      auto l = std::make_shared<DecalData>();
      l->customizationItemId = item;
      l->decalPosition = at;
      l->decalScale = scale;
      l->decalColor32 = tint;
      l->mirrored = mirror;
      l->reflected = reflect;
      slot.decals->push_back(l);
    };
    layer(401, {-5, -5}, {3, 3}, {255, 80, 0, 255}, false, false);
    layer(406, {-5, 5}, {3, 3}, {40, 120, 255, 255}, mirrored, false);
    layer(410, {5, 4}, {3, 3}, {255, 230, 0, 255}, false, true);
    return d;
  }
  std::shared_ptr<eng::Texture2D> Bake(std::shared_ptr<DecalsData> design) {
    std::shared_ptr<eng::Texture2D> out;
    bool called = false;
    manager->CreateDecalsTexture(std::move(design), nullptr, [&](std::shared_ptr<eng::Texture2D> t) {
      out = t;
      called = true;
    });
    EXPECT_TRUE(Until([&] { return called; }));
    return out;
  }

  std::filesystem::path dir;
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::HttpClient> http;
  std::unique_ptr<DecalsManager> manager;
};

/// Pixels of square regions around two centres that match with `flip` applied: the share of pixels
/// (of those not transparent in either) whose channels are within 6.
double Matching(const eng::Texture2D& a, int ax, int ay, const eng::Texture2D& b, int bx, int by, int half,
                bool flipX, bool flipY) {
  int compared = 0, same = 0;
  for (int dy = -half; dy < half; ++dy)
    for (int dx = -half; dx < half; ++dx) {
      const eng::Color32 p = a.GetPixel(ax + dx, ay + dy);
      const eng::Color32 q = b.GetPixel(bx + (flipX ? -1 - dx : dx), by + (flipY ? -1 - dy : dy));
      if (p.a < 8 && q.a < 8) continue;
      ++compared;
      same += std::abs(p.r - q.r) <= 6 && std::abs(p.g - q.g) <= 6 && std::abs(p.b - q.b) <= 6 && std::abs(p.a - q.a) <= 6;
    }
  return compared ? double(same) / compared : 0.0;
}

TEST_F(DecalsBakeRenderTest, ThreeLayersWithTintsMirrorAndReflectionBakeIntoTheTextureACarWears) {
  // Both bakes at once, in their own rigs.
  std::shared_ptr<eng::Texture2D> mirrored, plain;
  int done = 0;
  manager->CreateDecalsTexture(Design(true), nullptr, [&](auto t) { mirrored = t, ++done; });
  manager->CreateDecalsTexture(Design(false), nullptr, [&](auto t) { plain = t, ++done; });
  ASSERT_TRUE(Until([&] { return done == 2; }));
  ASSERT_TRUE(mirrored && plain);
  ASSERT_EQ(mirrored->width(), 1024);
  ASSERT_EQ(mirrored->height(), 1024);
  WritePng(*mirrored, "decals_baked.png");
  WritePng(*plain, "decals_baked_unmirrored.png");

  // Layer centres in pixels: (position + 10) / 20 x 1024; each layer 3 units = 153.6 pixels wide.
  auto px = [](float p) { return int(std::lround((p + 10) / 20 * 1024)); };
  // The flames carry their orange tint: red full, green at about 80/255 of it, no blue.
  int orange = 0;
  for (int y = px(-5) - 70; y < px(-5) + 70; ++y)
    for (int x = px(-5) - 70; x < px(-5) + 70; ++x) {
      const eng::Color32 c = mirrored->GetPixel(x, y);
      if (c.a < 250) continue;
      EXPECT_LE(c.b, 6);
      EXPECT_NEAR(double(c.g) / std::max<int>(c.r, 1), 80.0 / 255.0, 0.06);
      ++orange;
    }
  EXPECT_GT(orange, 3000);
  // The mirrored roundel is the plain one flipped left to right about its centre.
  EXPECT_GT(Matching(*mirrored, px(-5), px(5), *plain, px(-5), px(5), 76, true, false), 0.97);
  EXPECT_LT(Matching(*mirrored, px(-5), px(5), *plain, px(-5), px(5), 76, false, false), 0.9);
  // The star's reflected copy stands across the centre line, flipped upside down.
  EXPECT_GT(Matching(*plain, px(5), px(4), *plain, px(5), px(-4), 76, false, true), 0.97);
  EXPECT_GT(plain->GetPixel(px(5), px(4)).a, 200);
  EXPECT_GT(plain->GetPixel(px(5), px(-4)).a, 200);
  EXPECT_EQ(plain->GetPixel(px(0), px(0)).a, 0);  // nothing between the layers

  // A car wearing the mirrored design on its paint.
  eng::GameObject* car = eng::GameObject::Create("Car");
  ASSERT_TRUE(CarModels::AttachBody(car, "kestrel_s13"));
  eng::Transform* body = car->transform()->Find("BodyRoll/Body");
  ASSERT_NE(body, nullptr);
  body->gameObject()->AddComponent<VehicleDecalsTarget>();
  eng::GameObject* sun = eng::GameObject::Create("Sun");
  sun->AddComponent<eng::Light>()->intensity = 0.9f;
  sun->transform()->SetEulerAngles({40, 60, 0});
  eng::RenderSettings::current().ambientLight = eng::Color(0.45f, 0.45f, 0.5f);
  eng::GameObject* camGo = eng::GameObject::Create("Camera");
  auto* cam = camGo->AddComponent<eng::Camera>();
  cam->fieldOfView = 35;
  cam->clearFlags = eng::CameraClearFlags::SolidColor;
  cam->backgroundColor = eng::Color(0.2f, 0.22f, 0.26f, 1);
  cam->targetTexture = std::make_shared<eng::RenderTexture>(800, 450);
  const eng::Vector3 eye(-6.5f, 2.2f, 2.5f), target(0, 0.3f, 0);
  camGo->transform()->SetPosition(eye);
  camGo->transform()->SetForward(target - eye);
  auto before = eng::RenderSystem::Current()->CaptureCamera(*cam);
  WritePng(*before, "decals_car_plain.png");
  DecalsManager::SetDecalTexture(car, mirrored);
  auto shot = eng::RenderSystem::Current()->CaptureCamera(*cam);
  ASSERT_TRUE(shot);
  WritePng(*shot, "decals_car.png");
  int tinted = 0;
  for (eng::Color32 c : shot->GetPixels32()) tinted += c.r > 150 && c.b < 60 && c.g < c.r * 0.6;
  EXPECT_GT(tinted, 200);  // the orange flames show on the car's left flank
}

}  // namespace
}  // namespace game
