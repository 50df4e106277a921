#include "game/ride/car/game_car_hooks.h"

#include <memory>

#include "engine/core/game_object.h"
#include "game/core/dependency_injector.h"
#include "game/physics/base_vehicle.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car_sound.h"
#include "game/ride/driver/driver_factory.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/follow_spline_controller.h"
#include "game/ride/scoring/player_drift_detector.h"

namespace game {
namespace {

// The local player's profile as the director knows it; an empty one before the login.
std::shared_ptr<ProtocolPayloads::UserInfoProxy> LocalProfile() {
  GDManager* gd = DI::DependencyInjector::Resolve<GDManager>();
  UserDataController* user = gd ? gd->userDataController() : nullptr;
  if (!user) return std::make_shared<ProtocolPayloads::UserInfoProxy>();
  return std::make_shared<ProtocolPayloads::UserInfoProxy>(user->innerServerUserId, user->league,
                                                           user->iconDictId(), user->name());
}

}  // namespace

void InstallGameCarHooks(GDVehicleFactoryHooks& hooks) {
  InstallCarSoundHook(hooks);
  InstallSkidSmokeHook(hooks);
  InstallDriverHook(hooks);
  InstallPlayerDriftDetectorHook(hooks);
  hooks.setupCustomization = [](BaseVehicle& car, const VehicleMeta& meta, MainVehicleScript& script,
                                const std::shared_ptr<ProtocolPayloads::CarProxy>& carRecord, std::int64_t userId) {
    if (ICarCustomizer* customizer = RideNeighbours::carCustomizer())
      customizer->Customize(car, meta, script, carRecord, userId);
  };
  hooks.addFollowSpline = [](BaseVehicle& car) { car.gameObject()->AddComponent<FollowSplineController>(); };
  hooks.localProfile = LocalProfile;
}

}  // namespace game
