#pragma once
// Background music by app state: the garage playlist in garage states, the ride playlist in ride
// states. Tracks come one by one from asset bundles named like the track (the clip inside has
// the same name); only one music bundle is held at a time, unloaded (keeping the clip) as soon as
// its clip plays. The next track is picked at random, never the one just played in a list of two
// or more; after each track the routine waits the clip's length plus 0.1 s of real time.
//
// The music source ignores the listener volume: the music volume (0..1) drives it alone. A state
// without a playlist stops the current track only; the routine keeps its timing. A track that
// cannot be loaded leaves the routine waiting until the other playlist starts.
//
// A component of the start-up scene, kept for the whole run; main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/content/asset_bundles_loader.h"
#include "game/core/dependency_injector.h"
#include "game/core/settings_manager.h"
#include "game/core/sound_manager.h"

namespace game {

/// Music clips are read out of their bundles as streamed clips that no longer need the bundle.
template <>
struct BundleAssetReader<eng::AudioClip> {
  static std::shared_ptr<eng::AudioClip> Read(eng::AssetBundle& bundle, const std::string& assetName) {
    return eng::AudioClips::FromBundle(bundle, assetName, eng::AudioClipLoadType::Streaming);
  }
};

class BaseState;

class MusicManager : public eng::Component {
 public:
  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<AssetBundlesLoader> m_assetBundlesLoader;
  std::vector<std::string> garagePlayList;
  std::vector<std::string> ridePlayList;
  /// Picks an index in 0..count-1 (uniform by default; tests script it).
  std::function<int(int count)> pickIndex;

  template <class V>
  static void Fields(V& v) {
    v("m_settingsManager", &MusicManager::m_settingsManager);
    v("m_assetBundlesLoader", &MusicManager::m_assetBundlesLoader);
  }

  /// The volume in effect, 0..1.
  float musicVolume() const { return m_musicVolume; }
  void SetMusicVolume(float volume);
  bool isMusicOn() const { return m_musicVolume > 0; }
  void SetIsMusicOn(bool on);
  void SwitchMusicOnOff() { SetIsMusicOn(!isMusicOn()); }

  void OnEnterToNewState(BaseState* newState);

  const std::vector<std::string>* currentPlayList() const { return currentPlayList_; }
  const std::string& currentMusicTrack() const { return currentMusicTrack_; }
  eng::AudioSource* audioSource() const { return audioSource_.get(); }

  void Start() override;
  void OnDestroy() override;

 private:
  void StartPlaylist(const std::vector<std::string>& list);
  eng::Routine PlayRoutine();
  std::string NextTrack();

  const std::vector<std::string>* currentPlayList_ = nullptr;
  std::string currentMusicTrack_;
  eng::Ref<eng::AudioSource> audioSource_;
  eng::Ref<BaseState> lastState_;
  std::shared_ptr<eng::AudioClip> lastLoadedAudioClip_;
  float m_musicVolume = 0;
};

}  // namespace game
