// A ride started from the command line without the test driver, driven by a person at the window
// over the ride's HUD (its top panel, the pedals and the minimap, which shows the track's picture
// from the local server): Up drives the car past 60 km/h; the mouse held on the on-screen brake
// pedal slows it and, held on, stops it and backs it in reverse; held on the gas pedal, it drives
// it forward again; rolling on, Right and Left turn it. The car's speed, heading, gear and the
// ride's game time come from the ride's progress lines (--ride-report 0.25). Each step waits for
// the game time it needs, read from those lines, so a slow software-drawn frame on a loaded machine
// stretches the wait instead of failing it; the wall clock only caps a step that never gets there.
// The game runs at LOW quality, as a player on a slow machine would set it. Closing the window
// mid-ride ends the game with 0. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

/// One of the ride's progress lines: the ride's game time left (s), the car's heading (degrees,
/// positive to the right), speed and gear ("N", "R", "1", ...) and the frame count.
struct Report {
  float left = 0, x = 0, z = 0, heading = 0, kmh = 0;
  std::string gear;
  int frame = 0;
};

/// The ride's progress lines in the game's log, in order.
std::vector<Report> Reports(const std::string& log) {
  std::vector<Report> out;
  for (std::size_t at = log.find("Ride demo: "); at != std::string::npos; at = log.find("Ride demo: ", at + 1)) {
    float y;
    char gear[8] = {};
    Report r;
    if (std::sscanf(log.c_str() + at,
                    "Ride demo: %f s left, car at (%f, %f, %f) heading %f, %f km/h, gear %7[^,], %d frames", &r.left,
                    &r.x, &y, &r.z, &r.heading, &r.kmh, gear, &r.frame) == 8) {
      r.gear = gear;
      out.push_back(r);
    }
  }
  return out;
}

