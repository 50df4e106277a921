#include "game/progress/decals_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/data/json.h"
#include <filesystem>
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/core/layers.h"
#include "engine/core/safe_call.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "game/progress/car_decals_holder.h"
#include "engine/data/text_format.h"
#include "game/progress/cars_controller.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_renderer_script.h"

namespace game {

namespace {

/// The side record of a baked PNG.
struct BakedDecalsRecord {
  std::int64_t userId = 0;
  int carId = 0;
  int decalsVersion = 0;

  // The quoted names are the keys the three values are stored under, so renaming one stops records
  // already on players' devices from matching.
  template <class V>
  static void Fields(V& v) {
    v("userId", &BakedDecalsRecord::userId);
    v("carId", &BakedDecalsRecord::carId);
    v("decalsVersion", &BakedDecalsRecord::decalsVersion);
  }
};

// 64 x 1,048,576 = 67,108,864 bytes, the cap handed to the PNG read so that an oversized file is
// not pulled into memory whole.
constexpr std::size_t kMaxPngBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxRecordBytes = 4096;

// Writer and reader both take the record's name from here, which keeps the two files of a pair
// together.
std::string RecordFileOf(const std::string& png) { return png + ".owner"; }

// A null car or a target without a renderer gives null silently, while a car without a target is
// logged. Callers must check the result; both SetDecalTexture overloads then leave the car as it
// was.
eng::Material* DecalMaterialOf(eng::GameObject* car) {
  if (!car) return nullptr;
  auto* target = car->GetComponentInChildren<VehicleDecalsTarget>(true);
  if (!target) {
    eng::Log::Error("SetDecalTexture: the car has no VehicleDecalsTarget");
    return nullptr;
  }
  auto* renderer = target->gameObject()->GetComponent<eng::MeshRenderer>();
  return renderer ? renderer->material() : nullptr;
}

}  // namespace

// The one blank texture is shared by every car and renderer that needs an empty picture, so its
// pixel must stay at alpha 0: painting it would show up on all of them.
DecalsManager::DecalsManager() : blank_(std::make_shared<eng::Texture2D>(1, 1)) {
  blank_->SetPixel(0, 0, eng::Color32(0, 0, 0, 0));
  blank_->SetWrapMode(eng::TextureWrapMode::Clamp);
}

DecalsManager::~DecalsManager() { *alive_ = false; }

// Assigning the new controller destroys the previous one, so a pointer obtained earlier from
// decalsCacheController() must not be used after a login. The in-memory cache_ stays, which works
// across accounts because its key includes the user id.
void DecalsManager::OnLogin(std::int64_t innerServerUserId) {
  cacheController_ = std::make_unique<DecalsCacheController>();
  cacheController_->Initialize(innerServerUserId);
}

void DecalsManager::GetDecalsData(std::int64_t userId, int carDictId, int decalsVersion, DecalsCallback callback) {
  eng::Log::Info(eng::Format("GetDecalsData userId={0} carDictId={1} decalsVersion={2}", userId, carDictId,
                             decalsVersion));
  // The cached design is delivered before the server is asked, so the callback has to accept a
  // second, possibly newer design. It is passed as an lvalue here because it is still needed for
  // the request below.
  if (cacheController_)
    if (std::shared_ptr<DecalsData> cached = cacheController_->TryGetDecalsData(userId, carDictId, decalsVersion)) {
      eng::Log::Info("Loaded from cache!");
      eng::SafeCall(callback, cached);
    }
  if (!cars_) {
    eng::Log::Error("GetDecalsData: no cars controller to ask the server");
    return;
  }
  cars_->LoadDecalsDataForCar(userId, carDictId, std::move(callback));
}

void DecalsManager::SaveDecalsDataForCarLocal(std::int64_t userId, int carDictId, int decalVersion,
                                              std::shared_ptr<DecalsData> decals) {
  if (cacheController_ && decals) {
    // The ring writes its text from a copy: the caller's decals keep their values.
    DecalsData copy = *decals;
    cacheController_->SetDecalsData(userId, carDictId, decalVersion, copy);
    cacheController_->SaveDecalsCache();
  }
  // Each (user, car) pair holds one version: saving version 5 over version 4 replaces the entry.
  // Null decals are stored here too, although they are kept out of the player's cache above.
  cache_[{userId, carDictId}] = CachedDecals{decalVersion, std::move(decals)};
}

// The pointer leads into a std::map node, so adding other cars does not invalidate it, but a later
// save for the same pair changes the version and decals seen through it.
const DecalsManager::CachedDecals* DecalsManager::GetDecalsDataForCarLocal(std::int64_t userId, int carDictId) const {
  const auto it = cache_.find({userId, carDictId});
  return it == cache_.end() ? nullptr : &it->second;
}

void DecalsManager::CreateDecalsTexture(std::shared_ptr<DecalsData> decals,
                                        std::shared_ptr<CancellationTokenSource> cancellation,
                                        TextureCallback callback) {
  DecalsRendererScript* renderer = GetNewRendererInstanceForAll();
  // The callback does not run on this path, so a caller waiting for a picture gets no signal
  // beyond the log.
  if (!renderer) {
    eng::Log::Error("CreateDecalsTexture: no decal renderer");
    return;
  }
  renderer->CreateDecalsTexture(std::move(decals), true, std::move(cancellation), std::move(callback));
}

DecalsRendererScript* DecalsManager::GetNewRendererInstanceForAll() {
  eng::World* world = eng::World::currentOrNull();
  if (!world) return nullptr;
  // A rig set with SetBakingTemplate wins. Otherwise the world's template is used, registered the
  // first time a given world lacks it, so a new world gets its own.
  eng::GameObject* original = bakingTemplate_.get();
  if (!original) {
    if (!world->HasTemplate(kBakingTemplatePath))
      world->RegisterTemplate(kBakingTemplatePath,
                              [] { return DecalsRendererScript::BuildRig("DecalsRendererForAll")->gameObject(); });
    original = world->GetTemplate(kBakingTemplatePath);
  }
  if (!original) return nullptr;
  // Copies that are gone or about to be destroyed are dropped first, otherwise their slots would
  // stay taken and new copies would move ever further out.
  std::erase_if(baking_, [](const BakingCopy& c) { return !c.renderer || c.renderer->gameObject()->destroyPending(); });
  // The lowest slot no live copy holds, so live copies never stand where another one draws.
  int slot = 1;
  while (std::any_of(baking_.begin(), baking_.end(), [slot](const BakingCopy& c) { return c.slot == slot; })) ++slot;
  eng::GameObject* copy = world->Instantiate(original);
  auto* renderer = copy->GetComponent<DecalsRendererScript>();
  if (!renderer) {
    eng::Log::Error("GetNewRendererInstanceForAll: the baking template has no DecalsRendererScript");
    world->Destroy(copy);
    return nullptr;
  }
  renderer->BindRig();
  // With slots 1 and 3 held, the search gives 2 and the copy stands at x = 25 x 2 = 50, y = -150.
  // Slots start at 1, so x = 0 is not used.
  copy->transform()->SetPosition({kBakingSpacing * float(slot), kBakingHeight, 0});
  baking_.push_back({slot, renderer});
  renderer->SetupRenderer(blank_);
  return renderer;
}

// ---- the editor ----

void DecalsManager::SetEditorRenderer(DecalsRendererScript* renderer) {
  decalsRendererForEditor_ = renderer;
  if (renderer) renderer->SetupRenderer(blank_);
}

DecalsRendererScript* DecalsManager::decalsRendererForEditor() const { return decalsRendererForEditor_.get(); }

namespace {
// The holder is an interface, so it is found by casting each component in turn; the first match on
// the car object itself wins.
ICarDecalsHolder* HolderOf(eng::GameObject* car) {
  if (!car) return nullptr;
  for (eng::Component* c : car->GetComponents<eng::Component>())
    if (auto* holder = dynamic_cast<ICarDecalsHolder*>(c)) return holder;
  return nullptr;
}
}  // namespace

bool DecalsManager::SetDecalsEditorModeForVehicle(eng::GameObject* car, std::shared_ptr<DecalsData> decals) {
  eng::Log::Info("SetDecalsEditorModeForVehicle #1");
  DecalsRendererScript* editor = decalsRendererForEditor();
  if (!editor || !car) {
    eng::Log::Error("SetDecalsEditorModeForVehicle: no editor renderer or no car");
    return false;
  }
  auto* target = car->GetComponentInChildren<VehicleDecalsTarget>(true);
  auto* filter = target ? target->gameObject()->GetComponent<eng::MeshFilter>() : nullptr;
  if (!target || !filter || !filter->mesh) {
    eng::Log::Error("SetDecalsEditorModeForVehicle: the car has no VehicleDecalsTarget with a mesh");
    return false;
  }
  editor->SetCameraActive(true);
  SetDecalTexture(car, editor->renderTexture());

  if (eng::GameObject* old = decalsMeshGOInstance_.get()) eng::Destroy(old);
  const eng::Mesh& mesh = *filter->mesh;
  std::vector<int> triangles;
  for (int s = 0; s < mesh.subMeshCount(); ++s)
    for (std::uint32_t i : mesh.triangles(s)) triangles.push_back(int(i));
  std::string error;
  auto collision = eng::CollisionMesh::Create(mesh.vertices(), std::move(triangles), mesh.uv2(), &error);
  eng::GameObject* collider = eng::GameObject::Create(kMeshColliderName);
  const int touchLayer = eng::Layers::NameToLayer(DECALS_EDITOR_LAYER);
  // The copy stands inside the car's own body: it is there for the touches' rays only, so no body
  // meets it (else the physics pushes the car off its stand, out from under the camera).
  for (int layer = 0; layer < eng::Layers::kCount; ++layer) eng::Physics::IgnoreLayerCollision(touchLayer, layer, true);
  collider->SetLayer(touchLayer);
  collider->transform()->SetPositionAndRotation(target->transform()->position(), target->transform()->rotation());
  collider->transform()->SetLocalScale(target->transform()->lossyScale());
  if (linkPose) linkPose(*collider, *target->transform());
  if (collision) collider->AddComponent<eng::MeshCollider>()->SetMesh(std::move(collision));
  else eng::Log::Error("SetDecalsEditorModeForVehicle: the decal mesh has no collision shape: " + error);
  decalsMeshGOInstance_ = collider;

  currentDecalsData_ = decals ? std::move(decals) : std::make_shared<DecalsData>();
  currentVehicleForEdit_ = car;
  ICarDecalsHolder* holder = HolderOf(car);
  currentCarDictId_ = holder ? holder->decalsCarDictId() : 0;
  // A late bake of the car's own load must not cover the live texture.
  if (holder) holder->CancelLoadingDecalsIfNeed();
  editor->SetupDecalsData(currentDecalsData_);
  return true;
}

// The car leaves the live texture in two stages: the saved PNG is tried under the car record's
// current version (0 without a record), and when that fails the blank image it leaves is replaced
// once the holder has loaded the decals again.
void DecalsManager::ExitFromEditorModeForVehicle() {
  if (DecalsRendererScript* editor = decalsRendererForEditor()) editor->SetCameraActive(false);
  if (eng::GameObject* car = currentVehicleForEdit_.get()) {
    const std::int64_t player = cacheController_ ? cacheController_->playerUserId() : 0;
    const auto record = cars_ ? cars_->GetCarData(currentCarDictId_) : nullptr;
    const int version = record ? record->decalsVersion : 0;
    // Without a baked picture the car's own decals are loaded again rather than left blank.
    if (!TryLoadLastLocalSavedDecalsTextureForPlayerCar(car, currentCarDictId_, player, version))
      if (ICarDecalsHolder* holder = HolderOf(car)) holder->LoadDecalsAgain();
  }
  if (eng::GameObject* collider = decalsMeshGOInstance_.get()) eng::Destroy(collider);
  decalsMeshGOInstance_ = nullptr;
}

// The renderer's instance order becomes the layer order, bottom first, and empty instances are
// skipped so no null layer enters the slot. The layers are shared, not copied, so further edits to
// an instance show in the slot as well.
std::shared_ptr<DecalsData> DecalsManager::SaveEditorDecalsDataToCurrentDecalsData() {
  if (!currentDecalsData_) currentDecalsData_ = std::make_shared<DecalsData>();
  DecalsRendererScript* editor = decalsRendererForEditor();
  DecalsSlotData::Layers layers;
  if (editor)
    for (const auto& instance : editor->decalsInstances)
      if (instance && instance->decalData) layers.push_back(instance->decalData);
  // The slot the renderer shows (lastSelectedSlot clamped), and that index is selected from now on.
  const int maxSlots = editor ? editor->maxDecalsSlotsCount() : 1;
  DecalsSlotData& slot = currentDecalsData_->GetLastSelectedSlotSafe(maxSlots);
  slot.decals = std::move(layers);
  // The pointer difference turns the returned slot back into its index. With lastSelectedSlot 7,
  // three slots and a limit of 5, the slot is clamped to the first min(3, 5) = 3, so index 2 is
  // stored.
  currentDecalsData_->lastSelectedSlot = int(&slot - currentDecalsData_->slots->data());
  return currentDecalsData_;
}

std::shared_ptr<DecalsData> DecalsManager::GetCurrentDecalsData() { return SaveEditorDecalsDataToCurrentDecalsData(); }

void DecalsManager::SetLastSelectedDecalsSlotAndUpdateInstances(int slotIndex) {
  // The layers must be written back before the selection moves, or they would land in the newly
  // chosen slot and overwrite its design.
  SaveEditorDecalsDataToCurrentDecalsData();
  const auto record = cars_ ? cars_->GetCarData(currentCarDictId_) : nullptr;
  // For a car with 4 slots and a design holding 2, index 9 first grows the list to 4 and then
  // selects 3. Without a car record the count is taken as 1.
  currentDecalsData_->SetLastSelectedSlot(slotIndex, record ? record->slotsCount : 1);
  if (DecalsRendererScript* editor = decalsRendererForEditor()) editor->SetupDecalsData(currentDecalsData_);
}

// This and the other layer calls act on the renderer's instances and do nothing without an editor
// renderer. The open design sees an added or removed layer at the next write-back.
std::shared_ptr<DecalEditorInstance> DecalsManager::AddDecal() {
  DecalsRendererScript* editor = decalsRendererForEditor();
  return editor ? editor->AddDecal() : nullptr;
}

void DecalsManager::RemoveDecal(const std::shared_ptr<DecalEditorInstance>& instance) {
  if (DecalsRendererScript* editor = decalsRendererForEditor()) editor->RemoveDecal(instance);
}

void DecalsManager::RemoveDecal(int index) {
  if (DecalsRendererScript* editor = decalsRendererForEditor()) editor->RemoveDecal(index);
}

void DecalsManager::AddDecalsSlot() {
  if (!currentDecalsData_) currentDecalsData_ = std::make_shared<DecalsData>();
  if (!currentDecalsData_->slots) currentDecalsData_->slots.emplace();
  currentDecalsData_->slots->emplace_back();
}

std::shared_ptr<DecalEditorInstance> DecalsManager::CopyLayer(const std::shared_ptr<DecalEditorInstance>& instance) {
  DecalsRendererScript* editor = decalsRendererForEditor();
  return editor ? editor->CopyLayer(instance) : nullptr;
}

void DecalsManager::UpdateDecalInstancesPositions() {
  if (DecalsRendererScript* editor = decalsRendererForEditor()) editor->UpdateDecalInstancesPositions();
}

void DecalsManager::MoveDecalOrder(const std::shared_ptr<DecalEditorInstance>& instance, int step) {
  if (DecalsRendererScript* editor = decalsRendererForEditor()) editor->MoveDecalOrder(instance, step);
}

void DecalsManager::RemoveDecalsByCustomizationIds(const std::vector<int>& itemIds) {
  DecalsRendererScript* editor = decalsRendererForEditor();
  if (!editor) return;
  // Matches are gathered first and removed afterwards, so the list is not being walked while
  // RemoveDecal changes it.
  std::vector<std::shared_ptr<DecalEditorInstance>> doomed;
  for (const auto& instance : editor->decalsInstances)
    if (instance && instance->decalData &&
        std::find(itemIds.begin(), itemIds.end(), instance->decalData->customizationItemId) != itemIds.end())
      doomed.push_back(instance);
  for (const auto& instance : doomed) editor->RemoveDecal(instance);
}

const std::vector<std::shared_ptr<DecalEditorInstance>>& DecalsManager::decalsInstances() const {
  // The function returns a reference, so the empty list must outlive the call. With an editor the
  // reference is its live list: copy it before adding or removing layers in a loop.
  static const std::vector<std::shared_ptr<DecalEditorInstance>> none;
  DecalsRendererScript* editor = decalsRendererForEditor();
  return editor ? editor->decalsInstances : none;
}

void DecalsManager::SaveCurrentDecals() {
  std::shared_ptr<DecalsData> decals = SaveEditorDecalsDataToCurrentDecalsData();
  if (!cars_) {
    eng::Log::Error("SaveCurrentDecals: no cars controller");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  cars_->SaveDecalsDataForPlayerCar(currentCarDictId_, *decals,
                                    [this, alive, decals](std::shared_ptr<Protocol::DecalUpdateResultProxy> answer) {
                                      if (alive.expired() || !answer || !answer->success) return;
                                      SaveCurrentDecalsLocalForProxyData(*answer, decals);
                                    });
}

void DecalsManager::SaveCurrentDecalsLocalForProxyData(const Protocol::DecalUpdateResultProxy& answer,
                                                       std::shared_ptr<DecalsData> decals) {
  const std::int64_t player = cacheController_ ? cacheController_->playerUserId() : 0;
  // The live picture becomes the car's PNG, the decals its cached version.
  if (DecalsRendererScript* editor = decalsRendererForEditor())
    if (auto picture = editor->RenderDecals())
      SaveTextureToFileForPlayerCar(answer.carDictId, *picture, player, answer.decalVersion);
  SaveDecalsDataForCarLocal(player, answer.carDictId, answer.decalVersion, std::move(decals));
}

std::vector<DecalsRendererScript*> DecalsManager::bakingRenderers() const {
  std::vector<DecalsRendererScript*> out;
  // Finished copies are removed from baking_ only when the next copy is made, so they have to be
  // filtered out here as well.
  for (const auto& c : baking_)
    if (c.renderer && !c.renderer->gameObject()->destroyPending()) out.push_back(c.renderer.get());
  return out;
}

void DecalsManager::SetDecalTexture(eng::GameObject* car, std::shared_ptr<eng::Texture2D> texture) {
  if (eng::Material* m = DecalMaterialOf(car)) m->SetTexture("_DecalTex", std::move(texture));
}

void DecalsManager::SetDecalTexture(eng::GameObject* car, std::shared_ptr<eng::RenderTexture> texture) {
  if (eng::Material* m = DecalMaterialOf(car)) m->SetTexture("_DecalTex", std::move(texture));
}

// The name holds the car id but no user id, so players sharing a device write to the same file;
// the side record tells whose picture it is.
std::string DecalsManager::GetSavedDecalTextureFileName(int carDictId) {
  return eng::Files::persistentDataPath() + "/" + "player_decals_" + std::to_string(carDictId) + ".png";
}

void DecalsManager::SaveTextureToFileForPlayerCar(int carDictId, const eng::Texture2D& texture, std::int64_t userId,
                                                  int decalsVersion) {
  const std::string path = GetSavedDecalTextureFileName(carDictId);
  // Encoding comes before any file is touched, so a failed encode keeps the previous PNG and
  // record as a valid pair.
  const std::vector<std::uint8_t> png = texture.EncodeToPNG();
  if (png.empty()) {
    eng::Log::Error("SaveTextureToFileForPlayerCar: the texture could not be encoded");
    return;
  }
  // The old record goes first: a PNG never stands beside a record of an earlier bake.
  std::error_code ec;
  // The error_code overload does not throw, and having no old record, as on a first save, is no
  // error.
  std::filesystem::remove(RecordFileOf(path), ec);
  if (auto s = eng::Files::WriteAtomic(path, png); !s) {
    eng::Log::Error("SaveTextureToFileForPlayerCar: " + s.error());
    return;
  }
  const std::string record = eng::WriteRecordText(BakedDecalsRecord{userId, carDictId, decalsVersion});
  // The record is written last and makes the PNG valid. If the run stops between the two writes,
  // the PNG has no record and is treated as missing.
  if (auto s = eng::Files::WriteTextAtomic(RecordFileOf(path), record); !s) {
    eng::Log::Error("SaveTextureToFileForPlayerCar: " + s.error());
    return;
  }
  eng::Log::Info("Decalstexure saved: fullPath = " + path);
}

bool DecalsManager::TryLoadLastLocalSavedDecalsTextureForPlayerCar(eng::GameObject* car, int carDictId,
                                                                   std::int64_t userId, int decalsVersion) {
  const std::string path = GetSavedDecalTextureFileName(carDictId);
  // Every failing path goes through here, so the car ends up with the blank image and not with the
  // texture it wore before.
  auto fail = [&](const std::string& why) {
    SetDecalTexture(car, blank_);
    eng::Log::Error(why);
    return false;
  };
  auto recordText = eng::Files::ReadText(RecordFileOf(path), kMaxRecordBytes);
  if (!recordText) return fail("No record of the decal texture " + path + ": " + recordText.error());
  auto record = eng::ReadRecordText<BakedDecalsRecord>(*recordText);
  // The small record is checked before the large PNG is read. All three values must match: a
  // picture baked for version 4 is refused when 5 is asked for.
  if (!record || record->userId != userId || record->carId != carDictId || record->decalsVersion != decalsVersion)
    return fail("The decal texture " + path + " was baked for other decals");
  auto bytes = eng::Files::ReadBytes(path, kMaxPngBytes);
  if (!bytes) return fail("Could not read " + path + ": " + bytes.error());
  auto texture = std::make_shared<eng::Texture2D>(DecalsRendererScript::kTextureSize, DecalsRendererScript::kTextureSize);
  if (!texture->LoadImage(*bytes)) return fail("Could not load texture bytes to texture!");
  // The texture goes on the car only after it has decoded, so a damaged file cannot show up as a
  // broken picture.
  SetDecalTexture(car, std::move(texture));
  return true;
}

}  // namespace game
