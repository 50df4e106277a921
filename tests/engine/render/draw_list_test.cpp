// What a frame would draw, read from the draw list without a device; procedural meshes; quality.
#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/camera.h"

namespace eng {
namespace {

class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(200, 100);
    render_ = world_.AddSystem(std::make_unique<RenderSystem>());
    GameObject* c = GameObject::Create("cam");
    cam_ = c->AddComponent<Camera>();
    c->transform()->SetPosition({0, 0, -10});
  }
  void TearDown() override { Services::ResetAll(); }

  MeshRenderer* Add(const std::string& name, const Vector3& pos, const char* shader = "Standard", int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<MeshFilter>()->mesh = box_;
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<Material>(shader));
    return r;
  }
  std::vector<std::string> Names() {
    world_.StepFrame(1.0f / 60, 1.0f / 60);
    std::vector<std::string> out;
    for (const DrawItem& i : render_->lastFrame().passes.at(0).items) out.push_back(i.object->name());
    return out;
  }

  World world_;
  std::shared_ptr<Mesh> box_ = ProceduralMesh::Box();  // one mesh: opaque boxes differ only in distance
  RenderSystem* render_ = nullptr;
  Camera* cam_ = nullptr;
};

using NameList = std::vector<std::string>;

TEST_F(DrawListTest, OpaqueFrontToBackThenTransparentBackToFrontAndCulled) {
  // Added in the wrong order on purpose: from the camera at z = -10 the opaque boxes are 40 m and
  // 15 m away, the glass ones 14 m and 30 m. Insertion order would therefore not give the expected
  // list.
  Add("far", {0, 0, 30});
  Add("near", {0, 0, 5});
  Add("glassNear", {1, 0, 4}, "Unlit/Transparent");
  Add("glassFar", {1, 0, 20}, "Unlit/Transparent");
  Add("behind", {0, 0, -20});           // behind the camera
  Add("aside", {200, 0, 10});           // outside the view
  Add("tooFar", {0, 0, 2000});          // beyond the far clip
  Add("hidden", {0, 0, 6}, "Standard", 5)->gameObject()->SetActive(false);
  MeshRenderer* off = Add("off", {0, 0, 7});
  off->SetEnabled(false);
  EXPECT_EQ(Names(), (NameList{"near", "far", "glassFar", "glassNear"}));
  // Takes layer 0 out of the mask. The box on layer 5 would still pass it, so the empty list also
  // relies on that object being inactive.
  cam_->cullingMask = ~Layers::Bit(0);
  EXPECT_EQ(Names(), NameList{});
}

TEST_F(DrawListTest, SubMeshesUseTheirMaterialsAndTheLastOneRepeats) {
  MeshRenderer* r = Add("multi", {0, 0, 5});
  auto mesh = std::make_shared<Mesh>(*ProceduralMesh::Box());
  auto tris = mesh->triangles(0);
  for (int s = 0; s < 3; ++s) mesh->SetTriangles(tris, s);
  r->GetComponent<MeshFilter>()->mesh = mesh;
  auto a = std::make_shared<Material>("Standard"), b = std::make_shared<Material>("Unlit/Color");
  r->SetSharedMaterials({a, b});
  world_.StepFrame(1.0f / 60, 1.0f / 60);
  const auto& items = render_->lastFrame().passes.at(0).items;
  ASSERT_EQ(items.size(), 3u);
  std::vector<std::shared_ptr<const Material>> bySubMesh(3);
  for (const DrawItem& i : items) bySubMesh.at(std::size_t(i.subMesh)) = i.material;
  EXPECT_EQ(bySubMesh[0], a);
  EXPECT_EQ(bySubMesh[1], b);
  EXPECT_EQ(bySubMesh[2], b);
}

TEST_F(DrawListTest, OpaqueSurfacesGoInGroupsOfEqualStateFrontToBackByTheirNearestDraw) {
  // Names say program (lit or unlit), texture, mesh; the number is the distance.
  auto tex = std::make_shared<Texture2D>(2, 2);
  auto other = std::make_shared<Mesh>(*ProceduralMesh::Box());
  struct Case {
    const char* name;
    const char* shader;
    bool textured;
    bool otherMesh;
    float z;
  } cases[] = {
      {"unlit-plain-box-9", "Unlit/Color", false, false, 9},   {"lit-tex-box-3", "Standard", true, false, 3},
      {"lit-plain-box-8", "Standard", false, false, 8},        {"lit-plain-other-2", "Standard", false, true, 2},
      {"lit-plain-box-4", "Standard", false, false, 4},        {"lit-tex-box-6", "Standard", true, false, 6},
      {"unlit-plain-box-5", "Unlit/Color", false, false, 5},   {"lit-plain-other-7", "Standard", false, true, 7},
  };
  for (const Case& c : cases) {
    MeshRenderer* r = Add(c.name, {0, 0, c.z}, c.shader);
    if (c.textured) r->sharedMaterial()->SetMainTexture(tex);
    if (c.otherMesh) r->GetComponent<MeshFilter>()->mesh = other;
  }
  // A blended item in an opaque queue keeps to distance order after the grouped ones.
  MeshRenderer* shadowLike = Add("blended-in-geometry-1", {0, 0, 1}, "Unlit/Transparent");
  shadowLike->sharedMaterial()->SetRenderQueue(RenderQueue::kGeometry);
  // Four groups (program, texture, mesh); each group's draws together, the groups by their
  // nearest draw and front to back within.
  EXPECT_EQ(Names(), (NameList{"lit-plain-other-2", "lit-plain-other-7", "lit-tex-box-3", "lit-tex-box-6",
                               "lit-plain-box-4", "lit-plain-box-8", "unlit-plain-box-5", "unlit-plain-box-9",
                               "blended-in-geometry-1"}));
}

