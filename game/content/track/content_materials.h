#pragma once
// The shared materials of the game's generated content (tracks, the garage, car models), by name.
// Scene text names them in ContentMesh::materials; the table in content_materials.cpp is the one
// place that gives each its shader, colour and (procedural) texture.
//
// Main thread only. Materials are made on first use and shared by every renderer that names them
// (per-instance copies are the renderer's business); the cache joins the one reset.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Material;
}

namespace game {

class ContentMaterials {
 public:
  ContentMaterials() = delete;

  /// The shared material of that name; null for a name the table does not hold.
  static std::shared_ptr<eng::Material> Get(std::string_view name);
  /// Every name of the table, in table order.
  static std::vector<std::string> names();
};

}  // namespace game
