#pragma once
// The recording stand-in of the other services the ride calls (the tutorial, ads, the battle
// concede and the one-shot sounds) while the game's are not installed; every call is recorded as a
// line. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "game/ride/ride_neighbours.h"

namespace game {

class RecordingRideServices final : public IRideServices {
 public:
  std::vector<std::string> calls;
  /// Answers while no tutorial manager has started; a started one answers itself.
  bool tutorialModeActive = false;

  bool IsTutorialModeActive() const override;
  void TryLoadInterstitial(bool forced) override;
  void SendBattleConcedeRequest() override;
  /// Records "SoundManager.PlayOneShot" and plays the clip through the engine's audio.
  void PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position, float volume) override;
};

}  // namespace game
