#include "engine/render/gl/gl_resources.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng::gl {
namespace {

// One interleaved vertex as Upload writes it: ten floats and four colour bytes, 40 + 4 = 44.
// Stride and attribute offsets come from this struct, and padding would fail the assert.
struct PackedVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  float uv2[2];
  Color32 color;
};
static_assert(sizeof(PackedVertex) == 44);

// The chunks of one sub-mesh whose indices start at `first` in the index buffer.
std::vector<GpuMesh::Chunk> Chunks(const std::vector<Vector3>& p, const std::vector<std::uint32_t>& t,
                                   std::size_t first) {
  constexpr std::size_t kIndices = GpuMesh::kChunkTriangles * 3;
  std::vector<GpuMesh::Chunk> chunks;
  if (t.size() < 2 * kIndices) return chunks;
  for (std::size_t at = 0; at < t.size(); at += kIndices) {
    GpuMesh::Chunk c;
    c.first = first + at;
    c.count = std::min(kIndices, t.size() - at);
    c.min = c.max = p[t[at]];
    for (std::size_t i = at; i < at + c.count; ++i) {
      const Vector3& v = p[t[i]];
      c.min = Vector3(std::min(c.min.x, v.x), std::min(c.min.y, v.y), std::min(c.min.z, v.z));
      c.max = Vector3(std::max(c.max.x, v.x), std::max(c.max.y, v.y), std::max(c.max.z, v.z));
    }
    chunks.push_back(c);
  }
  return chunks;
}

void DeleteMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  m = GpuMesh{};
}

void DeleteTarget(GpuTarget& t) {
  glDeleteFramebuffers(1, &t.fbo);
  glDeleteTextures(1, &t.color);
  glDeleteRenderbuffers(1, &t.depth);
  t.fbo = t.color = t.depth = 0;
}

void Upload(GpuMesh& g, const eng::Mesh& m) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    auto attr = [](GLuint i, GLint n, GLenum type, GLboolean norm, std::size_t off) {
      glEnableVertexAttribArray(i);
      glVertexAttribPointer(i, n, type, norm, sizeof(PackedVertex), reinterpret_cast<const void*>(off));
    };
    attr(0, 3, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, pos));
    attr(1, 3, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, normal));
    attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, uv));
    attr(3, 2, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, uv2));
    attr(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(PackedVertex, color));
  }
  const auto& p = m.vertices();
  const auto& n = m.normals();
  const auto& uv = m.uv();
  const auto& uv2 = m.uv2();
  const auto& c = m.colors();
  std::vector<PackedVertex> v(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    PackedVertex& o = v[i];
    o.pos[0] = p[i].x, o.pos[1] = p[i].y, o.pos[2] = p[i].z;
    Vector3 nn = n.empty() ? Vector3::up : n[i];
    o.normal[0] = nn.x, o.normal[1] = nn.y, o.normal[2] = nn.z;
    Vector2 t = uv.empty() ? Vector2() : uv[i];
    Vector2 t2 = uv2.empty() ? Vector2() : uv2[i];
    o.uv[0] = t.x, o.uv[1] = t.y, o.uv2[0] = t2.x, o.uv2[1] = t2.y;
    o.color = c.empty() ? Color32(255, 255, 255, 255) : c[i];
  }
  std::vector<std::uint32_t> idx;
  g.subMeshes.clear();
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& t = m.triangles(s);
    GpuMesh::Range range{idx.size(), t.size(), {}};
    // Dynamic meshes change every frame or so: their boxes would cost more than they save.
    if (!m.isDynamic()) range.chunks = Chunks(p, t, idx.size());
    g.subMeshes.push_back(std::move(range));
    idx.insert(idx.end(), t.begin(), t.end());
  }
  glBindVertexArray(g.vao);
  GLenum usage = m.isDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  std::size_t vb = v.size() * sizeof(PackedVertex), ib = idx.size() * sizeof(std::uint32_t);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  if (vb > g.vboBytes || !m.isDynamic()) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vb), v.data(), usage);
    g.vboBytes = vb;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), v.data());
  }
  if (ib > g.iboBytes || !m.isDynamic()) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), idx.data(), usage);
    g.iboBytes = ib;
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), idx.data());
  }
  g.revision = m.revision();
}

}  // namespace

