#pragma once
// `ICarDecalsHolder`: what the decals manager asks of the customisation component of a car whose
// decals the editor takes over (game/customisation implements it; the manager finds it on the car
// by this interface). Main thread only.

namespace game {

class ICarDecalsHolder {
 public:
  virtual ~ICarDecalsHolder() = default;

  /// The car's dictionary id.
  virtual int decalsCarDictId() const = 0;
  /// Ends the decal load in progress; its late results are dropped.
  virtual void CancelLoadingDecalsIfNeed() = 0;
  /// Starts the car's decal load again, as at its set-up.
  virtual void LoadDecalsAgain() = 0;
};

}  // namespace game
