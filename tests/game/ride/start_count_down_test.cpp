// The start countdown on a headless device: the last digits of the stage, one per second of game
// time, each drawn off-screen into the raw image over the ride, and exactly one callback at the end
// (0 ticks: 0.1 s of real time later; a stage without digits still waits its ticks). The picture of
// each digit is saved under $TMPDIR/kv_render/ ("countdown_digit_<n>.png", and the screen with the
// digit 3 over it, "countdown_screen.png").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/image/texture2d.h"
#include "engine/render/camera.h"
#include "engine/ui/raw_image.h"
#include "game/core/time_helper.h"
#include "game/ride/count_down_stage.h"
#include "game/ride/start_count_down_animator.h"
#include "tests/game/ride/ride_render_test_support.h"

namespace game {
namespace {

class StartCountDownTest : public test::RideRenderTest {
 protected:
  void SetUp() override {
    RideRenderTest::SetUp();
    TimeHelper::Spawn();
    countDown = BuildStartCountDown(nullptr);
    animator = countDown->GetComponent<StartCountDownAnimator>();
    countDown->SetActive(true);
  }
  void TearDown() override {
    eng::Time::SetTimeScale(1);
    RideRenderTest::TearDown();
  }
  /// Steps `seconds` of real time in frames of 1/50 s, game time scaled by the time scale.
  void Run(float seconds) {
    const float dt = 1.0f / 50;
    for (float t = 0; t < seconds - 1e-4f; t += dt) world->StepFrame(dt * eng::Time::timeScale(), dt);
  }
  eng::RawImage* image() const { return animator->renderTargetImage.get(); }
  /// Bright yellow pixels of the digits' faces.
  static int FacePixels(const eng::Texture2D& t) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        const eng::Color32 p = t.GetPixel(x, y);
        n += p.a > 200 && p.r > 200 && p.g > 160 && p.b < 120;
      }
    return n;
  }

  eng::GameObject* countDown = nullptr;
  StartCountDownAnimator* animator = nullptr;
};

TEST_F(StartCountDownTest, TheLastDigitsShowOnePerGameSecondAndTheCallbackRunsOnce) {
  struct Case {
    const char* what;
    int ticks;
    std::vector<int> entries;  // of the templates 5, 4, 3, 2, 1
    float seconds;             // until the callback
  };
  const Case cases[] = {
      {"an offline ride: 3, 2, 1", 3, {2, 3, 4}, 3.0f},
      {"an online racer above player 0: 5 .. 1", 5, {0, 1, 2, 3, 4}, 5.0f},
      {"more ticks than digits: the first digit for the extra seconds", 7, {0, 0, 0, 1, 2, 3, 4}, 7.0f},
      {"free roam: none, 0.1 s later", 0, {}, 0.1f},
  };
  std::size_t shownBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int calls = 0;
    animator->InitStartCountDown(c.ticks, [&] { ++calls; });
    Run(c.seconds - 0.06f);
    EXPECT_EQ(calls, 0);
    Run(0.1f + 0.02f * float(c.ticks));  // each digit's wait ends in the first frame past its second
    EXPECT_EQ(calls, 1);
    Run(2.0f);
    EXPECT_EQ(calls, 1) << "exactly once";
    const std::vector<int> shown(animator->shownEntries().begin() + std::ptrdiff_t(shownBefore),
                                 animator->shownEntries().end());
    shownBefore = animator->shownEntries().size();
    EXPECT_EQ(shown, c.entries);
    EXPECT_FALSE(image()->gameObject()->activeSelf()) << "hidden at the end";
    for (const auto& digit : animator->cd_gos) EXPECT_FALSE(digit->activeSelf()) << "templates stay hidden";
  }
}

TEST_F(StartCountDownTest, PausedTheDigitsWaitWhileTheZeroTickCallbackRunsOnRealTime) {
  int calls = 0;
  animator->InitStartCountDown(3, [&] { ++calls; });
  Run(1.5f);
  eng::Time::SetTimeScale(0);
  Run(5.0f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(animator->shownEntry(), 3) << "the 2 stays while paused";
  eng::Time::SetTimeScale(1);
  Run(1.6f);
  EXPECT_EQ(calls, 1);

  eng::Time::SetTimeScale(0);
  animator->InitStartCountDown(0, [&] { ++calls; });
  Run(0.2f);
  EXPECT_EQ(calls, 2);
}

TEST_F(StartCountDownTest, AStageWithoutDigitsStillWaitsItsTicksAndCallsBackOnce) {
  for (bool withStage : {true, false}) {
    SCOPED_TRACE(withStage ? "no digit templates" : "no digits and no stage");
    animator->cd_gos.clear();
    if (!withStage) animator->cdRenderer = {};
    int calls = 0;
    animator->InitStartCountDown(3, [&] { ++calls; });
    Run(2.9f);
    EXPECT_EQ(calls, 0);
    Run(0.2f);
    EXPECT_EQ(calls, 1);
    Run(1.0f);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_TRUE(animator->shownEntries().empty());
}

TEST_F(StartCountDownTest, EachDigitIsDrawnOffScreenIntoTheImageOverTheRide) {
  // A camera over an empty scene: the ride behind the countdown.
  eng::GameObject* camGo = eng::GameObject::Create("MainCamera");
  camGo->SetTag("MainCamera");
  camGo->AddComponent<eng::Camera>();
  animator->InitStartCountDown(5, [] {});
  std::vector<int> faces;
  for (int digit = 5; digit >= 1; --digit) {
    for (int frame = 0; frame < 100 && animator->shownEntry() != 5 - digit; ++frame) Run(0.02f);
    ASSERT_EQ(animator->shownEntry(), 5 - digit);
    ASSERT_TRUE(image()->gameObject()->activeSelf());
    ASSERT_NE(image()->texture(), nullptr);
    const eng::Texture2D& picture = *image()->texture();
    EXPECT_EQ(picture.width(), kCountDownPictureSize);
    EXPECT_EQ(picture.GetPixel(2, 2).a, 0) << "clear around the digit";
    faces.push_back(FacePixels(picture));
    test::SaveRenderShot(picture, "countdown_digit_" + std::to_string(digit));
    if (digit == 3) {
      auto screen = Shot("countdown_screen");
      ASSERT_NE(screen, nullptr);
      EXPECT_GT(FacePixels(*screen), 1000) << "the digit shows over the ride";
    }
  }
  // Segments lit: 5 has five, 4 four, 3 five, 2 five and 1 two.
  for (int n : faces) EXPECT_GT(n, 800);
  EXPECT_LT(faces[4], faces[0] * 0.6) << "the 1 lights fewer segments than the 5: one digit at a time";
}

}  // namespace
}  // namespace game
