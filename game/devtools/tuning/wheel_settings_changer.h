#pragma once
// `WheelSettingsChanger`: the tyre preset store of the steering-assist tuning panel. It downloads
// the preset list (tires_holder.h) from the developers' content host, names the presets for the
// selector, puts a preset onto a car and stores a car's wheel records as a preset, in memory only.
//
// Content host: a setting, `SetContentHost` ("https://host[:port]"; the command line's
// "--dev-content", which only a run with the developer switch takes). Only HTTPS is fetched. The
// list is at "/quendle/carTiresHelper.txt?" followed by the local time in ticks (a changing query,
// so no cache answers). Every successful download replaces the whole list; a failed or refused one
// leaves it as it was.
//
// Choosing a preset (`SetTires`): its five tyre model records are copied into the car's front and
// rear wheel records (each axle's two wheels share one), which the running wheels read from then
// on; then the preset refers to the car's records, so that edits made to them afterwards (the
// tuning rows) are the preset's too, until another preset is chosen, when it keeps a copy of them
// as they are then. A preset that cannot run on the car (WheelSettings::Validate of the car's
// record with the preset's tyre records, e.g. the simple model without its curves) is refused with
// an error and changes nothing. Storing (`SaveCurrentTires`) makes the preset refer to the car's
// live wheel records, which it follows from then on.
//
// Main thread only: the download runs in the engine's web request and resumes on the main thread
// (a routine of TimeHelper's scheduler), where the list is replaced and the callback raised.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/routine.h"
#include "game/devtools/tuning/tires_holder.h"

namespace game {

class Car;

class WheelSettingsChanger : public std::enable_shared_from_this<WheelSettingsChanger> {
 public:
  static constexpr const char* kTiresPath = "/quendle/carTiresHelper.txt";
  /// The built-in preset list, a text resource (read by InitializeIfNeeded only).
  static constexpr const char* kTiresResourcePath = "Settings/carTiresHelper";

  /// The developers' content host; false (nothing changed) for an address that is not "https://...".
  /// Empty turns downloads off. Part of the global reset.
  static bool SetContentHost(const std::string& host);
  static const std::string& contentHost();

  /// None until a list has been loaded.
  std::optional<TiresHolder> tires;
  bool initialized = false;
  /// The moment of the query and of stored presets' dates; none: the system's clock.
  const eng::UtcClock* clock = nullptr;

  /// Runs LoadTiresFromWeb on the main-thread scheduler; the changer lives until it ends.
  void UpdateTiresFromWeb(std::function<void()> callback);
  /// Downloads and reads the list (replacing `tires` when it is good), then raises the callback.
  eng::Routine LoadTiresFromWeb(std::function<void()> callback);
  /// The address of the next download; empty without a content host.
  std::string TiresUrl() const;

  /// One entry per preset, in list order: name, one blank, date.
  std::vector<std::string> GetTireNames() const;
  /// Puts preset `index` (from 0) onto the car; false (logged) when it is out of the list or
  /// cannot run on the car.
  bool SetTires(Car& car, int index);
  /// The target's five tyre model records := the source's; every other field of the target stays.
  static void UpdateWheelTyreSettings(WheelSettings& target, const WheelSettings& source);
  /// Stores the car's wheel records as the preset of that name ("car = null!" without a car).
  void SaveCurrentTires(Car* car, const std::string& settingsName);
  TiresHolder::TireHolder* GetTireSettingsByName(const std::string& tireName);
  /// Once per changer: `tires` := LoadTires().
  void InitializeIfNeeded();
  /// The built-in list; none (logged) when the resource is missing or does not read.
  static std::optional<TiresHolder> LoadTires();
  /// Presets are kept in memory only.
  void SaveToFile() {}

 private:
  static eng::Routine LoadRoutine(std::shared_ptr<WheelSettingsChanger> self, std::function<void()> callback);
  long long NowMs() const;

  /// The preset that the last choice made refer to the car's records (-1: none).
  int chosen_ = -1;
};

}  // namespace game
