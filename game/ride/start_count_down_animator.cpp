/*
 * Runs the start countdown as a coroutine around an off-screen stage. CountDown instantiates the
 * stage once, then for each second places a copy of a digit template at the marker, renders the
 * stage and reads the pixels back into a texture for the raw image. With no ticks the coroutine is
 * skipped for a delayed callback. Digits, stage or image may be missing; the waits still run.
 */
#include "game/ride/start_count_down_animator.h"

#include <algorithm>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/ui/raw_image.h"
#include "game/core/time_helper.h"
#include "engine/core/type_registry.h"
#include "game/core/utils_common.h"

KV_COMPONENT(game::StartCountDownAnimator, "StartCountDownAnimator");

namespace game {
namespace {

/// Far from every track, so nothing of the ride stands in the stage's view.
const eng::Vector3 kStagePosition(10, -200, 20);

int StageLayer() { return eng::Layers::NameToLayer("RenderToTexture"); }

}  // namespace

void StartCountDownAnimator::OnEnable() { HideDigitTemplates(); }

void StartCountDownAnimator::HideDigitTemplates() {
  for (const auto& digit : cd_gos)
    if (eng::GameObject* go = digit.get()) go->SetActive(false);
}

void StartCountDownAnimator::InitStartCountDown(int ticks, std::function<void()> callback) {
  HideDigitTemplates();
  if (ticks <= 0) {
    // The lambda owns the callback and does not touch the component, so it does not depend on the
    // component still existing.
    TimeHelper::AddCallback(0.1f, [callback = std::move(callback)] { eng::SafeCall(callback); });
    return;
  }
  StartCoroutine(CountDown(ticks, std::move(callback)));
}

eng::Routine StartCountDownAnimator::CountDown(int ticks, std::function<void()> callback) {
  eng::World& world = eng::World::current();
  // Used again after each one-second wait, so both are held as Ref rather than as raw pointers:
  // the objects can be destroyed in between.
  eng::Ref<eng::Transform> marker;
  eng::Ref<eng::Camera> camera;
  if (eng::GameObject* stageTemplate = cdRenderer.get()) {
    // The stage stays where it is made and goes with the ride scene.
    eng::GameObject* stage = world.Instantiate(stageTemplate, kStagePosition, eng::Quaternion::identity);
    stage->SetActive(true);
    UtilsCommon::SetLayerForObject(stage, StageLayer(), true);
    marker = eng::Ref<eng::Transform>(UtilsCommon::FindChild(stage->transform(), "PosMarker"));
    camera = eng::Ref<eng::Camera>(stage->GetComponentInChildren<eng::Camera>(true));
    if (camera) {
      // Drawn only when a digit changes, into a texture of its own.
      camera->SetEnabled(false);
      // The copied camera would otherwise draw into the texture it shares with the template; the
      // new one keeps the size.
      if (camera->targetTexture)
        camera->targetTexture = std::make_shared<eng::RenderTexture>(camera->targetTexture->width(),
                                                                     camera->targetTexture->height());
    }
  } else {
    eng::Log::Error("StartCountDownAnimator: no countdown stage; the countdown shows nothing");
  }
  if (eng::RawImage* image = renderTargetImage.get()) image->gameObject()->SetActive(true);
  const int entries = int(cd_gos.size());
  // With 3 templates and 5 ticks, i runs from -2 to 2 and the clamp shows entries 0, 0, 0, 1, 2;
  // with 2 ticks it shows 1 and 2.
  for (int i = entries - ticks; i < entries; ++i) {
    // An empty list has no element even at the clamped index 0, so the count is tested before
    // indexing.
    eng::GameObject* digitTemplate = entries > 0 ? cd_gos[std::size_t(std::max(i, 0))].get() : nullptr;
    eng::Ref<eng::GameObject> digit;
    if (digitTemplate && marker) {
      digit = eng::Ref<eng::GameObject>(world.Instantiate(digitTemplate, marker->position(), marker->rotation()));
      digit->transform()->SetParent(marker.get(), true);
      digit->SetActive(true);
      UtilsCommon::SetLayerForObject(digit.get(), StageLayer(), true);
      shownEntry_ = std::max(i, 0);
      shown_.push_back(shownEntry_);
      ShowStagePicture(camera.get());
    }
    co_await eng::WaitForSeconds{1.0f};
    // False when no digit was made this second, or when it went away during the wait.
    if (digit) {
      digit->SetActive(false);  // out of the next digit's picture before it is gone
      world.Destroy(digit.get());
    }
    shownEntry_ = -1;
  }
  if (eng::RawImage* image = renderTargetImage.get()) image->gameObject()->SetActive(false);
  eng::SafeCall(callback);
}

void StartCountDownAnimator::ShowStagePicture(eng::Camera* camera) {
  eng::RawImage* image = renderTargetImage.get();
  eng::RenderSystem* render = eng::RenderSystem::Current();
  // A step that cannot be done leaves the image's previous picture in place, and the countdown
  // goes on.
  if (!camera || !image || !render || !camera->targetTexture) return;
  if (!render->RenderCamera(*camera)) return;
  auto picture = std::make_shared<eng::Texture2D>(1, 1);
  if (!render->ReadPixels(*camera->targetTexture, *picture)) return;
  image->SetTexture(std::move(picture));
}

}  // namespace game
