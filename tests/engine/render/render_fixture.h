#pragma once
// Shared set-up for the drawing tests: a fresh world with a headless OpenGL device (EGL). When no
// context can be made the fixture fails the test with the reason; it never passes silently.
// Every captured frame can be saved under $TMPDIR/kv_render/ for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_settings.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"

namespace eng::testing {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(160, 120); }
  void TearDown() override {
    world_.reset();
    Services::ResetAll();
  }

  void Open(int w, int h) {
    world_.reset();
    world_ = std::make_unique<World>();
    RenderDeviceSettings s;
    s.kind = RenderDeviceKind::Headless;
    s.width = w;
    s.height = h;
    std::unique_ptr<RenderDevice> device;
    try {
      device = CreateRenderDevice(s);
    } catch (const std::exception& e) {
      FAIL() << "no headless GL device: " << e.what();
    }
    render_ = world_->AddSystem(std::make_unique<RenderSystem>(std::move(device)));
  }

  /// An orthographic camera at z = -10 looking down +z; `size` is half the view height in metres.
  Camera* OrthoCamera(float size, const Color& background = Color::black, const std::string& name = "cam") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = size;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 100;
    return cam;
  }

  /// An object showing `mesh` with a material of `shader` in `color`.
  MeshRenderer* Show(const std::string& name, std::shared_ptr<Mesh> mesh, const Color& color, const Vector3& pos,
                     const char* shader = "Unlit/Color") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    auto m = std::make_shared<Material>(shader);
    m->SetColor(color);
    r->SetSharedMaterial(m);
    return r;
  }

  /// Steps one frame and returns the composed screen.
  std::shared_ptr<Texture2D> Frame(const std::string& saveAs = {}) {
    world_->StepFrame(1.0f / 60, 1.0f / 60);
    auto shot = render_->CaptureScreen();
    if (shot && !saveAs.empty()) Save(*shot, saveAs);
    return shot;
  }

  static void Save(const Texture2D& t, const std::string& name) {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / "kv_render";
    std::filesystem::create_directories(dir, ec);
    auto png = t.EncodeToPNG();
    std::ofstream(dir / (name + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 std::streamsize(png.size()));
  }

  /// Pixels of `t` inside [x0, x1) × [y0, y1) that are within `tol` of `c` on every channel.
  static int CountNear(const Texture2D& t, Color32 c, int tol = 3, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = t.width();
    if (y1 < 0) y1 = t.height();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Color32 p = t.GetPixel(x, y);
        if (std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol) ++n;
      }
    return n;
  }

  /// The bounding box of the pixels near `c`: {x0, y0, x1, y1} (exclusive ends); all -1 when none.
  static std::array<int, 4> BoxOf(const Texture2D& t, Color32 c, int tol = 3) {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        Color32 p = t.GetPixel(x, y);
        if (std::abs(p.r - c.r) > tol || std::abs(p.g - c.g) > tol || std::abs(p.b - c.b) > tol) continue;
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    return b;
  }

  std::unique_ptr<World> world_;
  RenderSystem* render_ = nullptr;
};

inline Color32 C32(const Color& c) { return Color32(c); }

}  // namespace eng::testing
