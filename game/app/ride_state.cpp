#include "game/app/ride_state.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "game/app/app_neighbours.h"
#include "game/app/garage_state.h"
#include "game/core/states/assets_from_server.h"
#include "game/core/states/states.h"
#include "game/core/time_helper.h"

namespace game {
namespace {

const TrackMeta* SelectedTrack(const DB* db) {
  return db ? db->GetTrackById(AppNeighbours::gameDirector().lastSelectedTrackId()) : nullptr;
}

}  // namespace

bool RideState::isLoadingAssetsFromServer() { return AssetsFromServer::loading(); }
void RideState::SetIsLoadingAssetsFromServer(bool loading) { AssetsFromServer::SetLoading(loading); }

void RideState::OnEnter() {
  BaseState::OnEnter();
  StartCoroutine(LoadRideScenes());
  AssetsFromServer::SetLoading(false);
}

void RideState::OnDisable() { AssetsFromServer::SetLoading(false); }

eng::Routine RideState::LoadRideScenes() {
  co_await eng::NextFrame{};
  co_await eng::NextFrame{};
  int trackId = AppNeighbours::gameDirector().lastSelectedTrackId();
  eng::Log::Info("LoadScene trackId=" + std::to_string(trackId));
  const TrackMeta* track = SelectedTrack(db.get());
  if (!track) {
    // Nothing to load: back to the garage, outside this frame's state change.
    eng::Log::Error("RideState: no track with id " + std::to_string(trackId) + " in the dictionary");
    States::HideLoadingScreen();
    co_await eng::NextFrame{};
    States::Change<GarageState>();
    co_return;
  }
  const std::string sceneName = track->sceneName;
  const auto& builtIn = AssetBundlesLoader::builtInTracks();
  if (std::find(builtIn.begin(), builtIn.end(), sceneName) == builtIn.end()) {
    lasetLoadedAssetBundledSceneName = "";
    AssetsFromServer::SetLoading(true);
    assetBundlesLoader->LoadAssetBundle(
        sceneName, [this](const std::string& name, bool success) { OnLoadedAssetBundledScene(name, success); });
    while (lasetLoadedAssetBundledSceneName != sceneName) co_await eng::NextFrame{};
    AssetsFromServer::SetLoading(false);
  }
  auto trackLoad = eng::World::current().LoadSceneAsync(sceneName);
  while (trackLoad && !trackLoad->isDone()) co_await eng::NextFrame{};
  eng::World::current().LoadSceneAsync(RIDE_COMMON_SCENE_NAME, eng::LoadSceneMode::Additive);
}

void RideState::OnLoadedAssetBundledScene(const std::string& name, bool success) {
  const TrackMeta* track = SelectedTrack(db.get());
  // The selection is read afresh, so a result for a track that is no longer selected also ends its
  // chain of retries.
  if (!track || name != track->sceneName) return;
  if (!success) {
    eng::Log::Error("OnLoadedAssetBundledScene failed to loade scene! Try again in 1 sec!");
    // The state may be gone when the delay or the download ends, so both lambdas hold a Ref and
    // check it before use.
    eng::Ref<RideState> self(this);
    TimeHelper::AddCallback(1.0f, [self, name] {
      if (RideState* s = self.get(); s && s->assetBundlesLoader)
        s->assetBundlesLoader->LoadAssetBundle(
            name, [self](const std::string& n, bool ok) {
              if (RideState* r = self.get()) r->OnLoadedAssetBundledScene(n, ok);
            });
    });
    return;
  }
  lasetLoadedAssetBundledSceneName = name;
}

}  // namespace game
