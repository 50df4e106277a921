// Scene drawing checked pixel by pixel on a headless device.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace eng {
namespace {

using testing::RenderTest;
using testing::C32;

// 160 x 120 pixels; an orthographic camera of half height 6 m shows 10 pixels per metre.
TEST_F(RenderTest, UnitQuadFillsItsPixelBox) {
  struct Case {
    Vector3 position;
    Color color;
    std::array<int, 4> box;  // x0, y0, x1, y1
  } cases[] = {
      {{0, 0, 0}, Color::red, {75, 55, 85, 65}},
      {{2, 1, 0}, Color::green, {95, 65, 105, 75}},
      {{-7.5f, -5.5f, 0}, Color(0.2f, 0.4f, 1.0f), {0, 0, 10, 10}},
  };
  OrthoCamera(6);
  MeshRenderer* quad = Show("quad", ProceduralMesh::Quad(), Color::white, {0, 0, 0});
  for (const Case& c : cases) {
    quad->transform()->SetPosition(c.position);
    quad->sharedMaterial()->SetColor(c.color);
    auto shot = Frame("unit_quad");
    ASSERT_TRUE(shot);
    EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(c.color)), c.box);
    EXPECT_EQ(CountNear(*shot, C32(c.color)), 100);
    EXPECT_EQ(CountNear(*shot, Color32(0, 0, 0, 255)), 160 * 120 - 100);
  }
}

TEST_F(RenderTest, AMeshPreparedAheadOfItsFirstDrawShowsWhatItHoldsWhenDrawn) {
  // The device's copy made by Prepare never stands in for a mesh changed since: a quad drawn as it
  // was prepared, one twice the size by its first draw, one prepared while still empty.
  struct Case {
    const char* name;
    bool emptyWhenPrepared;
    float sizeWhenDrawn;  // m
    std::array<int, 4> box;
  } cases[] = {
      {"as prepared", false, 1, {75, 55, 85, 65}},
      {"grown since", false, 2, {70, 50, 90, 70}},
      {"empty when prepared", true, 1, {75, 55, 85, 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(160, 120);
    OrthoCamera(6);
    auto mesh = c.emptyWhenPrepared ? std::make_shared<Mesh>() : ProceduralMesh::Quad();
    MeshRenderer* quad = Show("quad", mesh, Color::green, {0, 0, 0});
    render_->Prepare(mesh, *quad->sharedMaterial());
    if (c.emptyWhenPrepared || c.sizeWhenDrawn != 1) *mesh = *ProceduralMesh::Quad(c.sizeWhenDrawn, c.sizeWhenDrawn);
    auto shot = Frame("prepared_quad");
    ASSERT_TRUE(shot);
    const int side = int(10 * c.sizeWhenDrawn);
    EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::green)), c.box);
    EXPECT_EQ(CountNear(*shot, C32(Color::green)), side * side);
  }
}

TEST_F(RenderTest, NearerSurfaceWinsWhateverTheOrder) {
  OrthoCamera(6);
  for (bool nearFirst : {true, false}) {
    auto mk = [&](bool nearOne) {
      return Show(nearOne ? "near" : "far", ProceduralMesh::Quad(4, 4), nearOne ? Color::green : Color::red,
                  {nearOne ? 0.0f : 1.0f, 0, nearOne ? 1.0f : 3.0f});
    };
    MeshRenderer* a = mk(nearFirst);
    MeshRenderer* b = mk(!nearFirst);
    auto shot = Frame("depth_order");
    // The overlap (x 0.. 2 m -> pixels 80..100) is green, the far quad's own part red.
    EXPECT_EQ(CountNear(*shot, C32(Color::green), 3, 80, 40, 100, 80), 20 * 40) << nearFirst;
    EXPECT_EQ(CountNear(*shot, C32(Color::red), 3, 100, 40, 110, 80), 10 * 40) << nearFirst;
    world_->DestroyImmediate(a->gameObject());
    world_->DestroyImmediate(b->gameObject());
  }
}

