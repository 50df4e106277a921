/*
 * Completes an object from its scene text fields when it wakes: first the mesh, then the
 * materials, then the optional collider. Each step keeps what the object already has, so parts
 * that were copied or set beforehand are not replaced.
 */
#include "game/content/track/content_mesh.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/track/content_bundles.h"
#include "game/content/track/content_materials.h"

namespace game {

void ContentMesh::Awake() {
  eng::GameObject* go = gameObject();
  auto* filter = go->GetComponent<eng::MeshFilter>();
  if (!filter) filter = go->AddComponent<eng::MeshFilter>();
  if (!filter->mesh) {
    filter->mesh = ContentBundles::FindMesh(mesh);
    // Leaves before the renderer and collider steps, so neither is added for a mesh that was not
    // found.
    if (!filter->mesh) return;  // logged by FindMesh
  }
  auto* renderer = go->GetComponent<eng::MeshRenderer>();
  if (!renderer) renderer = go->AddComponent<eng::MeshRenderer>();
  if (renderer->sharedMaterials().empty()) {
    std::vector<std::shared_ptr<eng::Material>> list;
    std::size_t start = 0;
    while (start <= materials.size()) {
      // For "asphalt,road_line" the first pass takes 0 to 7 and the second 8 to 17, the end of the
      // text; start then becomes 18 and the loop stops.
      std::size_t comma = materials.find(',', start);
      if (comma == std::string::npos) comma = materials.size();
      const std::string name = materials.substr(start, comma - start);
      if (auto m = ContentMaterials::Get(name)) list.push_back(std::move(m));
      else eng::Log::Error("ContentMesh " + go->name() + ": unknown material '" + name + "'");
      start = comma + 1;
    }
    renderer->SetSharedMaterials(std::move(list));
  }
  if (collide && !go->GetComponent<eng::MeshCollider>()) {
    if (auto shape = ContentBundles::FindCollisionMesh(mesh)) go->AddComponent<eng::MeshCollider>()->SetMesh(shape);
  }
}

}  // namespace game

