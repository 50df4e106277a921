/*
 * Checks that a vehicle record is complete before its wheel records are examined, and reports the
 * first problem found as text.
 */
#include "game/physics/settings/vehicle_settings.h"

namespace game {

std::optional<std::string> VehicleSettings::Validate() const {
  struct Part {
    const char* key;
    bool present;
  };
  const Part parts[] = {{"bodySettings", bodySettings.has_value()},
                        {"engineSettings", engineSettings.has_value()},
                        {"transmissionSettings", transmissionSettings.has_value()},
                        {"frontSuspensionSettings", frontSuspensionSettings.has_value()},
                        {"rearSuspensionSettings", rearSuspensionSettings.has_value()},
                        {"frontWheelsSettings", frontWheelsSettings.has_value()},
                        {"rearWheelsSettings", rearWheelsSettings.has_value()}};
  for (const Part& p : parts)
    if (!p.present) return std::string("no ") + p.key;
  // The wheel records may be dereferenced here only because the loop above has already returned
  // for a missing part. The prefix tells which axle failed, as both run the same check.
  if (auto problem = frontWheelsSettings->Validate()) return "frontWheelsSettings: " + *problem;
  if (auto problem = rearWheelsSettings->Validate()) return "rearWheelsSettings: " + *problem;
  return std::nullopt;
}

}  // namespace game
