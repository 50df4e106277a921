#include "game/app/music_manager.h"

#include <algorithm>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/app/garage_state.h"
#include "game/app/ride_state.h"
#include "game/core/states/states.h"

namespace game {
namespace {

// Needs a count of at least 1, since the range 0..count-1 is invalid for 0; callers rule out empty
// lists first. The generator is seeded once and shared by music and button clicks.
int UniformPick(int count) {
  static std::mt19937 rng{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, count - 1)(rng);
}

}  // namespace

void MusicManager::Start() {
  DI::DependencyInjector::MakeDependenciesInjected(this);
  States::onEnterToNewState().Remove(this, &MusicManager::OnEnterToNewState);
  States::onEnterToNewState().Add(this, &MusicManager::OnEnterToNewState);
  audioSource_ = GetComponent<eng::AudioSource>();
  if (audioSource_) audioSource_->SetIgnoreListenerVolume(true);
  if (m_settingsManager) {
    SetMusicVolume(m_settingsManager->musicVolume().GetValue());
    // OnDestroy leaves this link in place, so the lambda holds a Ref and does nothing once the
    // component is gone.
    eng::Ref<MusicManager> self(this);
    SettingsManager::links().setMusicVolume = [self](float v) {
      if (MusicManager* m = self.get()) m->SetMusicVolume(v);
    };
  }
}

void MusicManager::OnDestroy() { States::onEnterToNewState().Remove(this, &MusicManager::OnEnterToNewState); }

void MusicManager::SetMusicVolume(float volume) {
  // The field starts at 0, so a saved volume of 0 returns here without touching the source;
  // PlayRoutine sets the source's volume again before each track.
  if (volume == m_musicVolume) return;
  m_musicVolume = volume;
  if (audioSource_) audioSource_->SetVolume(std::clamp(volume, 0.0f, 1.0f));
}

void MusicManager::SetIsMusicOn(bool on) {
  if (on) {
    // Switching on at 0.4 keeps 0.4. The level before switching off is not remembered, so 0.4,
    // off, on ends at 1.
    if (m_musicVolume == 0) SetMusicVolume(1);
  } else {
    SetMusicVolume(0);
  }
}

void MusicManager::OnEnterToNewState(BaseState* newState) {
  if (newState != lastState_.get()) {
    if (audioSource_ && audioSource_->isPlaying()) audioSource_->Stop();
    if (dynamic_cast<GarageState*>(newState)) StartPlaylist(garagePlayList);
    else if (dynamic_cast<RideState*>(newState)) StartPlaylist(ridePlayList);
  }
  lastState_ = newState;
}

void MusicManager::StartPlaylist(const std::vector<std::string>& list) {
  // Lists are told apart by address, not content. Coming back to the same list leaves its
  // coroutine running.
  if (&list == currentPlayList_) return;
  currentPlayList_ = &list;
  // Two coroutines would overwrite each other's currentMusicTrack_ and lastLoadedAudioClip_.
  StopAllCoroutines();
  StartCoroutine(PlayRoutine());
}

std::string MusicManager::NextTrack() {
  const auto& list = *currentPlayList_;
  int count = int(list.size());
  int index = std::clamp(pickIndex ? pickIndex(count) : UniformPick(count), 0, count - 1);
  if (count < 2 || list[index] != currentMusicTrack_) return list[index];
  // Steps to the following entry, wrapping round: with 3 tracks, repeating index 2 gives (2 + 1) %
  // 3 = 0. The entry after the last played track is therefore likelier, 2 in 3 against 1 in 3 for
  // a uniform pick.
  return list[(index + 1) % count];
}

eng::Routine MusicManager::PlayRoutine() {
  co_await eng::NextFrame{};
  if (!currentPlayList_ || currentPlayList_->empty()) co_return;
  for (;;) {
    currentMusicTrack_ = NextTrack();
    // Cleared before the request, because a bundle already in memory calls back within the call
    // and clearing later would wipe its clip.
    lastLoadedAudioClip_ = nullptr;
    const std::string track = currentMusicTrack_;
    if (m_assetBundlesLoader) {
      eng::Ref<MusicManager> self(this);
      m_assetBundlesLoader->LoadAssetFromBundles<eng::AudioClip>(
          track, [self](std::shared_ptr<eng::AudioClip> clip) {
            MusicManager* m = self.get();
            if (!m || !clip) return;
            eng::Log::Info("clip name=" + clip->name() + ", currentMusicTrack=" + m->currentMusicTrack_);
            // Drops a clip that arrives for a track no longer current, as when StartPlaylist
            // stopped the coroutine that asked while the loader's download went on.
            if (clip->name() == m->currentMusicTrack_) m->lastLoadedAudioClip_ = clip;
          });
    }
    while (!lastLoadedAudioClip_) co_await eng::NextFrame{};
    std::shared_ptr<eng::AudioClip> clip = lastLoadedAudioClip_;
    if (audioSource_) {
      audioSource_->SetClip(clip);
      audioSource_->SetVolume(std::clamp(m_musicVolume, 0.0f, 1.0f));
      audioSource_->Play();
    }
    if (m_assetBundlesLoader) m_assetBundlesLoader->UnloadAssetBundle(track, false);
    co_await eng::WaitForSecondsRealtime{static_cast<float>(clip->length()) + 0.1f};
  }
}

}  // namespace game
