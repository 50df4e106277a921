// Skidmark strips: sections joined to their predecessor with a degenerate first quad, the
// intensity clamp and the strip's end, the same point twice, the mesh rewritten only after an
// addition, and the 1024-section ring hiding the quad whose predecessor it overwrote.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "game/ride/skidmarks.h"

namespace game {
namespace {

using eng::Vector3;

struct SkidmarksTest : ::testing::Test {
  eng::World world;
  Skidmarks* strip = nullptr;
  void SetUp() override {
    eng::GameObject* go = eng::GameObject::Create("Skidmarks");
    go->AddComponent<eng::MeshFilter>();
    strip = go->AddComponent<Skidmarks>();
    strip->InitSkidmarks();
  }
};

TEST_F(SkidmarksTest, SectionsJoinTheirPredecessorAndTheFirstQuadHasNoArea) {
  const Vector3 up{0, 1, 0};
  EXPECT_EQ(strip->AddSkidMark({0, 0, 0}, up, 1.5f, -1), 0);
  EXPECT_FLOAT_EQ(strip->skidmarks()[0].intensity, 1) << "intensity is clamped to 1";
  EXPECT_EQ(strip->AddSkidMark({0, 0, 1}, up, 0.5f, 0), 1);
  EXPECT_EQ(strip->AddSkidMark({0, 0, 1}, up, 0.5f, 1), 1) << "the same point again adds nothing";
  EXPECT_EQ(strip->numMarks, 2);
  EXPECT_EQ(strip->AddSkidMark({0, 0, 2}, up, 0, 1), -1) << "no intensity ends the strip";
  EXPECT_EQ(strip->AddSkidMark({0, 0, 2}, up, 0.5f, 1), 2);

  const auto& s = strip->skidmarks();
  EXPECT_NEAR(s[1].pos.y, 0.02f, 1e-6f) << "lifted along the normal";
  EXPECT_NEAR((s[1].posl - s[1].posr).magnitude(), 0.275f, 1e-5f);
  EXPECT_NEAR((s[0].posl - s[1].posl).magnitude(), 0, 1e-6f) << "the first section takes the second's edges";

  strip->UpdateMesh();
  strip->UpdateMesh();
  EXPECT_EQ(strip->meshWrites(), 1) << "the mesh is rewritten only after a section was added";
  ASSERT_EQ(strip->lastSegmentCount, 2);
  const auto& v = strip->vertices();
  EXPECT_NEAR((v[0] - v[2]).magnitude(), 0, 1e-6f) << "first quad degenerate";
  EXPECT_NEAR((v[6] - v[4]).magnitude(), 1, 1e-5f) << "second quad spans the metre between sections";
  EXPECT_FLOAT_EQ(strip->colors()[4].w, 0.5f) << "intensity as vertex alpha";
}

TEST_F(SkidmarksTest, TheRingOverwritesTheOldestSectionAndHidesTheQuadThatLeanedOnIt) {
  const Vector3 up{0, 1, 0};
  int last = -1;
  for (int i = 0; i < 1024; ++i) last = strip->AddSkidMark({0, 0, float(i) * 0.5f}, up, 1, last);
  strip->UpdateMesh();
  // The first section starts the strip; the quad leaning on the oldest section (the next to be
  // overwritten) is already left out.
  EXPECT_EQ(strip->lastSegmentCount, 1022);
  last = strip->AddSkidMark({0, 0, 1024 * 0.5f}, up, 1, last);
  EXPECT_EQ(last, 1024);
  strip->UpdateMesh();
  EXPECT_EQ(strip->lastSegmentCount, 1022) << "the new quad is drawn, the ones after the overwritten section not";
  EXPECT_NEAR(strip->vertices()[2].z, 512, 1e-3f) << "the newest section sits in the oldest one's slot";
  for (int q = 0; q < strip->lastSegmentCount; ++q)
    ASSERT_GT(strip->vertices()[std::size_t(4 * q + 2)].z, 1.25f) << "no quad ends at the second or third section";
}

TEST_F(SkidmarksTest, WhenFewerQuadsAreDrawnThanLastTimeTheLeftOversDrawNothing) {
  // The ring is full; then strips start and end, so a rewrite has fewer quads than the one before.
  const Vector3 up{0, 1, 0};
  int last = -1;
  for (int i = 0; i < 1024; ++i) last = strip->AddSkidMark({0, 0, float(i) * 0.5f}, up, 1, last);
  strip->UpdateMesh();
  const int full = strip->lastSegmentCount;
  for (int i = 0; i < 6; ++i) {
    strip->AddSkidMark({5, 0, float(i)}, up, 1, -1);  // single sections: no quad of their own
    strip->UpdateMesh();
  }
  ASSERT_LT(strip->lastSegmentCount, full);
  const auto& t = strip->mesh()->triangles(0);
  const auto& v = strip->mesh()->vertices();
  int drawn = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
    if (Vector3::Cross(b - a, c - a).sqrMagnitude() > 0) ++drawn;
  }
  EXPECT_EQ(drawn, 2 * strip->lastSegmentCount) << "only this rewrite's quads have area";
}

}  // namespace
}  // namespace game
