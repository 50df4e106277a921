// Goal-based mission records: completion by type (cups: the goal's or better), the per-ride
// progress reset, the progress and description texts, the CSV line and the shared stored progress.
#include "game/progress/mission_data.h"

#include <gtest/gtest.h>

#include <functional>

namespace game {
namespace {

// Checks mission records made of two holders of the same type: missionCustomData keeps the goal,
// and progressData, reached through a pointer, keeps what the player has done. The mission type
// decides which fields are compared, cleared or printed, so the tests run tables of types with a
// small setter or getter for the field concerned. Mission() sets the type alone and leaves the
// rest at its defaults, which some expectations rely on. The last test shows that a stored record
// works on the same progress object as the mission it came from.
MissionData Mission(MissionType type) {
  MissionData m;
  m.missionType = type;
  return m;
}

TEST(MissionDataTest, CompletionComparesTheTypesProgressWithItsGoal) {
  struct Case {
    MissionType type;
    std::function<void(MissionCustomDataHolder&, float)> set;  // the compared field
    // The goal goes into the goal holder, the other two in turn into the progress holder. Where
    // reached equals goal, as with 500 of 500, the row proves that meeting the goal exactly is
    // enough.
    float goal, below, reached;
  };
  const Case cases[] = {
      {MissionType::DRIFT_POINTS_BY_RIDE, [](auto& h, float v) { h.dpByRide = int(v); }, 500, 499, 500},
      {MissionType::DRIFT_POINTS_TOTAL, [](auto& h, float v) { h.dpTotal = int(v); }, 5000, 4999, 6000},
      {MissionType::DISTANCE_DRIFT_BY_RIDE, [](auto& h, float v) { h.distanceDriftedByRide = v; }, 100, 99.9f, 100},
      {MissionType::DISTANCE_DRIFT_WITH_COMBO, [](auto& h, float v) { h.distanceDriftedByRide = v; }, 100, 99.9f, 100},
      {MissionType::DISTANCE_DRIFT_TOTAL, [](auto& h, float v) { h.distanceDriftedTotal = v; }, 900, 899, 900},
      {MissionType::REACH_SPEED, [](auto& h, float v) { h.reachedSpeed = v; }, 150, 149.5f, 151},
      {MissionType::REACH_SPEED_DURATION, [](auto& h, float v) { h.reachedSpeedDuration = v; }, 5, 4.9f, 5},
      {MissionType::REACH_COMBO, [](auto& h, float v) { h.reachedCombo = v; }, 3, 2.8f, 3},
      {MissionType::REACH_COMBO_DURATION, [](auto& h, float v) { h.reachedComboDuration = v; }, 4, 3, 4},
      {MissionType::DRIFT_RIDES, [](auto& h, float v) { h.ridesCount = int(v); }, 10, 9, 10},
      {MissionType::TIME_ATTACK_RIDES, [](auto& h, float v) { h.ridesCount = int(v); }, 3, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::EnumToString(c.type)));
    MissionData m = Mission(c.type);
    c.set(m.missionCustomData, c.goal);
    // The same setter writes goal and progress, so both sides of the comparison are the same
    // field. The record is then reused for the reached value, so the answer must follow the
    // current progress.
    c.set(*m.progressData, c.below);
    EXPECT_FALSE(m.CouldBeCompleted());
    c.set(*m.progressData, c.reached);
    EXPECT_TRUE(m.CouldBeCompleted());
  }
  // The combo goal of a distance-with-combo mission is not tested.
  MissionData combo = Mission(MissionType::DISTANCE_DRIFT_WITH_COMBO);
  // The distance goal stays at 0 and is met without driving, while no progress towards the combo
  // of 5 is set. The mission still counts as completable.
  combo.missionCustomData.reachedCombo = 5;
  EXPECT_TRUE(combo.CouldBeCompleted());
  // A type without a completion rule gives false, even though its untouched goals would be met by
  // zero progress.
  EXPECT_FALSE(Mission(MissionType(42)).CouldBeCompleted());
}

TEST(MissionDataTest, ACupGoalIsReachedByThatCupOrABetterOne) {
  for (MissionType type : {MissionType::DRIFT_CUP, MissionType::TIME_ATTACK_CUP}) {
    MissionData m = Mission(type);
    // These must be references: the loop below writes through them into the record that
    // CouldBeCompleted reads.
    RewardType& goal = type == MissionType::DRIFT_CUP ? m.missionCustomData.driftCup : m.missionCustomData.taCup;
    RewardType& got = type == MissionType::DRIFT_CUP ? m.progressData->driftCup : m.progressData->taCup;
    goal = RewardType::SILVER;
    // The goal stays at SILVER while the progress falls from GOLD to NONE on one record, so the
    // result has to turn from true to false at BRONZE.
    const std::pair<RewardType, bool> cases[] = {
        {RewardType::GOLD, true}, {RewardType::SILVER, true}, {RewardType::BRONZE, false}, {RewardType::NONE, false}};
    for (auto [cup, completes] : cases) {
      got = cup;
      EXPECT_EQ(m.CouldBeCompleted(), completes) << eng::EnumToString(type) << " " << eng::EnumToString(cup);
    }
  }
}

TEST(MissionDataTest, ASessionStartClearsOnlyPerRideProgress) {
  // Each counter and cup gets a value other than its default, so that a cleared field shows up as
  // a difference.
  auto filled = [](MissionType type) {
    MissionData m = Mission(type);
    *m.progressData = {7, 70, 3, 12.5f, 120.5f, 99, 4, RewardType::GOLD, RewardType::BRONZE, 2.5f, 6, false};
    return m;
  };
  // A copy by value, because the mission it is taken from is a temporary that ends with this
  // statement.
  const MissionCustomDataHolder before = *filled(MissionType::DRIFT_POINTS_TOTAL).progressData;
  struct Case {
    MissionType type;
    std::function<float(const MissionCustomDataHolder&)> cleared;  // none: nothing changes
  };
  // The duration types lose their duration only: the reached speed of 99 or combo of 2.5 stays.
  // Totals, best values, cups and ride counts carry over from ride to ride.
  const Case cases[] = {
      {MissionType::DRIFT_POINTS_BY_RIDE, [](auto& h) { return float(h.dpByRide); }},
      {MissionType::DISTANCE_DRIFT_BY_RIDE, [](auto& h) { return h.distanceDriftedByRide; }},
      {MissionType::DISTANCE_DRIFT_WITH_COMBO, [](auto& h) { return h.distanceDriftedByRide; }},
      {MissionType::REACH_SPEED_DURATION, [](auto& h) { return h.reachedSpeedDuration; }},
      {MissionType::REACH_COMBO_DURATION, [](auto& h) { return h.reachedComboDuration; }},
      {MissionType::DRIFT_POINTS_TOTAL, nullptr},
      {MissionType::DISTANCE_DRIFT_TOTAL, nullptr},
      {MissionType::REACH_SPEED, nullptr},
      {MissionType::REACH_COMBO, nullptr},
      {MissionType::DRIFT_CUP, nullptr},
      {MissionType::DRIFT_RIDES, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::EnumToString(c.type)));
    MissionData m = filled(c.type);
    m.ClearProgressOnSessionStartIfNeeded();
    const MissionCustomDataHolder& h = *m.progressData;
    // Each comparison adds 1 for a field that differs from the snapshot. For DRIFT_POINTS_BY_RIDE,
    // dpByRide goes from 7 to 0 and the sum is 1; a second cleared field would make it 2. The
    // completion flag is not counted.
    int changed = (h.dpByRide != before.dpByRide) + (h.dpTotal != before.dpTotal) +
                  (h.ridesCount != before.ridesCount) + (h.distanceDriftedByRide != before.distanceDriftedByRide) +
                  (h.distanceDriftedTotal != before.distanceDriftedTotal) + (h.reachedSpeed != before.reachedSpeed) +
                  (h.reachedSpeedDuration != before.reachedSpeedDuration) +
                  (h.reachedCombo != before.reachedCombo) + (h.reachedComboDuration != before.reachedComboDuration) +
                  (h.driftCup != before.driftCup) + (h.taCup != before.taCup);
    // An empty std::function tests as false, which marks the types whose progress must stay whole.
    if (c.cleared) {
      EXPECT_EQ(c.cleared(h), 0.0f);
      EXPECT_EQ(changed, 1);
    } else {
      EXPECT_EQ(changed, 0);
    }
  }
}

