#include "game/core/platform_services.h"

#include "engine/core/services.h"

namespace game {
namespace {
struct PlatformState {
  int qualityLevel = 1;
  SystemLanguage language = SystemLanguage::Unknown;
};
PlatformState& P() {
  static PlatformState state;
  return state;
}
}  // namespace

int PlatformServices::qualityLevel() { return P().qualityLevel; }
void PlatformServices::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
  if (level >= 0 && level < kQualityLevelCount) P().qualityLevel = level;
}
SystemLanguage PlatformServices::systemLanguage() { return P().language; }
void PlatformServices::SetSystemLanguage(SystemLanguage language) { P().language = language; }
void PlatformServices::Reset() { P() = PlatformState{}; }

}  // namespace game

KV_JOIN_RESET("platform values", eng::ResetOrder::Game, [] { game::PlatformServices::Reset(); });
