#pragma once
// Shared set-up for the interface tests: a fresh world, a screen of a given size, helpers to
// build canvases and rect-transform children, and a headless renderer for the tests that draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace eng::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::ResetAll();
    world_ = std::make_unique<World>();
    Screen::SetSize(400, 200);
    Screen::SetSafeArea(Rect(0, 0, 400, 200));
  }
  void TearDown() override {
    world_.reset();
    Services::ResetAll();
  }

  Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject* go = world_->CreateGameObject<RectTransform>(name);
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    c->Place();
    return c;
  }

  static RectTransform* Rt(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
  static RectTransform* Rt(Component* c) { return static_cast<RectTransform*>(c->transform()); }

  /// A child box: anchors, pivot, anchored position and size delta.
  RectTransform* Box(Transform* parent, const std::string& name, Vector2 aMin, Vector2 aMax, Vector2 pivot,
                     Vector2 pos, Vector2 sizeDelta) {
    GameObject* go = world_->CreateGameObject<RectTransform>(name, parent);
    RectTransform* rt = Rt(go);
    rt->SetAnchors(aMin, aMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(sizeDelta);
    return rt;
  }

  void Step(int frames = 1) { world_->StepFrames(frames); }

  /// Adds a headless renderer of `width` x `height` pixels to the world; null, with a test failure,
  /// when no GL device opens.
  RenderSystem* AddHeadlessRender(int width, int height) {
    RenderDeviceSettings s;
    s.kind = RenderDeviceKind::Headless;
    s.width = width;
    s.height = height;
    try {
      return world_->AddSystem(std::make_unique<RenderSystem>(CreateRenderDevice(s)));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no headless GL device: " << e.what();
      return nullptr;
    }
  }

  std::unique_ptr<World> world_;
};

#define EXPECT_V2(a, ex, ey)       \
  do {                             \
    EXPECT_NEAR((a).x, (ex), 1e-3); \
    EXPECT_NEAR((a).y, (ey), 1e-3); \
  } while (0)

}  // namespace eng::testing