TEST_F(DrawListTest, ProceduralMeshesAreClosedAndFaceOutwards) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    std::size_t triangles;
  } cases[] = {
      {"box", ProceduralMesh::Box({2, 1, 3}), 12},
      {"plane", ProceduralMesh::Plane(10, 10, 4), 32},
      {"quad", ProceduralMesh::Quad(), 2},
      {"cylinder", ProceduralMesh::Cylinder(0.5f, 2, 12), 12 * 4},
      {"rounded", ProceduralMesh::RoundedBox({2, 1, 4}, 0.3f, 3), 6 * 7 * 7 * 2},
  };
  // The counts follow from the arguments: a plane of 4 x 4 cells has 4 * 4 * 2 = 32 triangles, the
  // rounded box 6 * 7 * 7 * 2 = 588.
  for (const Case& c : cases) {
    EXPECT_EQ(c.mesh->Validate(), "") << c.name;
    EXPECT_EQ(c.mesh->triangleCount(), c.triangles) << c.name;
    // Every triangle is clockwise seen from the side its normals point to.
    const auto& v = c.mesh->vertices();
    const auto& n = c.mesh->normals();
    const auto& t = c.mesh->triangles(0);
    int inward = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
      // For corners (0,0,0), (0,1,0), (1,0,0) the product is (0,0,-1), towards a viewer at
      // negative z who sees them run clockwise.
      Vector3 f = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      // Slivers with almost no area are skipped because their direction is unreliable. The three
      // normals are summed without averaging, as only the sign of the dot product counts.
      if (f.sqrMagnitude() > 1e-12f && Vector3::Dot(f, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) < 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name;
  }
  // The rounded box keeps its outer size.
  Bounds b = ProceduralMesh::RoundedBox({2, 1, 4}, 0.3f, 3)->bounds();
  EXPECT_NEAR(b.size().x, 2, 1e-4);
  EXPECT_NEAR(b.size().y, 1, 1e-4);
  EXPECT_NEAR(b.size().z, 4, 1e-4);
  // Invalid meshes say why.
  Mesh bad;
  bad.SetVertices({{0, 0, 0}, {1, 0, 0}});
  bad.SetTriangles({0, 1, 2});
  EXPECT_NE(bad.Validate().find("out of range"), std::string::npos);
  bad.SetTriangles({0, 1});
  EXPECT_NE(bad.Validate().find("multiple of 3"), std::string::npos);
  // Both earlier faults are gone here, so validation gets as far as the normals: one for two
  // vertices.
  bad.SetTriangles({0, 1, 1});
  bad.SetNormals({{0, 1, 0}});
  EXPECT_NE(bad.Validate().find("normal count"), std::string::npos);
}

TEST_F(DrawListTest, QualityLevelsByNameAndTheirRows) {
  EXPECT_EQ(QualitySettings::level(), QualityLevel::HIGH);
  EXPECT_TRUE(QualitySettings::SetLevel("ULTRA"));
  EXPECT_EQ(QualitySettings::current().name, "ULTRA");
  // An unknown name is refused and the level set before it stays.
  EXPECT_FALSE(QualitySettings::SetLevel("MEDIUM"));
  EXPECT_EQ(QualitySettings::level(), QualityLevel::ULTRA);
  QualitySettings::SetLevel(QualityLevel::LOW);
  world_.StepFrame(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(render_->lastFrame().renderScale, 0.75f);
  EXPECT_FALSE(render_->lastFrame().passes.at(0).lighting.skyGradient);
  Services::ResetAll();
  EXPECT_EQ(QualitySettings::level(), QualityLevel::HIGH);
}

TEST_F(DrawListTest, APinnedQualityLevelHoldsAgainstLaterChanges) {
  // A refused name must not leave the level pinned.
  EXPECT_FALSE(QualitySettings::Pin("MEDIUM"));
  EXPECT_FALSE(QualitySettings::pinned());
  ASSERT_TRUE(QualitySettings::Pin("LOW"));
  // What start-up does with the player's stored setting, by level and by name.
  QualitySettings::SetLevel(QualityLevel::HIGH);
  EXPECT_TRUE(QualitySettings::SetLevel("ULTRA"));  // a known name, though it changes nothing now
  EXPECT_EQ(QualitySettings::level(), QualityLevel::LOW);
  world_.StepFrame(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(render_->lastFrame().renderScale, 0.75f);
  EXPECT_EQ(render_->lastFrame().anisotropy, 1);
  Services::ResetAll();  // the fixtures' reset unpins
  EXPECT_FALSE(QualitySettings::pinned());
  QualitySettings::SetLevel(QualityLevel::ULTRA);
  EXPECT_EQ(QualitySettings::level(), QualityLevel::ULTRA);
  QualitySettings::Reset();
}

}  // namespace
}  // namespace eng
