// Equal draws (same mesh, sub-mesh and material, one after the other) go to the device as one
// instanced call, and look exactly as the separate calls did.
#include "tests/engine/render/render_fixture.h"

namespace eng::testing {
namespace {

TEST_F(RenderTest, EqualDrawsGoAsOneCallAndLookAsSeparateCalls) {
  OrthoCamera(3, Color::black);
  GameObject* sun = GameObject::Create("sun");
  sun->AddComponent<Light>();
  sun->transform()->SetEulerAngles({40, -30, 0});
  auto box = ProceduralMesh::Box({0.7f, 0.7f, 0.7f});
  auto shared = std::make_shared<Material>("Standard");
  shared->SetColor(Color(0.9f, 0.6f, 0.2f));
  std::vector<MeshRenderer*> boxes;
  for (int i = 0; i < 6; ++i) {
    MeshRenderer* r = Show("box" + std::to_string(i), box, Color::white, {float(i) - 2.5f, (i % 2) * 1.2f - 0.6f, float(i)},
                           "Standard");
    r->SetSharedMaterial(shared);
    // Each turned its own way, so each needs its own normals; the last one mirrored.
    r->transform()->SetEulerAngles({float(i) * 20, float(i) * 35, 0});
    if (i == 5) r->transform()->SetLocalScale({-1, 1, 1});
    boxes.push_back(r);
  }
  auto together = Frame("batched_together");
  ASSERT_TRUE(together);
  const int togetherCalls = render_->device()->lastStats().drawCalls;
  for (MeshRenderer* r : boxes) r->material();  // own copies: no two draws are equal any more
  auto apart = Frame("batched_apart");
  ASSERT_TRUE(apart);
  EXPECT_EQ(render_->device()->lastStats().drawCalls, 6);
  EXPECT_EQ(togetherCalls, 2) << "five turned boxes in one call, the mirrored one (other winding) alone";
  ASSERT_EQ(together->width(), apart->width());
  int differing = 0;
  for (int y = 0; y < together->height(); ++y)
    for (int x = 0; x < together->width(); ++x)
      if (together->GetPixel(x, y) != apart->GetPixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  // Six boxes of about 17 x 17 pixels each show on the black.
  EXPECT_GT(together->width() * together->height() - CountNear(*together, Color32(0, 0, 0, 255), 3), 6 * 150);
}

}  // namespace
}  // namespace eng::testing
