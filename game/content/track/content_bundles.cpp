/*
 * Opens the built-in asset bundles, offers their scenes to the world and hands out render and
 * collision meshes decoded from bundle assets. LoadBuiltIn has to run before RegisterScenes, which
 * goes through only the bundles kept in the shared state. Mesh requests search all loaded bundles
 * instead and keep what they decode for as long as the source bundle stays loaded.
 */
#include "game/content/track/content_bundles.h"

#include <map>

#include "engine/core/escaped_text.h"
#include "engine/core/log.h"
#include "engine/core/scene_text.h"
#include "engine/core/services.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/collision_mesh.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_file.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/text_assets.h"
#include "game/content/track/content_mesh.h"
#include "game/content/track/scene_atmosphere.h"

namespace game {
namespace {

// A decoded mesh with its source. The weak reference keeps the cache from holding a bundle open;
// collision stays null until first asked for.
struct CachedMesh {
  std::weak_ptr<eng::AssetBundle> bundle;
  std::shared_ptr<eng::Mesh> mesh;
  std::shared_ptr<const eng::CollisionMesh> collision;
};

struct State {
  std::vector<std::shared_ptr<eng::AssetBundle>> builtIn;
  std::map<std::string, CachedMesh, std::less<>> meshes;
};

State& S() {
  static State s;
  return s;
}

KV_JOIN_RESET("content bundles", eng::ResetOrder::Game, [] {
  // Unloading must come first, because replacing the state drops the handles.
  for (auto& b : S().builtIn) b->Unload(false);
  S() = State{};
});

// Both tests are needed: a bundle can be unloaded while somebody still holds a pointer to it.
bool Alive(const CachedMesh& c) {
  auto b = c.bundle.lock();
  return b && b->loaded();
}

// Returns a pointer into the map, which stays valid when other entries are added but not once this
// one is erased or the state is reset. Failures are not stored, so the next request searches
// again.
CachedMesh* Load(std::string_view assetName) {
  if (auto it = S().meshes.find(assetName); it != S().meshes.end()) {
    if (Alive(it->second)) return &it->second;
    S().meshes.erase(it);
  }
  for (const auto& bundle : eng::AssetBundle::GetAllLoadedAssetBundles()) {
    if (bundle->GetAssetKind(assetName) != eng::AssetKind::Text) continue;
    auto bytes = bundle->LoadAsset<eng::BundleTextAsset>(assetName);
    if (!bytes) continue;
    auto mesh = std::make_shared<eng::Mesh>();
    std::string error;
    if (!eng::DecodeMeshFile(bytes->bytes(), *mesh, error)) {
      eng::Log::Error("Content mesh " + eng::EscapedText(assetName) + " in bundle " + bundle->name() + ": " + error);
      // A broken mesh ends the search; a later bundle with the same asset name is not tried.
      return nullptr;
    }
    CachedMesh c{bundle, mesh, nullptr};
    return &S().meshes.insert_or_assign(std::string(assetName), std::move(c)).first->second;
  }
  eng::Log::Error("Content mesh " + eng::EscapedText(assetName) + " is in no loaded asset bundle");
  return nullptr;
}

}  // namespace

const std::vector<std::string>& ContentBundles::builtInBundleNames() {
  static const std::vector<std::string> names{"track_port", "garage"};
  return names;
}

std::string ContentBundles::remoteBundleFolder() {
  return eng::Files::Join(eng::Files::dataPath(), "Bundles/Remote");
}

// Can be called again: open bundles are skipped and failed ones retried. One failure does not stop
// the others, but makes the result false.
bool ContentBundles::LoadBuiltIn() {
  bool ok = true;
  for (const std::string& name : builtInBundleNames()) {
    bool open = false;
    for (const auto& b : S().builtIn) open = open || (b->name() == name && b->loaded());
    if (open) continue;
    const std::string path = eng::Files::Join(eng::Files::dataPath(), "Bundles/" + name + ".kvbundle");
    std::string error;
    auto bundle = eng::AssetBundle::LoadFromFile(path, &error);
    if (!bundle) {
      eng::Log::Error("Built-in bundle " + path + ": " + error);
      ok = false;
      continue;
    }
    S().builtIn.push_back(std::move(bundle));
  }
  return ok;
}

// The callback copies the scene name and looks up its description only when the scene is built, so
// the bundle must still be loaded then.
void ContentBundles::RegisterScenes(eng::World& world) {
  for (const auto& bundle : S().builtIn)
    for (const std::string& scene : bundle->GetAllSceneNames())
      world.RegisterScene(scene, [scene](eng::Scene&) { BuildScene(scene); });
}

bool ContentBundles::BuildScene(std::string_view sceneName) {
  std::optional<std::string> text = eng::AssetBundle::FindSceneDescription(sceneName);
  if (!text) {
    eng::Log::Error("Content scene " + eng::EscapedText(sceneName) + " is in no loaded asset bundle");
    return false;
  }
  eng::SceneTextResult built = eng::LoadSceneText(eng::World::current(), *text);
  if (!built.ok()) {
    eng::Log::Error("Content scene " + eng::EscapedText(sceneName) + ": " + built.error);
    return false;
  }
  return true;
}

std::shared_ptr<eng::Mesh> ContentBundles::FindMesh(std::string_view assetName) {
  CachedMesh* c = Load(assetName);
  return c ? c->mesh : nullptr;
}

std::shared_ptr<const eng::CollisionMesh> ContentBundles::FindCollisionMesh(std::string_view assetName) {
  CachedMesh* c = Load(assetName);
  if (!c) return nullptr;
  // Built on the first request only; after a failure it stays null, so the next call tries again.
  if (!c->collision) {
    const eng::Mesh& m = *c->mesh;
    std::vector<int> triangles;
    // The triangles of all sub-meshes are joined into one list, so every material's surface
    // becomes part of a single collision shape.
    for (int s = 0; s < m.subMeshCount(); ++s)
      for (std::uint32_t i : m.triangles(s)) triangles.push_back(int(i));
    std::string error;
    c->collision = eng::CollisionMesh::Create(m.vertices(), std::move(triangles), m.uv2(), &error);
    if (!c->collision) eng::Log::Error("Content mesh " + eng::EscapedText(assetName) + " has no collision shape: " + error);
  }
  return c->collision;
}

}  // namespace game

// Registered here, beside the loader of the scenes that use them, so every program that loads
// content scenes links them.
KV_COMPONENT(game::ContentMesh, "ContentMesh");
KV_COMPONENT(game::SceneAtmosphere, "SceneAtmosphere");
