/*
 * Reads the current state from States at each call and classifies it by cast, so no state is
 * cached here. Changes and restarts go straight to States, while the two ride questions go to the
 * hooks and answer false when these are unset.
 */
#include "game/app/director_app.h"

#include <memory>

#include "engine/core/services.h"
#include "game/app/garage_state.h"
#include "game/app/ride_state.h"
#include "game/core/states/states.h"

namespace game {
namespace {

std::unique_ptr<AppDirectorStates>& Holder() {
  static std::unique_ptr<AppDirectorStates> instance;
  return instance;
}

// The next instance() call makes a fresh object without hooks, so a reference must not be kept
// across the reset.
KV_JOIN_RESET("app director states", eng::ResetOrder::Game, [] { Holder().reset(); });

}  // namespace

IDirectorApp::StateKind AppDirectorStates::currentState() const {
  BaseState* state = States::isInited() ? States::current() : nullptr;
  if (!state) return StateKind::None;
  // The casts also accept derived states; a state that is neither kind gives Other, and None is
  // kept for no state.
  if (dynamic_cast<RideState*>(state)) return StateKind::Ride;
  if (dynamic_cast<GarageState*>(state)) return StateKind::Garage;
  return StateKind::Other;
}

std::string AppDirectorStates::currentStateTypeName() const {
  BaseState* state = States::isInited() ? States::current() : nullptr;
  return state ? state->className() : std::string();
}

void AppDirectorStates::ChangeToRide() { States::Change<RideState>(); }
void AppDirectorStates::RestartRide() { States::TryRestart<RideState>(); }
void AppDirectorStates::ChangeToGarage() { States::Change<GarageState>(); }
void AppDirectorStates::RestartGarage() { States::TryRestart<GarageState>(); }

bool AppDirectorStates::TryExitRideToGarage() {
  if (exitRideToGarage) return exitRideToGarage();
  return false;
}

bool AppDirectorStates::IsRiding() const { return isRiding && isRiding(); }

AppDirectorStates& AppDirectorStates::instance() {
  if (!Holder()) Holder() = std::make_unique<AppDirectorStates>();
  return *Holder();
}

}  // namespace game
