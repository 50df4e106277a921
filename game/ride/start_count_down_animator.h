#pragma once
// The start countdown: the last `ticks` digits, one per second of game time, drawn by an off-screen
// stage (a camera on the layer "RenderToTexture" with a child "PosMarker" where a digit stands) into
// a raw image over the ride. The ride-mode controller calls InitStartCountDown when the ride enters
// its countdown; the callback runs exactly once, when the countdown has ended.
//
// `cd_gos` holds the digit templates in the order they are shown (the last entry is the last digit
// shown, "1"); with more ticks than entries the first entry stands for the extra seconds. A stage
// without digit templates (or without its stage) still waits its ticks and calls back once.
// The digit waits run in game time, so the countdown stops while the game is paused; the 0-tick
// callback runs 0.1 s of real time later. Main thread only.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class Camera;
class GameObject;
class RawImage;
}  // namespace eng

namespace game {

class StartCountDownAnimator : public eng::Component {
 public:
  /// Template of the off-screen stage: a camera drawing into a render texture and a child
  /// "PosMarker" where the digits appear.
  eng::Ref<eng::GameObject> cdRenderer;
  /// The raw image over the ride that shows the stage's picture.
  eng::Ref<eng::RawImage> renderTargetImage;
  /// Digit templates in the order they are shown.
  std::vector<eng::Ref<eng::GameObject>> cd_gos;

  template <class V>
  static void Fields(V& v) {
    v("cdRenderer", &StartCountDownAnimator::cdRenderer);
    v("renderTargetImage", &StartCountDownAnimator::renderTargetImage);
    v("cd_gos", &StartCountDownAnimator::cd_gos);
  }

  void OnEnable() override;
  void InitStartCountDown(int ticks, std::function<void()> callback);

  /// The digit template index shown now; -1 while none shows.
  int shownEntry() const { return shownEntry_; }
  /// Every digit template index shown since the component was made, in order.
  const std::vector<int>& shownEntries() const { return shown_; }

 private:
  eng::Routine CountDown(int ticks, std::function<void()> callback);
  void HideDigitTemplates();
  /// Draws the stage once and puts its picture on the raw image.
  void ShowStagePicture(eng::Camera* camera);

  int shownEntry_ = -1;
  std::vector<int> shown_;
};

}  // namespace game
