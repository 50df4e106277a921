/*
 * Opens one shared font library on first request and frees it on the services reset; the next
 * request then opens a fresh one.
 */
#include "engine/ui/ui_fonts.h"

#include <memory>

#include "engine/core/services.h"

namespace eng {
namespace {
std::unique_ptr<FontLibrary>& Shared() {
  static std::unique_ptr<FontLibrary> fonts;
  return fonts;
}
}  // namespace

FontLibrary& UiFonts::Default() {
  auto& f = Shared();
  if (!f) f = std::make_unique<FontLibrary>();
  return *f;
}

KV_JOIN_RESET("ui fonts", ResetOrder::Engine, [] { Shared().reset(); });

}  // namespace eng
