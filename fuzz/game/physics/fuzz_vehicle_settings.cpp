// Tuning texts into records: a text that parses must give a record the simulation can run, or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "game/physics/settings/overall_settings.h"
#include "game/physics/settings/vehicle_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto vehicle = game::BaseSettings::DeserializeSettings<game::VehicleSettings>(text, "fuzz")) {
    // Accepted records hold every part, and wheels that do not divide by zero.
    if (!vehicle->bodySettings || !vehicle->frontWheelsSettings || !vehicle->rearWheelsSettings) __builtin_trap();
    if (!(vehicle->frontWheelsSettings->mass > 0) || !(vehicle->rearWheelsSettings->radius > 0)) __builtin_trap();
  }
  if (auto overall = game::BaseSettings::DeserializeSettings<game::OverallSettings>(text, "fuzz")) {
    (void)overall->GetPhysParamsForTag("surface_asphalt");
  }
  return 0;
}
