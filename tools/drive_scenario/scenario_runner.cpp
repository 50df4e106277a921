/*
 * Turns a drive script into a recorded trajectory and prints such a trajectory as CSV. The world
 * comes first, then the settings, track and car; the car settles before any script input is set,
 * and after that each step feeds inputs, advances the world and reads the car back. The result
 * holds plain values that outlive the world, so the CSV can be written at any later time.
 */
#include "tools/drive_scenario/scenario_runner.h"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/transmission.h"
#include "game/physics/vehicle_factory.h"

namespace game {

eng::Outcome<ScenarioResult> RunDriveScenario(const DriveScript& script, float settleSeconds) {
  eng::World world;  // manual real clock: the steering assistant's pacing is deterministic too
  eng::PhysicsWorld::Of(world);
  GlobalOverallSettings();
  ScenarioResult result;
  result.vehicle = script.vehicle;
  result.walls = TestTrack::Build().walls;

  const eng::Quaternion heading = eng::Quaternion::Euler(0, script.startHeading, 0);
  BaseVehicle* car = VehicleFactory::CreateVehicle({script.startX, 0.7f, script.startZ}, heading, script.vehicle);
  if (!car) return eng::Outcome<ScenarioResult>::Failure("could not build the vehicle '" + script.vehicle + "'");
  // The car keeps a pointer to this local, so it must stay alive for as long as the world is
  // stepped.
  InputDataHolder input;
  car->inputData = &input;
  car->SetIsUserInputEnabled(true);
  car->SetIsTractionControlEnabled(false);
  car->SetIsSteeringAssistantEnabled(true);

  const float dt = world.clocks().fixedDeltaTime;
  // Rounded because a quotient just under a whole number would otherwise lose a step; 1 s at 0.02
  // s gives 50.
  const int settleSteps = int(std::lround(settleSeconds / dt));
  for (int k = 0; k < settleSteps; ++k) world.StepFrame(dt, dt);
  // Set only after settling, and it replaces the body's whole velocity: 72 km/h becomes 20 m/s
  // along the car's nose.
  if (script.startSpeed > 0) {
    eng::Rigidbody* body = car->rigidbody();
    body->SetVelocity(car->transform()->forward() * (script.startSpeed / 3.6f));
  }

  // A part step counts as a full one (1.01 s gives 51), while the small subtraction keeps float
  // error from adding a step to an exact duration.
  const int steps = int(std::ceil(script.duration / dt - 1e-4f));
  result.samples.reserve(std::size_t(steps));
  for (int k = 0; k < steps; ++k) {
    const float t = float(k) * dt;
    const DriveInputs in = script.InputsAt(t);
    input.SetThrottle(in.throttle);
    input.SetSteer(in.steer);
    input.SetRearHandbrake(in.handbrake);
    world.StepFrame(dt, dt);

    TrajectorySample s;
    // Inputs belong to the step's start and the state to its end, so the first sample pairs the
    // inputs for 0 s with time 0.02.
    s.time = float(k + 1) * dt;
    s.position = car->transform()->position();
    const eng::Vector3 forward = car->transform()->forward();
    // Ranges from -180 to 180, so facing -x gives -90.
    s.heading = std::atan2(forward.x, forward.z) * 57.29578f;
    s.speed = car->velocity().magnitude() * 3.6f;
    s.driftAngle = car->driftAngleDeg();
    s.mode = car->raceOrDriftParam();
    s.gear = car->transmission()->currentGear();
    s.rpm = car->engineRpm();
    s.steerAngle = car->steeringAssistant() ? car->steeringAssistant()->steerAngle() : 0.0f;
    s.inputs = in;
    result.samples.push_back(std::move(s));
  }
  world.Quit();
  return result;
}

std::string TrajectoryCsv(const ScenarioResult& result) {
  std::string out =
      "time_s,x_m,y_m,z_m,heading_deg,speed_kmh,drift_angle_deg,mode,gear,rpm,throttle,steer,handbrake,"
      "steer_angle_deg\n";
  char line[256];
  for (const TrajectorySample& s : result.samples) {
    // The argument order must match the header line's columns; a mode below 1, even 0.9, prints as
    // race.
    std::snprintf(line, sizeof line, "%.2f,%.3f,%.3f,%.3f,%.2f,%.2f,%.2f,%s,%s,%.0f,%.3f,%.3f,%d,%.2f\n",
                  double(s.time), double(s.position.x), double(s.position.y), double(s.position.z),
                  double(s.heading), double(s.speed), double(s.driftAngle), s.mode >= 1 ? "drift" : "race",
                  s.gear.c_str(), double(s.rpm), double(s.inputs.throttle), double(s.inputs.steer),
                  s.inputs.handbrake ? 1 : 0, double(s.steerAngle));
    out += line;
  }
  return out;
}

}  // namespace game
