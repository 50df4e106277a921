#pragma once
// `SteeringAssistTuningPanel`: the second developer tuning screen of a ride (a list panel,
// settings_list_base_panel.h), opened from the ride cheats. At every show it binds its rows to the
// player car found then: the steering assistant's thresholds and limit, the tilt sensitivity
// preference and the input's dead zone, the tyre coefficients of the front wheels' model (the
// Magic Formula rows, `PacejkaCar`, read from the front record and written to both axles, found
// through the wheels at every read and write; or the `Simple` rows with the `FERZ` group, on the
// records taken at the show), the first four engine torque points, the input smoothing and
// averaging, the mass and the inertia tensor, and the follow-spline assist.
//
// Mass: as the driving panel (new over old mass on both axles' tyre load and suspension; a
// recorded mass of 0 or below is replaced without rescaling). Inertia tensor: each change scales
// the rigid body's tensor by new over previous multiplier, so a change and back restores it; from a
// previous value of 0 or below only the multiplier is stored.
//
// Developer screen: opened only with the developer switch on. Main thread; the game is paused
// while the panel is shown.
#include "game/devtools/tuning/settings_list_base_panel.h"

namespace game {

class Car;
class InputManager;
class RideManager;
class SettingsManager;

class SteeringAssistTuningPanel : public SettingsListBasePanel {
 public:
  /// The inertia row's change from `previous` to `multiplier` on the car.
  static void RescaleInertia(Car& car, float multiplier, float previous);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<SettingsListBasePanel>(v);
    v("m_rideManager", &SteeringAssistTuningPanel::m_rideManager);
    v("m_settingsManager", &SteeringAssistTuningPanel::m_settingsManager);
    v("m_inputManager", &SteeringAssistTuningPanel::m_inputManager);
  }

 protected:
  void SetupItems() override;
  void InjectDependencies() override;

 private:
  void AddPacejkaRows();
  void AddSimpleRows();

  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<SettingsManager> m_settingsManager;
  DI::Dependency<InputManager> m_inputManager;
  eng::Ref<Car> car_;
};

}  // namespace game
