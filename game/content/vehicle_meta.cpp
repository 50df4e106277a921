/*
 * Gives a car's appearance its text form, sums a car's level bonuses and orders cars for lists.
 * The bonus lookup goes from the car's type id through the injected DB to the level-up type, which
 * does the summing.
 */
#include "game/content/vehicle_meta.h"

#include "engine/core/log.h"
#include "engine/data/text_format.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"

namespace game {

std::string VehicleCustomizationData::ToString() const {
  return "VehicleCustomizationData" +
         eng::Format("frontWheelRimId={0}, rearWheelRimId={1}, bodyColorId={2}, smokeColorId={3}, "
                     "frontWheelColorId={4}, rearWheelColorId={5}",
                     frontWheelRimId, rearWheelRimId, bodyColorId, smokeColorId, frontWheelColorId,
                     rearWheelColorId);
}

std::optional<CarAddSettingsForLevel> VehicleMeta::GetSummBonusParametersForLevel(int level) const {
  DB* db = DI::DependencyInjector::Resolve<DB>();
  // A missing DB and an unknown id both become null here, so they share one error and an empty
  // result.
  const CarSettingsLevelUpType* type = db ? db->GetCarSettingsLevelUpTypeById(carSettingsLevelUpTypeId) : nullptr;
  if (!type) {
    eng::Log::Error("cant find carLevelUpSettings with id = " + std::to_string(carSettingsLevelUpTypeId));
    return std::nullopt;
  }
  return type->GetSummForLevel(level);
}

int VehicleMetaGUISortComparer::Compare(const VehicleMeta* x, const VehicleMeta* y) const {
  // Two nulls compare equal, as std::sort's strict weak order requires.
  if (!x) return y ? -1 : 0;
  if (!y) return 1;
  return x->guiSort < y->guiSort ? -1 : (x->guiSort > y->guiSort ? 1 : 0);
}

}  // namespace game
