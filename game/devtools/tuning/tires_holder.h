#pragma once
// `TiresHolder`: the developers' list of tyre presets, each (`TiresHolder::TireHolder`) a name, the
// date it was stored and a front and a rear wheel record whose five tyre model records
// (`pacejkaSettingsCar`, `pacejkaSettingsCarCombined`, `pacejkaSettingsMoto`,
// `pacejkaSettingsClassicCar`, `simpleSettings`) can be put onto a car.
//
// File form (the engine's record text: exact key names, missing keys keep the defaults):
//   {"carTires": [{"tireName": "...", "date": "...", "wheelFront": {<wheel record>}, "wheelRear": {...}}]}
// ParseTiresHolder reads it, at most kMaxTiresFileBytes, and refuses a file whose numbers are not
// finite or whose tyre records hold an absurd coefficient (CheckTyreRecords), so nothing of such a
// file is ever applied.
//
// The wheel records are shared: a preset stored from a car refers to the car's live wheel records
// (wheel_settings_changer.h says how a chosen preset keeps sharing them). Main thread only.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/data/json.h"
#include "engine/data/json_value.h"
#include "engine/data/outcome.h"
#include "game/physics/settings/wheel_settings.h"

namespace game {

class Car;

struct TiresHolder {
  struct TireHolder {
    std::string tireName;  ///< compared exactly (case-sensitive)
    std::string date;      ///< display text
    std::shared_ptr<WheelSettings> wheelFront = std::make_shared<WheelSettings>();
    std::shared_ptr<WheelSettings> wheelRear = std::make_shared<WheelSettings>();

    template <class V>
    static void Fields(V& v) {
      v("tireName", &TireHolder::tireName);
      v("date", &TireHolder::date);
      v("wheelFront", &TireHolder::wheelFront);
      v("wheelRear", &TireHolder::wheelRear);
    }
  };

  std::vector<TireHolder> carTires;  ///< file order

  template <class V>
  static void Fields(V& v) {
    v("carTires", &TiresHolder::carTires);
  }

  /// The first preset of that name; none (logged "Cant find " + name) when there is none.
  TireHolder* GetTireSettingsByName(const std::string& tireName);
  /// Stores the car's front-left and rear-left wheel records under that name (a new preset at the
  /// end, or the one of that name in its place) with the moment `nowMs` as its date.
  void SaveTires(Car& car, const std::string& settingsName, long long nowMs);
  /// `nowMs` (ms since the Unix epoch) as local short date and time: "12/29/2026 7:05 AM".
  static std::string ShortDateTime(long long nowMs);
};

/// Largest preset file taken, bytes.
inline constexpr std::size_t kMaxTiresFileBytes = 1u << 20;
/// Largest magnitude of any number in a tyre record; beyond it a coefficient is absurd.
inline constexpr double kMaxTyreCoefficient = 1e6;

namespace tires_detail {

/// The path of the first number of `v` beyond kMaxTyreCoefficient (from `path`), or none.
inline std::optional<std::string> FirstAbsurd(eng::JsonValue v, const std::string& path) {
  std::optional<std::string> found;
  if (v.isNumber()) {
    if (!(std::fabs(v.GetDouble()) <= kMaxTyreCoefficient)) found = path;
    return found;
  }
  // Each walk does nothing for a value that is not of its kind.
  v.ForEachMember([&](std::string_view key, eng::JsonValue m) {
    found = FirstAbsurd(m, path + "." + std::string(key));
    return !found;
  });
  if (!found)
    v.ForEachElement([&](std::size_t i, eng::JsonValue e) {
      found = FirstAbsurd(e, path + "[" + std::to_string(i) + "]");
      return !found;
    });
  return found;
}

template <class R>
std::optional<std::string> CheckRecord(const R& record, const std::string& path) {
  auto doc = eng::JsonDocument::Parse(eng::WriteRecordText(record));
  if (!doc) return path + ": " + doc.error();
  if (auto at = FirstAbsurd(doc->root(), path)) return *at + " is beyond " + std::to_string(int(kMaxTyreCoefficient));
  // The Magic Formula records divide by their nominal load and reference speed.
  if constexpr (requires { record.F_zo; })
    if (!(record.F_zo > 0)) return path + ".F_zo must be above 0";
  if constexpr (requires { record.V_o; })
    if (!(record.V_o > 0)) return path + ".V_o must be above 0";
  return std::nullopt;
}

}  // namespace tires_detail

/// Why the five tyre records of `wheel` are absurd (named from `path`), or none.
inline std::optional<std::string> CheckTyreRecords(const WheelSettings& wheel, const std::string& path) {
  using tires_detail::CheckRecord;
  if (auto p = CheckRecord(wheel.pacejkaSettingsCar, path + ".pacejkaSettingsCar")) return p;
  if (auto p = CheckRecord(wheel.pacejkaSettingsCarCombined, path + ".pacejkaSettingsCarCombined")) return p;
  if (auto p = CheckRecord(wheel.pacejkaSettingsMoto, path + ".pacejkaSettingsMoto")) return p;
  if (auto p = CheckRecord(wheel.pacejkaSettingsClassicCar, path + ".pacejkaSettingsClassicCar")) return p;
  if (auto p = CheckRecord(wheel.simpleSettings, path + ".simpleSettings")) return p;
  return std::nullopt;
}

/// The preset file read, or why it is refused: too long, not the record text of a TiresHolder, a
/// number that is not finite, or an absurd tyre coefficient in any preset.
inline eng::Outcome<TiresHolder> ParseTiresHolder(std::string_view text) {
  if (text.size() > kMaxTiresFileBytes)
    return eng::Outcome<TiresHolder>::Failure("the file is longer than " + std::to_string(kMaxTiresFileBytes) + " bytes");
  eng::JsonReadOptions options = eng::RecordTextOptions();
  options.finiteNumbers = true;
  eng::Outcome<TiresHolder> holder = eng::ReadJson<TiresHolder>(text, options);
  if (!holder) return holder;
  for (std::size_t i = 0; i < holder->carTires.size(); ++i) {
    const TiresHolder::TireHolder& preset = holder->carTires[i];
    const std::string at = "$.carTires[" + std::to_string(i) + "]";
    // A null wheel record in the file reads as none: the preset would have nothing to give.
    if (!preset.wheelFront || !preset.wheelRear)
      return eng::Outcome<TiresHolder>::Failure(at + " has no wheelFront or wheelRear");
    if (auto why = CheckTyreRecords(*preset.wheelFront, at + ".wheelFront")) return eng::Outcome<TiresHolder>::Failure(*why);
    if (auto why = CheckTyreRecords(*preset.wheelRear, at + ".wheelRear")) return eng::Outcome<TiresHolder>::Failure(*why);
  }
  return holder;
}

}  // namespace game
