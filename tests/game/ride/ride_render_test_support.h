#pragma once
// Shared set-up of the ride drawing tests: a fresh world with physics and a headless OpenGL device
// of 960x540, the shipped assets as the data path. When no context can be made the fixture fails
// the test with the reason; it never passes silently. Shots are saved under $TMPDIR/kv_render/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/image/texture2d.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/track_layout.h"
#include "tests/game/core/core_test_support.h"

namespace game::test {

/// Writes the picture to $TMPDIR/kv_render/<name>.png for a look (a failure to write is ignored).
inline void SaveRenderShot(const eng::Texture2D& shot, const std::string& name) {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_render";
  std::filesystem::create_directories(dir, ec);
  auto png = shot.EncodeToPNG();
  std::ofstream(dir / (name + ".png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

/// Pixels that differ by more than `tol` in any channel.
inline int DifferingPixels(const eng::Texture2D& a, const eng::Texture2D& b, int tol = 12) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const eng::Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      if (std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol) ++n;
    }
  return n;
}

class RideRenderTest : public CoreTest {
 protected:
  static constexpr int kW = 960, kH = 540;

  void SetUp() override {
    CoreTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    world = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world);
    eng::RenderDeviceSettings s;
    s.kind = eng::RenderDeviceKind::Headless;
    s.width = kW;
    s.height = kH;
    try {
      render = world->AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(s)));
    } catch (const std::exception& e) {
      FAIL() << "no headless GL device: " << e.what();
    }
  }
  void TearDown() override {
    world.reset();
    eng::Files::SetDataPath("");
    CoreTest::TearDown();
  }

  void Frame(float dt = 1.0f / 50) { world->StepFrame(dt, dt); }

  /// Draws the world as it stands (a frame of no time) and saves the picture under `name`.
  std::shared_ptr<eng::Texture2D> Shot(const std::string& name) {
    Frame(0);
    auto shot = render->CaptureScreen();
    if (shot) SaveRenderShot(*shot, name);
    return shot;
  }

  static int Differing(const eng::Texture2D& a, const eng::Texture2D& b, int tol = 12) {
    return DifferingPixels(a, b, tol);
  }

  /// Loads a built-in track scene and returns spawn marker 0 of its configuration `config`; null
  /// (the test failed) when the scene, the configuration or the marker is missing.
  eng::Transform* LoadTrackSpawnMarker(const std::string& scene, const std::string& config) {
    EXPECT_TRUE(ContentBundles::LoadBuiltIn());
    ContentBundles::RegisterScenes(*world);
    EXPECT_TRUE(world->LoadScene(scene));
    Frame();
    eng::GameObject* cfg = TrackLayout::FindConfig(config);
    EXPECT_NE(cfg, nullptr) << config;
    if (!cfg) return nullptr;
    const TrackConfigObjects parts = TrackLayout::Find(cfg);
    EXPECT_FALSE(parts.spawnMarkers.empty()) << config;
    return parts.spawnMarkers.empty() ? nullptr : parts.spawnMarkers[0]->transform();
  }

  /// Switches the renderers `which` picks on or off (inactive objects' included).
  void Show(const std::function<bool(eng::Renderer*)>& which, bool on) {
    for (eng::Renderer* r : world->FindObjectsOfType<eng::Renderer>(true))
      if (which(r)) r->SetEnabled(on);
  }

  std::unique_ptr<eng::World> world;
  eng::RenderSystem* render = nullptr;
};

}  // namespace game::test
