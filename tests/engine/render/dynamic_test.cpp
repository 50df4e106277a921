// Particles, ribbons and blob shadows: what changes from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/blob_shadow.h"
#include "engine/render/particle_system.h"
#include "engine/render/ribbon_mesh.h"
#include "render_fixture.h"

namespace eng {
namespace {

using testing::C32;
using testing::RenderTest;

TEST_F(RenderTest, ParticleBurstDrawsMovesAndDiesAfterItsLifetime) {
  QualitySettings::SetLevel(QualityLevel::ULTRA);  // particles drawn with the scene, pixel for pixel
  OrthoCamera(6, Color::black);
  GameObject* go = GameObject::Create("sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->fadeOut = false;
  ps->material->SetShader("Particles/Additive");
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(ps->Emit({Vector3(float(i) * 2 - 4, 0, 0), Vector3(0, 3, 0), 1.0f, 0.5f, Color32(255, 128, 0, 255)}));
  auto shot = Frame("particles");
  EXPECT_EQ(ps->particleCount(), 5);
  // Five 10 x 10 pixel squares, each risen by 3 m/s × 1/60 s.
  EXPECT_EQ(CountNear(*shot, Color32(255, 128, 0, 255), 4), 5 * 100);
  int rise0 = testing::RenderTest::BoxOf(*shot, Color32(255, 128, 0, 255), 4)[1];
  for (int i = 0; i < 14; ++i) Frame();
  shot = Frame("particles_later");  // 16 frames: 0.27 s, 0.8 m higher
  int rise1 = testing::RenderTest::BoxOf(*shot, Color32(255, 128, 0, 255), 4)[1];
  EXPECT_NEAR(rise1 - rise0, 8, 1);
  for (int i = 0; i < 14; ++i) Frame();  // past 0.5 s
  shot = Frame("particles_dead");
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(CountNear(*shot, Color32(0, 0, 0, 255)), 160 * 120);
}

TEST_F(RenderTest, ParticlesDrawnAtAFractionOfTheResolutionLookAsWithTheSceneAndStayBehindWhatIsInFront) {
  // A red wall on the left half in front of a cloud of soft puffs (alpha blended and additive)
  // that spans the view: the puffs show only on the right, over the blue background, as they do
  // when drawn with the scene.
  OrthoCamera(3, Color(0.1f, 0.2f, 0.6f));
  Show("wall", ProceduralMesh::Quad(4, 6), Color(0.9f, 0.1f, 0.1f), {-2, 0, 0});
  // Soft round puffs, as smoke is drawn: alpha falling off from the middle.
  auto puff = std::make_shared<Texture2D>(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float r = std::min(1.0f, std::hypot((float(x) + 0.5f) / 16 - 1, (float(y) + 0.5f) / 16 - 1));
      puff->SetPixel(x, y, Color32(255, 255, 255, std::uint8_t(std::lround((1 - r) * (1 - r) * 255))));
    }
  GameObject* cloud = GameObject::Create("cloud");
  auto* puffs = cloud->AddComponent<ParticleSystem>();
  puffs->fadeOut = false;
  puffs->material->SetMainTexture(puff);
  auto* glow = GameObject::Create("glow")->AddComponent<ParticleSystem>();
  glow->fadeOut = false;
  glow->material->SetShader("Particles/Additive");
  glow->material->SetMainTexture(puff);
  for (int i = 0; i < 7; ++i) {
    const Vector3 at(float(i) - 3, float(i % 3) - 1, 1);
    ASSERT_TRUE(puffs->Emit({at, Vector3(), 3.0f, 100, Color32(240, 240, 240, 200)}));
    ASSERT_TRUE(glow->Emit({at + Vector3(0.3f, 0.2f, -0.1f), Vector3(), 2.0f, 100, Color32(200, 90, 10, 160)}));
  }
  QualitySettings::SetLevel(QualityLevel::ULTRA);
  auto full = Frame("particles_full");
  ASSERT_EQ(QualitySettings::current().particleScale, 1.0f);
  QualitySettings::SetLevel(QualityLevel::HIGH);
  ASSERT_LT(QualitySettings::current().particleScale, 1.0f);
  auto part = Frame("particles_part");
  ASSERT_TRUE(full && part);
  const int w = full->width(), h = full->height();
  // The wall's side: untouched by the puffs behind it.
  for (int y = 4; y < h - 4; y += 7)
    for (int x = 4; x < w / 2 - 4; x += 7) {
      ASSERT_EQ(part->GetPixel(x, y), full->GetPixel(x, y)) << x << "," << y;
      ASSERT_NEAR(part->GetPixel(x, y).r, 230, 2) << x << "," << y;
    }
  // The cloud's side: the same soft colours, within a few levels away from the wall's edge.
  double sum = 0;
  int n = 0, far = 0, lit = 0;
  for (int y = 0; y < h; ++y)
    for (int x = w / 2 + 4; x < w; ++x) {
      const Color32 a = full->GetPixel(x, y), b = part->GetPixel(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      sum += d;
      ++n;
      far += d > 24;
      lit += std::abs(a.r - 26) > 20 || std::abs(a.b - 153) > 20;  // not the bare background
    }
  EXPECT_GT(lit, n / 3) << "the puffs cover much of the right half";
  EXPECT_LT(sum / n, 4.0) << "mean difference in levels";
  EXPECT_LT(far, n / 50) << "pixels more than 24 levels apart";
}

TEST_F(RenderTest, EmittersAreBoundedByTheirLimitAndTheQualityBudget) {
  struct Case {
    QualityLevel level;
    int maxParticles;
    // The smaller of the emitter's own limit and the level's budget: 1000 on LOW keeps 64, while
    // 10 on ULTRA keeps 10.
    int kept;
  } cases[] = {{QualityLevel::LOW, 1000, 64}, {QualityLevel::HIGH, 1000, 256}, {QualityLevel::ULTRA, 1000, 1000},
               {QualityLevel::ULTRA, 10, 10}};
  GameObject* go = GameObject::Create("smoke");
  auto* ps = go->AddComponent<ParticleSystem>();
  for (const Case& c : cases) {
    QualitySettings::SetLevel(c.level);
    // Particles left from the previous row would take up room and lower the accepted count. No
    // frame is stepped in the loop, so none expire either.
    ps->Clear();
    ps->maxParticles = c.maxParticles;
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) accepted += ps->Emit({Vector3(), Vector3(), 1, 1, Color32(255, 255, 255, 255)});
    EXPECT_EQ(accepted, c.kept);
    EXPECT_EQ(ps->particleCount(), c.kept);
  }
  EXPECT_FALSE(ps->Emit({Vector3(), Vector3(), 1, 0, Color32()}));  // no lifetime
}

TEST_F(RenderTest, RibbonGrowsPointByPointAndStaysBounded) {
  // Seen from above: x right, z up on the screen.
  GameObject* camGo = GameObject::Create("top");
  camGo->transform()->SetPosition({0, 10, 0});
  camGo->transform()->SetEulerAngles({90, 0, 0});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 6;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::black;
  RibbonMesh ribbon(8);
  GameObject* go = GameObject::Create("skid");
  // Assigned once, before any point exists: later AddPoint calls must show up through this same
  // mesh object.
  go->AddComponent<MeshFilter>()->mesh = ribbon.mesh();
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Unlit/VertexColor"));
  int lastInk = 0;
  for (int i = 0; i < 6; ++i) {
    // The first point only starts the strip, so after point i there are i segments: i = 5 gives 5
    // segments and about 500 pixels.
    ribbon.AddPoint(Vector3(-5 + float(i), 0, 0), Vector3::up, 1.0f, Color32(255, 255, 255, 255));
    auto shot = Frame("ribbon");
    int ink = CountNear(*shot, Color32(255, 255, 255, 255));
    EXPECT_EQ(ribbon.segmentCount(), i);
    EXPECT_NEAR(ink, i * 10 * 10, 12) << i;  // 1 m long, 1 m wide per segment
    EXPECT_GE(ink, lastInk);
    lastInk = ink;
  }
  ribbon.Break();
  ribbon.AddPoint(Vector3(0, 0, 3), Vector3::up, 1.0f, Color32(255, 255, 255, 255));
  ribbon.AddPoint(Vector3(2, 0, 3), Vector3::up, 1.0f, Color32(255, 255, 255, 255));
  EXPECT_EQ(ribbon.segmentCount(), 6);  // 5 + 1: no segment joins the two strips
  // The second strip receives 22 points in all, so the 8 kept are its newest. The first strip is
  // gone, and 8 joined points make 7 segments.
  for (int i = 0; i < 20; ++i) ribbon.AddPoint(Vector3(2 + 0.1f * float(i + 1), 0, 3), Vector3::up, 1, Color32());
  EXPECT_EQ(ribbon.pointCount(), 8);
  EXPECT_EQ(ribbon.segmentCount(), 7);
  EXPECT_TRUE(ribbon.mesh()->Validate().empty());
}

TEST_F(RenderTest, BlobShadowDarkensTheGroundAndFadesWithHeight) {
  GameObject* camGo = GameObject::Create("top");
  camGo->transform()->SetPosition({0, 10, 0});
  camGo->transform()->SetEulerAngles({90, 0, 0});
  auto* cam = camGo->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 6;
  cam->clearFlags = CameraClearFlags::SolidColor;
  // Unlit white ground covers the whole 16 x 12 m view, so any pixel darker than 255 comes from
  // the shadow.
  Show("ground", ProceduralMesh::Plane(40, 40), Color::white, {0, 0, 0});
  GameObject* car = GameObject::Create("car");
  auto* shadow = car->AddComponent<BlobShadow>();
  // Half extents are 20 pixels across and 40 along z. The probes 30 pixels from the centre thus
  // fall outside the shadow sideways but inside it lengthways.
  shadow->size = Vector2(4, 8);
  shadow->opacity = 1;
  // Rows with maxCentre 255 expect no visible shadow, through height or through LOW quality; there
  // the two probes must not differ in the shadow's favour.
  struct Case {
    float height;
    QualityLevel level;
    int maxCentre;  // brightness at the centre, at most
    int minCentre;
  } cases[] = {{0, QualityLevel::HIGH, 40, 0}, {1.5f, QualityLevel::HIGH, 150, 100},
               {5, QualityLevel::HIGH, 255, 250}, {0, QualityLevel::LOW, 255, 250}};
  for (const Case& c : cases) {
    car->transform()->SetPosition({0, c.height, 0});
    QualitySettings::SetLevel(c.level);
    auto shot = Frame("blob_shadow");
    int centre = shot->GetPixel(80, 60).r;
    EXPECT_LE(centre, c.maxCentre) << c.height;
    EXPECT_GE(centre, c.minCentre) << c.height;
    // Longer along z (up on the screen) than across.
    EXPECT_EQ(shot->GetPixel(80, 60 + 30).r < shot->GetPixel(80 + 30, 60).r, c.maxCentre < 250) << c.height;
  }
}

}  // namespace
}  // namespace eng