TEST(MissionDataTest, ProgressTextsByType) {
  struct Case {
    MissionType type;
    // Progress comes first and the goal second, the same order as in the text.
    std::function<void(MissionCustomDataHolder& progress, MissionCustomDataHolder& goal)> set;
    const char* text;
  };
  // Progress is shown with at most one decimal, so 12.34 becomes 12.3 and 40 stays 40. Distance
  // and speed goals are rounded to whole numbers, 99.6 to 100 and 120.4 to 120, but a combo goal
  // keeps its fraction, as in 2.5 x.
  const Case cases[] = {
      {MissionType::DRIFT_POINTS_BY_RIDE, [](auto& p, auto& g) { p.dpByRide = 120; g.dpByRide = 500; }, "120 DP / 500 DP"},
      {MissionType::DRIFT_POINTS_TOTAL, [](auto& p, auto& g) { p.dpTotal = 3; g.dpTotal = 4000; }, "3 DP / 4000 DP"},
      {MissionType::DISTANCE_DRIFT_BY_RIDE, [](auto& p, auto& g) { p.distanceDriftedByRide = 12.34f; g.distanceDriftedByRide = 99.6f; },
       "12.3 m / 100 m"},
      {MissionType::DISTANCE_DRIFT_TOTAL, [](auto& p, auto& g) { p.distanceDriftedTotal = 40; g.distanceDriftedTotal = 1000; },
       "40 m / 1000 m"},
      {MissionType::REACH_SPEED, [](auto& p, auto& g) { p.reachedSpeed = 88.26f; g.reachedSpeed = 150; }, "88.3 km/h / 150 km/h"},
      // The duration types show the goal alone.
      {MissionType::REACH_SPEED_DURATION, [](auto& p, auto& g) { p.reachedSpeed = 10; g.reachedSpeed = 120.4f; g.reachedSpeedDuration = 5; },
       "120 km/h for 5 seconds"},
      {MissionType::REACH_COMBO, [](auto& p, auto& g) { p.reachedCombo = 1.5f; g.reachedCombo = 3; }, "1.5 x / 3 x"},
      {MissionType::REACH_COMBO_DURATION, [](auto&, auto& g) { g.reachedCombo = 2.5f; g.reachedComboDuration = 4; },
       "2.5 x for 4 seconds"},
      {MissionType::DRIFT_CUP, [](auto&, auto&) {}, "Reached no drift cup!"},
      {MissionType::DRIFT_CUP, [](auto& p, auto&) { p.driftCup = RewardType::SILVER; }, "Reached SILVER drift cup!"},
      {MissionType::TIME_ATTACK_CUP, [](auto& p, auto&) { p.taCup = RewardType::GOLD; }, "Reached GOLD time attack cup!"},
      {MissionType::DRIFT_RIDES, [](auto& p, auto& g) { p.ridesCount = 2; g.ridesCount = 5; }, "2 rides / 5 rides"},
      {MissionType::TIME_ATTACK_RIDES, [](auto& p, auto& g) { p.ridesCount = 0; g.ridesCount = 1; }, "0 rides / 1 rides"},
      {MissionType(77), [](auto&, auto&) {}, "Not implemented yet!"},
  };
  for (const Case& c : cases) {
    MissionData m = Mission(c.type);
    c.set(*m.progressData, m.missionCustomData);
    EXPECT_EQ(m.GetProgressString(), c.text);
    // SetCompleted does not look at the goal: the first row is completed at 120 of 500 points.
    // From then on the fixed text replaces the one by type, even for the type that has no text of
    // its own.
    m.SetCompleted();
    EXPECT_TRUE(m.isCompleted());
    EXPECT_EQ(m.GetProgressString(), "Completed!");
  }
}

