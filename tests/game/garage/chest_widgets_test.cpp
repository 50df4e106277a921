// The garage's chest slot widgets over the chests controller: the controls shown in each chest
// state and what each button sends in each state, the timer and price on every 10th frame, a
// finished unlock offering collecting at once, the start button following the limit of unlocking
// chests, the rewarded-video fallback, and the free and combo widgets' texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/garage/chests/chest_gui_items.h"
#include "engine/core/screen.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/progress/ads_manager.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"
#include "garage_test_support.h"
#include "tests/game/progress/hand_ads.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using State = ChestInstance::ChestState;

class ChestWidgetsTest : public GarageTest {
 protected:
  /// Slot 10 empty, 11 closed, 12 unlocking (90 s left; the one chest that may unlock at a time)
  /// unless left out, 13 finished.
  void SetUpSlots(bool withUnlocking = true) {
    Protocol::ProxyList<Protocol::ChestProxy> chests = {Chest(11, 3), Chest(13, 5, true, 0)};
    if (withUnlocking) chests.push_back(Chest(12, 4, true, 90000));
    Login(UserState(chests));
    EnterGarage();
    home = manager->GetPanelFromInstances<MainChestPanel>();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->GetChestGUIItems().size(), 4u);
  }
  ChestGUIItem* Slot(int i) const { return home->GetChestGUIItems()[i].get(); }
  /// Which controls of the widget show.
  static std::string Controls(const ChestGUIItem& w) {
    std::string out;
    auto add = [&](const char* name, eng::GameObject* go) {
      if (go && go->activeSelf()) out += std::string(out.empty() ? "" : " ") + name;
    };
    add("lock", w.lockIcon ? w.lockIcon->gameObject() : nullptr);
    add("total", w.totalOpenTimeGO.get());
    add("start", w.startUnlockButtonGO.get());
    add("timer", w.openingTimerGO.get());
    add("instant", w.instantOpenButtonGO.get());
    add("ad", w.adsInstantOpenButtonGO.get());
    add("open", w.openNowButtonGO.get());
    return out;
  }

  MainChestPanel* home = nullptr;
};

TEST_F(ChestWidgetsTest, EachStateShowsItsControls) {
  SetUpSlots();
  EXPECT_FALSE(Slot(0)->chestAvailableGO->activeSelf());
  EXPECT_TRUE(Slot(0)->chestNotAvailableGO->activeSelf());
  EXPECT_EQ(Controls(*Slot(1)), "lock total") << "one chest unlocks already";
  EXPECT_EQ(Slot(1)->totalOpenTimeValueText->text(), "03:00:00") << "the silver chest's three hours";
  EXPECT_EQ(Controls(*Slot(2)), "timer instant");
  EXPECT_EQ(Controls(*Slot(3)), "open");
  EXPECT_EQ(Slot(3)->debugStateValueText->text(), "OPENING_FINISHED");
  EXPECT_EQ(Slot(1)->chestNameValueTextLoc->key, "chest_name_silver");
  EXPECT_FALSE(Slot(1)->chestLeagueValueText->gameObject()->activeSelf());
}

TEST_F(ChestWidgetsTest, EachButtonSendsOnlyInItsState) {
  SetUpSlots();
  struct Handler {
    const char* name;
    void (ChestGUIItem::*click)();
    const char* command;  // sent in its state
    State state;
  } handlers[] = {
      {"OnStartUnlockChestButtonClick", &ChestGUIItem::OnStartUnlockChestButtonClick, "initiate_chest_opening_request", State::CLOSED},
      {"OnInstantOpenChestButtonClick", &ChestGUIItem::OnInstantOpenChestButtonClick, "instantly_open_chest_new_request", State::OPENING},
      {"OnOpenNowChestButtonClick", &ChestGUIItem::OnOpenNowChestButtonClick, "finish_chest_opening_request", State::OPENING_FINISHED},
  };
  const State states[] = {State::CLOSED, State::OPENING, State::OPENING_FINISHED};
  for (const Handler& h : handlers) {
    {
      eng::LogCapture log;
      sent.clear();
      (Slot(0)->*h.click)();
      EXPECT_TRUE(log.Contains(h.name));
      EXPECT_TRUE(log.Contains("m_chest == null!")) << h.name;
      EXPECT_TRUE(sent.empty());
    }
    for (int i = 0; i < 3; ++i) {
      eng::LogCapture log;
      sent.clear();
      (Slot(i + 1)->*h.click)();
      if (states[i] == h.state) {
        EXPECT_EQ(sent, (std::vector<std::string>{h.command})) << h.name;
      } else {
        EXPECT_TRUE(sent.empty()) << h.name << " in " << i;
        EXPECT_TRUE(log.Contains(std::string("Wrong state=") + std::string(eng::EnumToString(states[i])))) << h.name;
      }
    }
  }
}

TEST_F(ChestWidgetsTest, TheTimerAndPriceFollowTheCountdownAndAFinishedUnlockOffersCollectingAtOnce) {
  SetUpSlots();
  ChestGUIItem* opening = Slot(2);
  EXPECT_EQ(opening->timerValueText->text(), "00:01:30");
  const std::string price = opening->instantOpenCostValueText->text();
  EXPECT_GT(std::stoi(price), 0);
  // 30 s later (on a 10th frame) the timer has moved and the price went down.
  StepSeconds(1.0f, 30);
  while (eng::Time::frameCount() % ChestGUIItem::kTimerFramePeriod != 0) StepSeconds(0.001f);
  StepSeconds(0.001f, ChestGUIItem::kTimerFramePeriod);
  EXPECT_EQ(opening->timerValueText->text().substr(0, 6), "00:00:") << opening->timerValueText->text();
  EXPECT_LE(std::stoi(opening->instantOpenCostValueText->text()), std::stoi(price));
  // The unlock ends: collecting shows without waiting for another redraw.
  StepSeconds(1.0f, 65);
  EXPECT_EQ(opening->GetChestInstance()->state, State::OPENING_FINISHED);
  EXPECT_EQ(Controls(*opening), "start open") << "no chest unlocks any more";
}

