#include "game/ride/stand_ins/ride_services_stand_in.h"

#include "engine/audio/audio_source.h"
#include "game/core/dependency_injector.h"
#include "game/progress/tutorial_manager.h"

namespace game {

bool RecordingRideServices::IsTutorialModeActive() const {
  const TutorialManager* tutorial = DI::DependencyInjector::Resolve<TutorialManager>();
  return tutorial && tutorial->started() ? tutorial->IsTutorialModeActive() : tutorialModeActive;
}

void RecordingRideServices::TryLoadInterstitial(bool forced) {
  calls.push_back(std::string("AdsManager.TryLoadInterstitial ") + (forced ? "true" : "false"));
}

void RecordingRideServices::SendBattleConcedeRequest() { calls.push_back("battleConcedeRequest"); }

void RecordingRideServices::PlayOneShot(std::shared_ptr<eng::AudioClip> clip, const eng::Vector3& position,
                                        float volume) {
  calls.push_back("SoundManager.PlayOneShot");
  if (clip) eng::AudioSource::PlayClipAtPoint(std::move(clip), position, volume);
}

}  // namespace game