TEST(MissionDataTest, DescriptionsTakeTheGoalValues) {
  struct Case {
    MissionType type;
    const char* description;
    const char* text;
  };
  // The placeholders are filled in an order set by the type: distance then combo, speed then
  // duration, combo then duration. If the format asks for a value the type does not give, the
  // whole text comes back unformatted, so {0} stays as well in the last row.
  const Case cases[] = {
      {MissionType::DRIFT_POINTS_BY_RIDE, "Score {0} in a ride", "Score 500 in a ride"},
      {MissionType::DISTANCE_DRIFT_WITH_COMBO, "Drift {0} m at x{1}", "Drift 80 m at x2.5"},
      {MissionType::REACH_SPEED_DURATION, "{0} km/h for {1} s", "140 km/h for 3 s"},
      {MissionType::REACH_COMBO_DURATION, "x{0} for {1} s", "x2.5 for 6 s"},
      {MissionType::DRIFT_CUP, "Win the {0} cup", "Win the BRONZE cup"},
      {MissionType::TIME_ATTACK_CUP, "Win the {0} cup", "Win the NONE cup"},
      {MissionType::DRIFT_RIDES, "{0} rides", "9 rides"},
      // A type without goal values, and a format needing more values than the type gives.
      {MissionType(40), "Plain {0}", "Plain {0}"},
      {MissionType::REACH_SPEED, "{0} and {1}", "{0} and {1}"},
  };
  for (const Case& c : cases) {
    MissionData m = Mission(c.type);
    m.description = c.description;
    // One set of goals serves all rows, with a different number in each field, so a wrong field
    // would show in the text. taCup is left out, which is why the time attack row reads NONE.
    MissionCustomDataHolder& g = m.missionCustomData;
    g.dpByRide = 500;
    g.distanceDriftedByRide = 80;
    g.reachedCombo = 2.5f;
    g.reachedSpeed = 140;
    g.reachedSpeedDuration = 3;
    g.reachedComboDuration = 6;
    g.driftCup = RewardType::BRONZE;
    g.ridesCount = 9;
    EXPECT_EQ(m.GetDescriptionString(), c.text) << c.description;
  }
}

