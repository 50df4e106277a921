#include "game/core/platform_services.h"

#include "engine/core/services.h"
#include "engine/render/quality_settings.h"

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
  if (level < 0 || level >= kQualityLevelCount) return;
  P().qualityLevel = level;
  // The game's two levels are the renderer's first two rows (LOW, HIGH); ULTRA stays a device choice.
  eng::QualitySettings::SetLevel(level == 0 ? eng::QualityLevel::LOW : eng::QualityLevel::HIGH);
}
SystemLanguage PlatformServices::systemLanguage() { return P().language; }
void PlatformServices::SetSystemLanguage(SystemLanguage language) { P().language = language; }
void PlatformServices::Reset() { P() = PlatformState{}; }

}  // namespace game

KV_JOIN_RESET("platform values", eng::ResetOrder::Game, [] { game::PlatformServices::Reset(); });
