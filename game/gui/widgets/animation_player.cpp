/*
 * Playback starts either from OnEnable, when playOnAwake is set, or from a PlayAnimation call.
 * Both first run Init so that the holder clone exists, then start a coroutine that reads the
 * frames and the delay from that clone. The coroutines test the image and the holder again on
 * every turn, because either can change during a wait.
 */
#include "game/gui/widgets/animation_player.h"

#include "engine/core/game_object.h"
#include "engine/core/safe_call.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {

void AnimationPlayer::Init() {
  // The flag is set before the template check, so a template assigned after the first call is not
  // cloned.
  if (initialized) return;
  initialized = true;
  if (!animationHolderTemplate) return;
  eng::GameObject* clone = eng::World::current().Instantiate(animationHolderTemplate.get(), transform());
  animationHolderInst = clone->GetComponent<AnimationHolder>();
}

void AnimationPlayer::PlayAnimation(eng::Image* image, std::function<void()> callback) {
  Init();
  StartCoroutine(PlayOnce(image, std::move(callback)));
}

void AnimationPlayer::OnEnable() {
  Init();
  if (!playOnAwake) return;
  if (loop) StartCoroutine(PlayLoop(defaultTargetAnimationImage));
  else StartCoroutine(PlayOnce(defaultTargetAnimationImage, nullptr));
}

eng::Routine AnimationPlayer::PlayOnce(eng::Ref<eng::Image> image, std::function<void()> callback) {
  // Without a holder the loop ends at once and the callback step is still reached.
  for (std::size_t frame = 0; animationHolderInst && frame < animationHolderInst->sprites.size(); ++frame) {
    if (image) image->sprite = animationHolderInst->sprites[frame];
    co_await eng::WaitForSeconds{animationHolderInst->frameDelay};
  }
  eng::SafeCall(callback);
}

eng::Routine AnimationPlayer::PlayLoop(eng::Ref<eng::Image> image) {
  std::size_t frame = 0;
  for (;;) {
    if (!animationHolderInst) co_return;
    const auto& sprites = animationHolderInst->sprites;
    if (!sprites.empty()) {
      // The list may have become shorter during the wait, so the index is checked before use.
      if (frame >= sprites.size()) frame = 0;
      if (image) image->sprite = sprites[frame];
      frame = (frame + 1) % sprites.size();
    }
    co_await eng::WaitForSeconds{animationHolderInst->frameDelay};
  }
}

}  // namespace game

KV_COMPONENT(game::AnimationHolder, "AnimationHolder");
KV_COMPONENT(game::AnimationPlayer, "AnimationPlayer");
