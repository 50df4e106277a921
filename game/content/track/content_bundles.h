#pragma once
// The game's generated content in asset bundles (the track builder writes them): the built-in
// bundles shipped under the assets folder ("Bundles/<name>.kvbundle": the track "track_port", the
// garage showroom "Garage" and the ride scene "RideCommon"), and the meshes of any loaded bundle
// (built-in or downloaded, such as "track_canyon").
//
//   ContentBundles::LoadBuiltIn();          // opens the built-in bundles once
//   ContentBundles::RegisterScenes(world);  // their scenes become loadable by name
//   world.LoadScene("track_port");
//
// Main thread. Decoded meshes are cached by asset name while the bundle that held them stays
// loaded; the cache and the built-in bundles join the one reset.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class AssetBundle;
class CollisionMesh;
class Mesh;
class World;
}  // namespace eng

namespace game {

class ContentBundles {
 public:
  ContentBundles() = delete;

  /// Names of the built-in bundles, each "Bundles/<name>.kvbundle" under the assets folder.
  static const std::vector<std::string>& builtInBundleNames();
  /// The folder of the downloadable bundles under the assets folder, served by the local servers
  /// under their bare names ("Bundles/Remote/track_canyon").
  static std::string remoteBundleFolder();

  /// Opens every built-in bundle not open yet; false (logged) when one is missing or corrupt.
  static bool LoadBuiltIn();
  /// Registers every scene of the built-in bundles with the world, built from its scene text.
  static void RegisterScenes(eng::World& world);
  /// Builds the named scene of the loaded bundles into the scene being loaded; false (logged) when
  /// no loaded bundle holds it or its text is refused.
  static bool BuildScene(std::string_view sceneName);

  /// The mesh entry of that full name in the loaded bundles, decoded; null (logged) when missing
  /// or invalid.
  static std::shared_ptr<eng::Mesh> FindMesh(std::string_view assetName);
  /// The triangles of that mesh (every sub-mesh, with its second texture coordinates) for colliders.
  static std::shared_ptr<const eng::CollisionMesh> FindCollisionMesh(std::string_view assetName);
};

}  // namespace game
