/*
 * Assembles the countdown's object tree in code, with no asset loaded. SegmentBox lays out one
 * segment flat, and DigitMesh turns a digit's segments into a two-material mesh. BuildStage makes
 * the camera with its render texture. BuildStartCountDown joins these under one root and passes
 * the stage, the digits and the raw image to the animator through its fields. Nothing here starts
 * the countdown or sets the image's texture; the tree is returned switched off.
 */
#include "game/ride/count_down_stage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "game/content/track/mesh_builder.h"
#include "game/ride/start_count_down_animator.h"

namespace game {
namespace {

using eng::Vector3;

// Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
enum Segment { A, B, C, D, E, F, G };

/// The lit segments of the digits 1..5.
const std::array<std::vector<Segment>, 6> kDigitSegments = {{
    {},
    {B, C},
    {A, B, G, E, D},
    {A, B, G, C, D},
    {F, G, B, C},
    {A, F, G, C, D},
}};

// kThickness is the stroke width in the digit's plane; kDepth is the block's extent along z.
constexpr float kHeight = 2.0f, kWidth = 1.15f, kThickness = 0.3f, kDepth = 0.35f;
/// The stage camera's distance from the marker, m.
constexpr float kCameraDistance = 6.0f;
/// Canvas units per side of the picture on screen (1080 units high).
constexpr float kImageSize = 420.0f;
/// The canvas units of the ride's screens.
const eng::Vector2 kReferenceResolution(1920, 1080);
/// Above the ride's screens.
constexpr int kCanvasSortingOrder = 50;

/// Centre and size of a segment in the digit's plane (x right, y up, centred on the digit).
std::pair<eng::Vector2, eng::Vector2> SegmentBox(Segment s) {
  const float hw = kWidth / 2, hh = kHeight / 2;
  // An upright is 1 + 0.15 = 1.15 long around y = 0.5 or -0.5. The upper one runs from -0.075 to
  // 1.075, so it overlaps the middle and top bars and leaves no gap at the joints.
  const eng::Vector2 across(kWidth, kThickness), down(kThickness, hh + kThickness / 2);
  switch (s) {
    case A: return {{0, hh - kThickness / 2}, across};
    case G: return {{0, 0}, across};
    case D: return {{0, -hh + kThickness / 2}, across};
    case B: return {{hw - kThickness / 2, hh / 2}, down};
    case C: return {{hw - kThickness / 2, -hh / 2}, down};
    case E: return {{-hw + kThickness / 2, -hh / 2}, down};
    case F: return {{-hw + kThickness / 2, hh / 2}, down};
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return {};
}

/// A digit's figure: a darker block per segment with a bright face towards the camera (-z).
std::shared_ptr<eng::Mesh> DigitMesh(int digit) {
  // `digit` indexes a table of six entries without a check, so it must be 0 to 5; 0 gives no
  // segments.
  MeshBuilder mb;
  for (const char* material : {"block", "face"}) {
    // Blocks come first and faces second, the same order as the renderer's material list in
    // BuildStartCountDown. Change both together.
    mb.UseMaterial(material);
    const bool face = std::string(material) == "face";
    for (Segment s : kDigitSegments[std::size_t(digit)]) {
      auto [centre, size] = SegmentBox(s);
      const float inset = face ? 0.07f : 0.0f;
      const Vector3 boxSize(size.x - 2 * inset, size.y - 2 * inset, face ? 0.04f : kDepth);
      // The block's front is at z = -0.175. A face 0.04 thick centred at -0.195 rests its back
      // exactly there and stands out to -0.215, so the two surfaces do not share a visible plane.
      const float z = face ? -kDepth / 2 - 0.02f : 0.0f;
      mb.Append(*eng::ProceduralMesh::RoundedBox(boxSize, face ? 0.05f : 0.1f, 2),
                eng::Matrix4x4::Translate(Vector3(centre.x, centre.y, z)));
    }
  }
  return mb.Build("CountDownDigit_" + std::to_string(digit));
}

// An unlit colour does not depend on lights, and the stage creates none.
std::shared_ptr<eng::Material> Unlit(const eng::Color& c) {
  auto m = std::make_shared<eng::Material>("Unlit/Color");
  m->SetColor("_Color", c);
  return m;
}

eng::GameObject* BuildStage(eng::Transform* parent) {
  eng::GameObject* stage = eng::GameObject::Create("CountDownStage", parent);
  eng::GameObject* camGo = eng::GameObject::Create("CountDownCamera", stage->transform());
  auto* cam = camGo->AddComponent<eng::Camera>();
  // Whatever is to appear in the picture must be on this layer.
  cam->cullingMask = eng::Layers::Bit(eng::Layers::NameToLayer("RenderToTexture"));
  cam->clearFlags = eng::CameraClearFlags::SolidColor;
  // Alpha 0 keeps the area around the digit transparent in the texture.
  cam->backgroundColor = eng::Color(0, 0, 0, 0);
  // At 6 m, 30 degrees span 2 * 6 * tan 15° ≈ 3.2 m, so a digit 2 m high fills about 62 % of the
  // picture.
  cam->fieldOfView = 30;
  cam->targetTexture = std::make_shared<eng::RenderTexture>(kCountDownPictureSize, kCountDownPictureSize);
  camGo->transform()->SetLocalPosition(Vector3(0, 0, -kCameraDistance));
  eng::GameObject::Create("PosMarker", stage->transform());
  stage->SetActive(false);
  return stage;
}

}  // namespace

eng::GameObject* BuildStartCountDown(eng::Transform* parent) {
  eng::GameObject* countDown = eng::GameObject::Create("StartCountDown", parent);
  auto* animator = countDown->AddComponent<StartCountDownAnimator>();
  animator->cdRenderer = eng::Ref<eng::GameObject>(BuildStage(countDown->transform()));

  const std::vector<std::shared_ptr<eng::Material>> materials{Unlit(eng::Color(0.75f, 0.32f, 0.02f)),
                                                              Unlit(eng::Color(1.0f, 0.82f, 0.18f))};
  // Filled from 5 down, so cd_gos[0] is digit 5 and cd_gos[4] is digit 1.
  for (int digit = 5; digit >= 1; --digit) {
    eng::GameObject* go = eng::GameObject::Create("Digit_" + std::to_string(digit), countDown->transform());
    go->AddComponent<eng::MeshFilter>()->mesh = DigitMesh(digit);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterials(materials);
    go->SetActive(false);
    animator->cd_gos.emplace_back(go);
  }

  // Created with a RectTransform in place of the plain transform; the unchecked cast of the
  // image's transform below relies on the same choice.
  eng::GameObject* canvasGo = eng::World::current().CreateGameObject<eng::RectTransform>("CountDownCanvas", countDown->transform());
  auto* canvas = canvasGo->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kCanvasSortingOrder;
  canvasGo->AddComponent<eng::CanvasScaler>()->referenceResolution = kReferenceResolution;
  eng::GameObject* imageGo = eng::World::current().CreateGameObject<eng::RectTransform>("CountDownImage", canvasGo->transform());
  auto* box = static_cast<eng::RectTransform*>(imageGo->transform());
  // With both anchors on the centre point the size delta is the full size: 420 of 1080 units,
  // about 39 % of the reference height.
  box->SetAnchors({.5f, .5f}, {.5f, .5f});
  box->SetSizeDelta({kImageSize, kImageSize});
  auto* image = box->gameObject()->AddComponent<eng::RawImage>();
  // The picture must not catch input meant for the screens under it.
  image->raycastTarget = false;
  box->gameObject()->SetActive(false);
  animator->renderTargetImage = eng::Ref<eng::RawImage>(image);

  // The stage, digits and image are also inactive by themselves, so switching on this root alone
  // shows none of them.
  countDown->SetActive(false);
  return countDown;
}

}  // namespace game