TEST(MissionDataTest, CsvLineHoldsSixteenValuesInOrder) {
  MissionData m = Mission(MissionType::REACH_COMBO);
  m.id = 4;
  m.name = "Combo";
  m.description = "Reach x{0}";
  m.userLevel = 2;
  // The braces follow the order of the holder's fields, which is not the order of the CSV columns.
  // The distances 1.5 and 2.25 stand fourth and fifth here but come before the points 10 and 20 in
  // the line, and the ride count 3 moves to the last place but one. The closing completion flag is
  // not written.
  m.missionCustomData = {10, 20, 3, 1.5f, 2.25f, 130, 4, RewardType::SILVER, RewardType::GOLD, 2.5f, 6, false};
  EXPECT_EQ(m.ToCSVString(";"), "4;Combo;Reach x{0};REACH_COMBO;2;1.5;2.25;10;20;SILVER;2.5;6;130;4;3;GOLD");
  // Empty texts still take up their columns, so the number of values stays the same. The one
  // number that is not 0 is the reached combo, whose default is 1.
  EXPECT_EQ(Mission(MissionType::DRIFT_CUP).ToCSVString(", "),
            "0, , , DRIFT_CUP, 0, 0, 0, 0, 0, NONE, 1, 0, 0, 0, 0, NONE");
}

TEST(MissionDataTest, TheStoredRecordSharesTheProgress) {
  MissionData m = Mission(MissionType::DRIFT_RIDES);
  m.id = 11;
  MissionPrefsData stored = m.ToPrefsMission();
  EXPECT_EQ(stored.id, 11);
  // Both changes come after the stored record was made; it sees them because it holds the same
  // progress object, not a copy. Changing one side therefore changes the other.
  m.SetCompleted();
  m.progressData->ridesCount = 3;
  EXPECT_TRUE(stored.progressData->isCompleted);
  EXPECT_EQ(stored.progressData->ridesCount, 3);
  MissionsPrefsDataHolder holder({stored});
  EXPECT_EQ(holder.prefsMissions.size(), 1u);
  EXPECT_TRUE(MissionsPrefsDataHolder().prefsMissions.empty());
}

}  // namespace
}  // namespace game
