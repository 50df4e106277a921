#include "game/progress/gd_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/physics/extensions.h"

namespace game {

void GDManager::SetPause(bool pause) {
  if (pause == isPaused_) return;
  eng::Time::SetTimeScale(pause ? 0.0f : 1.0f);
  isPaused_ = pause;
  Extensions::SafeCall(onPauseChanged, pause);
}

RideSelection& GDManager::selection() const {
  if (!selection_) selection_ = std::make_unique<RideSelection>(*DI::DependencyInjector::Resolve<DB>());
  return *selection_;
}

eng::Event<int>& GDManager::onLastSelectedCarIdChanged() { return selection().onLastSelectedCarIdChanged; }
int GDManager::lastSelectedCarId() { return selection().lastSelectedCarId(); }
void GDManager::SetLastSelectedCarId(int carId) { selection().SetLastSelectedCarId(carId); }
int GDManager::lastSelectedTrackId() const { return selection().lastSelectedTrackId(); }
void GDManager::SetLastSelectedTrackId(int trackId) { selection().SetLastSelectedTrackId(trackId); }
RideMode GDManager::lastSelectedRideMode() { return selection().lastSelectedRideMode(); }
void GDManager::SetLastSelectedRideMode(RideMode mode) { selection().SetLastSelectedRideMode(mode); }

bool GDManager::IsLastSelectedRideModeMultiplayer() {
  RideMode m = lastSelectedRideMode();
  return m == RideMode::MULTIPLAYER_DRIFT_KING || m == RideMode::MULTIPLAYER_FREEROAM || m == RideMode::GRIND;
}

void GDManager::OnEnable() { DI::DependencyInjector::UpdateRegisteredObject(this); }

GDManager* GDManager::Spawn() {
  eng::GameObject* go = eng::GameObject::Create("GDManager");
  eng::World::current().DontDestroyOnLoad(go);
  return go->AddComponent<GDManager>();
}

}  // namespace game
