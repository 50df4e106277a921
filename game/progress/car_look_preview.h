#pragma once
// `ICarLookPreview`: what the customisation manager asks of the customisation component of a car
// when a garage screen previews an item on it (the component of game/customisation implements it;
// the manager finds it on the car by this interface). Each call stores the new id in the car's
// current look and redraws only what it changes; nothing is sent or saved. An id of -1 shows the
// vehicle's dictionary default. Main thread only.

namespace game {

class ICarLookPreview {
 public:
  virtual ~ICarLookPreview() = default;

  virtual void ApplyFrontWheelCustomizationItem(int itemId) = 0;
  virtual void ApplyRearWheelCustomizationItem(int itemId) = 0;
  virtual void ApplyBodyColorCustomizationItem(int itemId) = 0;
  virtual void ApplyFrontWheelColorCustomizationItem(int itemId) = 0;
  virtual void ApplyRearWheelColorCustomizationItem(int itemId) = 0;
  virtual void ApplySmokeColorCustomizationItem(int itemId) = 0;
};

}  // namespace game
