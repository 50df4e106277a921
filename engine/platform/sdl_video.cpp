/*
 * Counts the holders of SDL's video subsystem in one process-wide counter.
 */
#include "engine/platform/sdl_video.h"

#include <SDL.h>

namespace eng {
namespace {
int g_refs = 0;
}

bool SdlVideo::Acquire(std::string* error) {
  if (g_refs == 0) {
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
  }
  // A failed start returns before this line, so the count stays 0 and the next Acquire tries
  // again.
  ++g_refs;
  return true;
}

void SdlVideo::Release() {
  if (g_refs <= 0) return;
  if (--g_refs == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlVideo::references() { return g_refs; }

}  // namespace eng
