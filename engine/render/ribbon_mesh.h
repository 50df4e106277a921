#pragma once
// A ribbon that grows point by point (skid marks): each point adds a quad strip segment of the
// given width lying across the direction of travel on the surface whose normal is given, 1 cm above it. Strips
// can be broken (a wheel leaves the ground) and the next point starts a new one. The ribbon keeps at
// most `maxPoints` points; older points are dropped, so its cost is bounded. The mesh is dynamic
// and rebuilt at once when points are added (O(points) each time). World space, metres. Main thread only.
#include <deque>
#include <memory>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace eng {

class RibbonMesh {
 public:
  explicit RibbonMesh(int maxPoints = 1024);

  /// Extends the current strip (or starts one). Points closer than 1 mm to the last are ignored.
  void AddPoint(const Vector3& position, const Vector3& normal, float width, Color32 color);
  /// The next point starts a new strip.
  void Break() { broken_ = true; }
  void Clear();

  /// Quads drawn (pairs of consecutive points in the same strip).
  int segmentCount() const;
  int pointCount() const { return int(points_.size()); }
  /// The ribbon's mesh (the same object for the ribbon's life: put it in a MeshFilter).
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

 private:
  void Rebuild();

  struct Point {
    Vector3 left, right;
    Color32 color;
    bool startsStrip;
    float along;  // m from the strip's start, for the texture's v
  };
  std::deque<Point> points_;
  std::shared_ptr<Mesh> mesh_;
  std::size_t maxPoints_;
  bool broken_ = true;
  Vector3 lastPos_, lastNormal_;
  float lastWidth_ = 0;
};

}  // namespace eng
