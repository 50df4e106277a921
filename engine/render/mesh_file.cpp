/*
 * Converts a Mesh to and from a compact binary form. The layout is a fixed 18-byte header, the
 * name, one index count per sub-mesh, then positions, the optional attributes in flag order, and
 * the indices. The encoder and decoder must walk these sections in the same order, since nothing
 * in the data marks where one begins. The decoder proves the total size from the counts before it
 * reads the bulk data, and replaces the caller's mesh only once everything has passed.
 */
#include "engine/render/mesh_file.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'M', 'H'};
constexpr std::uint16_t kVersion = 1;
// One bit per optional attribute list. kKnownFlags is the sum of the others (1+2+4+8), so a new
// bit must be added there too or the decoder refuses it.
enum : std::uint16_t { kNormals = 1, kUV = 2, kUV2 = 4, kColors = 8, kKnownFlags = 15 };
constexpr std::size_t kMaxName = 256;

class Writer {
 public:
  std::vector<std::uint8_t> out;
  void U16(std::uint16_t v) { Bytes(&v, 2); }
  void U32(std::uint32_t v) { Bytes(&v, 4); }
  void F32(float v) { Bytes(&v, 4); }
  void Bytes(const void* p, std::size_t n) {
    // Little-endian on the machines we build for (x86-64, arm64).
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
};

// A cursor over the bytes. The getters check no bounds themselves; the caller must first establish
// with Has() or left() that enough bytes remain.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
  // Subtracting is free of wrap-around because pos_ stays within the size, whereas pos_ + n could
  // overflow for a huge n.
  bool Has(std::size_t n) const { return b_.size() - pos_ >= n; }
  std::size_t left() const { return b_.size() - pos_; }
  std::uint16_t U16() { return Get<std::uint16_t>(); }
  std::uint32_t U32() { return Get<std::uint32_t>(); }
  float F32() { return Get<float>(); }
  std::uint8_t U8() { return b_[pos_++]; }
  std::string Str(std::size_t n) {
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  template <class T>
  T Get() {
    T v;
    // Copied rather than cast, since a name of odd length leaves the following numbers unaligned.
    std::memcpy(&v, b_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeMeshFile(const Mesh& mesh) {
  Writer w;
  std::size_t n = mesh.vertices().size();
  std::uint16_t flags = 0;
  // An attribute list whose length differs from the vertex count is left out of the file, with its
  // flag clear, instead of failing the encode.
  if (!mesh.normals().empty() && mesh.normals().size() == n) flags |= kNormals;
  if (!mesh.uv().empty() && mesh.uv().size() == n) flags |= kUV;
  if (!mesh.uv2().empty() && mesh.uv2().size() == n) flags |= kUV2;
  if (!mesh.colors().empty() && mesh.colors().size() == n) flags |= kColors;
  w.Bytes(kMagic, 4);
  w.U16(kVersion);
  w.U16(flags);
  w.U32(std::uint32_t(n));
  w.U32(std::uint32_t(mesh.subMeshCount()));
  // Cut to the longest name the decoder accepts, which also fits the 16-bit length.
  std::string name = mesh.name.substr(0, kMaxName);
  w.U16(std::uint16_t(name.size()));
  w.Bytes(name.data(), name.size());
  // All counts come before the bulk data, so the decoder can work out the full size up front.
  for (int s = 0; s < mesh.subMeshCount(); ++s) w.U32(std::uint32_t(mesh.triangles(s).size()));
  for (const Vector3& v : mesh.vertices()) w.F32(v.x), w.F32(v.y), w.F32(v.z);
  if (flags & kNormals)
    for (const Vector3& v : mesh.normals()) w.F32(v.x), w.F32(v.y), w.F32(v.z);
  if (flags & kUV)
    for (const Vector2& v : mesh.uv()) w.F32(v.x), w.F32(v.y);
  if (flags & kUV2)
    for (const Vector2& v : mesh.uv2()) w.F32(v.x), w.F32(v.y);
  if (flags & kColors)
    for (const Color32& c : mesh.colors()) w.Bytes(&c, 4);
  for (int s = 0; s < mesh.subMeshCount(); ++s)
    for (std::uint32_t i : mesh.triangles(s)) w.U32(i);
  return std::move(w.out);
}

bool DecodeMeshFile(std::span<const std::uint8_t> bytes, Mesh& out, std::string& error, const MeshFileLimits& limits) {
  Reader r(bytes);
  // On failure only the error text is set; the output mesh keeps its old contents.
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  // 18 = magic 4 + version 2 + flags 2 + vertex count 4 + sub-mesh count 4 + name length 2.
  if (!r.Has(18)) return fail("mesh file too short");
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return fail("not a mesh file");
  r.Str(4);
  std::uint16_t version = r.U16(), flags = r.U16();
  if (version != kVersion) return fail("mesh file version " + std::to_string(version) + " not supported");
  // An unknown flag would mean a section of unknown size, so the rest could not be located.
  if (flags & ~kKnownFlags) return fail("unknown mesh attribute flags");
  std::uint32_t n = r.U32(), subs = r.U32();
  std::uint16_t nameLen = r.U16();
  if (n > limits.maxVertices || n > Mesh::kMaxVertices) return fail("too many vertices");
  if (subs > limits.maxSubMeshes) return fail("too many sub-meshes");
  if (n == 0 && flags != 0) return fail("attribute flags on a mesh without vertices");
  if (nameLen > kMaxName || !r.Has(nameLen)) return fail("bad mesh name");
  std::string name = r.Str(nameLen);
  // Checked before the vector is allocated, so the allocation is bounded by the real input size.
  if (!r.Has(std::size_t(subs) * 4)) return fail("mesh file truncated");
  std::vector<std::uint32_t> counts(subs);
  // 64 bits wide, so that adding many 32-bit counts does not wrap past the limit check.
  std::uint64_t totalIndices = 0;
  for (auto& c : counts) {
    c = r.U32();
    if (c % 3 != 0) return fail("index count not a multiple of 3");
    totalIndices += c;
  }
  if (totalIndices > limits.maxIndices) return fail("too many indices");
  // Positions take 12 bytes. With normals and one uv set that makes 12+12+8 = 32, so 3 vertices
  // and 3 indices need 96+12 = 108 bytes.
  std::uint64_t perVertex = 12 + ((flags & kNormals) ? 12 : 0) + ((flags & kUV) ? 8 : 0) + ((flags & kUV2) ? 8 : 0) +
                            ((flags & kColors) ? 4 : 0);
  std::uint64_t need = perVertex * n + totalIndices * 4;
  // The exact match covers every read below, which is why none of them calls Has() again.
  if (need != r.left()) return fail(need > r.left() ? "mesh file truncated" : "trailing bytes after the mesh");

  bool finite = true;
  // Reads one float and only records a bad one, so the loops stay simple and a single check
  // follows them.
  auto f = [&]() {
    float v = r.F32();
    finite = finite && std::isfinite(v);
    return v;
  };
  std::vector<Vector3> pos(n), nrm;
  std::vector<Vector2> uv, uv2;
  std::vector<Color32> col;
  for (auto& v : pos) v.x = f(), v.y = f(), v.z = f();
  if (flags & kNormals) {
    nrm.resize(n);
    for (auto& v : nrm) v.x = f(), v.y = f(), v.z = f();
  }
  if (flags & kUV) {
    uv.resize(n);
    for (auto& v : uv) v.x = f(), v.y = f();
  }
  if (flags & kUV2) {
    uv2.resize(n);
    for (auto& v : uv2) v.x = f(), v.y = f();
  }
  if (flags & kColors) {
    col.resize(n);
    // The encoder copies each Color32 as raw memory, so its members must lie in the order r, g, b,
    // a for both sides to agree.
    for (auto& c : col) c.r = r.U8(), c.g = r.U8(), c.b = r.U8(), c.a = r.U8();
  }
  if (!finite) return fail("mesh file has a non-finite number");
  std::vector<std::vector<std::uint32_t>> idx(subs);
  for (std::uint32_t s = 0; s < subs; ++s) {
    idx[s].resize(counts[s]);
    for (auto& i : idx[s]) {
      i = r.U32();
      // With no vertices this rejects any index at all.
      if (i >= n) return fail("index out of range");
    }
  }
  // Built aside through the setters, so SetVertices() computes the bounds. The final move also
  // hands over m's new revision and its cleared dynamic flag.
  Mesh m;
  m.name = std::move(name);
  m.SetVertices(std::move(pos));
  m.SetNormals(std::move(nrm));
  m.SetUV(std::move(uv));
  m.SetUV2(std::move(uv2));
  m.SetColors(std::move(col));
  m.SetSubMeshCount(int(subs));
  for (std::uint32_t s = 0; s < subs; ++s) m.SetTriangles(std::move(idx[s]), int(s));
  out = std::move(m);
  error.clear();
  return true;
}

}  // namespace eng
