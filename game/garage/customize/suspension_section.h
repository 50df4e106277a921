#pragma once
// `SuspensionSectionSubpanel`: the suspension section of the customisation screen. Four sliders,
// the front and rear ride height (suspension travel, m) and the front and rear visual camber
// (degrees, shown on the wheels negated), move the showroom car at once. Save sends the four values
// in thousandths (value x 1000 in single precision, truncated toward zero) when any differs from the
// car record (a record value of -1 always differs); Reset loads the car model's own values onto the
// sliders and the car without sending; closing the section puts the last saved values back on the
// car. Values the section sets itself while loading are not applied to the car. Slider limits are
// the dictionary vehicle's. Without a showroom car, slider changes log an error and do nothing.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/slider.h"
#include "game/garage/customize/customization_sections.h"

namespace game {

class MainVehicleScript;

class SuspensionSectionSubpanel : public CustomizationSectionSubpanel {
 public:
  struct SuspensionValues {
    float frontSuspRangeSliderValue = 0, rearSuspRangeSliderValue = 0, fwCamberSliderValue = 0, rwCamberSliderValue = 0;
    void SetValues(float front, float rear, float fwCamber, float rwCamber) {
      frontSuspRangeSliderValue = front;
      rearSuspRangeSliderValue = rear;
      fwCamberSliderValue = fwCamber;
      rwCamberSliderValue = rwCamber;
    }
  };

  /// Slider value to thousandths: x 1000 in single precision, truncated toward zero.
  static std::int32_t ToThousandths(float value) { return static_cast<std::int32_t>(value * 1000.0f); }

  eng::Ref<eng::Slider> frontSuspRangeSlider, rearSuspRangeSlider, fwCamberSlider, rwCamberSlider;
  bool silentSliderChange = false;
  std::optional<SuspensionValues> lastSavedValues;

  void SetupScript(int carId) override { UpdateCarDataAndSliders(carId); }
  void SetupForNewCar(int carId) override { UpdateCarDataAndSliders(carId); }
  void UpdateCarDataAndSliders(int carId);
  bool NeedToSaveSuspensionParams() const;

  void OnChangeFrontHeightSlider(float value);
  void OnChangeRearHeightSlider(float value);
  void OnChangeFwWheelChamberSlider(float value);
  void OnChangeRwWheelChamberSlider(float value);
  void OnSaveButtonClick();
  void OnResetButtonClick();

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<CustomizationSectionSubpanel>(v);
    v("frontSuspRangeSlider", &SuspensionSectionSubpanel::frontSuspRangeSlider);
    v("rearSuspRangeSlider", &SuspensionSectionSubpanel::rearSuspRangeSlider);
    v("fwCamberSlider", &SuspensionSectionSubpanel::fwCamberSlider);
    v("rwCamberSlider", &SuspensionSectionSubpanel::rwCamberSlider);
  }

 private:
  MainVehicleScript* ShowroomCar() const;
  void UpdateLastSavedValues();
  void RestoreLastSavedValues();
  void SetSlider(eng::Slider* slider, float min, float max, float value);
};

}  // namespace game
