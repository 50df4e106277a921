#pragma once
// Private to engine/render: GPU copies of meshes, CPU textures and render textures, keyed by the
// CPU object and checked through a weak reference (a freed object's slot is never mistaken for a
// new one at the same address). Entries of freed objects are dropped by Collect().
// A large static sub-mesh also keeps the object-space box of each run of kChunkTriangles of its
// triangles (in their order), so a draw can leave out the runs that lie wholly outside the view.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/image/texture2d.h"

namespace eng::gl {

struct GpuMesh {
  /// Triangles per chunk; sub-meshes of fewer than two chunks' worth are not chunked.
  static constexpr std::size_t kChunkTriangles = 128;
  /// A run of a sub-mesh's triangles: indices [first, first + count) of the index buffer, and the
  /// object-space box of the vertices they use.
  struct Chunk {
    std::size_t first = 0, count = 0;
    Vector3 min, max;
  };
  struct Range {
    std::size_t first = 0, count = 0;
    std::vector<Chunk> chunks;  ///< in index order, covering the range; empty: not chunked
  };

  std::weak_ptr<const Mesh> source;
  std::uint64_t revision = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::size_t vboBytes = 0, iboBytes = 0;
  std::vector<Range> subMeshes;
  /// The device's instance buffer item that this vertex array's instance attributes point at
  /// (kNotPointed: not yet). Drawing state kept here so that it goes with the vertex array.
  static constexpr std::size_t kNotPointed = ~std::size_t(0);
  mutable std::size_t instanceBase = kNotPointed;
};

struct GpuTexture {
  std::weak_ptr<const Texture2D> source;
  std::uint64_t revision = 0;
  int anisotropy = 0;  ///< 0 bilinear without mipmaps; 1 or more trilinear with this anisotropy
  GLuint id = 0;
};

struct GpuTarget {
  std::weak_ptr<const RenderTexture> source;
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  bool drawn = false;
};

/// A frame buffer with colour (a texture) and depth (a render buffer) of one size.
struct FrameBuffer {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  void Ensure(int w, int h);
  void Release();
};

class Resources {
 public:
  ~Resources();
  /// Null when the mesh is empty or invalid.
  const GpuMesh* Mesh(const std::shared_ptr<const eng::Mesh>& mesh);
  /// `anisotropy` 1 or more: a scene texture, sampled trilinearly from its mipmaps with this
  /// anisotropy. 0: the interface's, which keeps what the texture was last uploaded with (a new one
  /// is sampled bilinearly without mipmaps: interface pictures are drawn about pixel for pixel).
  GLuint Texture(const std::shared_ptr<const Texture2D>& texture, int anisotropy);
  GpuTarget& Target(const std::shared_ptr<const RenderTexture>& texture);
  /// The GPU target of a render texture if it exists.
  GpuTarget* FindTarget(const RenderTexture* texture);
  GLuint White();
  void Collect();

 private:
  std::unordered_map<const eng::Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
  std::unordered_map<const RenderTexture*, GpuTarget> targets_;
  GLuint white_ = 0;
};

}  // namespace eng::gl
