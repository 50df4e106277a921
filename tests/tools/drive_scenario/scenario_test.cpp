// Drive scenarios end to end: the samples and their CSV, determinism, a car that cannot be built,
// the plot, and the two shipped scripts doing what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/image/texture2d.h"
#include "tools/drive_scenario/drive_script.h"
#include "tools/drive_scenario/path_plot.h"
#include "tools/drive_scenario/scenario_runner.h"

namespace game {
namespace {

// Parses a script, drives it with RunDriveScenario and checks the samples that come back,
// directly, as CSV text from TrajectoryCsv or as a picture from RenderPathPlot. Script takes its
// text from the test, Shipped reads it from the source tree and passes it on to Script. Each test
// sets the data path before its run, since the path is set by a static call and not passed to the
// run.
DriveScript Script(const std::string& text) {
  auto s = ParseDriveScript(text);
  EXPECT_TRUE(s) << s.error();
  // The helper returns a value, so it cannot use ASSERT. A refused text records a failure and
  // yields a default script, which avoids reading a result that is not there.
  return s ? *s : DriveScript{};
}

DriveScript Shipped(const std::string& name) {
  auto text = eng::Files::ReadText(std::string(KV_SOURCE_DIR) + "/tools/drive_scenario/scripts/" + name);
  EXPECT_TRUE(text) << text.error();
  return Script(text ? *text : std::string());
}

TEST(DriveScenario, OneSamplePerStepInTheCsv) {
  eng::Files::SetDataPath("");
  const DriveScript script = Script("duration 1\nat 0 1 0 0\nat 0.5 1 0.2 0\n");
  const auto result = RunDriveScenario(script);
  ASSERT_TRUE(result) << result.error();
  // One second in steps of 0.02 s gives 50 samples. The first is taken after the first step, so
  // there is none for time 0.
  ASSERT_EQ(result->samples.size(), 50u);
  EXPECT_FLOAT_EQ(result->samples.front().time, 0.02f);
  EXPECT_FLOAT_EQ(result->samples.back().time, 1.0f);
  // Sample 30 lies at 31 * 0.02 = 0.62 s, past the keyframe at 0.5 s, whose steer applies at once
  // because it has no ramp flag.
  EXPECT_EQ(result->samples[30].inputs.steer, 0.2f);
  EXPECT_GT(result->samples.back().speed, result->samples.front().speed);  // it drives off
  EXPECT_FALSE(result->walls.empty());

  const std::string csv = TrajectoryCsv(*result);
  std::istringstream lines(csv);
  std::string header, row;
  std::getline(lines, header);
  EXPECT_EQ(header,
            "time_s,x_m,y_m,z_m,heading_deg,speed_kmh,drift_angle_deg,mode,gear,rpm,throttle,steer,handbrake,"
            "steer_angle_deg");
  int rows = 0;
  while (std::getline(lines, row)) {
    ++rows;
    // Fourteen columns need 13 commas, so a missing value or a comma inside one shows up here.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 13) << row;
  }
  EXPECT_EQ(rows, 50);
  // The same script gives the same trajectory, to the last digit.
  const auto again = RunDriveScenario(script);
  ASSERT_TRUE(again);
  EXPECT_EQ(TrajectoryCsv(*again), csv);
}

TEST(DriveScenario, AnUnknownVehicleIsAFailure) {
  eng::Files::SetDataPath("");
  // The capture has to exist before the run, or the error logged while the vehicle is built would
  // be missed.
  eng::LogCapture log;
  const auto result = RunDriveScenario(Script("vehicle no_such_car\nduration 1\nat 0 0 0 0\n"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "could not build the vehicle 'no_such_car'");
  EXPECT_EQ(log.Count("Could not load VehicleSettings from Settings/Vehicle/no_such_car", eng::LogType::Error), 1);
}

TEST(DriveScenario, TheFigureEightDriftsBothWaysAndComesToRest) {
  eng::Files::SetDataPath("");
  const auto result = RunDriveScenario(Shipped("figure_eight.txt"));
  ASSERT_TRUE(result) << result.error();
  float minDA = 0, maxDA = 0, turnedRight = 0, turnedLeft = 0;
  int drifts = 0;
  bool was = false;
  // Starts at 1 because each turn is the difference from the sample before.
  for (std::size_t k = 1; k < result->samples.size(); ++k) {
    const TrajectorySample& s = result->samples[k];
    const bool drifting = s.mode >= 1;
    if (drifting && !was) ++drifts;
    was = drifting;
    if (!drifting) continue;
    minDA = std::min(minDA, s.driftAngle);
    maxDA = std::max(maxDA, s.driftAngle);
    float turn = s.heading - result->samples[k - 1].heading;
    // Takes the short way round where the heading wraps: from 359 to 2 degrees the difference is
    // -357, which becomes a turn of +3.
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    (turn > 0 ? turnedRight : turnedLeft) += std::fabs(turn);
  }
  EXPECT_EQ(drifts, 1);  // one drift from the flick to the exit, through the switch of sides
  EXPECT_LT(minDA, -60);  // the right-hand loop
  EXPECT_GT(maxDA, 60);   // the left-hand loop
  // Only turning done while drifting is summed, so each loop must cover at least 330 of its 360
  // degrees in the drift.
  EXPECT_GT(turnedRight, 330);
  EXPECT_GT(turnedLeft, 330);
  const TrajectorySample& last = result->samples.back();
  EXPECT_LT(last.mode, 1);
  EXPECT_LT(last.speed, 1);
  EXPECT_EQ(last.gear, "N");
  // Within the fence and clear of the walls it passes.
  for (const TrajectorySample& s : result->samples) {
    // ASSERT stops at the first sample outside, where EXPECT would report every later one as well.
    ASSERT_LT(std::fabs(s.position.x), 100);
    ASSERT_LT(s.position.z, 40);
  }
}

TEST(DriveScenario, TheLaunchAndBrakeRunGoesStraightThroughTheGearsAndStops) {
  eng::Files::SetDataPath("");
  const auto result = RunDriveScenario(Shipped("launch_and_brake.txt"));
  ASSERT_TRUE(result) << result.error();
  float top = 0;
  std::string highestGear = "N";
  for (const TrajectorySample& s : result->samples) {
    top = std::max(top, s.speed);
    EXPECT_LT(s.mode, 1);
    // The car must hold its line at x = -120 to within 5 cm in each sample, not just at the end.
    EXPECT_NEAR(s.position.x, -120, 0.05f);
    if (!s.gear.empty() && std::isdigit(static_cast<unsigned char>(s.gear[0])) && s.gear > highestGear) highestGear = s.gear;
  }
  EXPECT_GT(top, 80);
  EXPECT_GE(highestGear, "3");
  const TrajectorySample& last = result->samples.back();
  EXPECT_LT(last.speed, 1);
  EXPECT_EQ(last.gear, "N");
}

TEST(DriveScenario, ThePlotShowsThePathInTheColoursOfItsDriftAngle) {
  eng::Files::SetDataPath("");
  const auto result = RunDriveScenario(Shipped("figure_eight.txt"));
  ASSERT_TRUE(result) << result.error();
  PathPlotOptions options;
  const auto plot = RenderPathPlot(*result, options);
  EXPECT_EQ(plot->width(), options.mapSize + options.keyWidth);
  EXPECT_EQ(plot->height(), options.mapSize + options.speedStripHeight);
  int red = 0, blue = 0, wall = 0;
  // The loops cover the map alone, leaving out the speed strip and the key, so their pixels do not
  // add to the counts. The three colour tests exclude each other: red needs blue below 60, blue
  // needs it above 200, and the wall has it at 96.
  for (int y = options.speedStripHeight; y < plot->height(); ++y) {
    for (int x = 0; x < options.mapSize; ++x) {
      const eng::Color32 c = plot->GetPixel(x, y);
      if (c.r > 180 && c.g < 60 && c.b < 60) ++red;     // the loops, at 60 degrees and more
      if (c.b > 200 && c.r < 60 && c.g < 110) ++blue;   // the straights
      if (c.r == 90 && c.g == 90 && c.b == 96) ++wall;  // the barrier north of the exit
    }
  }
  EXPECT_GT(red, 5000);
  EXPECT_GT(blue, 500);
  EXPECT_GT(wall, 100);
  // And it encodes as a PNG that reads back the same.
  const std::vector<std::uint8_t> png = plot->EncodeToPNG();
  ASSERT_FALSE(png.empty());
  // Starts at 1 x 1, so the matching width below shows that loading took the size from the PNG.
  eng::Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), plot->width());
  EXPECT_TRUE(back.GetPixel(10, 10).r == plot->GetPixel(10, 10).r);
}

}  // namespace
}  // namespace game
