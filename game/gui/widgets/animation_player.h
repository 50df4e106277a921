#pragma once
// Sprite-frame animations. `AnimationHolder` carries the frames and the delay between them;
// `AnimationPlayer` clones a holder template once under its own object and plays the frames on an
// image, once with a callback (`PlayAnimation`) or looping. Frame delays are game seconds (they
// stand still while the game is paused). A looping player without frames waits a delay per turn
// and shows nothing. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

namespace game {

class AnimationHolder : public eng::Component {
 public:
  std::vector<std::shared_ptr<eng::Sprite>> sprites;
  /// Seconds each frame stays.
  float frameDelay = 0.1f;

  template <class V>
  static void Fields(V& v) {
    v("frameDelay", &AnimationHolder::frameDelay);
  }
};

class AnimationPlayer : public eng::Component {
 public:
  eng::Ref<eng::GameObject> animationHolderTemplate;
  bool playOnAwake = false;
  bool loop = false;
  eng::Ref<eng::Image> defaultTargetAnimationImage;
  /// The holder of the clone made by Init.
  eng::Ref<AnimationHolder> animationHolderInst;
  bool initialized = false;

  /// Clones the holder template under this object (once).
  void Init();
  /// Shows each frame on the image for the holder's delay, then calls back (at once without frames).
  void PlayAnimation(eng::Image* image, std::function<void()> callback);

  void OnEnable() override;

  template <class V>
  static void Fields(V& v) {
    v("animationHolderTemplate", &AnimationPlayer::animationHolderTemplate);
    v("playOnAwake", &AnimationPlayer::playOnAwake);
    v("loop", &AnimationPlayer::loop);
    v("defaultTargetAnimationImage", &AnimationPlayer::defaultTargetAnimationImage);
  }

 private:
  eng::Routine PlayOnce(eng::Ref<eng::Image> image, std::function<void()> callback);
  eng::Routine PlayLoop(eng::Ref<eng::Image> image);
};

}  // namespace game
