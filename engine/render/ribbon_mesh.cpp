/*
 * Turns a trail of points into a flat strip of quads. AddPoint works out the left and right edge
 * of a new point from the stored last position, drops the oldest points over the limit, and
 * Rebuild then writes the whole strip into the one shared mesh. While broken_ is false the deque
 * holds at least one point, which AddPoint relies on when it reads the back.
 */
#include "engine/render/ribbon_mesh.h"

#include <algorithm>

namespace eng {

// With a limit of 1 a new point would push out its predecessor and no quad could form, hence at
// least 2.
RibbonMesh::RibbonMesh(int maxPoints) : mesh_(std::make_shared<Mesh>()), maxPoints_(std::size_t(std::max(2, maxPoints))) {
  mesh_->name = "Ribbon";
  mesh_->MarkDynamic();
}

void RibbonMesh::AddPoint(const Vector3& position, const Vector3& normal, float width, Color32 color) {
  // The threshold is a squared length, so 1e-6 means 1 mm; it also keeps forward below from being
  // zero.
  if (!broken_ && (position - lastPos_).sqrMagnitude() < 1e-6f) return;
  Vector3 n = normal.sqrMagnitude() > 0 ? normal.normalized() : Vector3::up;
  if (!broken_) {
    Vector3 forward = position - lastPos_;
    Vector3 side = Vector3::Cross(n, forward).normalized();
    Point& prev = points_.back();
    // The first point of a strip gets its across direction from the second.
    if (prev.startsStrip) {
      Vector3 prevSide = Vector3::Cross(lastNormal_, forward).normalized();
      prev.left = lastPos_ - prevSide * (lastWidth_ * 0.5f) + lastNormal_ * 0.01f;
      prev.right = lastPos_ + prevSide * (lastWidth_ * 0.5f) + lastNormal_ * 0.01f;
    }
    Vector3 lift = n * 0.01f;  // just above the surface
    points_.push_back({position - side * (width * 0.5f) + lift, position + side * (width * 0.5f) + lift, color, false,
                       prev.along + forward.magnitude()});
  } else {
    // Both edges sit on the point itself until a second point gives a direction; no triangle uses
    // them before that.
    points_.push_back({position, position, color, true, 0});
  }
  lastPos_ = position;
  lastNormal_ = n;
  lastWidth_ = width;
  broken_ = false;
  while (points_.size() > maxPoints_) {
    points_.pop_front();
    // The new front has lost its predecessor. Its along value stays, so the texture does not slide
    // when old points go.
    if (!points_.empty()) points_.front().startsStrip = true;
  }
  Rebuild();
}

void RibbonMesh::Clear() {
  points_.clear();
  broken_ = true;
  Rebuild();
}

int RibbonMesh::segmentCount() const {
  int n = 0;
  for (std::size_t i = 1; i < points_.size(); ++i)
    if (!points_[i].startsStrip) ++n;
  return n;
}

void RibbonMesh::Rebuild() {
  std::vector<Vector3> pos, nrm;
  std::vector<Vector2> uv;
  std::vector<Color32> col;
  std::vector<std::uint32_t> idx;
  pos.reserve(points_.size() * 2);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const Point& p = points_[i];
    pos.push_back(p.left);
    pos.push_back(p.right);
    nrm.push_back(Vector3::up);
    nrm.push_back(Vector3::up);
    uv.push_back(Vector2(0, p.along));
    uv.push_back(Vector2(1, p.along));
    col.push_back(p.color);
    col.push_back(p.color);
    if (i > 0 && !p.startsStrip) {
      // For i = 3 this gives 4, 5 (left and right of point 2) and 6, 7 (point 3), so the triangles
      // are 4-6-7 and 4-7-5.
      std::uint32_t a = std::uint32_t(2 * (i - 1)), b = a + 1, c = a + 2, d = a + 3;
      // Seen from above: left-back, left-front, right-front is clockwise.
      idx.insert(idx.end(), {a, c, d, a, d, b});
    }
  }
  mesh_->SetVertices(std::move(pos));
  mesh_->SetNormals(std::move(nrm));
  mesh_->SetUV(std::move(uv));
  mesh_->SetColors(std::move(col));
  mesh_->SetTriangles(std::move(idx));
}

}  // namespace eng
