/*
 * Builds chest models and a camera rig from primitive meshes, then animates a chest and shows its
 * picture in the UI. Registration comes first, so that SetupScript can find a model by path, place
 * it on the marker and keep its effects and animator components. PlayOpenChest and PlayIdleJump
 * then only change state on those components, and ChestModelAnimator::Update turns that state into
 * poses. LateUpdate draws the result and passes it on. The rig camera and the models must share
 * one layer, or the picture stays empty.
 */
#include "game/garage/chests/chest_animation_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "game/content/chest_type_meta.h"
#include "game/core/utils_common.h"

namespace game {
namespace {

int RenderLayer() { return eng::Layers::NameToLayer("RenderToTexture"); }

}  // namespace

// --- ChestModelAnimator ---------------------------------------------------------------------------

void ChestModelAnimator::SetTrigger(const std::string& name) {
  // Restarts the hop even if one is running; the next Update then places the body near its rest
  // height again.
  if (name == "idleJump") jumpTime_ = 0;
}

void ChestModelAnimator::SetBool(const std::string& name, bool value) {
  if (name == "openChest") open_ = value;
}

void ChestModelAnimator::Update() {
  const float dt = eng::Time::deltaTime();
  // The rest height is read once, before any hop has moved the body. Reading it during a hop would
  // make later hops start too high.
  if (body && !restKnown_) {
    bodyRestY_ = body->localPosition().y;
    restKnown_ = true;
  }
  if (jumpTime_ >= 0) {
    jumpTime_ += dt;
    // Capping t at 1 makes the last frame land on the rest height, since sin(pi) is about 0.
    // Halfway, at 0.225 s, t is 0.5 and the body is 0.35 m up.
    const float t = std::min(jumpTime_ / kJumpSeconds, 1.0f);
    if (body) {
      eng::Vector3 p = body->localPosition();
      p.y = bodyRestY_ + kJumpHeight * std::sin(std::numbers::pi_v<float> * t);
      body->SetLocalPosition(p);
    }
    if (t >= 1) jumpTime_ = -1;
  }
  // The lid moves linearly in lid_ and turns back from where it is if the flag changes midway. A
  // 0.035 s frame moves it by 0.1, so a full swing takes ten such frames.
  const float step = dt / kLidOpenSeconds;
  lid_ = std::clamp(lid_ + (open_ ? step : -step), 0.0f, 1.0f);
  if (lidHinge) {
    // Eased out: fast at first, settling open.
    const float eased = 1 - (1 - lid_) * (1 - lid_);
    // With lid_ at 0.5, eased is 0.75 and the hinge stands at -82.5 degrees.
    lidHinge->SetLocalEulerAngles({kLidOpenAngle * eased, 0, 0});
  }
}

// --- Chest3DObject --------------------------------------------------------------------------------

void Chest3DObject::SetEffectsActive(bool active) {
  for (const eng::Ref<eng::GameObject>& go : openChestEffects)
    if (go) go->SetActive(active);
}

// --- ChestAnimationRenderer -----------------------------------------------------------------------

void ChestAnimationRenderer::OnEnable() {
  cam = GetComponentInChildren<eng::Camera>(true);
  posMarker = UtilsCommon::FindChild(transform(), "PosMarker");
  UtilsCommon::SetLayerForObject(gameObject(), RenderLayer(), true);
}

void ChestAnimationRenderer::SetupScript(const ChestTypeMeta& chestType) {
  // Only the address is kept, so the chest type must outlive its use through this pointer.
  openedChestMeta = &chestType;
  try {
    eng::World& world = eng::World::current();
    eng::GameObject* model = world.GetTemplate(chestType.openingPrefabPath);
    // The throw is caught below, before the three references are assigned, so on a first setup
    // they stay empty and the play methods skip them.
    if (!model) throw std::runtime_error("no chest model at \"" + chestType.openingPrefabPath + "\"");
    eng::Transform* marker = posMarker ? posMarker.get() : transform();
    eng::GameObject* inst = world.Instantiate(model, marker->position(), marker->rotation());
    inst->transform()->SetParent(marker, true);
    // BuildChestModel sets no layer, and the rig's camera would not draw the model without this.
    UtilsCommon::SetLayerForObject(inst, RenderLayer(), true);
    chestInst = inst;
    chestScript = inst->GetComponent<Chest3DObject>();
    animator = inst->GetComponentInChildren<ChestModelAnimator>(true);
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
  }
}

void ChestAnimationRenderer::PlayOpenChest() {
  try {
    if (chestScript) chestScript->SetEffectsActive(true);
    // The lid starts 0.5 s after the effects and needs 0.35 s more, so it is fully open after
    // about 0.85 s.
    StartCoroutine(OpenLidLater());
  } catch (const std::exception& e) {
    eng::Log::Error(e.what());
  }
}

eng::Routine ChestAnimationRenderer::OpenLidLater() {
  co_await eng::WaitForSeconds{kOpenLidDelay};
  // Checked after the wait, because the reference may be empty by then or may never have been set.
  if (animator) animator->SetBool("openChest", true);
}

void ChestAnimationRenderer::PlayIdleJump() {
  if (animator) animator->SetTrigger("idleJump");
}

void ChestAnimationRenderer::LateUpdate() {
  // The camera draws into its render texture with every frame; its last picture goes to the image.
  if (!cam || !cam->targetTexture || !targetImage) return;
  eng::RenderSystem* render = eng::RenderSystem::Current();
  if (!render) return;
  if (!picture_) picture_ = std::make_shared<eng::Texture2D>(1, 1);
  // If drawing or reading fails, the image keeps the texture it had.
  if (!render->RenderCamera(*cam) || !render->ReadPixels(*cam->targetTexture, *picture_)) return;
  // The same texture is refilled each frame, so it is assigned only when the image holds another
  // one.
  if (targetImage->texture() != picture_) targetImage->SetTexture(picture_);
}

// --- templates ------------------------------------------------------------------------------------

namespace {

// Position is relative to the parent. Each part gets its own material, so its colour does not
// affect other parts.
eng::GameObject* Part(eng::Transform* parent, const char* name, std::shared_ptr<eng::Mesh> mesh, const eng::Color& colour,
                      const eng::Vector3& position, const char* shader = "Unlit/Color") {
  eng::GameObject* go = eng::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(position);
  go->AddComponent<eng::MeshFilter>()->mesh = std::move(mesh);
  auto material = std::make_shared<eng::Material>(shader);
  material->name = name;
  material->SetColor(colour);
  go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
  return go;
}

/// The colour of each chest kind's wood and of its metal bands (1 free .. 7 starter).
struct ChestColours {
  eng::Color wood, metal;
};
ChestColours ColoursOf(int kind) {
  switch (kind) {
    case 1: return {{0.2f, 0.6f, 0.9f}, {0.85f, 0.9f, 0.95f}};
    case 2: return {{0.85f, 0.3f, 0.25f}, {1.0f, 0.8f, 0.3f}};
    case 3: return {{0.5f, 0.55f, 0.62f}, {0.88f, 0.9f, 0.94f}};
    case 4: return {{0.62f, 0.4f, 0.18f}, {1.0f, 0.8f, 0.2f}};
    case 5: return {{0.35f, 0.35f, 0.45f}, {0.75f, 0.95f, 1.0f}};
    case 6: return {{0.5f, 0.2f, 0.65f}, {1.0f, 0.75f, 0.25f}};
    // Kind 7 is drawn with these colours, as is any number outside 1 to 6.
    default: return {{0.3f, 0.62f, 0.3f}, {0.95f, 0.9f, 0.6f}};
  }
}

// Alpha is kept and each channel is capped: 0.2 becomes 0.3, while 0.9 would give 1.175 and
// becomes 1.
eng::Color Lighter(const eng::Color& c) {
  return {std::min(1.0f, c.r * 1.25f + 0.05f), std::min(1.0f, c.g * 1.25f + 0.05f), std::min(1.0f, c.b * 1.25f + 0.05f), c.a};
}

eng::GameObject* BuildChestModel(int kind) {
  const ChestColours c = ColoursOf(kind);
  eng::GameObject* root = eng::GameObject::Create("chest_" + std::to_string(kind) + "_opening");
  auto* effects = root->AddComponent<Chest3DObject>();
  auto* anim = root->AddComponent<ChestModelAnimator>();
  // Base and hinge both hang under this object, so a hop carries the whole chest while the lid
  // turns separately.
  eng::GameObject* body = eng::GameObject::Create("Body", root->transform());
  anim->body = body->transform();
  // Front faces -z, towards the rig's camera. Base 1.3 x 0.75 x 0.9 m, the lid hinged at its back.
  Part(body->transform(), "Base", eng::ProceduralMesh::RoundedBox({1.3f, 0.75f, 0.9f}, 0.06f), c.wood, {0, 0.375f, 0});
  // The bands are 0.02 larger than the base in height and depth, so their faces stand out by 0.01
  // instead of coinciding with the wood.
  Part(body->transform(), "BandLeft", eng::ProceduralMesh::Box({0.12f, 0.77f, 0.92f}), c.metal, {-0.42f, 0.375f, 0});
  Part(body->transform(), "BandRight", eng::ProceduralMesh::Box({0.12f, 0.77f, 0.92f}), c.metal, {0.42f, 0.375f, 0});
  // Its top lies at 0.755, just above the base's 0.75, so it shows once the lid is open; a wooden
  // rim of 0.07 remains around it.
  Part(body->transform(), "Inside", eng::ProceduralMesh::Box({1.16f, 0.02f, 0.76f}), {1.0f, 0.85f, 0.35f},
       {0, 0.745f, 0}, "Unlit/Color");
  eng::GameObject* hinge = eng::GameObject::Create("LidHinge", body->transform());
  // The hinge sits on the top back edge, z = 0.9 / 2. Lid parts are therefore shifted by -0.45 to
  // lie centred over the base, and raised by 0.17, half the lid's height, to rest on it.
  hinge->transform()->SetLocalPosition({0, 0.75f, 0.45f});
  anim->lidHinge = hinge->transform();
  Part(hinge->transform(), "Lid", eng::ProceduralMesh::RoundedBox({1.34f, 0.34f, 0.94f}, 0.1f), Lighter(c.wood),
       {0, 0.17f, -0.45f});
  Part(hinge->transform(), "LidBandLeft", eng::ProceduralMesh::Box({0.12f, 0.36f, 0.96f}), Lighter(c.metal),
       {-0.42f, 0.17f, -0.45f});
  Part(hinge->transform(), "LidBandRight", eng::ProceduralMesh::Box({0.12f, 0.36f, 0.96f}), Lighter(c.metal),
       {0.42f, 0.17f, -0.45f});
  // Hangs on the hinge so that it moves with the lid; when shut it spans 0.62 to 0.88 in height,
  // across the seam at 0.75.
  Part(hinge->transform(), "Lock", eng::ProceduralMesh::RoundedBox({0.22f, 0.26f, 0.08f}, 0.03f), c.metal, {0, 0.0f, -0.93f});
  // The open effect: a column of light rising from the open chest.
  eng::GameObject* glow = Part(body->transform(), "OpenGlow", eng::ProceduralMesh::Cylinder(0.4f, 0.9f, 24),
                               {1.0f, 0.95f, 0.65f}, {0, 1.2f, 0});
  effects->openChestEffects = {glow};
  glow->SetActive(false);
  return root;
}

eng::GameObject* BuildRig() {
  const int layer = RenderLayer();
  eng::GameObject* root = eng::GameObject::Create("ChestRenderer");
  root->AddComponent<ChestAnimationRenderer>();
  eng::GameObject* camGo = eng::GameObject::Create("ChestCamera", root->transform());
  auto* camera = camGo->AddComponent<eng::Camera>();
  // Limits the camera to the chest's layer, keeping the rest of the scene out of the picture.
  camera->cullingMask = eng::Layers::Bit(layer);
  camera->clearFlags = eng::CameraClearFlags::SolidColor;
  // Zero alpha leaves the area around the chest transparent in the render texture.
  camera->backgroundColor = eng::Color(0, 0, 0, 0);
  camera->fieldOfView = 32;
  camera->targetTexture =
      std::make_shared<eng::RenderTexture>(ChestAnimationRenderer::kPictureSize, ChestAnimationRenderer::kPictureSize);
  // The camera looks down by about 17.5 degrees at the height where base and lid meet.
  const eng::Vector3 eye(0, 2.2f, -4.6f), target(0, 0.75f, 0);
  camGo->transform()->SetLocalPosition(eye);
  camGo->transform()->SetForward(target - eye);
  eng::GameObject* marker = eng::GameObject::Create("PosMarker", root->transform());
  // The turn passes to the model through the marker's rotation, so a side shows as well as the
  // front.
  marker->transform()->SetLocalEulerAngles({0, -18, 0});
  UtilsCommon::SetLayerForObject(root, layer, true);
  return root;
}

}  // namespace

void RegisterChestModelTemplates(eng::World& world) {
  for (int kind = 1; kind <= 7; ++kind) {
    const std::string path = "GUI/ChestOpening/chest_" + std::to_string(kind) + "_opening";
    // An existing template is kept, so repeated calls are harmless. The kind is captured by value,
    // giving each builder its own number after the loop moves on.
    if (!world.HasTemplate(path)) world.RegisterTemplate(path, [kind] { return BuildChestModel(kind); });
  }
  if (!world.HasTemplate(kChestRendererTemplatePath)) world.RegisterTemplate(kChestRendererTemplatePath, [] { return BuildRig(); });
}

}  // namespace game

KV_COMPONENT(game::ChestModelAnimator, "ChestModelAnimator");
KV_COMPONENT(game::Chest3DObject, "Chest3DObject");
KV_COMPONENT(game::ChestAnimationRenderer, "ChestAnimationRenderer");