TEST_F(RenderTest, CamerasDrawInDepthOrderWithinTheirViewports) {
  // Created in the opposite order of their depths: the higher depth draws last, on top.
  Camera* top = OrthoCamera(6, Color::blue, "top");
  top->depth = 1;
  top->rect = Rect(0.5f, 0, 0.5f, 1);  // right half
  top->cullingMask = Layers::Bit(1);
  Camera* base = OrthoCamera(6, Color::black, "base");
  base->depth = 0;
  base->cullingMask = Layers::Bit(0);
  Show("red", ProceduralMesh::Quad(100, 100), Color::red, {0, 0, 0});
  MeshRenderer* g = Show("green", ProceduralMesh::Quad(1, 1), Color::green, {0, 0, 0});
  g->gameObject()->SetLayer(1);
  auto shot = Frame("camera_depth");
  EXPECT_EQ(CountNear(*shot, C32(Color::red), 3, 0, 0, 80, 120), 80 * 120);
  // The right half belongs to the top camera: blue background with the green quad (its own aspect
  // of 80 x 120 pixels at 10 pixels per metre: a 10 x 10 box around its centre).
  EXPECT_EQ(CountNear(*shot, C32(Color::green)), 100);
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::green)), (std::array<int, 4>{115, 55, 125, 65}));
  EXPECT_EQ(CountNear(*shot, C32(Color::blue), 3, 80, 0, 160, 120), 80 * 120 - 100);
  ASSERT_EQ(render_->lastFrame().passes.size(), 2u);
  EXPECT_EQ(render_->lastFrame().passes[0].cameraName, "base");
}

TEST_F(RenderTest, MaskAndLayerDistancesHideObjects) {
  struct Case {
    int mask;
    float layerDistance;  // for layer 3
    QualityLevel quality;
    bool visible;
  } cases[] = {
      {Layers::kAll, 0, QualityLevel::HIGH, true},
      {~Layers::Bit(3), 0, QualityLevel::HIGH, false},
      {Layers::kAll, 25, QualityLevel::HIGH, true},    // 20 m away
      {Layers::kAll, 15, QualityLevel::HIGH, false},
      {Layers::kAll, 25, QualityLevel::LOW, false},    // 25 * 0.6 = 15 m
      {Layers::kAll, 15, QualityLevel::ULTRA, true},   // 15 * 1.5 = 22.5 m
  };
  Camera* cam = OrthoCamera(6);
  MeshRenderer* q = Show("far", ProceduralMesh::Quad(2, 2), Color::white, {0, 0, 10});
  q->gameObject()->SetLayer(3);
  for (const Case& c : cases) {
    cam->cullingMask = c.mask;
    cam->layerCullDistances[3] = c.layerDistance;
    QualitySettings::SetLevel(c.quality);
    auto shot = Frame();
    EXPECT_EQ(CountNear(*shot, Color32(255, 255, 255, 255)) > 0, c.visible)
        << c.mask << " " << c.layerDistance << " " << int(c.quality);
    EXPECT_EQ(render_->lastFrame().passes[0].items.size(), c.visible ? 1u : 0u);
  }
}

std::shared_ptr<Texture2D> Checker(int w, int h) {
  auto t = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->SetPixel(x, y, Color32(std::uint8_t(x * 255 / (w - 1)), std::uint8_t(y * 255 / (h - 1)),
                                std::uint8_t(((x / 4 + y / 4) % 2) * 255), 255));
  return t;
}

