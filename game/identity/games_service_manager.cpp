/*
 * Guards activation of the games service with a flag, so repeated InitializaeIfNeed calls on one
 * object activate it once.
 */
#include "game/identity/games_service_manager.h"

#include "engine/platform/platform.h"

namespace game {

void GamesServiceManager::InitializaeIfNeed() {
  if (initialized) return;
  ActivateGamesService();
  initialized = true;
}

void GamesServiceManager::ActivateGamesService() { eng::Platform::games().Activate(/*debugLog=*/true); }

}  // namespace game
