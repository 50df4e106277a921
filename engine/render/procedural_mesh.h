#pragma once
// Stand-in meshes built in code: box, plane, quad, cylinder and rounded box. Each has normals, one
// texture-coordinate set (copied to the second set) and one sub-mesh; front faces are clockwise seen
// from outside. Sizes in metres; every mesh is centred on the origin.
#include <memory>

#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace eng {

class ProceduralMesh {
 public:
  /// A box of the given size; each face maps the whole texture.
  static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1, 1, 1));
  /// A flat ground in the x-z plane facing up: width along x, depth along z, `cells` quads per side
  /// (1..1024); the texture repeats once per `uvTile` metres (0: once over the plane).
  static std::shared_ptr<Mesh> Plane(float width, float depth, int cells = 1, float uvTile = 0);
  /// A 1 x 1 quad in the x-y plane facing -z (towards a camera looking down +z).
  static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
  /// A cylinder along y with caps; `segments` around (3..256).
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);
  /// A box of the given outer size with edges rounded to `radius` (clamped to half the smallest
  /// side); `steps` subdivisions per rounded edge (1..32).
  static std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float radius, int steps = 4);
};

}  // namespace eng
