// The desktop ads' card as a screen: shown by the screen registry while a card is up, its countdown
// redrawn as it runs, gone when the card closes; its close button and the back key close the card
// (a rewarded ad closed early grants nothing). Captured at both screen sizes.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/platform/desktop_ads.h"
#include "engine/platform/platform.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

class AdCardTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    eng::DesktopAdsSettings settings;
    settings.countdownSeconds = 5.0f;
    ads = eng::DesktopAds::Create(settings, clock);
    eng::Platform::SetAds(ads);
    ads->Initialize("0123abcd", [](bool, const std::string&) {});
    eng::AdEvents events;
    events.loaded = [this] { Note("loaded"); };
    events.rewarded = [this](const std::string&) { Note("rewarded"); };
    events.closed = [this] { Note("closed"); };
    ad = ads->CreateAd(eng::AdFormat::Rewarded, "rewarded-unit", events);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  void TearDown() override {
    eng::Platform::SetAds(nullptr);
    GuiTest::TearDown();
  }
  /// The notification `what` from the ad thread, waited for (bounded) with frames stepped.
  bool WaitFor(const std::string& what) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      {
        std::lock_guard lock(m);
        for (const auto& e : events)
          if (e == what) return true;
      }
      if (std::chrono::steady_clock::now() > until) return false;
      Step();
    }
  }
  /// Loads the ad and shows it; the card is up once a frame has seen it.
  void ShowAd() {
    {
      std::lock_guard lock(m);
      events.clear();
    }
    ad->Load();
    ASSERT_TRUE(WaitFor("loaded"));
    ad->Show("chest");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ads->card().visible && std::chrono::steady_clock::now() < until) Step();
    Step();
  }
  void Note(std::string e) {
    std::lock_guard lock(m);
    events.push_back(std::move(e));
  }
  bool Got(const std::string& what) {
    std::lock_guard lock(m);
    for (const auto& e : events)
      if (e == what) return true;
    return false;
  }
  AdCardPanel* Card() const { return manager->GetPanelFromInstances<AdCardPanel>(); }
  bool CardShown() const { return Card() && Card()->gameObject()->activeSelf(); }

  std::shared_ptr<eng::ManualClock> clock = std::make_shared<eng::ManualClock>(100.0);
  std::shared_ptr<eng::DesktopAds> ads;
  std::shared_ptr<eng::AdUnit> ad;
  std::mutex m;
  std::vector<std::string> events;
};

TEST_F(AdCardTest, FollowsTheCountdownAndGoesWhenTheRewardIsEarned) {
  EXPECT_EQ(Card(), nullptr) << "no ad shown yet";
  ShowAd();
  ASSERT_TRUE(CardShown());
  EXPECT_EQ(Card()->titleText->text(), "Advertisement");
  EXPECT_EQ(Card()->messageText->text(), "Reward in 5 s");
  EXPECT_EQ(Card()->closeText->text(), "Close (no reward)");
  clock->Advance(2.0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Card()->messageText->text() != "Reward in 3 s" && std::chrono::steady_clock::now() < until) Step();
  EXPECT_EQ(Card()->messageText->text(), "Reward in 3 s");
  clock->Advance(3.5);
  ASSERT_TRUE(WaitFor("closed"));
  EXPECT_TRUE(Got("rewarded"));
  Step();
  EXPECT_FALSE(CardShown());
}

TEST_F(AdCardTest, TheCloseButtonAndTheBackKeyCloseTheCardWithoutAReward) {
  for (const bool byBackKey : {false, true}) {
    SCOPED_TRACE(byBackKey ? "back key" : "close button");
    ShowAd();
    ASSERT_TRUE(CardShown());
    clock->Advance(1.0);
    if (byBackKey) PressBack();
    else ClickNamed(Card()->gameObject(), "CloseButton");
    ASSERT_TRUE(WaitFor("closed"));
    EXPECT_FALSE(Got("rewarded"));
    Step();
    EXPECT_FALSE(CardShown());
    EXPECT_FALSE(ads->card().visible);
  }
}

TEST_F(AdCardTest, LooksRightAtBothSizes) {
  ShowAd();
  ASSERT_TRUE(CardShown());
  ExpectScreensMatchReferences("ad_card");
}

}  // namespace
}  // namespace game::test
