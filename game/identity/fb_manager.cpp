/*
 * Creates the saved flag on waking and keeps an existing one.
 */
#include "game/identity/fb_manager.h"

namespace game {

void FBManager::Awake() {
  if (!wasNameAutoChangedForFB) wasNameAutoChangedForFB = std::make_unique<PrefsSavedDataBool>("wasNameAutoChangedForFB", false);
}

}  // namespace game