TEST_F(ChestWidgetsTest, TheStartButtonFollowsTheLimitOfUnlockingChests) {
  SetUpSlots(false);
  EXPECT_EQ(Controls(*Slot(1)), "lock total start");
  EXPECT_EQ(Controls(*Slot(3)), "start open");
  // The server confirms a second unlock: the limit is reached, every slot redraws without the button.
  auto started = Chest(11, 3, true, 10800000);
  Answer("initiate_chest_opening_response", *started);
  EXPECT_FALSE(gd->chestsController()->CanStartOpenNewChest());
  EXPECT_EQ(Controls(*Slot(1)), "timer instant");
  EXPECT_EQ(Controls(*Slot(3)), "open");
}

TEST_F(ChestWidgetsTest, ASlotWithAChestBlinksItsFramesThenClearsAndAnEmptyOneNever) {
  SetUpSlots();
  // Every slot's first blink within two and a half seconds of game time (a slot looks for its chest
  // every second until it blinks): the frames seen, and the colour at the end.
  std::vector<std::set<const eng::Sprite*>> seen(4);
  for (int step = 0; step < 50; ++step) {
    for (int i = 0; i < 4; ++i) {
      const eng::Image& image = *Slot(i)->blinkAnimationTargetImage;
      if (image.sprite && image.color().a > 0) seen[i].insert(image.sprite.get());
    }
    StepSeconds(0.05f);
  }
  EXPECT_TRUE(seen[0].empty()) << "the empty slot";
  for (int i = 1; i < 4; ++i) {
    EXPECT_GE(seen[i].size(), 6u) << "slot " << i << " plays its frames";
    EXPECT_EQ(Slot(i)->blinkAnimationTargetImage->color().a, 0.0f) << "slot " << i << " clears after";
  }
}

TEST_F(ChestWidgetsTest, AFailedVideoFallsBackToTheGemsButtonAndAWatchedOneOpensWithTheAdFlag) {
  auto hand = std::make_shared<HandAds>();
  AdsManager::InitAdsSdk(hand, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  ASSERT_TRUE(AdsManager::IsAdvertismentReady());
  SetUpSlots();
  ChestGUIItem* opening = Slot(2);
  EXPECT_EQ(Controls(*opening), "timer ad") << "a video is ready";
  auto pumpUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  sent.clear();
  eng::LogCapture log;
  opening->OnAdsInstantOpenChestButtonClick();
  EXPECT_EQ(hand->rewarded->shows, 1);
  HandAds::FromAdThread([&] { hand->rewarded->events.displayFailed("no fill"); });
  pumpUntil([&] { return log.Contains("ShowVideoAds failed!"); });
  EXPECT_EQ(Controls(*opening), "timer instant");
  EXPECT_TRUE(sent.empty());

  opening->OnAdsInstantOpenChestButtonClick();
  HandAds::FromAdThread([&] { hand->rewarded->events.rewarded("DefaultRewardedVideo"); });
  pumpUntil([&] { return SentCount("instantly_open_chest_new_request") > 0; });
  EXPECT_EQ(SentCount("instantly_open_chest_new_request"), 1);
}

TEST_F(ChestWidgetsTest, AVideoThatFailsAfterTheChestFinishedLeavesTheButtons) {
  auto hand = std::make_shared<HandAds>();
  AdsManager::InitAdsSdk(hand, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  SetUpSlots();
  ChestGUIItem* opening = Slot(2);
  opening->OnAdsInstantOpenChestButtonClick();
  StepSeconds(1.0f, 95);  // the unlock ends meanwhile
  ASSERT_EQ(opening->GetChestInstance()->state, State::OPENING_FINISHED);
  eng::LogCapture log;
  HandAds::FromAdThread([&] { hand->rewarded->events.displayFailed("closed"); });
  for (int i = 0; i < 200 && !log.Contains("ShowVideoAds failed!"); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(log.Contains("ShowVideoAds failed!"));
  EXPECT_EQ(Controls(*opening), "start open");
}

TEST_F(ChestWidgetsTest, RemovedChestLeavesItsSlotEmpty) {
  SetUpSlots();
  gd->chestsController()->RemoveChest(13);
  EXPECT_EQ(Slot(3)->GetChestInstance(), nullptr);
  EXPECT_TRUE(Slot(3)->chestNotAvailableGO->activeSelf());
  EXPECT_FALSE(Slot(3)->chestAvailableGO->activeSelf());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(ChestWidgetsTest, TheHomeWithSlotsInEachStateLooksRightAtBothSizes) {
  SetUpSlots();
  for (const CaptureSize& size : CaptureSizes()) {
    // The home placed again for the screen's shape, as a return to it does.
    eng::Screen::SetSize(size.width, size.height);
    manager->GetPanelFromInstances<GarageBottomPanel>()->ShowMainPanel();
    const std::string path = Capture("garage_home_" + size.Suffix() + ".png", size.width, size.height);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(MatchesReferencePng(path, ReferencePngPath("garage_home_" + size.Suffix() + ".png")));
  }
}

}  // namespace
}  // namespace game::test
