#pragma once
// `DrivingTuningPanel`: the developer screen for tuning the player's car during a ride (a list
// panel, settings_list_base_panel.h). At every show it binds its rows once to the player car found
// then: the drift-assist record and body record, the per-axle wheel and suspension records (the
// left wheel's record is the one its axle shares), the rigid body, the centre-of-mass marker, the
// engine record, and the statics and preferences the rows name. The rows come from the tables in
// driving_tuning_rows.h; the simple tyre rows only when the front tyres use the `Simple` model.
//
// Mass: each change rescales both axles' tyre load (`F_zo`) and suspension by new mass over the
// body record's mass, so after any number of moves both stand at final mass over first mass. A
// recorded mass of 0 or below is replaced without rescaling.
//
// "Save settings" writes the car's complete tuning record (its `CoM` taken from the marker first)
// as indented JSON to "<persistent data folder>/<name>_<local time in ticks>.json", where the name
// keeps only the letters, digits, "_" and "-" of the body record's name. `clock` (none: the
// system's) gives the moment.
//
// Developer screen: opened only with the developer switch on. Main thread; the game is paused
// while the panel is shown.
#include <cstdint>
#include <string>

#include "engine/core/clock.h"
#include "game/devtools/tuning/settings_list_base_panel.h"

namespace game {

class Car;
class RideManager;
class SettingsManager;
class InputManager;
class WheelSuspensionPhysics;

class DrivingTuningPanel : public SettingsListBasePanel {
 public:
  /// The moment of a save; none: the system's clock.
  const eng::UtcClock* clock = nullptr;

  /// Multiplies the four spring and damper values of the suspension's record by `coef`.
  static void UpdateWSP(WheelSuspensionPhysics* wsp, float coef);
  /// The car's body record and rigid body get `mass`; both axles' tyre load (`F_zo`) and
  /// suspension are rescaled by new over old mass, unless the recorded mass was 0 or below.
  static void RescaleMass(Car& car, float mass);
  /// "<color=" + color + ">" + text + "</color>".
  static std::string SetColor(const std::string& text, const std::string& color);
  /// The body record name as it goes into a file name: letters, digits, "_" and "-" only.
  static std::string SafeFileName(const std::string& name);
  /// Local time as ticks: 100 ns units since the start of year 1.
  static std::int64_t LocalTicks(long long utcMs);

  /// Writes the tuning record file (the "Save settings" row); the path written, empty on failure.
  std::string SaveSettings();

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<SettingsListBasePanel>(v);
    v("m_rideManager", &DrivingTuningPanel::m_rideManager);
    v("m_settingsManager", &DrivingTuningPanel::m_settingsManager);
    v("m_inputManager", &DrivingTuningPanel::m_inputManager);
  }

 protected:
  void SetupItems() override;
  void InjectDependencies() override;

 private:
  void OnMassChanged(float mass);

  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<InputManager> m_inputManager;
  eng::Ref<Car> car_;
};

}  // namespace game
