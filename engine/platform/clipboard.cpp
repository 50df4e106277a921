#include "engine/platform/clipboard.h"

#include <SDL.h>

#include "engine/core/world.h"

namespace eng {

void SystemClipboard::SetText(const std::string& text) {
  own_ = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string SystemClipboard::GetText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return own_;
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  // A video driver without a clipboard (the dummy one) answers empty: fall back to our own copy.
  return out.empty() && !SDL_HasClipboardText() ? own_ : out;
}

void WorldQuitter::Quit() {
  if (World* w = World::currentOrNull()) w->Quit();
}

}  // namespace eng
