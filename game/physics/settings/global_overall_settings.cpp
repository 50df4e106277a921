/*
 * Keeps the shared settings record in one lazily filled slot, so that reading, replacing and
 * resetting it all go through the same pointer.
 */
#include "game/physics/settings/global_overall_settings.h"

#include "engine/core/services.h"

namespace game {

namespace {
std::shared_ptr<OverallSettings>& Slot() {
  static std::shared_ptr<OverallSettings> slot;
  return slot;
}
}  // namespace

// The reference is to the slot itself, so a later replacement shows through it; copy the pointer
// to hold on to one record.
const std::shared_ptr<OverallSettings>& GlobalOverallSettings() {
  std::shared_ptr<OverallSettings>& slot = Slot();
  if (!slot) {
    slot = BaseSettings::LoadSettings<OverallSettings>(OverallSettings::DefaultName);
    if (!slot) slot = std::make_shared<OverallSettings>();
  }
  return slot;
}

void SetGlobalOverallSettings(std::shared_ptr<OverallSettings> settings) { Slot() = std::move(settings); }

}  // namespace game

KV_JOIN_RESET("global settings", eng::ResetOrder::Game, [] { game::SetGlobalOverallSettings(nullptr); });
