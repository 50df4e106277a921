#include "game/ride/skidmarks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace game {

// A copy is a fresh strip with the template's settings.
Skidmarks::Skidmarks(const Skidmarks& other)
    : eng::Component(other),
      maxMarks(other.maxMarks),
      markWidth(other.markWidth),
      groundOffset(other.groundOffset),
      minDistance(other.minDistance) {}

// AddSkidMark may already have made the ring before Start; building it again would wipe the
// sections laid so far.
void Skidmarks::Start() {
  if (m_skidmarks.empty()) InitSkidmarks();
}

void Skidmarks::InitSkidmarks() {
  const std::size_t n = std::size_t(std::max(1, maxMarks));
  m_skidmarks.assign(n, MarkSection{});
  if (auto* filter = gameObject()->GetComponent<eng::MeshFilter>()) {
    if (!filter->mesh) filter->mesh = std::make_shared<eng::Mesh>();
    m_mesh = filter->mesh;
  }
  if (!m_mesh) m_mesh = std::make_shared<eng::Mesh>();
  m_mesh->Clear();
  m_vertices.assign(4 * n, eng::Vector3{});
  m_normals.assign(4 * n, eng::Vector3{0, 1, 0});
  m_tangents.assign(4 * n, eng::Vector4{1, 0, 0, 0});
  m_colors.assign(4 * n, eng::Vector4{0, 0, 0, 0});
  m_meshColors.assign(4 * n, eng::Color32(0, 0, 0, 0));
  m_sectionColors.assign(n, eng::Color32(0, 0, 0, 0));
  m_uvs.assign(4 * n, eng::Vector2{});
  m_triangles.assign(6 * n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = std::uint32_t(4 * i);
    m_uvs[k] = {0, 0};
    m_uvs[k + 1] = {1, 0};
    m_uvs[k + 2] = {0, 1};
    m_uvs[k + 3] = {1, 1};
    const std::uint32_t t[6] = {k, k + 2, k + 1, k + 2, k + 3, k + 1};
    std::copy(t, t + 6, m_triangles.begin() + std::ptrdiff_t(6 * i));
  }
  HandToMesh();
  // The strip's GPU copy is as large as its ring from the start; it is made now rather than when
  // the first marks come into view.
  auto* renderer = gameObject()->GetComponent<eng::MeshRenderer>();
  if (eng::RenderSystem* rs = eng::RenderSystem::Current(); rs && renderer && renderer->sharedMaterial())
    rs->Prepare(m_mesh, *renderer->sharedMaterial());
}

int Skidmarks::AddSkidMark(const eng::Vector3& position, const eng::Vector3& normal, float intensity, int lastIndex) {
  if (m_skidmarks.empty()) InitSkidmarks();
  const eng::Vector3 localPos = transform()->InverseTransformPoint(position);
  const eng::Vector3 n = transform()->InverseTransformDirection(normal);
  const float i = std::min(intensity, 1.0f);
  // The negated test also catches a NaN intensity, and it returns before any slot is taken.
  if (!(i > 0)) return -1;
  const eng::Vector3 p = localPos + n * groundOffset;
  const int size = int(m_skidmarks.size());
  // The limit is squared, so points within 0.00001 units count as the same. A standing wheel thus
  // uses up no slots, and no section is laid without a direction to derive its edges from.
  if (lastIndex != -1 && (m_skidmarks[std::size_t(lastIndex % size)].pos - p).sqrMagnitude() < 1e-10f) return lastIndex;

  MarkSection& c = m_skidmarks[std::size_t(numMarks % size)];
  c.pos = p;
  c.normal = n;
  c.intensity = i;
  c.lastIndex = lastIndex;
  m_sectionColors[std::size_t(numMarks % size)] = eng::Color32(eng::Color(0, 0, 0, i));
  if (lastIndex != -1) {
    MarkSection& l = m_skidmarks[std::size_t(lastIndex % size)];
    // The edge direction is square to both travel and normal: moving along +z with normal +y gives
    // x = (-1, 0, 0), so a markWidth of 0.275 puts posl 0.1375 towards -x and posr as far towards
    // +x.
    eng::Vector3 x = eng::Vector3::Cross(c.pos - l.pos, n);
    x = x.magnitude() > 0.00001f ? x.normalized() : eng::Vector3{};
    c.tangent = {x.x, x.y, x.z, 1};
    c.posl = c.pos + x * (markWidth * 0.5f);
    c.posr = c.pos - x * (markWidth * 0.5f);
    // A first section gets no edges when it is laid, so its slot may still hold those of an
    // overwritten section; they are set here, once the direction is known.
    if (l.lastIndex == -1) {  // the strip's first quad has no area
      l.tangent = c.tangent;
      l.posl = c.posl;
      l.posr = c.posr;
    }
  }
  const int index = numMarks++;
  m_updated = true;
  return index;
}

void Skidmarks::UpdateMesh() {
  if (!m_updated) return;
  m_updated = false;
  if (m_mesh) m_mesh->Clear();
  int n = 0;
  for (int s = 0; s < numMarks && s < maxMarks && s < int(m_skidmarks.size()); ++s) {
    const MarkSection& c = m_skidmarks[std::size_t(s)];
    if (c.lastIndex == -1 || c.lastIndex <= numMarks - maxMarks) continue;
    const MarkSection& l = m_skidmarks[std::size_t(c.lastIndex % int(m_skidmarks.size()))];
    const std::size_t k = std::size_t(4 * n);
    m_vertices[k] = l.posl;
    m_vertices[k + 1] = l.posr;
    m_vertices[k + 2] = c.posl;
    m_vertices[k + 3] = c.posr;
    m_normals[k] = m_normals[k + 1] = l.normal;
    m_normals[k + 2] = m_normals[k + 3] = c.normal;
    m_tangents[k] = m_tangents[k + 1] = l.tangent;
    m_tangents[k + 2] = m_tangents[k + 3] = c.tangent;
    m_colors[k] = m_colors[k + 1] = {0, 0, 0, l.intensity};
    m_colors[k + 2] = m_colors[k + 3] = {0, 0, 0, c.intensity};
    m_meshColors[k] = m_meshColors[k + 1] = m_sectionColors[std::size_t(c.lastIndex % int(m_skidmarks.size()))];
    m_meshColors[k + 2] = m_meshColors[k + 3] = m_sectionColors[std::size_t(s)];
    const std::uint32_t kk = std::uint32_t(k);
    const std::uint32_t t[6] = {kk, kk + 2, kk + 1, kk + 2, kk + 3, kk + 1};
    std::copy(t, t + 6, m_triangles.begin() + std::ptrdiff_t(6 * n));
    ++n;
  }
  // Quads written last time beyond this time's count would still be drawn: a second copy of a
  // quad moved down, or a mark the ring has since overwritten. Their indices are made degenerate.
  std::fill(m_triangles.begin() + std::ptrdiff_t(6 * n),
            m_triangles.begin() + std::ptrdiff_t(6 * std::max(n, lastSegmentCount)), 0u);
  HandToMesh();
  lastSegmentCount = n;
  ++m_meshWrites;
}

void Skidmarks::LateUpdate() { UpdateMesh(); }

void Skidmarks::HandToMesh() {
  if (!m_mesh) return;
  m_mesh->SetVertices(m_vertices);
  m_mesh->SetNormals(m_normals);
  m_mesh->SetUV(m_uvs);
  m_mesh->SetColors(m_meshColors);
  m_mesh->SetTriangles(m_triangles);
}

}  // namespace game
