// The mesh file form: a round trip keeps everything; malformed files are refused with a reason.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/mesh_file.h"
#include "engine/render/procedural_mesh.h"

namespace eng {
namespace {

// Encodes meshes to bytes and decodes them again, then damages a good encoding in one place at a
// time and expects a refusal with a fitting reason. Sample supplies the mesh for both tests: a
// cylinder with a name, one colour per vertex and a second sub-mesh of one triangle. The damaged
// cases depend on its layout, so changing the name or the sub-mesh count moves the offsets they
// patch.
Mesh Sample() {
  Mesh m(*ProceduralMesh::Cylinder(0.5f, 1, 8));
  m.name = "wheel_rim";
  std::vector<Color32> c(m.vertices().size(), Color32(10, 20, 30, 40));
  m.SetColors(c);
  m.SetTriangles({0, 1, 2}, 1);
  return m;
}

TEST(MeshFileTest, RoundTripKeepsEveryAttributeAndSubMesh) {
  Mesh src = Sample();
  std::vector<std::uint8_t> bytes = EncodeMeshFile(src);
  Mesh back;
  std::string error;
  ASSERT_TRUE(DecodeMeshFile(bytes, back, error)) << error;
  EXPECT_EQ(back.name, "wheel_rim");
  EXPECT_EQ(back.vertices(), src.vertices());
  EXPECT_EQ(back.normals(), src.normals());
  EXPECT_EQ(back.uv(), src.uv());
  EXPECT_EQ(back.uv2(), src.uv2());
  EXPECT_EQ(back.colors(), src.colors());
  ASSERT_EQ(back.subMeshCount(), 2);
  EXPECT_EQ(back.triangles(0), src.triangles(0));
  EXPECT_EQ(back.triangles(1), src.triangles(1));
  // Encoding the result again must give identical bytes, which also covers data not compared
  // above.
  EXPECT_EQ(EncodeMeshFile(back), bytes);
  // Only what the mesh has is written.
  Mesh bare;
  bare.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  bare.SetTriangles({0, 2, 1});
  // Decodes into a mesh still holding the sample's normals, so finding none shows that old
  // attributes are replaced, not merged.
  ASSERT_TRUE(DecodeMeshFile(EncodeMeshFile(bare), back, error)) << error;
  EXPECT_TRUE(back.normals().empty());
  EXPECT_EQ(back.triangleCount(), 1u);
}

TEST(MeshFileTest, MalformedFilesAreRefusedAndLeaveTheMeshAsItWas) {
  std::vector<std::uint8_t> good = EncodeMeshFile(Sample());
  // Copies the first `width` bytes of value, which are its low bytes on a little-endian machine;
  // width may be at most 4.
  auto patched = [&](std::size_t at, std::uint32_t value, int width) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(b.data() + at, &value, std::size_t(width));
    return b;
  };
  // Header: magic 0, version 4, flags 6, vertex count 8, sub-mesh count 12, name length 16,
  // name 18.., then the sub-mesh index counts.
  std::size_t counts = 18 + std::strlen("wheel_rim");
  std::uint32_t nv = std::uint32_t(Sample().vertices().size());
  std::vector<std::uint8_t> outOfRange = good;
  std::uint32_t bad = nv;
  // The file ends with the last index. Valid indices run from 0 to nv - 1, so nv is the smallest
  // bad one.
  std::memcpy(outOfRange.data() + outOfRange.size() - 4, &bad, 4);
  std::vector<std::uint8_t> nan = good;
  float q = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(nan.data() + counts + 8, &q, 4);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "too short"},
      {"magic", patched(0, 0x11223344, 4), "not a mesh file"},
      {"version", patched(4, 2, 2), "version"},
      {"flags", patched(6, 0x30, 2), "flags"},
      {"huge vertex count", patched(8, 0xFFFFFFFF, 4), "too many vertices"},
      {"more vertices than bytes", patched(8, nv + 1, 4), "truncated"},
      {"huge sub-mesh count", patched(12, 100000, 4), "too many sub-meshes"},
      {"name too long", patched(16, 300, 2), "bad mesh name"},
      {"index count not triangles", patched(counts, 4, 4), "multiple of 3"},
      {"huge index count", patched(counts, 0xFFFFFFF0, 4), "too many indices"},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "truncated"},
      {"trailing", [&] { auto b = good; b.push_back(0); return b; }(), "trailing"},
      {"index out of range", outOfRange, "out of range"},
      {"not a number", nan, "non-finite"},
  };
  for (const Case& c : cases) {
    // A fresh mesh per case, so a name overwritten by one failed decode cannot affect the next.
    Mesh keep;
    keep.name = "kept";
    std::string error;
    EXPECT_FALSE(DecodeMeshFile(c.bytes, keep, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(keep.name, "kept") << c.name;
  }
}

}  // namespace
}  // namespace eng