/// Heading change from `from` to `to`, degrees in -180..180.
float Turned(float from, float to) {
  float d = to - from;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// The on-screen pedals at the bottom right (canvas units from the top left).
struct Box {
  int x0, y0, x1, y1;
  float cx() const { return float(x0 + x1) / 2; }
  float cy() const { return float(y0 + y1) / 2; }
};
constexpr Box kGas{1660, 660, 1870, 1030}, kBrake{1430, 790, 1630, 1030};

// The minimap at the left, under the top panel (canvas units).
constexpr Box kMinimap{60, 390, 320, 650};

/// White pixels (each channel at least 200 of 255) of the picture inside the canvas box: the edge
/// lines of the road in the minimap's picture, which the map's dark ground and its arrow alone
/// come nowhere near.
int WhitePixels(const WindowPicture& p, const Box& b) {
  const float k = float(p.width) / 1920.0f;
  int n = 0;
  for (int y = int(float(b.y0) * k); y < int(float(b.y1) * k) && y < p.height; ++y)
    for (int x = int(float(b.x0) * k); x < int(float(b.x1) * k) && x < p.width; ++x) {
      const eng::Color32 c = p.pixels[std::size_t(y * p.width + x)];
      n += c.r >= 200 && c.g >= 200 && c.b >= 200;
    }
  return n;
}

/// Wall-clock cap of one step, whatever its game time: a step that needs a few seconds of game
/// time gets there within this even at a frame or two a second.
constexpr int kStepWallSeconds = 90;

TEST(RunGameWindowTest, InARideTheKeysAndTheMouseOnThePedalsDriveTheCarUnderItsHud) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  if (eng::testing::FindXvfb().empty())
    GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested";
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(
      "kv-run-drive-", {.args = {"--ride", "TIME_ATTACK", "--no-test-driver", "--ride-report", "0.25", "--quality", "LOW"}}));
  ASSERT_TRUE(s.WaitForLog("Ride demo: riding", 120)) << s.LogTail();

  // The progress so far, for a failure message: game time left, place, heading, speed and gear of
  // each line.
  auto history = [&] {
    std::string h = "progress (s left/(x,z)/heading/km/h/gear):";
    char one[64];
    for (const Report& r : Reports(s.Log())) {
      std::snprintf(one, sizeof one, " %.1f/(%.0f,%.0f)/%.0f/%.0f/%s", double(r.left), double(r.x), double(r.z),
                    double(r.heading), double(r.kmh), r.gear.c_str());
      h += one;
    }
    return h;
  };
  // The first progress line written after this call for which `done` holds (each line is given to
  // `done` once, in order), within `gameSeconds` of the ride's game time from the first such line;
  // else the last one read (or none, with a failure, when no line came within the wall cap).
  auto until = [&](float gameSeconds, auto done) {
    std::size_t at = Reports(s.Log()).size() + 1;  // the next line may predate the call
    Report last;
    bool any = false;
    float from = 0;
    for (auto end = Clock::now() + std::chrono::seconds(kStepWallSeconds); Clock::now() < end; GameSession::Pause(100)) {
      const std::vector<Report> now = Reports(s.Log());
      for (; at < now.size(); ++at) {
        if (!any) from = now[at].left;
        any = true;
        last = now[at];
        if (done(last) || from - last.left > gameSeconds) return last;
      }
    }
    if (!any) ADD_FAILURE() << "no progress line of the ride\n" << s.LogTail();
    return last;
  };

  // The HUD drawn over the first frames of the ride; the minimap shows its picture once it has
  // come from the local server.
  GameSession::Pause(1000);
  WindowPicture hud = s.Capture("run_drive_hud.png");
  for (auto end = Clock::now() + std::chrono::seconds(30); WhitePixels(hud, kMinimap) <= 300 && Clock::now() < end;) {
    GameSession::Pause(500);
    hud = s.Capture("run_drive_hud.png");
  }
  EXPECT_GT(WhitePixels(hud, kMinimap), 300) << "the minimap's road picture";

  // Up drives it past 60 km/h. The grid faces the end of the first bend, 25 degrees short of the
  // quay straight's heading: Right held as the car pulls away lines it up with the straight (let go
  // a fifth of the way there: the steering takes a moment to centre, longer on a slow frame), so
  // that it speeds up on the road instead of into the barrier.
  const Report still = until(0, [](const Report&) { return true; });
  EXPECT_LT(still.kmh, 5.0f) << "the car waits for its driver";
  const float grid = still.heading;
  s.HoldKey(XK_Up, true);
  s.HoldKey(XK_Right, true);
  until(4, [&](const Report& r) { return Turned(grid, r.heading) > 5; });
  s.HoldKey(XK_Right, false);
  const Report fast = until(20, [](const Report& r) { return r.kmh > 60; });
  s.HoldKey(XK_Up, false);
  s.Capture("run_drive_keys.png");
  EXPECT_GT(fast.kmh, 60.0f) << history();

  // The mouse held on the brake pedal slows the car; held on, it stops it and then, as a pedal
  // below zero does from neutral, engages reverse and backs it.
  s.At(kBrake.cx(), kBrake.cy());
  GameSession::Pause(150);
  s.Press(true);
  const Report slowed = until(6, [&](const Report& r) { return r.kmh < fast.kmh - 20; });
  EXPECT_LT(slowed.kmh, fast.kmh - 20.0f) << "the brake pedal slows the car, " << history();
  const Report backing = until(15, [](const Report& r) { return r.gear == "R" && r.kmh > 5; });
  s.Press(false);
  EXPECT_EQ(backing.gear, "R") << history();
  EXPECT_GT(backing.kmh, 5.0f) << "km/h backwards, " << history();

  // The mouse held on the gas pedal drives it forward again, and the pressed pedal lights up.
  s.At(kGas.cx(), kGas.cy());
  GameSession::Pause(150);
  s.Press(true);
  GameSession::Pause(500);
  const WindowPicture pressed = s.Capture("run_drive_gas_pedal.png");
  const Report forward = until(15, [](const Report& r) { return r.gear != "R" && r.gear != "N" && r.kmh > 20; });
  s.Press(false);
  EXPECT_GT(forward.kmh, 20.0f) << "the gas pedal drives the car forward, " << history();
  EXPECT_GT(pressed.ChangedIn(hud, kGas.x0, kGas.y0, kGas.x1, kGas.y1), 1000) << "the pressed pedal lights up";

  // Rolling on, Right turns the car to the right and Left to the left, first towards the middle of
  // the straight (x = 0; +x on the right as the grid faces), whose barriers would stop a turn into
  // them: the heading, followed line by line, moves 20 degrees that way from the furthest it had
  // been the other way. No gas while it steers and each key let go at once: full steer under
  // throttle throws this car into a spin, whose smoke is the slowest thing a software-drawn frame
  // can show.
  const std::pair<KeySym, float> right{XK_Right, 1.0f}, left{XK_Left, -1.0f};
  const bool rightOfMiddle = forward.x > 0;
  for (const auto& [key, side] : {rightOfMiddle ? left : right, rightOfMiddle ? right : left}) {
    SCOPED_TRACE(side > 0 ? "Right" : "Left");
    const std::vector<Report> sofar = Reports(s.Log());
    float heading = sofar.empty() ? 0 : sofar.back().heading, turned = 0, least = 0;
    s.HoldKey(key, true);
    until(6, [&](const Report& r) {
      turned += side * Turned(heading, r.heading);
      heading = r.heading;
      least = std::min(least, turned);
      return turned > least + 20;
    });
    s.HoldKey(key, false);
    EXPECT_GT(turned, least + 20) << "degrees, " << history();
  }
  s.Capture("run_drive_turned.png");

  s.End();
}

}  // namespace
