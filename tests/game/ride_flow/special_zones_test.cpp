// Drift zones in riding rides: the test track's configuration carries its zones under
// "SpecialZones" (thin trigger slabs on the layer "SpecialZone", laid along the road), which the
// ride-mode template of track 4 adopts. The local car's position simulator is moved through drifting
// states over them (the physical car beside it, for the distance covered), as the car's samples
// would: pre-drift, drift, the zone's entry, stays and exit, the combo bonus and the hit counter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/overall_settings.h"
#include "game/ride/ride_mode_base_controller.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/ride/stand_ins/track_config_stand_in.h"
#include "game/ride/zones/special_zone.h"
#include "game/ride/zones/special_zones_checker.h"
#include "ride_flow_test_support.h"

namespace game {
namespace {

using DriftState = DriftPointsController::DriftState;
using eng::Vector3;

using ZoneCar = test::SampledScoredCar;

struct ZoneDesc {
  const char* name;
  float x, z0, length;  ///< centre across the road, start along it, length (m)
  float declaredLength;  ///< the zone's `length`; below 0: no zone component in the scene
};

class SpecialZonesTest : public test::RideTest {
 protected:
  /// The test track with these zones in cfg_a; a ride of `mode` on track 4 (2 laps), riding.
  void Ride(std::vector<ZoneDesc> zones, RideMode mode = RideMode::DRIFT_KING) {
    world->RegisterScene("track_port", [zones](eng::Scene&) {
      const std::string names[] = {"cfg_other", "cfg_a"};
      BuildStandInTrack(names);
      eng::GameObject* cfg = eng::World::current().Find("cfg_a");
      eng::GameObject* holder = eng::GameObject::Create("SpecialZones", cfg->transform());
      for (const ZoneDesc& z : zones) {
        eng::GameObject* go = eng::GameObject::Create(z.name, holder->transform());
        go->SetLayer(eng::Layers::NameToLayer("SpecialZone"));
        go->transform()->SetPosition({z.x, 0.1f, z.z0 + z.length / 2});
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({3, 0.2f, z.length});
        // Without a declared length the ride-mode template gives the zone its component, its
        // length taken from the box, as for generated track scenes.
        if (z.declaredLength >= 0) go->AddComponent<SpecialZoneDriftKing>()->length = z.declaredLength;
      }
    });
    DriftPointsController::scoredCarOf = [this](BaseVehicle*) {
      car.sim.Initialize(BodySettings(), OverallSettings());
      return &car;
    };
    ReachGarage();
    StartRiding(mode, 4);
    Step();  // the scorer's segment step
    controller = ride()->rideModeController();
    drift = ride()->driftPointsController();
    ASSERT_NE(controller->spZonesChecker(), nullptr);
  }
  void TearDown() override {
    DriftPointsController::scoredCarOf = nullptr;
    test::RideTest::TearDown();
  }
  /// One sampled state at (x, z), drifting at 45 degrees and 60 km/h or driving straight.
  void Sample(float x, float z, bool drifting = true) {
    const Vector3 at(x, 1.0f, z);
    ride()->playerVehicleInst()->transform()->SetPosition(at);
    CarStateData s;
    s.isNetFail = false;
    s.position = at;
    s.rotation = eng::Quaternion::identity;
    const float r = (drifting ? 45.0f : 0.0f) * 3.14159265f / 180.0f;
    s.velocity = Vector3(std::sin(r), 0, std::cos(r)) * (60 / 3.6f);
    car.sim.SetCarState(s);
  }
  /// Drift samples from z0 to z1 (inclusive) every `step` m along x.
  void DriftAlong(float x, float z0, float z1, float step = 1) {
    const float dir = z1 >= z0 ? 1.0f : -1.0f;
    for (float z = z0; dir * (z1 - z) >= -1e-4f; z += dir * step) Sample(x, z);
  }
  /// Starts a drift outside the zones (three samples reach DRIFT).
  void EnterDrift(float x, float z) {
    for (int i = 0; i < 3; ++i) Sample(x, z - 0.5f * float(2 - i));
    ASSERT_EQ(drift->currentDriftState, DriftState::DRIFT);
  }
  SpecialZonesChecker& checker() { return *controller->spZonesChecker(); }

