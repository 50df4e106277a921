/*
 * Builds one car on a ground slab in a private world and takes it through three phases: settling,
 * full throttle and braking. Every phase advances through the shared step lambda, which moves the
 * world one fixed step and prints a row when one is due. The car reads a local input record, so a
 * phase only has to change the throttle there. The top speed and the stop flag gathered on the way
 * decide the exit code.
 */
#include "game/physics/demo/drive_demo.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"

namespace game {

namespace {

void PrintHeader(std::ostream& out) {
  // The column widths match the format string in PrintRow; change both together.
  out << "  time s  phase      speed km/h     rpm  gear  clutch\n";
}

void PrintRow(std::ostream& out, const char* phase, const BaseVehicle& car) {
  char line[128];
  const Transmission* t = car.transmission();
  std::snprintf(line, sizeof line, "%8.2f  %-8s %12.1f %7.0f  %4s  %6.2f\n", eng::Time::time(), phase,
                car.speedometerSpeed(), car.engineRpm(), t ? t->currentGear().c_str() : "-",
                t ? t->clutchEngagement() : 0.0f);
  out << line;
}

}  // namespace

int RunDriveDemo(const DriveDemoOptions& options, std::ostream& out) {
  eng::World world;  // headless: manual real clock, fixed step 0.02 s
  eng::PhysicsWorld::Of(world);
  GlobalOverallSettings();

  eng::GameObject* ground = eng::GameObject::Create("TestGround");
  ground->SetTag("surface_asphalt");
  auto* box = ground->AddComponent<eng::BoxCollider>();
  // A height of 2 centred at -1 puts the top face at y = 0, 0.7 below the point where the car is
  // created.
  box->SetSize({20000, 2, 20000});
  box->SetCenter({0, -1, 0});

  BaseVehicle* car = VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, options.vehicle);
  if (!car) {
    eng::Log::Error("Drive demo: no vehicle " + options.vehicle);
    return 1;
  }
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);

  const float dt = world.clocks().fixedDeltaTime;
  float nextRow = 0;
  auto step = [&](const char* phase) {
    world.StepFrame(dt, dt);
    // The small tolerance lets a time that rounding left just under the mark still count. nextRow
    // grows by the interval rather than from the current time, so late rows do not shift later
    // ones.
    if (eng::Time::time() + 1e-4f >= nextRow) {
      PrintRow(out, phase, *car);
      nextRow += options.printInterval;
    }
  };

  out << "Drive demo: " << options.vehicle << " on a flat test ground\n";
  PrintHeader(out);
  for (float t = 0; t < options.settleSeconds; t += dt) step("settle");
  input.SetThrottle(1);
  float topSpeed = 0;
  for (float t = 0; t < options.throttleSeconds; t += dt) {
    step("throttle");
    topSpeed = std::max(topSpeed, car->speedometerSpeed());
  }
  input.SetThrottle(-1);
  bool stopped = false;
  for (float t = 0; t < options.maxBrakeSeconds && !stopped; t += dt) {
    step("brake");
    // Both conditions are needed, low speed and manual neutral; without the first the phase could
    // end while the car still rolls.
    stopped = car->transmission()->isOnManualNeutral() && std::fabs(car->speedometerSpeed()) < 0.5f;
  }
  input.SetThrottle(0);
  PrintRow(out, stopped ? "stopped" : "rolling", *car);
  char summary[160];
  std::snprintf(summary, sizeof summary, "Top speed %.1f km/h; %s after %.2f s of game time\n", topSpeed,
                stopped ? "stopped" : "still rolling", eng::Time::time());
  out << summary;
  world.Quit();
  // The 10 km/h floor fails a car that never moved off, which could otherwise pass as stopped.
  return stopped && topSpeed > 10 ? 0 : 1;
}

}  // namespace game
