#pragma once
// `DecalsManager`, the parts the cars controller and the car customisation use:
//   * the decals of each (user, car) pair as last received, with their version, in memory for the
//     run (SaveDecalsDataForCarLocal);
//   * decal textures: bakes in copies of the baking rig (each copy standing at x = 25 x its slot,
//     y = -150, in the lowest slot no live copy holds, with a render texture of its own), putting a
//     texture on a car's VehicleDecalsTarget ("_DecalTex"), and the player's baked textures as PNG
//     files "player_decals_<car id>.png" in the persistent data folder. Each PNG has a side record
//     ("player_decals_<car id>.png.owner": user, car, decal version); a PNG whose record is missing
//     or names another user, car or version counts as missing;
//   * the decal cache controller of the logged-in player, made anew at every login (OnLogin); before
//     the first login there is none and every cache lookup misses (writes are dropped);
//   * GetDecalsData: a cached design at once, and in every case the server's answer later (through
//     the cars controller, which caches every answer here with SaveDecalsDataForCarLocal);
//   * the decal editor: entering puts the editor renderer's live texture on the car and makes
//     "DecalsMeshCollider" (layer "DecalsEditor", the decal target's mesh, following the target's
//     pose) for the touches; the editor's layers are written back into the slot the renderer shows
//     (lastSelectedSlot clamped to the slots there are and to the dictionary's highest slot count,
//     which becomes lastSelectedSlot); leaving puts the car's saved PNG back or, without one, loads
//     the car's decals again; SaveCurrentDecals sends the open design and, once the server takes it,
//     writes the live picture as the car's PNG and caches the design under the new version.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/image/texture2d.h"
#include "engine/render/render_texture.h"
#include "game/progress/decal_editor_instance.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/decals_data.h"

namespace game {

class CancellationTokenSource;
class CarsController;
class ICarDecalsHolder;
class DecalsCacheController;
class DecalsRendererScript;

class DecalsManager {
 public:
  using DecalEditorInstance = game::DecalEditorInstance;
  using TextureCallback = std::function<void(std::shared_ptr<eng::Texture2D>)>;
  /// World template the baking copies are made from when no other is set.
  static constexpr const char* kBakingTemplatePath = "Decals/DecalsRendererForAll";
  static constexpr float kBakingSpacing = 25.0f;
  static constexpr float kBakingHeight = -150.0f;

  struct CachedDecals {
    int decalVersion = 0;
    std::shared_ptr<DecalsData> decals;
  };

  using DecalsCallback = std::function<void(std::shared_ptr<DecalsData>)>;

  DecalsManager();
  ~DecalsManager();

  /// A successful login of that player: a new cache controller, its rings read from the preferences.
  void OnLogin(std::int64_t innerServerUserId);
  /// The logged-in player's cache; none before the first login.
  DecalsCacheController* decalsCacheController() const { return cacheController_.get(); }
  /// The cars controller that asks the server for decals; the game director sets it.
  void SetCarsController(CarsController* cars) { cars_ = cars; }
  CarsController* carsController() const { return cars_; }

  /// The cached design of (user, car, version) at once when there is one, then the server's (the
  /// callback may run twice). Without a cars controller only the cache answers (logged).
  void GetDecalsData(std::int64_t userId, int carDictId, int decalsVersion, DecalsCallback callback);
  /// Caches the decals of that user's car under that version (replacing what was cached for the car)
  /// for the run and in the logged-in player's cache, which is stored at once.
  void SaveDecalsDataForCarLocal(std::int64_t userId, int carDictId, int decalVersion,
                                 std::shared_ptr<DecalsData> decals);
  /// The cached decals of that user's car; none when nothing is cached.
  const CachedDecals* GetDecalsDataForCarLocal(std::int64_t userId, int carDictId) const;

  // ---- the editor ----
  static constexpr const char* DECALS_EDITOR_LAYER = "DecalsEditor";
  static constexpr const char* kMeshColliderName = "DecalsMeshCollider";
  /// Makes `follower` copy `target`'s world position and rotation every frame (the garage's pose
  /// linker in the game); unset: the pose is copied once.
  static inline std::function<void(eng::GameObject& follower, eng::Transform& target)> linkPose;

