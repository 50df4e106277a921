#include "game/ride/ride_neighbours.h"

#include <memory>

#include "engine/core/services.h"
#include "engine/core/world.h"
#include "game/ride/car/game_car_hooks.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/stand_ins/ride_screens_stand_in.h"
#include "game/ride/track_config_holder.h"

namespace game {
namespace {

struct Neighbours {
  Neighbours() { InstallGameCarHooks(factory.hooks); }
  RecordingRideScreens screens;
  RecordingRideServices services;
  GDVehicleFactory factory;
  IRideScreens* screensOverride = nullptr;
  IRideServices* servicesOverride = nullptr;
  IRideVehicleFactory* factoryOverride = nullptr;
  std::function<std::vector<TrackConfigHolder*>()> finder;
};

std::unique_ptr<Neighbours>& Holder() {
  static std::unique_ptr<Neighbours> n;
  return n;
}

Neighbours& Get() {
  if (!Holder()) Holder() = std::make_unique<Neighbours>();
  return *Holder();
}

KV_JOIN_RESET("ride neighbours", eng::ResetOrder::Game, [] { RideNeighbours::Reset(); });

}  // namespace

IRideScreens& RideNeighbours::screens() {
  Neighbours& n = Get();
  return n.screensOverride ? *n.screensOverride : n.screens;
}
IRideVehicleFactory& RideNeighbours::vehicleFactory() {
  Neighbours& n = Get();
  return n.factoryOverride ? *n.factoryOverride : n.factory;
}
IRideServices& RideNeighbours::services() {
  Neighbours& n = Get();
  return n.servicesOverride ? *n.servicesOverride : n.services;
}

std::vector<TrackConfigHolder*> RideNeighbours::trackConfigs() {
  Neighbours& n = Get();
  if (n.finder) return n.finder();
  return eng::World::current().FindObjectsOfType<TrackConfigHolder>();
}

void RideNeighbours::SetScreens(IRideScreens* screens) { Get().screensOverride = screens; }
void RideNeighbours::SetVehicleFactory(IRideVehicleFactory* factory) { Get().factoryOverride = factory; }
void RideNeighbours::SetServices(IRideServices* services) { Get().servicesOverride = services; }
void RideNeighbours::SetTrackConfigFinder(std::function<std::vector<TrackConfigHolder*>()> finder) {
  Get().finder = std::move(finder);
}

RecordingRideScreens& RideNeighbours::recordingScreens() { return Get().screens; }
RecordingRideServices& RideNeighbours::recordingServices() { return Get().services; }
GDVehicleFactory& RideNeighbours::gameVehicleFactory() { return Get().factory; }
void RideNeighbours::Reset() { Holder().reset(); }

}  // namespace game
