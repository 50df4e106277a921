#pragma once
// Where the player settings' change actions reach services outside the application core. Their
// owners connect them when they exist: the music manager its volume setter, the ride manager a
// lookup of the player's car (null outside a ride or before the car is built). Unconnected links
// do nothing.
#include <functional>

namespace game {

/// The options of the player's car that a settings change reaches during a ride.
class IPlayerCarOptions {
 public:
  virtual ~IPlayerCarOptions() = default;
  virtual void SetTractionControlEnabled(bool enabled) = 0;
};

struct SettingsLinks {
  /// Sets the music manager's volume in effect, 0..1.
  std::function<void(float)> setMusicVolume;
  /// The ride manager's player car, or null.
  std::function<IPlayerCarOptions*()> playerCar;
};

}  // namespace game