  /// The editor's live renderer (a scene object of the editor).
  void SetEditorRenderer(DecalsRendererScript* renderer);
  DecalsRendererScript* decalsRendererForEditor() const;
  /// Opens the editor on the car with those decals; false (logged) when the car has no decal target
  /// or there is no editor renderer.
  bool SetDecalsEditorModeForVehicle(eng::GameObject* car, std::shared_ptr<DecalsData> decals);
  void ExitFromEditorModeForVehicle();
  /// The editor's layers written back, then the open decals.
  std::shared_ptr<DecalsData> GetCurrentDecalsData();
  std::shared_ptr<DecalsData> SaveEditorDecalsDataToCurrentDecalsData();
  /// Writes the layers back, selects the slot (growing the decals to the car's slot count) and
  /// shows it.
  void SetLastSelectedDecalsSlotAndUpdateInstances(int slotIndex);
  std::shared_ptr<DecalEditorInstance> AddDecal();
  void RemoveDecal(const std::shared_ptr<DecalEditorInstance>& instance);
  /// Removes the layer at that place in the editor's order; an index outside the layers does nothing.
  void RemoveDecal(int index);
  /// Appends an empty slot to the open decals (a design is opened when none is).
  void AddDecalsSlot();
  std::shared_ptr<DecalEditorInstance> CopyLayer(const std::shared_ptr<DecalEditorInstance>& instance);
  void UpdateDecalInstancesPositions();
  void MoveDecalOrder(const std::shared_ptr<DecalEditorInstance>& instance, int step);
  /// Removes every layer whose item is in the list.
  void RemoveDecalsByCustomizationIds(const std::vector<int>& itemIds);
  const std::vector<std::shared_ptr<DecalEditorInstance>>& decalsInstances() const;
  /// Sends the open decals of the edited car; on success the live picture becomes its PNG and the
  /// decals are cached under the answer's version.
  void SaveCurrentDecals();
  /// After an accepted save: the live picture becomes the car's PNG and the decals its cached
  /// version (both under the answer's car and version).
  void SaveCurrentDecalsLocalForProxyData(const Protocol::DecalUpdateResultProxy& answer, std::shared_ptr<DecalsData> decals);
  std::shared_ptr<DecalsData> currentDecalsData() const { return currentDecalsData_; }
  eng::GameObject* currentVehicleForEdit() const { return currentVehicleForEdit_.get(); }
  eng::GameObject* decalsMeshGOInstance() const { return decalsMeshGOInstance_.get(); }

  // ---- decal textures ----
  /// The blank image: 1 x 1, transparent black.
  const std::shared_ptr<eng::Texture2D>& blankTexture() const { return blank_; }
  /// The rig the baking copies are copied from (a scene object or template); none: the world
  /// template kBakingTemplatePath, built on first use.
  void SetBakingTemplate(eng::GameObject* rig) { bakingTemplate_ = rig; }
  /// Bakes the decals' shown slot in a new copy that destroys itself when done.
  void CreateDecalsTexture(std::shared_ptr<DecalsData> decals, std::shared_ptr<CancellationTokenSource> cancellation,
                           TextureCallback callback);
  /// A new baking copy, set up with the blank image, in the lowest free slot; null without a world.
  DecalsRendererScript* GetNewRendererInstanceForAll();
  /// The live baking copies.
  std::vector<DecalsRendererScript*> bakingRenderers() const;

  /// Puts the texture into "_DecalTex" of the VehicleDecalsTarget's material under `car`.
  static void SetDecalTexture(eng::GameObject* car, std::shared_ptr<eng::Texture2D> texture);
  /// The same with a render texture (the editor's live decal texture).
  static void SetDecalTexture(eng::GameObject* car, std::shared_ptr<eng::RenderTexture> texture);
  static std::string GetSavedDecalTextureFileName(int carDictId);
  /// PNG of the texture written over the car's file, with its side record; errors are logged.
  void SaveTextureToFileForPlayerCar(int carDictId, const eng::Texture2D& texture, std::int64_t userId,
                                     int decalsVersion);
  /// Dresses the car from its PNG file when the file was baked for that user, car and version:
  /// true. Otherwise the blank image goes on the car and false (logged).
  bool TryLoadLastLocalSavedDecalsTextureForPlayerCar(eng::GameObject* car, int carDictId, std::int64_t userId,
                                                      int decalsVersion);

 private:
  struct BakingCopy {
    int slot = 0;
    eng::Ref<DecalsRendererScript> renderer;
  };

  std::map<std::pair<std::int64_t, int>, CachedDecals> cache_;
  std::unique_ptr<DecalsCacheController> cacheController_;
  CarsController* cars_ = nullptr;
  eng::Ref<DecalsRendererScript> decalsRendererForEditor_;
  eng::Ref<eng::GameObject> currentVehicleForEdit_;
  int currentCarDictId_ = 0;
  eng::Ref<eng::GameObject> decalsMeshGOInstance_;
  std::shared_ptr<DecalsData> currentDecalsData_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<eng::Texture2D> blank_;
  eng::Ref<eng::GameObject> bakingTemplate_;
  std::vector<BakingCopy> baking_;
};

}  // namespace game