// A change of size loses the contents, and new storage is undefined until cleared, which DrawFrame
// does before drawing into it.
void FrameBuffer::Ensure(int w, int h) {
  if (fbo && width == w && height == h) return;
  Release();
  width = w;
  height = h;
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// May be called repeatedly. Zeroing fbo makes Ensure build anew even at the same size, as width
// and height are left as they were.
void FrameBuffer::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
}

Resources::~Resources() {
  for (auto& [k, m] : meshes_) DeleteMesh(m);
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& [k, t] : targets_) DeleteTarget(t);
  if (white_) glDeleteTextures(1, &white_);
}

const GpuMesh* Resources::Mesh(const std::shared_ptr<const eng::Mesh>& mesh) {
  if (!mesh || mesh->vertices().empty()) return nullptr;
  auto it = meshes_.find(mesh.get());
  // A freed mesh's address can be given to a new one. The old entry's weak reference then no
  // longer yields this mesh, so the stale buffers are dropped first.
  if (it != meshes_.end() && it->second.source.lock() != mesh) {
    DeleteMesh(it->second);
    meshes_.erase(it);
    it = meshes_.end();
  }
  if (it == meshes_.end()) {
    std::string why = mesh->Validate();
    if (!why.empty()) {
      Log::Error("Mesh \"" + mesh->name + "\" not drawn: " + why);
      return nullptr;
    }
    it = meshes_.emplace(mesh.get(), GpuMesh{}).first;
    it->second.source = mesh;
    Upload(it->second, *mesh);
  } else if (it->second.revision != mesh->revision()) {
    // A changed mesh that fails here keeps its old upload and revision, so it is checked and
    // logged again on each request until it is valid.
    std::string why = mesh->Validate();
    if (!why.empty()) {
      Log::Error("Mesh \"" + mesh->name + "\" not drawn: " + why);
      return nullptr;
    }
    Upload(it->second, *mesh);
  }
  return &it->second;
}

GLuint Resources::White() {
  if (!white_) {
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps; without this the one-level texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

GLuint Resources::Texture(const std::shared_ptr<const Texture2D>& texture, int anisotropy) {
  if (!texture || texture->destroyed()) return White();
  auto it = textures_.find(texture.get());
  if (it != textures_.end() && it->second.source.lock() != texture) {
    glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it == textures_.end()) {
    it = textures_.emplace(texture.get(), GpuTexture{}).first;
    it->second.source = texture;
    glGenTextures(1, &it->second.id);
  }
  GpuTexture& g = it->second;
  if (anisotropy <= 0) anisotropy = g.anisotropy;
  if (g.revision != texture->revision() + 1 || g.anisotropy != anisotropy) {
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->GetPixels32().data());
    const bool mips = anisotropy >= 1;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = texture->wrapMode() == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46)
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::max(1, anisotropy)));
    g.revision = texture->revision() + 1;
    g.anisotropy = anisotropy;
  }
  return g.id;
}

// Finds or creates the target. Size and depth are read from the texture at creation and not again
// while the entry lives.
GpuTarget& Resources::Target(const std::shared_ptr<const RenderTexture>& texture) {
  auto it = targets_.find(texture.get());
  if (it != targets_.end() && it->second.source.lock() != texture) {
    DeleteTarget(it->second);
    targets_.erase(it);
    it = targets_.end();
  }
  if (it == targets_.end()) {
    it = targets_.emplace(texture.get(), GpuTarget{}).first;
    GpuTarget& t = it->second;
    t.source = texture;
    t.width = texture->width();
    t.height = texture->height();
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    // With no depth buffer attached the depth test always passes, so items show in draw order.
    if (texture->depthBits() > 0) {
      glGenRenderbuffers(1, &t.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
  }
  return it->second;
}

// Looks up by address and does not create; an expired entry still waiting for Collect counts as
// absent.
GpuTarget* Resources::FindTarget(const RenderTexture* texture) {
  auto it = targets_.find(texture);
  if (it == targets_.end() || it->second.source.expired()) return nullptr;
  return &it->second;
}

// Frees what the engine no longer holds. DrawFrame calls it last, when the names obtained for that
// frame's draw calls are no longer needed.
void Resources::Collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      DeleteMesh(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.source.expired()) {
      DeleteTarget(it->second);
      it = targets_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::gl
