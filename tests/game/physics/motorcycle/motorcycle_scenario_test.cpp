// The shipped motorcycle in the drive scenario tool's runner, on the tool's test track, driven by
// the script scenarios/bike_turns.txt (also runnable with kv_drive_scenario): it stays upright on
// the straight and through both turns, shows the lean of each turn on its visual body and comes to
// a stop. Built only where the tool's library is part of the build.
#if KV_HAVE_DRIVE_SCENARIO

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "tests/game/physics/motorcycle/bike_rig.h"
#include "tools/drive_scenario/drive_script.h"
#include "tools/drive_scenario/scenario_runner.h"

namespace game {
namespace {

struct LeanSample {
  float physics = 0;  ///< degrees
  float visual = 0;   ///< degrees
};

/// Records the motorcycle's leans in every fixed step of every motorcycle the factory builds
/// while it lives.
struct LeanRecorder {
  std::vector<LeanSample> samples;
  int motorcycles = 0;
  LeanRecorder() {
    VehicleFactory::onVehicleCreated.Remove(eng::HandlerKey::Of("bike-scenario-test"));
    VehicleFactory::onVehicleCreated.Add(eng::HandlerKey::Of("bike-scenario-test"), [this](BaseVehicle* vehicle) {
      auto* bike = dynamic_cast<Motorcycle*>(vehicle);
      if (!bike) return;
      ++motorcycles;
      auto* hook = bike->gameObject()->AddComponent<bike_testing::FixedStepHook>();
      hook->onFixedUpdate = [this, bike] {
        samples.push_back({bike->CalculateActualLeanAngle(), bike->visualLeanAngle()});
      };
    });
  }
  ~LeanRecorder() { VehicleFactory::onVehicleCreated.Remove(eng::HandlerKey::Of("bike-scenario-test")); }
};

TEST(MotorcycleScenario, StaysUprightAndLeansIntoBothTurnsOfTheScript) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/tests/game/physics/motorcycle/scenarios/bike_turns.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  eng::Outcome<DriveScript> script = ParseDriveScript(text);
  ASSERT_TRUE(script) << script.error();
  ASSERT_EQ(script->vehicle, bike_testing::kShippedBike);

  LeanRecorder recorder;
  eng::LogCapture log;
  eng::Outcome<ScenarioResult> result = RunDriveScenario(*script);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(recorder.motorcycles, 1);
  const std::vector<TrajectorySample>& path = result->samples;
  // The recorder also saw the settling steps before the script started; line the two up.
  ASSERT_GE(recorder.samples.size(), path.size());
  const std::size_t offset = recorder.samples.size() - path.size();
  auto lean = [&](std::size_t k) { return recorder.samples[offset + k]; };

  struct Phase {
    const char* what;
    float from, to;             // s of script time
    float minVisual, maxVisual;  // degrees
  } phases[] = {
      {"straight launch", 1, 4, -0.5f, 0.5f},
      {"steady left turn", 7, 10, 15, 55},
      {"steady right turn", 16.5f, 18, -55, -15},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.what);
    int seen = 0;
    for (std::size_t k = 0; k < path.size(); ++k) {
      if (path[k].time < p.from || path[k].time > p.to) continue;
      ++seen;
      ASSERT_GE(lean(k).visual, p.minVisual) << "at " << path[k].time << " s";
      ASSERT_LE(lean(k).visual, p.maxVisual) << "at " << path[k].time << " s";
    }
    EXPECT_GE(seen, int((p.to - p.from) / 0.02f));
  }
  float worstPhysics = 0, topSpeed = 0;
  for (std::size_t k = 0; k < path.size(); ++k) {
    worstPhysics = std::fmax(worstPhysics, std::fabs(lean(k).physics));
    topSpeed = std::fmax(topSpeed, path[k].speed);
  }
  EXPECT_LT(worstPhysics, 1.0f);  // the physics body stays upright all along
  EXPECT_GT(topSpeed, 80);
  EXPECT_LT(path.back().speed, 1);
  EXPECT_EQ(log.Count("", eng::LogType::Error), 0);
}

}  // namespace
}  // namespace game

#endif  // KV_HAVE_DRIVE_SCENARIO
