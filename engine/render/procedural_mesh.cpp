/*
 * Builds simple solids and flat shapes by filling a Builder with vertices and triangles and
 * turning it into a Mesh. Box, Plane, Quad and RoundedBox lay out flat grids, while Cylinder adds
 * its rings and caps vertex by vertex. Triangles pass through Tri, which settles their winding
 * from the vertex normals, so positions and normals must be in place before a triangle is added.
 * RoundedBox bends its grids only after they are indexed.
 */
#include "engine/render/procedural_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace eng {
namespace {

// Collects the arrays of one mesh. Add grows pos, nrm and uv together, so one index fits all
// three. Finish moves the arrays out, so a Builder serves for one mesh.
struct Builder {
  std::vector<Vector3> pos, nrm;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> idx;

  std::uint32_t Add(const Vector3& p, const Vector3& n, const Vector2& t) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(t);
    return std::uint32_t(pos.size() - 1);
  }
  // A grid of (cols+1) x (rows+1) vertices over origin + u*i + v*j; clockwise seen from `n`'s side
  // when u x v points along -n... the caller orders u and v so that u x v = n (left-handed: the
  // triangle (0, v, u) is clockwise from the side n points to).
  void Grid(const Vector3& origin, const Vector3& u, const Vector3& v, int cols, int rows, const Vector3& n,
            const Vector2& uvScale) {
    // Indices start after the vertices already there, which lets several grids share one Builder.
    std::uint32_t base = std::uint32_t(pos.size());
    for (int j = 0; j <= rows; ++j)
      for (int i = 0; i <= cols; ++i) {
        // cols and rows must be at least 1, or this divides by zero.
        float fu = float(i) / float(cols), fv = float(j) / float(rows);
        Add(origin + u * fu + v * fv, n, Vector2(fu * uvScale.x, fv * uvScale.y));
      }
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        // A row holds cols + 1 vertices. With base 0, cols = 2, j = 1 and i = 0, the cell's
        // corners are a = 3, b = 4, c = 6 and d = 7.
        std::uint32_t a = base + std::uint32_t(j * (cols + 1) + i), b = a + 1;
        std::uint32_t c = a + std::uint32_t(cols + 1), d = c + 1;
        Tri(a, c, b);
        Tri(b, c, d);
      }
  }
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Keep clockwise-from-outside: flip when the geometric normal disagrees with the vertex normal.
    Vector3 f = Vector3::Cross(pos[b] - pos[a], pos[c] - pos[a]);
    // Summing the three normals gives the outward side even where they differ, as around a
    // cylinder. A triangle without area gives 0 and keeps its order.
    if (Vector3::Dot(f, nrm[a] + nrm[b] + nrm[c]) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
  }
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(std::move(pos));
    m->SetNormals(std::move(nrm));
    // The second set is copied before the next line moves uv away; the other way round it would be
    // empty.
    m->SetUV2(uv);
    m->SetUV(std::move(uv));
    m->SetTriangles(std::move(idx));
    return m;
  }
};

// The outward normal of a box side and the directions in which its texture's u and v grow, all of
// unit length.
struct Face {
  Vector3 n, u, v;
};
const Face kFaces[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
};

}  // namespace

std::shared_ptr<Mesh> ProceduralMesh::Box(const Vector3& size) {
  Builder b;
  Vector3 h = size * 0.5f;
  for (const Face& f : kFaces) {
    // Half extents along the face's axes. For size (2, 4, 6) the first face has n = (0, 0, -3), u
    // = (1, 0, 0) and v = (0, 2, 0), so its grid starts at (-1, -2, -3) and spans 2 by 4. The
    // normal passed on is f.n, because n is no longer of unit length.
    Vector3 n = Vector3::Scale(f.n, h), u = Vector3::Scale(f.u, h), v = Vector3::Scale(f.v, h);
    b.Grid(n - u - v, u * 2, v * 2, 1, 1, f.n, Vector2(1, 1));
  }
  return b.Finish("Box");
}

