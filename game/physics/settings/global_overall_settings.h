#pragma once
// The run's one global OverallSettings, shared by all vehicles: on first use the record
// "overallSettings" is loaded from the settings folder; when that fails a default-constructed
// record (five default surfaces, Digital control) takes its place. Either way it is kept.
#include <memory>

#include "game/physics/settings/overall_settings.h"

namespace game {

const std::shared_ptr<OverallSettings>& GlobalOverallSettings();
/// Replaces the kept record (tools and tests); null makes the next use load it again.
void SetGlobalOverallSettings(std::shared_ptr<OverallSettings> settings);

}  // namespace game
