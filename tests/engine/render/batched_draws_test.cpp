// Equal draws (same mesh and sub-mesh, and every value the call sets from the material equal, one
// after the other) go to the device as one instanced call, and look exactly as separate calls do.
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
  EXPECT_EQ(render_->device()->lastStats().drawCalls, 2) << "five turned boxes in one call, the mirrored one (other winding) alone";

  // Each box's own copy of the material, unchanged, still draws alike: the same two calls.
  for (MeshRenderer* r : boxes) r->material();
  auto copies = Frame("batched_copies");
  ASSERT_TRUE(copies);
  EXPECT_EQ(render_->device()->lastStats().drawCalls, 2);

  // Each box its own mesh of the same shape: six separate calls, which must look the same.
  for (MeshRenderer* r : boxes) r->gameObject()->GetComponent<MeshFilter>()->mesh = ProceduralMesh::Box({0.7f, 0.7f, 0.7f});
  auto apart = Frame("batched_apart");
  ASSERT_TRUE(apart);
  EXPECT_EQ(render_->device()->lastStats().drawCalls, 6);
  auto differing = [&together](const Texture2D& shot) {
    int n = 0;
    for (int y = 0; y < together->height(); ++y)
      for (int x = 0; x < together->width(); ++x)
        if (together->GetPixel(x, y) != shot.GetPixel(x, y)) ++n;
    return n;
  };
  for (const auto& shot : {copies, apart}) {
    ASSERT_EQ(together->width(), shot->width());
    EXPECT_EQ(differing(*shot), 0);
  }
  // Six boxes of about 17 x 17 pixels each show on the black.
  EXPECT_GT(together->width() * together->height() - CountNear(*together, Color32(0, 0, 0, 255), 3), 6 * 150);

  // Back on one mesh, a copy with a colour of its own leaves the call it was in: the four boxes
  // still alike, the recoloured one and the mirrored one alone.
  for (MeshRenderer* r : boxes) r->gameObject()->GetComponent<MeshFilter>()->mesh = box;
  boxes[2]->material()->SetColor(Color(0.2f, 0.6f, 0.9f));
  auto recoloured = Frame("batched_recoloured");
  ASSERT_TRUE(recoloured);
  EXPECT_GE(render_->device()->lastStats().drawCalls, 3);
  EXPECT_LE(render_->device()->lastStats().drawCalls, 4) << "the recoloured box may split the others in two";
  EXPECT_GT(differing(*recoloured), 150) << "the recoloured box is drawn in its own colour";
}

}  // namespace
}  // namespace eng::testing
