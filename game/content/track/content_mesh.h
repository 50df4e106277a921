#pragma once
// A generated mesh placed by scene text: names a mesh entry of a loaded asset bundle (written by the
// track builder in the mesh file form, docs/mesh-format.md) and the shared materials of its
// sub-meshes. When it wakes it gives its object a MeshFilter and MeshRenderer showing the mesh and,
// with `collide`, a static MeshCollider of the same triangles; the object's tag is then the
// surface tag the wheels read ("surface_asphalt", "surface_grass", ...).
//
//   object "Road"
//     tag "surface_asphalt"
//     component "ContentMesh"
//       field "mesh" "track_port/road"
//       field "materials" "asphalt,road_line"
//       field "collide" true
//     end
//   end
//
// Main thread. A name no loaded bundle holds, a mesh that does not decode or an unknown material
// name is logged as an error and leaves the object without that part. Clones made from a woken
// object keep the parts they copied.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ContentMesh : public eng::Component {
 public:
  /// Full asset name of the mesh entry ("track_port/road").
  std::string mesh;
  /// ContentMaterials names separated by commas, one per sub-mesh (the last one repeats).
  std::string materials;
  /// Whether to add a static MeshCollider of the mesh.
  bool collide = false;

  void Awake() override;

  template <class V>
  static void Fields(V& v) {
    v("mesh", &ContentMesh::mesh);
    v("materials", &ContentMesh::materials);
    v("collide", &ContentMesh::collide);
  }
};

}  // namespace game
