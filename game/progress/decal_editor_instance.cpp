/*
 * Turns edits of one decal layer into changes of its record and of up to two quads. Position,
 * rotation, scale and colour go into the record first, so they are kept even while no quad is
 * bound, and then to the main quad. The reflected copy follows the main quad with y, turn and z
 * scale negated, and the setters reach it only while the record is marked reflected. Relative
 * edits start from the record and pass through the absolute setters, so the same limits hold for
 * both. Images arrive later, through a callback that first checks they are still wanted.
 */
#include "game/progress/decal_editor_instance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/customization_item.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"

namespace game {

namespace {

constexpr float kHalf = DecalEditorInstance::MaxWidth * 0.5f;
constexpr float kRayLength = 200.0f;

// NaN is caught first because comparisons with it are false and std::clamp would hand it back. It
// becomes the centre, 0, while 12.5 becomes 10.
float ClampPosition(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kHalf, kHalf); }
float ClampScale(float v) {
  return std::isnan(v) ? DecalEditorInstance::MIN_DECAL_SCALE
                       : std::clamp(v, DecalEditorInstance::MIN_DECAL_SCALE, DecalEditorInstance::MAX_DECAL_SCALE);
}
std::string Text(const eng::Vector3& v) { return ExtensionsCommon::TryFormat("({0}, {1}, {2})", v.x, v.y, v.z); }

}  // namespace

// The spin is the right-hand factor, so it acts in the quad's own frame before the look rotation
// stands the quad up. Swapping the factors would spin it about the world's up axis instead.
eng::Quaternion DecalEditorInstance::QuadRotation(float degrees) {
  return eng::Quaternion::LookRotation(eng::Vector3::up, eng::Vector3::back) *
         eng::Quaternion::AngleAxis(degrees, eng::Vector3::up);
}

// Switches the main quad only. The copy is its sibling, not its child, and is switched by
// ShowReflectedCopy and HideReflectedCopy.
void DecalEditorInstance::SetActive(bool on) {
  if (decalRenderer) decalRenderer->gameObject()->SetActive(on);
}

void DecalEditorInstance::SetPosition(float x, float y) {
  x = ClampPosition(x);
  y = ClampPosition(y);
  decalData->decalPosition = {x, y};
  if (!decalRenderer) return;
  eng::Transform* t = decalRenderer->transform();
  // z carries the stacking depth, so it is read back and kept; another value would move the layer
  // out of its order.
  t->SetLocalPosition({x, y, t->localPosition().z});
  if (decalData->reflected && decalRenderer2) {
    UpdateReflectedLayerPosition();
    eng::Log::Info(ExtensionsCommon::TryFormat("pos={0}", Text({x, y, 0})));
    eng::Log::Info(ExtensionsCommon::TryFormat("decalRenderer.transform.localPosition ={0}", Text(t->localPosition())));
    eng::Log::Info(ExtensionsCommon::TryFormat("decalRenderer2.transform.localPosition ={0}",
                                               Text(decalRenderer2->transform()->localPosition())));
  }
}

void DecalEditorInstance::SetPositionFromScreenPoint(const eng::Ray& ray, const eng::Transform* carTransform) {
  const int mask = eng::Layers::Bit(eng::Layers::NameToLayer("DecalsEditor"));
  auto hit = eng::Physics::Raycast(ray, kRayLength, mask);
  if (!hit) return;
  // The position is taken from the mesh's texture coordinates, so a hit on another collider type,
  // or on one without a mesh, ends here before the record is touched.
  const auto* collider = dynamic_cast<const eng::MeshCollider*>(hit->collider());
  if (!collider || !collider->mesh()) return;
  // Stored in the car's own space, so the point stays on the same spot of the body when the car
  // moves or turns. Without a transform the previous point stays.
  if (carTransform) decalData->decalMeshPointPosition = carTransform->InverseTransformPoint(hit->point);
  const float u = std::clamp(hit->textureCoord2.x, 0.0f, 1.0f), v = std::clamp(hit->textureCoord2.y, 0.0f, 1.0f);
  // A coordinate of 0.75 gives 0.75 x 20 - 10 = 5. With u and v held to 0..1 the result stays
  // within -10..10, the range SetPosition clamps to.
  decalData->decalPosition = {u * MaxWidth - kHalf, v * MaxWidth - kHalf};
  if (!decalRenderer) return;
  eng::Transform* t = decalRenderer->transform();
  t->SetLocalPosition({decalData->decalPosition.x, decalData->decalPosition.y, t->localPosition().z});
  if (decalData->reflected && decalRenderer2) UpdateReflectedLayerPosition();
}

