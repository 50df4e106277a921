/*
 * Keeps one quad per decal layer in `decalsInstances` and turns what the rig's camera sees into a
 * texture. SetupDecalsData, AddDecal and CopyLayer all bind a layer through ApplyDecalData, which
 * starts the image load and clears the flag that HasNotLoadedTexture reads. CreateDecalsTexture
 * binds the layers and starts BakeRoutine, which polls that flag frame by frame, then calls
 * RenderDecals and the callback. SetupRenderer has to run before any layer is made, because new
 * quads take its blank texture.
 */
#include "game/progress/decals_renderer_script.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/safe_call.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_system.h"
#include "game/content/customization_item.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/rs.h"
#include "game/content/resources/resource_storage.h"
#include "game/core/extensions_common.h"
#include "game/core/time_helper.h"

namespace game {

namespace {

int RenderLayer() { return eng::Layers::NameToLayer("RenderToTexture"); }

// A null object or one outside a world is left alone, so callers pass what they have.
void DestroyObject(eng::GameObject* go) {
  if (go && go->world()) go->world()->Destroy(go);
}

/// The waiting part of a bake: one step per frame (see the header).
eng::Routine BakeRoutine(eng::Ref<DecalsRendererScript> renderer, bool destroyWhenDone,
                         std::shared_ptr<CancellationTokenSource> cancellation,
                         DecalsRendererScript::TextureCallback callback) {
  // A null source means the bake cannot be cancelled. Capturing by reference holds across the
  // waits because parameters and locals live in the coroutine frame.
  auto cancelled = [&] { return cancellation && cancellation->IsCancellationRequested(); };
  auto stop = [&] {
    if (destroyWhenDone && renderer) DestroyObject(renderer->gameObject());
  };
  // TimeHelper starts the routine at the next frame's update: the bake's first frame.
  if (!renderer) co_return;
  // Catches a cancel that came between CreateDecalsTexture and this first frame.
  if (cancelled()) {
    stop();
    co_return;
  }
  // The deadline counts from the routine's first frame: started at 200 s, it stops waiting at 210
  // s. The bake then goes on with whatever the quads show.
  const double limit = eng::Time::realtimeSinceStartupAsDouble() + DecalsRendererScript::kImageWaitSeconds;
  while (renderer && renderer->HasNotLoadedTexture() && eng::Time::realtimeSinceStartupAsDouble() < limit) {
    co_await eng::NextFrame{};
    // The rig may have been destroyed during the wait, so it is tested after each resume; the bake
    // then ends without a callback.
    if (!renderer) co_return;
    if (cancelled()) {
      stop();
      co_return;
    }
  }
  if (!renderer) co_return;
  if (cancelled()) {
    stop();
    co_return;
  }
  renderer->SetCameraActive(true);
  co_await eng::NextFrame{};  // the camera draws the finished layers in this frame
  if (!renderer) co_return;
  // May be null when nothing could be read; the callback still runs and has to accept that.
  std::shared_ptr<eng::Texture2D> texture = renderer->RenderDecals();
  co_await eng::NextFrame{};
  if (!renderer) co_return;
  // The rig is switched off before the callback, so a callback that starts another bake on a kept
  // rig does not have it switched off again here.
  renderer->SetCameraActive(false);
  renderer->gameObject()->SetActive(false);
  eng::SafeCall(callback, texture);
  // Tested once more because the callback itself may have destroyed the rig.
  if (destroyWhenDone && renderer) DestroyObject(renderer->gameObject());
}

}  // namespace

// The result is not ready to bake yet: `db` and `blackTexture` stay empty until SetupRenderer
// runs.
DecalsRendererScript* DecalsRendererScript::BuildRig(const std::string& name, eng::Transform* parent) {
  const int layer = RenderLayer();
  eng::GameObject* root = eng::GameObject::Create(name, parent);
  root->SetLayer(layer);
  root->SetActive(false);
  eng::GameObject* camGo = eng::GameObject::Create("RenderCamera", root->transform());
  camGo->SetLayer(layer);
  auto* cam = camGo->AddComponent<eng::Camera>();
  cam->orthographic = true;
  // Half the square's side, as the view reaches this far from its centre. With the 20-unit square
  // that is 10, and 1024 pixels over 20 units give 51.2 pixels per unit.
  cam->orthographicSize = DecalEditorInstance::MaxWidth * 0.5f;
  cam->nearClipPlane = 0.3f;
  cam->farClipPlane = 50.0f;
  // With this single bit set, a rig object left on another layer would be missing from the
  // picture, hence the SetLayer call on each object.
  cam->cullingMask = eng::Layers::Bit(layer);
  cam->clearFlags = eng::CameraClearFlags::SolidColor;
  // Alpha 0 keeps the places without a decal transparent in the finished texture.
  cam->backgroundColor = eng::Color(0, 0, 0, 0);
  cam->targetTexture = std::make_shared<eng::RenderTexture>(kTextureSize, kTextureSize);
  camGo->SetActive(false);
  eng::GameObject* decals = eng::GameObject::Create("Decals", root->transform());
  decals->SetLayer(layer);
  eng::GameObject* quad = eng::GameObject::Create("DecalInstance", decals->transform());
  quad->SetLayer(layer);
  quad->AddComponent<eng::MeshFilter>()->mesh = eng::ProceduralMesh::Plane(1, 1);
  auto material = std::make_shared<eng::Material>("Unlit/Transparent");
  material->name = "decal_layer";
  quad->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
  // The template itself must not be drawn; CreateNewDecalInstance switches its copies on.
  quad->SetActive(false);
  auto* script = root->AddComponent<DecalsRendererScript>();
  script->renderCamera = cam;
  script->decalInstancePref = quad;
  script->editorDecalsParent = decals->transform();
  return script;
}

// Two rigs drawing into one render texture would overwrite each other's picture. Anyone who took
// renderTexture() earlier keeps the old one, which this camera no longer fills.
void DecalsRendererScript::BindRig() {
  if (!renderCamera) return;
  renderCamera->targetTexture = std::make_shared<eng::RenderTexture>(kTextureSize, kTextureSize);
  renderCamera->targetTexture->name = gameObject()->name() + " decals";
}

// A later change of the blank texture reaches existing quads only when they are bound again
// without an item.
void DecalsRendererScript::SetupRenderer(std::shared_ptr<eng::Texture2D> blank) {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  blackTexture = std::move(blank);
  SetCameraActive(false);
}

// Resolves the dictionary directly when `db` is not injected. A missing dictionary, holder or
// decals section gives 1, and so does a configured 0, so a slot can still be asked for.
int DecalsRendererScript::maxDecalsSlotsCount() const {
  const DB* dict = db.get() ? db.get() : DI::DependencyInjector::Resolve<DB>();
  const JSONDataHolder* holder = dict ? dict->dataHolder() : nullptr;
  return holder && holder->decals ? std::max(holder->decals->maxDecalsSlotsCount(), 1) : 1;
}

std::shared_ptr<eng::RenderTexture> DecalsRendererScript::renderTexture() const {
  return renderCamera ? renderCamera->targetTexture : nullptr;
}

void DecalsRendererScript::SetCameraActive(bool on) {
  if (renderCamera) renderCamera->gameObject()->SetActive(on);
}

// Null decals count as an empty record. Quads are reused by position and the surplus goes from the
// back: with five quads and three layers, 0 to 2 are bound again, then 4 and 3 are removed.
void DecalsRendererScript::SetupDecalsData(std::shared_ptr<DecalsData> decals) {
  currentDecalsData = decals ? std::move(decals) : std::make_shared<DecalsData>();
  const DecalsSlotData& slot = currentDecalsData->GetLastSelectedSlotSafe(maxDecalsSlotsCount());
  const DecalsSlotData::Layers layers = slot.layers();  // a copy: binding never changes the slot
  for (std::size_t i = 0; i < layers.size(); ++i) SetupDecal(layers[i], int(i));
  while (decalsInstances.size() > layers.size()) RemoveDecal(decalsInstances.back());
}

void DecalsRendererScript::SetupDecal(const std::shared_ptr<DecalData>& layer, int index) {
  if (index < 0) return;
  // Grows the list until the index exists: index 4 with two quads present makes three more. A
  // failed creation has to leave the loop, or it would never end.
  while (decalsInstances.size() <= std::size_t(index)) {
    auto instance = CreateNewDecalInstance();
    if (!instance) return;
    decalsInstances.push_back(instance);
    instance->index = int(decalsInstances.size()) - 1;
  }
  ApplyDecalData(decalsInstances[std::size_t(index)], layer);
}

// The new instance is not in the list yet and holds a default record; the caller inserts it and
// binds its layer.
std::shared_ptr<DecalEditorInstance> DecalsRendererScript::CreateNewDecalInstance() {
  if (!decalInstancePref || !editorDecalsParent) {
    eng::Log::Error("DecalsRendererScript: no layer template");
    return nullptr;
  }
  eng::GameObject* copy = gameObject()->world()->Instantiate(decalInstancePref.get(), editorDecalsParent.get());
  copy->SetActive(true);
  auto instance = std::make_shared<DecalEditorInstance>();
  instance->decalData = std::make_shared<DecalData>();
  instance->decalRenderer = copy->GetComponent<eng::MeshRenderer>();
  if (instance->decalRenderer) {
    // Each quad gets a material of its own; with the template's shared one, an image or tint set
    // on one layer would show on all.
    auto shared = instance->decalRenderer->sharedMaterial();
    instance->decalRenderer->SetSharedMaterial(shared ? std::make_shared<eng::Material>(*shared)
                                                      : std::make_shared<eng::Material>("Unlit/Transparent"));
    instance->decalRenderer->sharedMaterial()->SetMainTexture(blackTexture);
  }
  return instance;
}

// Marks the layer loaded because no image will follow; otherwise a bake would wait out its whole
// limit for it.
void DecalsRendererScript::ShowBlankImage(const std::shared_ptr<DecalEditorInstance>& instance) {
  instance->SetImage(blackTexture);
  instance->UpdateDecalPosition();
  instance->decalTextureIsLoaded = true;
}

void DecalsRendererScript::ApplyDecalData(const std::shared_ptr<DecalEditorInstance>& instance,
                                          const std::shared_ptr<DecalData>& layer) {
  if (!instance || !layer) return;
  instance->SetActive(true);
  instance->decalData = layer;
  // Numbers each binding so late answers can be told apart: bound to one record as 1 and then to
  // another as 2, the layer drops the image that comes back with 1.
  const int serial = ++instance->bindSerial;
  if (layer->reflected) instance->ShowReflectedCopy();
  else instance->HideReflectedCopy();
  // Cleared before the load starts, since a callback that ran at once would otherwise have its
  // true overwritten. If the load brings no texture, the flag stays false and a bake waits until
  // its limit.
  instance->decalTextureIsLoaded = false;
  const CustomizationItem* item = layer->customizationItem();
  const DB* dict = db.get() ? db.get() : DI::DependencyInjector::Resolve<DB>();
  if (item && dict) {
    // Held weakly so that a pending load does not keep a removed layer alive.
    std::weak_ptr<DecalEditorInstance> weak = instance;
    eng::Ref<DecalsRendererScript> self = this;
    LoaderHelper::LoadTextureAsyncFromWeb(
        dict->GetImageFullUrl(item->fullImagePath), resources::WeakObject(static_cast<const eng::Object*>(this)),
        [weak, self, serial](const std::string&, std::shared_ptr<eng::Texture2D> texture) {
          auto target = weak.lock();
          // A layer removed, or rebound to another record meanwhile, takes no late image.
          if (!self || !target || target->bindSerial != serial || !texture) return;
          // Clamping keeps filtering from mixing in pixels of the opposite edge at the quad's
          // border.
          texture->SetWrapMode(eng::TextureWrapMode::Clamp);
          target->SetImage(texture);
          target->UpdateDecalPosition();
          target->decalTextureIsLoaded = true;
        });
  } else {
    ShowBlankImage(instance);
  }
  // Placement and tint do not wait for the image.
  instance->SetPosition(layer->decalPosition.x, layer->decalPosition.y);
  instance->SetRotation(layer->decalRotation);
  instance->SetScale(layer->decalScale.x, layer->decalScale.y);
  instance->SetColor(layer->decalColor());
}

// The new default record lives on the instance only; `currentDecalsData` is not changed here.
std::shared_ptr<DecalEditorInstance> DecalsRendererScript::AddDecal() {
  auto instance = CreateNewDecalInstance();
  if (!instance) return nullptr;
  decalsInstances.push_back(instance);
  instance->index = int(decalsInstances.size()) - 1;
  ApplyDecalData(instance, std::make_shared<DecalData>());
  return instance;
}

void DecalsRendererScript::RemoveDecal(const std::shared_ptr<DecalEditorInstance>& given) {
  // Held here: the argument may be the list's own element, which the erase below destroys.
  const std::shared_ptr<DecalEditorInstance> instance = given;
  auto it = std::find(decalsInstances.begin(), decalsInstances.end(), instance);
  // A layer that is not on this rig, or was removed before, is ignored.
  if (it == decalsInstances.end()) return;
  decalsInstances.erase(it);
  if (instance->decalRenderer) DestroyObject(instance->decalRenderer->gameObject());
  if (instance->decalRenderer2) DestroyObject(instance->decalRenderer2->gameObject());
  if (RS::ResStorage()) RS::ResStorage()->ReleaseAllOwnerResourcesFromCache(resources::WeakObject(instance), false);
  // Closes the gap in the numbering: after removing index 1 of four, the former 2 and 3 become 1
  // and 2.
  UpdateDecalInstancesPositions();
}

void DecalsRendererScript::RemoveDecal(int index) {
  if (index < 0 || std::size_t(index) >= decalsInstances.size()) return;
  // Both quads go: a reflected copy left behind would still be drawn into the texture.
  RemoveDecal(std::shared_ptr<DecalEditorInstance>(decalsInstances[std::size_t(index)]));
}

// The index is written first so that the position update sees the new one.
void DecalsRendererScript::UpdateDecalInstancesPositions() {
  for (std::size_t i = 0; i < decalsInstances.size(); ++i) {
    decalsInstances[i]->index = int(i);
    decalsInstances[i]->UpdateDecalPosition();
  }
}

// The copy goes right behind its source: from position 2 it lands at 3. A source that is not on
// this rig puts it at the front. The record is cloned, so editing the copy leaves the source's
// record alone.
std::shared_ptr<DecalEditorInstance> DecalsRendererScript::CopyLayer(const std::shared_ptr<DecalEditorInstance>& source) {
  if (!source || !source->decalData) return nullptr;
  auto instance = CreateNewDecalInstance();
  if (!instance) return nullptr;
  auto it = std::find(decalsInstances.begin(), decalsInstances.end(), source);
  if (it == decalsInstances.end()) decalsInstances.insert(decalsInstances.begin(), instance);
  else decalsInstances.insert(it + 1, instance);
  ApplyDecalData(instance, source->decalData->Clone());
  return instance;
}

void DecalsRendererScript::MoveDecalOrder(const std::shared_ptr<DecalEditorInstance>& instance, int step) {
  if (std::find(decalsInstances.begin(), decalsInstances.end(), instance) == decalsInstances.end()) {
    eng::Log::Error("MoveDecalOrder: the layer is not on the renderer");
    return;
  }
  ExtensionsCommon::Move(decalsInstances, instance, step);
  // The stored indices are stale after the move until this renumbers them.
  UpdateDecalInstancesPositions();
}

// One rig serves one bake at a time: a second call before the first ends would bind the same quads
// again, and the first routine would switch the rig off under it.
void DecalsRendererScript::CreateDecalsTexture(std::shared_ptr<DecalsData> decals, bool destroyWhenDone,
                                               std::shared_ptr<CancellationTokenSource> cancellation,
                                               TextureCallback callback) {
  if (cancellation && cancellation->IsCancellationRequested()) {
    if (destroyWhenDone) DestroyObject(gameObject());
    return;
  }
  gameObject()->SetActive(true);
  SetCameraActive(true);
  SetupDecalsData(std::move(decals));
  TimeHelper::RunCoroutine(BakeRoutine(this, destroyWhenDone, std::move(cancellation), std::move(callback)));
}

// Draws nothing itself: it reads what the camera last drew, so a frame has to pass between
// changing the layers and calling this.
std::shared_ptr<eng::Texture2D> DecalsRendererScript::RenderDecals() {
  eng::RenderSystem* render = eng::RenderSystem::Current();
  auto target = renderTexture();
  if (!render || !target) return nullptr;
  auto texture = std::make_shared<eng::Texture2D>(kTextureSize, kTextureSize);
  if (!render->ReadPixels(*target, *texture)) {
    eng::Log::Error("DecalsRendererScript: the decal texture could not be read");
    return nullptr;
  }
  return texture;
}

// An empty list gives false, so a slot without layers bakes without waiting for images.
bool DecalsRendererScript::HasNotLoadedTexture() const {
  return std::any_of(decalsInstances.begin(), decalsInstances.end(),
                     [](const auto& i) { return !i->decalTextureIsLoaded; });
}

void DecalsRendererScript::OnDestroy() {
  if (auto* storage = RS::ResStorage()) {
    // The cast matches the owner given in ApplyDecalData, so this releases the images loaded for
    // the rig.
    storage->ReleaseAllOwnerResourcesFromCache(resources::WeakObject(static_cast<const eng::Object*>(this)), false);
    for (const auto& instance : decalsInstances)
      storage->ReleaseAllOwnerResourcesFromCache(resources::WeakObject(instance), false);
  }
}

}  // namespace game