TEST_F(RenderTest, RenderTextureReadBackEqualsWhatWasDrawn) {
  // A 32 x 16 texture on a 32 x 16 m quad seen by a camera of exactly that view: one texel per pixel,
  // sampled bilinearly (LOW: no mipmaps or anisotropy, which may blur a 1:1 view).
  QualitySettings::SetLevel(QualityLevel::LOW);
  auto tex = Checker(32, 16);
  tex->SetWrapMode(TextureWrapMode::Clamp);
  Camera* cam = OrthoCamera(8, Color::black);
  cam->targetTexture = std::make_shared<RenderTexture>(32, 16);
  MeshRenderer* q = Show("pic", ProceduralMesh::Quad(32, 16), Color::white, {0, 0, 0}, "Unlit/Texture");
  q->sharedMaterial()->SetMainTexture(tex);
  Frame();
  Texture2D back(1, 1);
  ASSERT_TRUE(render_->ReadPixels(*cam->targetTexture, back));
  testing::RenderTest::Save(back, "render_texture");
  ASSERT_EQ(back.width(), 32);
  ASSERT_EQ(back.height(), 16);
  int differing = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      Color32 a = back.GetPixel(x, y), b = tex->GetPixel(x, y);
      if (std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1) ++differing;
    }
  EXPECT_EQ(differing, 0);

  // The same camera captured on demand, and the render texture shown on another quad on screen.
  auto shot = render_->CaptureCamera(*cam);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->GetPixel(31, 15), back.GetPixel(31, 15));
  Camera* screenCam = OrthoCamera(6, Color::black, "screen");
  screenCam->transform()->SetPosition({100, 0, -10});
  MeshRenderer* show = Show("show", ProceduralMesh::Quad(16, 12), Color::white, {100, 0, 0}, "Unlit/Texture");
  show->sharedMaterial()->SetTexture("_MainTex", cam->targetTexture);
  auto screen = Frame("render_texture_on_screen");
  EXPECT_GT(CountNear(*screen, Color32(255, 255, 255, 255), 40), 0);  // the top-right corner's white-ish texels
  // Render-texture cameras draw before screen cameras whatever their depth: the screen shows this
  // frame's picture (tinted red now: no green left).
  cam->depth = 5;
  q->sharedMaterial()->SetColor(Color::red);
  screen = Frame();
  int green = 0;
  for (Color32 p : screen->GetPixels32()) green += p.g > 8;
  EXPECT_EQ(green, 0);
}

TEST_F(RenderTest, DecalBakeShowsOnTheCarPaintThroughTheSecondUVs) {
  // An off-screen rig far away draws a red quad over the left half of a transparent render
  // texture; the car paint lays that texture over its blue body through the second UVs.
  Camera* rig = OrthoCamera(8, Color(0, 0, 0, 0), "decal rig");
  rig->transform()->SetPosition({0, -150, -10});
  rig->cullingMask = Layers::Bit(7);
  rig->targetTexture = std::make_shared<RenderTexture>(64, 64);
  MeshRenderer* layer = Show("decal layer", ProceduralMesh::Quad(8, 16), Color::red, {-4, -150, 0});
  layer->gameObject()->SetLayer(7);
  Camera* cam = OrthoCamera(6, Color::black);
  cam->cullingMask = Layers::Bit(0);
  MeshRenderer* body = Show("body", ProceduralMesh::Quad(16, 12), Color::blue, {0, 0, 0}, "Car/Paint");
  body->sharedMaterial()->SetTexture("_DecalTex", rig->targetTexture);
  RenderSettings::current().ambientLight = Color::white;  // the paint is lit: full white ambient, no sun
  auto shot = Frame("decal");
  EXPECT_EQ(CountNear(*shot, C32(Color::red), 3, 0, 0, 78, 120), 78 * 120);
  EXPECT_EQ(CountNear(*shot, C32(Color::blue), 3, 82, 0, 160, 120), 78 * 120);
  // The bake read back into a CPU texture is the same picture, pixel by pixel.
  Texture2D baked(1, 1);
  ASSERT_TRUE(render_->ReadPixels(*rig->targetTexture, baked));
  EXPECT_EQ(baked.GetPixel(10, 32), Color32(255, 0, 0, 255));
  EXPECT_EQ(baked.GetPixel(50, 32), Color32(0, 0, 0, 0));
}