// Applies a changed index: only the depth is computed anew, x and y are read back from the quad.
void DecalEditorInstance::UpdateDecalPosition() {
  if (!decalRenderer) return;
  eng::Transform* t = decalRenderer->transform();
  const float depth = DepthOf(index);
  t->SetLocalPosition({t->localPosition().x, t->localPosition().y, depth});
  // Half a layer step nearer the camera. At index 5 the layer lies at 24.0, its copy at 23.9 and
  // the next layer at 23.8, so the copy covers its own layer but not the one above.
  if (decalData->reflected && decalRenderer2) PlaceReflectedCopy(depth - 0.1f);
}

void DecalEditorInstance::UpdateReflectedLayerPosition() {
  if (!decalRenderer2) return;
  PlaceReflectedCopy(decalRenderer2->transform()->localPosition().z);
}

// Needs both quads, and the main one already moved, since its position is read here. A main quad
// at (3, 4) puts the copy at (3, -4).
void DecalEditorInstance::PlaceReflectedCopy(float depth) {
  const eng::Vector3 main = decalRenderer->transform()->localPosition();
  decalRenderer2->transform()->SetLocalPosition({main.x, -main.y, depth});
}

void DecalEditorInstance::SetRotation(float degrees) {
  decalData->decalRotation = degrees;
  if (decalRenderer) decalRenderer->transform()->SetRotation(QuadRotation(degrees));
  // Reflection across the x axis reverses the sense of a turn, hence the negated angle.
  if (decalData->reflected && decalRenderer2) decalRenderer2->transform()->SetRotation(QuadRotation(-degrees));
}

void DecalEditorInstance::SetScale(float x, float y) {
  x = ClampScale(x);
  y = ClampScale(y);
  decalData->decalScale = {x, y};
  // The quad's height runs along its own z axis, so y goes into the z scale and the y scale stays
  // 1.
  if (decalRenderer) decalRenderer->transform()->SetLocalScale({x, 1, y});
  if (decalData->reflected && decalRenderer2) decalRenderer2->transform()->SetLocalScale({x, 1, -y});
  // The main quad has just been given a positive x scale; this puts the mirror sign back. Without
  // it, resizing a mirrored layer would show it unmirrored.
  UpdateScaleConsideringMirroring();
}

void DecalEditorInstance::AddScaleDelta(float delta, ScaleMode mode) {
  // Starts from the record, not from the quad, whose x scale is negative while mirrored. A width
  // of 2.9 plus 0.3 gives 3.2, which ends as 3.
  eng::Vector2 s = decalData->decalScale;
  if (mode == ScaleMode::X || mode == ScaleMode::XY) s.x += delta;
  if (mode == ScaleMode::Y || mode == ScaleMode::XY) s.y += delta;
  SetScale(ClampScale(s.x), ClampScale(s.y));
}

void DecalEditorInstance::UpdateScaleConsideringMirroring() {
  if (!decalRenderer) return;
  eng::Transform* t = decalRenderer->transform();
  eng::Vector3 s = t->localScale();
  // Taking the absolute value first makes the sign depend on the flag alone, so repeated calls do
  // not flip the quad back and forth.
  s.x = decalData->mirrored ? -std::fabs(s.x) : std::fabs(s.x);
  t->SetLocalScale(s);
  if (decalData->reflected && decalRenderer2) decalRenderer2->transform()->SetLocalScale({s.x, s.y, -s.z});
}

void DecalEditorInstance::ChangeMirrored() {
  decalData->mirrored = !decalData->mirrored;
  UpdateScaleConsideringMirroring();
}

