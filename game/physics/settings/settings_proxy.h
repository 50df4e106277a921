#pragma once
// Component added to a built vehicle so that code holding only the vehicle object reaches its
// records (developer panels, the garage showroom car).
#include <memory>

#include "engine/core/component.h"
#include "game/physics/settings/overall_settings.h"
#include "game/physics/settings/vehicle_settings.h"

namespace game {

class SettingsProxy : public eng::Component {
 public:
  struct CarSettings {
    std::shared_ptr<OverallSettings> overallSettings;  ///< the global record
    std::shared_ptr<VehicleSettings> vehicleSettings;  ///< this vehicle's own record
  };
  CarSettings settings;
};

}  // namespace game
