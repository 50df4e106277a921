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
// Tyre presets (wheel_settings_changer.h): the first element of the list is a clone of the selector
// template `tiresDD`, hidden until the preset list of this showing's download has arrived (every
// showing downloads it again), then filled with "Select tires:" and the presets and showing the
// entry chosen last. Choosing a preset puts it onto the car and re-reads every row. The name field
// and the "Save for web" button store the car's current wheel records as a preset, in memory.
//
// Developer screen: opened only with the developer switch on. Main thread; the game is paused
// while the panel is shown.
#include <memory>

#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "game/devtools/tuning/settings_list_base_panel.h"
#include "game/devtools/tuning/wheel_settings_changer.h"

namespace game {

class Car;
class InputManager;
class RideManager;
class SettingsManager;

class SteeringAssistTuningPanel : public SettingsListBasePanel {
 public:
  /// The inertia row's change from `previous` to `multiplier` on the car.
  static void RescaleInertia(Car& car, float multiplier, float previous);

  /// The selector template (beside the row templates) and its clone in the list for this showing.
  eng::Ref<eng::Dropdown> tiresDD;
  eng::Ref<eng::GameObject> tiresDDInstance;
  /// The entry chosen last (0: none; entry 0 is the prompt); kept across showings.
  int lastSelectedTires = 0;
  eng::Ref<eng::InputField> tireSettingsNameInput;
  /// The preset store, made when the panel wakes and kept for its life.
  std::shared_ptr<WheelSettingsChanger> wheelSettingsChanger;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<SettingsListBasePanel>(v);
    v("m_rideManager", &SteeringAssistTuningPanel::m_rideManager);
    v("m_settingsManager", &SteeringAssistTuningPanel::m_settingsManager);
    v("m_inputManager", &SteeringAssistTuningPanel::m_inputManager);
    v("tiresDD", &SteeringAssistTuningPanel::tiresDD);
    v("tireSettingsNameInput", &SteeringAssistTuningPanel::tireSettingsNameInput);
  }

  void Awake() override;
  void AddTiresDropDown();
  /// The preset list has arrived: the selector shown and filled.
  void OnTiresUpdated();
  /// The selector's handler: entry i > 0 puts preset i - 1 onto the player car.
  void OnTireDDChanged(int i);
  void OnSaveForWEBButtonClick();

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