std::shared_ptr<Mesh> ProceduralMesh::Plane(float width, float depth, int cells, float uvTile) {
  cells = std::clamp(cells, 1, 1024);
  Builder b;
  // A width of 20 with uvTile 5 makes u run from 0 to 4.
  Vector2 scale = uvTile > 0 ? Vector2(width / uvTile, depth / uvTile) : Vector2(1, 1);
  b.Grid(Vector3(-width * 0.5f, 0, -depth * 0.5f), Vector3(width, 0, 0), Vector3(0, 0, depth), cells, cells,
         Vector3::up, scale);
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> ProceduralMesh::Quad(float width, float height) {
  Builder b;
  b.Grid(Vector3(-width * 0.5f, -height * 0.5f, 0), Vector3(width, 0, 0), Vector3(0, height, 0), 1, 1,
         Vector3(0, 0, -1), Vector2(1, 1));
  return b.Finish("Quad");
}

std::shared_ptr<Mesh> ProceduralMesh::Cylinder(float radius, float height, int segments) {
  segments = std::clamp(segments, 3, 256);
  Builder b;
  float h = height * 0.5f;
  // The loop includes i = segments, which repeats the first position with u = 1. Without this
  // second seam vertex the last segment would run the texture backwards from near 1 to 0.
  for (int i = 0; i <= segments; ++i) {
    float t = float(i) / float(segments), a = t * 2.0f * Mathf::PI;
    Vector3 n(std::cos(a), 0, std::sin(a));
    b.Add(n * radius + Vector3(0, -h, 0), n, Vector2(t, 0));
    b.Add(n * radius + Vector3(0, h, 0), n, Vector2(t, 1));
  }
  for (int i = 0; i < segments; ++i) {
    // Vertices come in pairs, bottom then top, so segment i uses 2i to 2i + 3.
    std::uint32_t a = std::uint32_t(2 * i);
    b.Tri(a, a + 1, a + 2);
    b.Tri(a + 2, a + 1, a + 3);
  }
  for (float side : {-1.0f, 1.0f}) {
    // Caps get their own rim vertices because their normals point along y; sharing the side's
    // radial normals would shade the edge as if it were round.
    Vector3 n(0, side, 0);
    std::uint32_t centre = b.Add(Vector3(0, side * h, 0), n, Vector2(0.5f, 0.5f));
    std::uint32_t first = std::uint32_t(b.pos.size());
    for (int i = 0; i <= segments; ++i) {
      float a = float(i) / float(segments) * 2.0f * Mathf::PI;
      b.Add(Vector3(std::cos(a) * radius, side * h, std::sin(a) * radius), n,
            Vector2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
    }
    // Both caps list the rim in the same direction, and Tri flips the one that would face inwards.
    for (int i = 0; i < segments; ++i) b.Tri(centre, first + std::uint32_t(i), first + std::uint32_t(i + 1));
  }
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> ProceduralMesh::RoundedBox(const Vector3& size, float radius, int steps) {
  steps = std::clamp(steps, 1, 32);
  Vector3 h = size * 0.5f;
  // The upper bound keeps inner from going negative, which the clamps to -inner and inner below
  // need.
  radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  Vector3 inner = h - Vector3(radius, radius, radius);
  // Each face is a grid whose points are pushed out from the inner box: the flat middle keeps its
  // place, the border rows bend around the edges.
  int cells = 2 * steps + 1;
  Builder b;
  for (const Face& f : kFaces) {
    Vector3 n = Vector3::Scale(f.n, h), u = Vector3::Scale(f.u, h), v = Vector3::Scale(f.v, h);
    std::uint32_t base = std::uint32_t(b.pos.size());
    b.Grid(n - u - v, u * 2, v * 2, cells, cells, f.n, Vector2(1, 1));
    for (std::size_t k = base; k < b.pos.size(); ++k) {
      // Remap the grid so the middle cell spans the flat part and the border cells the rounding.
      Vector3 p = b.pos[k];
      // Maps an evenly spaced coordinate to the uneven spacing. With steps = 4, half = 1 and in =
      // 0.75, cells is 9: t from 0 to 4 covers -1 to -0.75, 4 to 5 the flat part, and 5 to 9 the
      // other border. So t = 2 gives -0.875. The coordinate along the face normal is already at an
      // end and stays there.
      auto remap = [&](float c, float half, float in) {
        float s = half > 0 ? c / half : 0;  // -1..1
        float t = (s + 1) * 0.5f * float(cells);
        float m;
        if (t <= float(steps)) m = -half + (t / float(steps)) * (half - in);
        else if (t >= float(steps + 1)) m = in + ((t - float(steps + 1)) / float(steps)) * (half - in);
        else m = -in + (t - float(steps)) * 2 * in;
        return m;
      };
      Vector3 q(remap(p.x, h.x, inner.x), remap(p.y, h.y, inner.y), remap(p.z, h.z, inner.z));
      Vector3 clamped(std::clamp(q.x, -inner.x, inner.x), std::clamp(q.y, -inner.y, inner.y),
                      std::clamp(q.z, -inner.z, inner.z));
      // The offset from the nearest point of the inner box gives the direction of the rounding.
      // With radius 0 there is no offset to normalize, so the face normal stands in.
      Vector3 d = q - clamped;
      Vector3 dn = d.sqrMagnitude() > 1e-12f ? d.normalized() : f.n;
      b.pos[k] = clamped + dn * radius;
      b.nrm[k] = dn;
    }
  }
  return b.Finish("RoundedBox");
}

}  // namespace eng