  ZoneCar car;
  RideModeBaseController* controller = nullptr;
  DriftPointsController* drift = nullptr;
};

TEST_F(SpecialZonesTest, AVisitRaisesTheComboInProportionToTheDistanceUpToTwo) {
  struct Case {
    const char* name;
    float driveTo;         // drifting from 20 m (the zone's start) to here, then out sideways
    bool zigzag;           // back to the start and forward again before leaving
    float expectedMult;    // the combo bonus of the visit
    float expectedExit;    // the share reported at the exit
  };
  const Case cases[] = {
      {"5 of 20 m", 25, false, 0.5f, 0.25f},
      {"whole zone", 40, false, 2.0f, 1.0f},
      {"zigzag", 35, true, 2.0f, 1.0f},
      {"96 percent", 39.2f, false, 1.92f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Ride({{"zone_01", 0, 20, 20, -1}});
    float exitShare = -1;
    checker().onExitSpecialZone.Add(eng::HandlerKey::Of("t"), [&](SpecialZoneBase*, float f) { exitShare = f; });
    EnterDrift(0, 18);
    Sample(0, 20);  // entry: no bonus yet
    ASSERT_NE(controller->currentSpecialZone(), nullptr);
    EXPECT_EQ(drift->totalDriftZonesHitCounter, 1);
    const float before = drift->activeDP.mult;
    if (c.zigzag) {
      DriftAlong(0, 21, c.driveTo);
      DriftAlong(0, c.driveTo - 1, 20);
      DriftAlong(0, 21, c.driveTo);
    } else {
      const float step = c.driveTo == 39.2f ? 0.8f : 1.0f;
      DriftAlong(0, 20 + step, c.driveTo, step);
    }
    Sample(8, c.driveTo);  // beside the zone, still drifting: left
    EXPECT_EQ(controller->currentSpecialZone(), nullptr);
    // The zone's share of the combo (the drift's own combo steps come on top).
    EXPECT_NEAR(RideModeBaseController::wholeZoneMultIncrement - controller->wholeZoneMultIncrementLeft,
                c.expectedMult, 1e-3f);
    EXPECT_GE(drift->activeDP.mult - before, c.expectedMult - 1e-3f);
    EXPECT_NEAR(exitShare, c.expectedExit, 1e-3f);
    EXPECT_TRUE(checker().specialZonesLeft().empty());
  }
}

TEST_F(SpecialZonesTest, ADriftStartingInsideEntersAndOneEndingInsideLeavesAndUsesTheZoneUp) {
  Ride({{"zone_01", 0, 20, 20, 20}});
  // Straight driving into the zone: no entry; the third drifting sample (DRIFT) enters it.
  Sample(0, 21, false);
  Sample(0, 22);
  Sample(0, 23);
  EXPECT_EQ(checker().currentZone(), nullptr);
  Sample(0, 24);
  ASSERT_EQ(drift->currentDriftState, DriftState::DRIFT);
  EXPECT_NE(checker().currentZone(), nullptr);
  DriftAlong(0, 25, 28);
  // The drift ends inside after its grace period (the zone stays current meanwhile); the zone
  // update after the drift's end leaves it.
  int samples = 0;
  while (drift->currentDriftState == DriftState::DRIFT && samples < 20) {
    EXPECT_NE(checker().currentZone(), nullptr);
    Sample(0, 28, false);
    ++samples;
  }
  EXPECT_EQ(samples, 6);
  EXPECT_EQ(checker().currentZone(), nullptr);
  EXPECT_EQ(checker().specialZonesLeft().size(), 0u);
  // Drifting again inside the used-up zone enters nothing this lap.
  EnterDrift(0, 30);
  DriftAlong(0, 30, 34);
  EXPECT_EQ(checker().currentZone(), nullptr);
  EXPECT_EQ(drift->totalDriftZonesHitCounter, 1);
}

TEST_F(SpecialZonesTest, OnlyTheCurrentZoneIsTestedUntilItIsLeft) {
  // Two zones side by side over 20..40 m; the car straddles both, then moves onto the second only.
  Ride({{"left", -1.6f, 20, 20, 20}, {"right", 1.6f, 20, 20, 20}});
  EnterDrift(-1.6f, 18);
  Sample(-1.6f, 20);
  ASSERT_NE(checker().currentZone(), nullptr);
  EXPECT_EQ(checker().currentZone()->gameObject()->name(), "left");
  Sample(0, 22);  // over both: still the first
  EXPECT_EQ(checker().currentZone()->gameObject()->name(), "left");
  Sample(1.6f, 24);  // off the first: left, and nothing entered in the same update
  EXPECT_EQ(checker().currentZone(), nullptr);
  Sample(1.6f, 25);
  ASSERT_NE(checker().currentZone(), nullptr);
  EXPECT_EQ(checker().currentZone()->gameObject()->name(), "right");
  EXPECT_EQ(drift->totalDriftZonesHitCounter, 2);
}

TEST_F(SpecialZonesTest, AZoneWithoutALengthCountsTenMetresForTheBonusAndOneForTheShare) {
  test::LogCapture log;
  Ride({{"zone_01", 0, 20, 20, 0}});
  float exitShare = -1;
  checker().onExitSpecialZone.Add(eng::HandlerKey::Of("t"), [&](SpecialZoneBase*, float f) { exitShare = f; });
  EnterDrift(0, 18);
  Sample(0, 20);
  const float before = drift->activeDP.mult;
  DriftAlong(0, 21, 22);  // 2 m of the 10 m stand-in length
  EXPECT_NEAR(drift->activeDP.mult - before, 0.4f, 1e-4f);
  Sample(0, 22.5f);
  Sample(8, 22.5f);
  EXPECT_TRUE(log.Has(eng::LogType::Error, "zoneLength <= 0f!"));
  EXPECT_EQ(exitShare, 1.0f);  // 2.5 m of "1 m"
}

TEST_F(SpecialZonesTest, UsedZonesOpenAgainAtANewLapInDriftKingOnly) {
  for (RideMode mode : {RideMode::DRIFT_KING, RideMode::DRIFT}) {
    SCOPED_TRACE(int(mode));
    TearDown();
    SetUp();
    Ride({{"zone_01", 0, 20, 20, 20}}, mode);
    EnterDrift(0, 18);
    DriftAlong(0, 20, 22);
    Sample(8, 22);
    EXPECT_TRUE(checker().specialZonesLeft().empty());
    PassLap();
    EXPECT_EQ(checker().specialZonesLeft().size(), mode == RideMode::DRIFT_KING ? 1u : 0u);
  }
  // What free roam does at every exit: every zone can be entered again at once.
  checker().ResetSpecialZones();
  EnterDrift(0, 30);
  DriftAlong(0, 20, 22);
  EXPECT_NE(checker().currentZone(), nullptr);
}

}  // namespace
}  // namespace game
