/*
 * Entering the garage starts the scene load as a coroutine and, in the same call, releases the
 * track bundle of the last selected track.
 */
#include "game/app/garage_state.h"

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "game/app/app_neighbours.h"

namespace game {
namespace {

eng::Routine LoadGarageScene() {
  // Waiting first puts the load request after the rest of OnEnter, including the bundle unload.
  co_await eng::NextFrame{};
  auto op = eng::World::current().LoadSceneAsync(GarageState::GARAGE_SCENE_NAME);
  while (op && !op->isDone()) co_await eng::NextFrame{};
  eng::Log::Info("Loading garage scene is done!");
}

}  // namespace

void GarageState::OnEnter() {
  BaseState::OnEnter();
  StartCoroutine(LoadGarageScene());
  int trackId = AppNeighbours::gameDirector().lastSelectedTrackId();
  // Without a valid track id or either dependency only the unload is skipped; the scene load is
  // already under way.
  if (trackId < 1 || !db || !assetBundlesLoader) return;
  if (const TrackMeta* track = db->GetTrackById(trackId)) assetBundlesLoader->UnloadAssetBundle(track->sceneName, true);
}

}  // namespace game