TEST_F(RenderTest, TextureOffsetAndScaleMoveTheImage) {
  // Left half red, right half green; the quad fills the view (160 x 120 pixels).
  auto tex = std::make_shared<Texture2D>(64, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, x < 32 ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 255));
  struct Case {
    Vector2 offset, scale;
    Color32 leftQuarter, rightQuarter;
  } cases[] = {
      {{0, 0}, {1, 1}, {255, 0, 0, 255}, {0, 255, 0, 255}},
      {{0.5f, 0}, {1, 1}, {0, 255, 0, 255}, {255, 0, 0, 255}},   // repeats: halves swap
      {{0, 0}, {0.5f, 1}, {255, 0, 0, 255}, {255, 0, 0, 255}},   // only the red half
  };
  OrthoCamera(6);
  MeshRenderer* q = Show("pic", ProceduralMesh::Quad(16, 12), Color::white, {0, 0, 0}, "Unlit/Texture");
  q->sharedMaterial()->SetMainTexture(tex);
  for (const Case& c : cases) {
    q->sharedMaterial()->SetMainTextureOffset(c.offset);
    q->sharedMaterial()->SetMainTextureScale(c.scale);
    auto shot = Frame("texture_offset");
    // Sample the middle of each outer quarter, away from the filtered seams.
    EXPECT_EQ(CountNear(*shot, c.leftQuarter, 8, 10, 50, 30, 70), 20 * 20);
    EXPECT_EQ(CountNear(*shot, c.rightQuarter, 8, 130, 50, 150, 70), 20 * 20);
  }
  // Changing the CPU pixels reaches the GPU copy on the next frame.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, Color32(0, 0, 255, 255));
  auto shot = Frame();
  EXPECT_EQ(CountNear(*shot, Color32(0, 0, 255, 255), 8), 160 * 120);
}

TEST_F(RenderTest, LowQualityDrawsTheSceneSmallerAndScalesItUp) {
  // At 0.75 render scale the scene is drawn at 120 x 90 and stretched to 160 x 120; the interface
  // stays sharp at full size.
  QualitySettings::SetLevel(QualityLevel::LOW);
  OrthoCamera(6);
  Show("quad", ProceduralMesh::Quad(4, 4), Color::red, {0, 0, 0});
  render_->ui().AddQuad(Rect(0, 0, 7, 7), Color::green);
  auto shot = Frame("low_quality");
  EXPECT_EQ(shot->width(), 160);
  auto box = testing::RenderTest::BoxOf(*shot, C32(Color::red), 100);
  EXPECT_NEAR(box[0], 60, 1);
  EXPECT_NEAR(box[1], 40, 1);
  EXPECT_NEAR(box[2], 100, 1);
  EXPECT_NEAR(box[3], 80, 1);
  EXPECT_EQ(testing::RenderTest::BoxOf(*shot, C32(Color::green)), (std::array<int, 4>{0, 0, 7, 7}));
  EXPECT_EQ(CountNear(*shot, C32(Color::green)), 49);
}

TEST_F(RenderTest, SharedAndInstanceMaterials) {
  OrthoCamera(6);
  MeshRenderer* a = Show("a", ProceduralMesh::Quad(2, 2), Color::white, {-3, 0, 0});
  MeshRenderer* b = Show("b", ProceduralMesh::Quad(2, 2), Color::white, {3, 0, 0});
  b->SetSharedMaterial(a->sharedMaterial());
  a->sharedMaterial()->SetColor(Color::red);  // both
  b->material()->SetColor(Color::green);      // b's own copy
  a->sharedMaterial()->SetColor(Color::blue); // a only now
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  GameObject* clone = world_->Instantiate(b->gameObject());
  clone->transform()->SetPosition({0, 4, 0});
  clone->GetComponent<MeshRenderer>()->material()->SetColor(Color::yellow);  // not b's
  auto shot = Frame("materials");
  EXPECT_EQ(CountNear(*shot, C32(Color::blue)), 400);
  EXPECT_EQ(CountNear(*shot, C32(Color::green)), 400);
  EXPECT_EQ(CountNear(*shot, C32(Color::yellow)), 400);
}