// The copy is made once and then only hidden, so it can be out of date when shown again;
// ChangeReflected refreshes it. decalRenderer2 may still be null afterwards, which is why it is
// tested again.
void DecalEditorInstance::ShowReflectedCopy() {
  if (!decalRenderer) return;
  if (!decalRenderer2) {
    eng::GameObject* main = decalRenderer->gameObject();
    eng::GameObject* copy = main->world()->Instantiate(main, main->transform()->parent());
    copy->SetName(main->name() + " (reflected)");
    copy->transform()->SetPositionAndRotation(main->transform()->position(), main->transform()->rotation());
    decalRenderer2 = copy->GetComponent<eng::MeshRenderer>();
    if (decalRenderer2) {
      // Its own material: a tint or image set on the copy never reaches the main quad.
      if (auto shared = decalRenderer->sharedMaterial())
        decalRenderer2->SetSharedMaterial(std::make_shared<eng::Material>(*shared));
    }
  }
  if (decalRenderer2) decalRenderer2->gameObject()->SetActive(true);
}

void DecalEditorInstance::HideReflectedCopy() {
  if (decalRenderer2) decalRenderer2->gameObject()->SetActive(false);
}

void DecalEditorInstance::ChangeReflected() {
  decalData->reflected = !decalData->reflected;
  if (!decalData->reflected) {
    HideReflectedCopy();
    return;
  }
  ShowReflectedCopy();
  if (!decalRenderer2) return;
  // While the flag was off the setters skipped the copy, so its place, turn, colour and scale are
  // applied again from here on. UpdateDecalPosition reaches the copy only because the flag is
  // already true.
  UpdateDecalPosition();
  decalRenderer2->transform()->SetRotation(QuadRotation(-decalData->decalRotation));
  if (auto m = decalRenderer2->sharedMaterial()) m->SetColor(decalData->decalColor());
  const eng::Vector3 s = decalRenderer->transform()->localScale();
  decalRenderer2->transform()->SetLocalScale({s.x, s.y, -s.z});
}

void DecalEditorInstance::SetColor(const eng::Color& color) {
  // The record keeps the colour in bytes, while the materials get the value as passed.
  decalData->SetDecalColor(color);
  if (decalRenderer)
    if (auto m = decalRenderer->sharedMaterial()) m->SetColor(color);
  if (decalData->reflected && decalRenderer2)
    if (auto m = decalRenderer2->sharedMaterial()) m->SetColor(color);
}

void DecalEditorInstance::SetImage(const std::shared_ptr<eng::Texture2D>& image) {
  if (decalRenderer)
    if (auto m = decalRenderer->sharedMaterial()) m->SetMainTexture(image);
  if (decalData->reflected && decalRenderer2)
    if (auto m = decalRenderer2->sharedMaterial()) m->SetMainTexture(image);
}

void DecalEditorInstance::UpdateDecalVisual() {
  const CustomizationItem* item = decalData->customizationItem();
  if (!item) {
    eng::Log::Info("UpdateDecalVisual customizationItem = null!");
    return;
  }
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  // The callback holds a weak pointer, so it does not keep this instance alive. The serial is
  // copied at request time: if 4 was captured and bindSerial is 5 on arrival, the image is
  // dropped.
  std::weak_ptr<DecalEditorInstance> self = weak_from_this();
  const int serial = bindSerial;
  LoaderHelper::LoadTextureAsyncFromWeb(db->GetImageFullUrl(item->fullImagePath), resources::WeakObject(shared_from_this()),
                                        [self, serial](const std::string&, std::shared_ptr<eng::Texture2D> texture) {
                                          auto me = self.lock();
                                          if (!me || me->bindSerial != serial || !texture) return;
                                          texture->SetWrapMode(eng::TextureWrapMode::Clamp);
                                          // SetImage reads the reflected flag on arrival, so a
                                          // copy first shown during the download gets the image
                                          // too.
                                          me->SetImage(texture);
                                        });
}

// Because the record holds the clamped position, overshoot does not build up: from x = 9.5 a move
// of 1 ends at 10, and a move of -1 then gives 9.
void DecalEditorInstance::MoveDecal(float dx, float dy) {
  SetPosition(decalData->decalPosition.x + dx, decalData->decalPosition.y + dy);
}

// Angles add up without wrapping: 350 plus 20 is recorded as 370, which turns the quad like 10.
void DecalEditorInstance::RotateDecal(float degrees) { SetRotation(decalData->decalRotation + degrees); }

}  // namespace game
