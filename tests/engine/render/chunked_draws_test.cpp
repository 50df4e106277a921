// A large static mesh drawn once leaves out the runs of its triangles that lie wholly outside the
// view, and looks exactly as the same mesh drawn whole (a dynamic copy, which is never chunked).
#include <cmath>

#include "tests/engine/render/render_fixture.h"

namespace eng::testing {
namespace {

struct Row {
  float x0, x1, y;  ///< from x0 to x1 (either way) at height y
};

// Rows of square quads 0.1 m high, one after another in the index order, facing the camera.
std::shared_ptr<Mesh> Strip(const std::vector<Row>& rows) {
  std::vector<Vector3> pos;
  std::vector<std::uint32_t> idx;
  constexpr float kSide = 0.1f;
  for (const Row& r : rows) {
    const int n = int(std::lround(std::abs(r.x1 - r.x0) / kSide));
    const float step = (r.x1 - r.x0) / float(n);
    for (int i = 0; i < n; ++i) {
      const float xa = r.x0 + step * float(i), xb = xa + step;
      const float left = std::min(xa, xb), right = std::max(xa, xb);
      const auto a = std::uint32_t(pos.size());
      pos.insert(pos.end(), {{left, r.y, 0}, {right, r.y, 0}, {left, r.y + kSide, 0}, {right, r.y + kSide, 0}});
      // Clockwise seen from the camera at -z.
      idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
  }
  auto m = std::make_shared<Mesh>();
  m->name = "strip";
  m->SetVertices(pos);
  m->SetTriangles(idx);
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> DynamicCopy(const Mesh& m) {
  auto copy = std::make_shared<Mesh>();
  copy->name = m.name;
  copy->SetVertices(m.vertices());
  copy->SetTriangles(m.triangles());
  copy->RecalculateBounds();
  copy->MarkDynamic();
  return copy;
}

struct Case {
  const char* name;
  std::vector<Row> rows;
  bool wholeDrawn;  ///< every triangle drawn (all of it may show)
  bool nothingShows;
  Vector3 euler{0, 0, 0};
  Vector3 scale{1, 1, 1};
};

TEST_F(RenderTest, ChunkedMeshLeavesOutWhatIsOutOfViewAndLooksTheSame) {
  // The orthographic view is 8 x 6 m around the origin.
  const Case cases[] = {
      {"two rows across the view, one back along the other", {{-40, 40, -0.6f}, {40, -40, 0.5f}}, false, false},
      {"all of it in view", {{-3.5f, 3.5f, -1}, {3.5f, -3.5f, 0}, {-3.5f, 3.5f, 1}}, true, false},
      {"turned a quarter, mirrored and scaled", {{-40, 40, -0.6f}, {40, -40, 0.5f}}, false, false, {0, 0, 90}, {-1, 1.5f, 1}},
      {"only its end in view", {{-80, 0.5f, 0}}, false, false},
      {"above and below the view, no triangle in it", {{-40, 40, -5}, {40, -40, 4}}, false, true},
  };
  OrthoCamera(3, Color::black);
  int index = 0;
  for (const Case& c : cases) {
    const std::string shot = "chunked_" + std::to_string(index++);
    SCOPED_TRACE(c.name);
    auto mesh = Strip(c.rows);
    ASSERT_GE(mesh->triangleCount(), 2 * 128u) << "enough triangles to be chunked";
    MeshRenderer* r = Show("strip", mesh, Color(0.9f, 0.7f, 0.2f), {0, 0, 0});
    r->transform()->SetEulerAngles(c.euler);
    r->transform()->SetLocalScale(c.scale);
    auto chunked = Frame(shot + "_static");
    ASSERT_TRUE(chunked);
    const std::size_t drawn = render_->device()->lastStats().triangles;
    r->gameObject()->GetComponent<MeshFilter>()->mesh = DynamicCopy(*mesh);
    auto whole = Frame(shot + "_dynamic");
    ASSERT_TRUE(whole);
    EXPECT_EQ(render_->device()->lastStats().triangles, mesh->triangleCount()) << "a dynamic mesh is drawn whole";
    if (c.wholeDrawn) {
      EXPECT_EQ(drawn, mesh->triangleCount());
    } else {
      EXPECT_LT(drawn, mesh->triangleCount() / 2);
    }
    if (c.nothingShows) {
      EXPECT_EQ(drawn, 0u);
    }

    int differing = 0;
    for (int y = 0; y < whole->height(); ++y)
      for (int x = 0; x < whole->width(); ++x)
        if (whole->GetPixel(x, y) != chunked->GetPixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    const int shown = whole->width() * whole->height() - CountNear(*whole, Color32(0, 0, 0, 255), 3);
    if (c.nothingShows) {
      EXPECT_EQ(shown, 0);
    } else {
      EXPECT_GT(shown, 100) << "the strip shows";
    }
    world_->DestroyImmediate(r->gameObject());
  }
}

}  // namespace
}  // namespace eng::testing
