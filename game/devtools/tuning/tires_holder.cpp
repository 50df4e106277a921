#include "game/devtools/tuning/tires_holder.h"

#include <ctime>

#include "engine/core/log.h"
#include "engine/data/text_format.h"
#include "game/physics/car.h"
#include "game/physics/wheel.h"

namespace game {

TiresHolder::TireHolder* TiresHolder::GetTireSettingsByName(const std::string& tireName) {
  for (TireHolder& preset : carTires)
    if (preset.tireName == tireName) return &preset;
  eng::Log::Error("Cant find " + tireName);
  return nullptr;
}

void TiresHolder::SaveTires(Car& car, const std::string& settingsName, long long nowMs) {
  TireHolder* preset = GetTireSettingsByName(settingsName);
  if (!preset) {
    carTires.emplace_back();
    preset = &carTires.back();
    preset->tireName = settingsName;
  }
  preset->date = ShortDateTime(nowMs);
  preset->wheelFront = car.frontWheelLeft()->sharedSettings();
  preset->wheelRear = car.rearWheelLeft()->sharedSettings();
}

std::string TiresHolder::ShortDateTime(long long nowMs) {
  const std::time_t seconds = std::time_t(nowMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return eng::Format("{0}/{1}/{2} {3}:{4:00} {5}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, hour12,
                     local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace game