TEST_F(RenderTest, DirectionalLightAmbientFogAndSky) {
  GameObject* camGo = GameObject::Create("cam");
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::Skybox;
  camGo->transform()->SetPosition({0, 0, -10});
  RenderSettingsData& rs = RenderSettings::current();
  rs.ambientLight = Color(0.2f, 0.2f, 0.2f);
  GameObject* sun = GameObject::Create("sun");
  sun->AddComponent<Light>()->color = Color(0.6f, 0.6f, 0.6f);
  sun->transform()->SetForward({0, 0, 1});  // shines along +z, onto faces looking at -z
  // A box facing the camera with one face lit head-on; its sides are lit by ambient only.
  Show("box", ProceduralMesh::Box({4, 4, 4}), Color::white, {0, 0, 0}, "Standard");
  auto shot = Frame("lit");
  Color32 front = shot->GetPixel(80, 60);
  EXPECT_NEAR(front.r, 204, 3);  // 0.2 + 0.6
  // Turn the light away: ambient only.
  sun->transform()->SetForward({0, 0, -1});
  shot = Frame();
  EXPECT_NEAR(shot->GetPixel(80, 60).r, 51, 3);
  // Sky: the gradient above the horizon, brighter zenith-blue at the top row than mid-screen.
  Color32 top = shot->GetPixel(5, 119), mid = shot->GetPixel(5, 61);
  EXPECT_GT(top.b - top.r, mid.b - mid.r);
  // Fog: at 10 m a dense fog leaves mostly the fog colour.
  rs.fog = true;
  rs.fogMode = FogMode::Linear;
  rs.fogColor = Color(0, 1, 0);
  rs.fogStartDistance = 0;
  rs.fogEndDistance = 8;
  shot = Frame("fog");
  EXPECT_NEAR(shot->GetPixel(80, 60).g, 255, 3);
  QualitySettings::SetLevel(QualityLevel::LOW);  // no fog on LOW
  shot = Frame();
  EXPECT_NEAR(shot->GetPixel(80, 60).g, 51, 3);
}

TEST_F(RenderTest, SceneTexturesSeenFromAfarAreSampledFromTheirMipmapsAtEveryLevel) {
  // A checker of single black and white texels, shrunk about six to one on screen: sampled from its
  // mipmaps every pixel is about mid grey; sampled from the full-size picture alone the pixels would
  // land on single texels and come out black, white or anything between.
  auto fine = std::make_shared<Texture2D>(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t v = (x + y) % 2 ? 255 : 0;
      fine->SetPixel(x, y, Color32(v, v, v, 255));
    }
  OrthoCamera(3, Color::black);
  MeshRenderer* q = Show("fine", ProceduralMesh::Quad(2, 2), Color::white, {0, 0, 0}, "Unlit/Texture");
  q->sharedMaterial()->SetMainTexture(fine);
  for (QualityLevel level : {QualityLevel::LOW, QualityLevel::HIGH, QualityLevel::ULTRA}) {
    QualitySettings::SetLevel(level);
    auto shot = Frame(std::string("mipmapped_") + std::string(QualitySettings::Row(level).name));
    ASSERT_TRUE(shot);
    // The middle of the quad, away from its edges.
    const int cx = shot->width() / 2, cy = shot->height() / 2, half = shot->height() / 10;
    int pixels = 0, grey = 0;
    for (int y = cy - half; y < cy + half; ++y)
      for (int x = cx - half; x < cx + half; ++x) {
        ++pixels;
        const int v = shot->GetPixel(x, y).r;
        if (v > 96 && v < 160) ++grey;
      }
    EXPECT_GT(grey, pixels * 9 / 10) << QualitySettings::Row(level).name << ": " << grey << " of " << pixels;
  }
  QualitySettings::Reset();
}

}  // namespace
}  // namespace eng
