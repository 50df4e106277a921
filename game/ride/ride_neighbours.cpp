#include "game/ride/ride_neighbours.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "game/core/neighbour_slot.h"
#include "game/ride/car/game_car_hooks.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/stand_ins/ride_services_stand_in.h"
#include "game/ride/track_config_holder.h"

namespace game {
namespace {

/// The screens while none are set: nothing is shown.
class NoRideScreens final : public IRideScreens {
 public:
  void Show(std::string_view panel) override { Missing(panel); }
  void Hide(std::string_view panel) override { Missing(panel); }
  bool IsActive(std::string_view) const override { return false; }
  void ShowMessage(const std::string&, const std::string&, std::function<void()>) override { Missing("BasePopupPanel"); }
  void ShowRewardPanel(const EarnedRewardArgs&, std::function<void()>) override { Missing("EarnedRewardPanel"); }

 private:
  static void Missing(std::string_view panel) { eng::Log::Warning("No ride screens for " + std::string(panel)); }
};

struct Neighbours {
  Neighbours() { InstallGameCarHooks(factory.fallback().hooks); }
  NeighbourSlot<IRideScreens, NoRideScreens> screens;
  NeighbourSlot<IRideServices, RecordingRideServices> services;
  NeighbourSlot<IRideVehicleFactory, GDVehicleFactory> factory;
  NeighbourSlot<ICarCustomizer> customizer;
  std::function<std::vector<TrackConfigHolder*>()> finder;
};

// A function-local static is built on first call, which keeps it independent of static
// initialisation order between source files.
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

IRideScreens& RideNeighbours::screens() { return Get().screens.get(); }
IRideVehicleFactory& RideNeighbours::vehicleFactory() { return Get().factory.get(); }
IRideServices& RideNeighbours::services() { return Get().services.get(); }
ICarCustomizer* RideNeighbours::carCustomizer() { return Get().customizer.get(); }

std::vector<TrackConfigHolder*> RideNeighbours::trackConfigs() {
  Neighbours& n = Get();
  // An empty finder means the loaded scenes are searched, anew on each call.
  if (n.finder) return n.finder();
  return eng::World::current().FindObjectsOfType<TrackConfigHolder>();
}

void RideNeighbours::SetScreens(IRideScreens* screens) { Get().screens.Set(screens); }
void RideNeighbours::SetVehicleFactory(IRideVehicleFactory* factory) { Get().factory.Set(factory); }
void RideNeighbours::SetServices(IRideServices* services) { Get().services.Set(services); }
void RideNeighbours::SetCarCustomizer(ICarCustomizer* customizer) { Get().customizer.Set(customizer); }
void RideNeighbours::SetTrackConfigFinder(std::function<std::vector<TrackConfigHolder*>()> finder) {
  Get().finder = std::move(finder);
}

RecordingRideServices& RideNeighbours::recordingServices() { return Get().services.fallback(); }
GDVehicleFactory& RideNeighbours::gameVehicleFactory() { return Get().factory.fallback(); }
void RideNeighbours::Reset() { Holder().reset(); }

}  // namespace game
