/*
 * Checks how a RectTransform turns anchors, pivot, position and size delta into a local rect and
 * world corners, and how these follow changes in the parent, the canvas scale, the safe area or
 * the camera. Most tests put boxes on an overlay canvas and read the corners straight back; a Step
 * comes first where the screen has changed or the base pose is wanted. The tables hold results
 * worked out by hand, so each row can be checked on paper.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/safe_area.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

class RectTransformTest : public UiTest {};

// On a 400 × 200 overlay canvas at scale 1 (canvas units are pixels, origin bottom-left).
TEST_F(RectTransformTest, AnchorsPivotPositionAndSizeDeltaPlaceTheBox) {
  // localRect is measured from the box's own pivot, while worldMin and worldMax are its corners in
  // screen pixels.
  struct Case {
    const char* name;
    Vector2 aMin, aMax, pivot, pos, sizeDelta;
    Rect localRect;
    Vector2 worldMin, worldMax;
  };
  // Size is the anchor span plus sizeDelta, and the pivot sits at pos from its matching point
  // between the anchors. In "partial anchors" the span is 0.5 × 400 = 200, so the width is 210;
  // the pivot lands at x = 200 and y = 100 - 30 = 70, which puts the left edge at 200 - 105 = 95
  // and the top at 70 + 40 = 110.
  const Case cases[] = {
      {"centre point", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {150, 75}, {250, 125}},
      {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {10, 20}, {110, 70}},
      {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {-100, -50, 100, 50}, {290, 140}, {390, 190}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {-190, -80, 380, 160}, {10, 20}, {390, 180}},
      {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 60}, {-200, -60, 400, 60}, {0, 140}, {400, 200}},
      {"stretched, pivot at corner", {0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}, {0, 0, 390, 190}, {5, 5}, {395, 195}},
      {"partial anchors", {.25f, .5f}, {.75f, .5f}, {.5f, 0}, {0, -30}, {10, 40}, {-105, 0, 210, 40}, {95, 70}, {305, 110}},
  };
  Canvas* canvas = MakeCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = Box(canvas->transform(), c.name, c.aMin, c.aMax, c.pivot, c.pos, c.sizeDelta);
    Rect r = rt->rect();
    EXPECT_NEAR(r.x, c.localRect.x, 1e-3);
    EXPECT_NEAR(r.y, c.localRect.y, 1e-3);
    EXPECT_NEAR(r.width, c.localRect.width, 1e-3);
    EXPECT_NEAR(r.height, c.localRect.height, 1e-3);
    auto corners = rt->GetWorldCorners();
    EXPECT_V2(corners[0], c.worldMin.x, c.worldMin.y);  // bottom-left
    EXPECT_V2(corners[1], c.worldMin.x, c.worldMax.y);  // top-left
    EXPECT_V2(corners[2], c.worldMax.x, c.worldMax.y);  // top-right
    EXPECT_V2(corners[3], c.worldMax.x, c.worldMin.y);  // bottom-right
    // The offsets are the box edges relative to the anchors.
    Vector2 offMin = rt->offsetMin(), offMax = rt->offsetMax();
    // Writing back the offsets just read must leave the box where it was, which shows that the
    // getters and setters agree for every mix of anchors and pivot.
    rt->SetOffsetMin(offMin);
    rt->SetOffsetMax(offMax);
    EXPECT_V2(rt->GetWorldCorners()[0], c.worldMin.x, c.worldMin.y);
  }
}

TEST_F(RectTransformTest, OffsetsMoveOneEdgeAndKeepTheOther) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = Box(canvas->transform(), "panel", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  rt->SetOffsetMin(Vector2(10, 20));    // left and bottom margins
  rt->SetOffsetMax(Vector2(-30, -40));  // right and top margins
  auto c = rt->GetWorldCorners();
  // The second call must not disturb the margins set by the first. The top-right corner is 400 -
  // 30 = 370 and 200 - 40 = 160.
  EXPECT_V2(c[0], 10, 20);
  EXPECT_V2(c[2], 370, 160);
  // Axis 0 is the width. The anchors still span 400, so reaching 100 takes a size delta of -300,
  // not 100.
  rt->SetSizeWithCurrentAnchors(0, 100);
  EXPECT_NEAR(rt->rect().width, 100, 1e-3);
}

TEST_F(RectTransformTest, ScalerChangesResolveChildrenLazily) {
  struct Case {
    int w, h;
    float scale;
    Vector2 canvasSize;
  };
  // In all four cases the scale is the screen height over the reference height of 600: 1080 / 600
  // = 1.8, and the canvas is then 1920 / 1.8 = 1066.667 wide. The tall 600 × 1200 screen gives 2,
  // not the 0.75 its width would suggest.
  const Case cases[] = {{800, 600, 1, {800, 600}}, {1600, 1200, 2, {800, 600}}, {1920, 1080, 1.8f, {1066.667f, 600}},
                        {600, 1200, 2, {300, 600}}};
  Canvas* canvas = MakeCanvas();
  auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
  scaler->referenceResolution = Vector2(800, 600);
  // A 100 × 100 box in the top-right corner and a stretched child inside it with a 10-unit margin.
  RectTransform* corner = Box(canvas->transform(), "corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
  RectTransform* inner = Box(corner, "inner", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    // Only the screen changes between cases. No setter is called on the boxes, so their new
    // corners must come from the canvas above them.
    Screen::SetSize(c.w, c.h);
    Step();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
    Rect cr = Rt(canvas)->rect();
    EXPECT_NEAR(cr.width, c.canvasSize.x, 1e-2);
    EXPECT_NEAR(cr.height, c.canvasSize.y, 1e-2);
    auto k = corner->GetWorldCorners();
    EXPECT_V2(k[2], c.w, c.h);
    EXPECT_V2(k[0], c.w - 100 * c.scale, c.h - 100 * c.scale);
    auto in = inner->GetWorldCorners();
    // The inner box starts 10 units inside a corner box of 100, hence 90 units from the top right.
    // At 1920 × 1080 that is 1920 - 90 × 1.8 = 1758.
    EXPECT_V2(in[0], c.w - 90 * c.scale, c.h - 90 * c.scale);
    // Sizes are in canvas units, so this stays 100 - 20 = 80 at every scale.
    EXPECT_NEAR(inner->size().x, 80, 1e-3);
  }
}

TEST_F(RectTransformTest, WorldCornersAndHitsFollowScaleAndRotation) {
  // bl and tl are the box's own bottom-left and top-left, carried along as it turns. For the
  // quarter turn, the local corner (-50, -25) becomes (25, -50), which from the centre (200, 100)
  // is (225, 50).
  struct Case {
    const char* name;
    float parentScale, scale, rotZ;
    Vector2 bl, tl;
    Vector2 inside, outside;
  };
  // A 100 × 50 box centred on the 400 × 200 screen.
  const Case cases[] = {
      {"plain", 1, 1, 0, {150, 75}, {150, 125}, {160, 80}, {140, 100}},
      {"scaled twice", 1, 2, 0, {100, 50}, {100, 150}, {110, 60}, {90, 100}},
      {"turned a quarter", 1, 1, 90, {225, 50}, {175, 50}, {210, 145}, {160, 80}},
      {"scaled and turned", 1, 2, 90, {250, 0}, {150, 0}, {240, 190}, {140, 100}},
      {"parent halves", 0.5f, 2, 0, {150, 75}, {150, 125}, {160, 80}, {140, 100}},
  };
  Canvas* canvas = MakeCanvas();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The holder has no size and sits at the canvas centre, so scaling it leaves the box centred;
    // a parent scale of 0.5 and an own scale of 2 cancel out.
    RectTransform* holder = Box(canvas->transform(), "holder", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0});
    holder->SetLocalScale(Vector3(c.parentScale, c.parentScale, 1));
    RectTransform* rt = Box(holder, "box", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50});
    rt->SetLocalScale(Vector3(c.scale, c.scale, 1));
    rt->SetLocalEulerAngles(Vector3(0, 0, c.rotZ));
    auto k = rt->GetWorldCorners();
    EXPECT_V2(k[0], c.bl.x, c.bl.y);
    EXPECT_V2(k[1], c.tl.x, c.tl.y);
    EXPECT_TRUE(rt->ContainsScreenPoint(c.inside));
    // Some points tell the exact shape from an unturned one: (160, 80) lies inside the plain box
    // but outside the turned one, which only spans x 175 to 225.
    EXPECT_FALSE(rt->ContainsScreenPoint(c.outside));
    world_->DestroyImmediate(holder->gameObject());
  }
}

TEST_F(RectTransformTest, ReparentingAndParentResizeAreNoticed) {
  Canvas* canvas = MakeCanvas();
  RectTransform* a = Box(canvas->transform(), "a", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
  RectTransform* b = Box(canvas->transform(), "b", {0, 0}, {0, 0}, {0, 0}, {200, 0}, {50, 50});
  RectTransform* child = Box(a, "child", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  EXPECT_NEAR(child->size().x, 100, 1e-3);
  // With false the child keeps its anchors and zero offsets instead of its place on screen, so it
  // now fills b and shrinks from 100 to 50.
  child->SetParent(b, false);
  EXPECT_NEAR(child->size().x, 50, 1e-3);
  EXPECT_V2(child->GetWorldCorners()[0], 200, 0);
  // No Step follows: the child's corners must already reflect the parent's new size when they are
  // read.
  b->SetSizeDelta(Vector2(80, 20));
  EXPECT_V2(child->GetWorldCorners()[2], 280, 20);
  // The base pose follows once the box is read or the frame's pass ran.
  b->SetAnchoredPosition(Vector2(300, 100));
  Step();
  // position() is the pivot, here the centre of an 80 × 20 box at (300, 100), hence (340, 110).
  EXPECT_NEAR(child->position().x, 340, 1e-3);
  EXPECT_NEAR(child->position().y, 110, 1e-3);
}

TEST_F(RectTransformTest, SafeAreaKeepsContentClearOfTheNotch) {
  Canvas* canvas = MakeCanvas();
  RectTransform* safe = Box(canvas->transform(), "safe", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  safe->gameObject()->AddComponent<SafeArea>();
  RectTransform* topBar = Box(safe, "bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 30});
  Screen::SetSafeArea(Rect(20, 0, 360, 180));
  Step();
  auto k = topBar->GetWorldCorners();
  // The safe rect spans x 20 to 380 and ends at y = 180, so the bar, 30 tall, hangs from there
  // down to 150.
  EXPECT_V2(k[1], 20, 180);
  EXPECT_V2(k[3], 380, 150);
}

TEST_F(RectTransformTest, CameraCanvasFillsTheViewAndTakesRays) {
  GameObject* camGo = world_->CreateGameObject("cam");
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  Canvas* canvas = MakeCanvas();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  canvas->planeDistance = 10;
  // Applies the camera settings above at once, as the corners are read without a Step.
  canvas->Place();
  RectTransform* box = Box(canvas->transform(), "box", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {100, 50});
  auto k = box->GetWorldCorners();
  // The 400 × 200 canvas spans the 20 × 10 m view at z = 10: one unit is 5 cm.
  EXPECT_NEAR(k[0].z, 10, 1e-3);
  // The view is 20 m wide and centred on the camera, so its left edge is at -10; 100 units of 5 cm
  // bring the box to -5. Likewise y = -5 + 2.5.
  EXPECT_NEAR(k[0].x, -5, 1e-3);
  EXPECT_NEAR(k[0].y, -2.5f, 1e-3);
  // Screen points are still in pixels; the camera is passed so that they can be projected onto the
  // canvas plane. The box covers x 100 to 200 and y 50 to 100.
  EXPECT_TRUE(box->ContainsScreenPoint(Vector2(150, 75), cam));
  EXPECT_FALSE(box->ContainsScreenPoint(Vector2(50, 75), cam));
}

}  // namespace
}  // namespace eng::testing
