// A ride's result screen in `make run`'s window: once the ride started from the command line ends,
// its result screen shows the player's car in the picture box. The picture is taken in the car
// studio a second of game time after the screen opens, so on a slow window it comes a few seconds
// after the screen: the check waits for the picture routine's last log line. The screen's button
// then leads back to the garage. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Last: it brings in the X11 headers, whose macros clash with ordinary names.
#include "tests/tools/run_game/game_session.h"

namespace {

using namespace kvrun;

#define KV_NEEDS_XVFB()              \
  if (eng::testing::FindXvfb().empty()) \
  GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it): window path not tested"

// The result screen's car picture box, canvas units from the top left.
constexpr int kPictureX0 = 1040, kPictureY0 = 340, kPictureX1 = 1400, kPictureY1 = 620;

/// Pixels inside the canvas box whose colour is more than 40 of 255 away in a channel from the
/// box's top-left pixel (the picture's empty background).
int PixelsUnlikeTheBackground(const WindowPicture& p, float k) {
  auto at = [&](int cx, int cy) { return p.pixels[std::size_t(int(cy * k) * p.width + int(cx * k))]; };
  const eng::Color32 back = at(kPictureX0, kPictureY0);
  int count = 0;
  for (int y = kPictureY0; y < kPictureY1; y += 2)
    for (int x = kPictureX0; x < kPictureX1; x += 2) {
      const eng::Color32 c = at(x, y);
      if (std::abs(c.r - back.r) > 40 || std::abs(c.g - back.g) > 40 || std::abs(c.b - back.b) > 40) ++count;
    }
  return count;
}

TEST(RunGameWindowTest, ARidesResultScreenShowsThePlayersCarInItsPicture) {
  KV_SKIP_LONG_SESSION_UNDER_SANITIZERS();
  KV_NEEDS_XVFB();
  const OneGameAtATime turn;
  GameSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start("kv-run-ride-result-", {.args = {"--ride", "DRIFT", "--track", "2"}}));
  ASSERT_TRUE(s.WaitForLog("Ride demo: ride finished", 300)) << s.LogTail();
  ASSERT_TRUE(s.WaitForLog("SpawnCarForPicture finished: CarPictureStudio", 60)) << s.LogTail();
  s.Pause(500);
  const WindowPicture result = s.Capture("run_ride_result_picture.png");
  EXPECT_GT(PixelsUnlikeTheBackground(result, s.k), 500) << "the picture box shows the car";
  s.Click(960, 867);  // continue
  ASSERT_TRUE(s.WaitForLog("Ride demo: back in the garage", 60)) << s.LogTail();
  s.End();
}

}  // namespace
