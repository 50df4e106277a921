#pragma once
// The scene object that activates the platform games service (eng::Platform::games()) once, as
// the game's social platform with its debug log on: when it starts, or earlier when the identity
// provider asks (InitializaeIfNeed), whichever comes first. Found through the dependency injector.
// Main thread only.
#include "engine/core/component.h"

namespace game {

class GamesServiceManager : public eng::Component {
 public:
  void Start() override { InitializaeIfNeed(); }

  /// Activates the games service unless this object already did.
  void InitializaeIfNeed();
  /// Activates the games service without looking at or setting `initialized`.
  void ActivateGamesService();

  bool initialized = false;
};

}  // namespace game
