// The duel's result screen at the end of an online duel: the rows of the winner and the loser, the
// cups, the coins won and the video bonus caption for a win and a loss; the gauge's sectors; a
// watched video sends the multiplier stopped on and leaves without an interstitial, a failed one
// lets the needle move again, and leaving without a video shows a ready interstitial first. Each
// result is drawn headless to "$TMPDIR/kv_gui/ride_duel_<won|lost>_<w>x<h>.png".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/platform/scripted_ads.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/scale_animation.h"
#include "game/gui/ride/ride_finished_v2_panel.h"
#include "game/gui/ride/taho_reward_subpanel.h"
#include "game/progress/ads_manager.h"
#include "game/progress/tutorial_manager.h"
#include "online_ride_test_support.h"

namespace game::test {
namespace {

using RideState = RideManager::RideState;

class DuelResultTest : public OnlineRideTest {
 protected:
  std::shared_ptr<Protocol::PlayerResultProxy> Result(int playerNum, int dp, int combo, int ratingDelta) {
    auto r = kvserver::Complete<Protocol::PlayerResultProxy>();
    r->playerNum = playerNum;
    r->dp = dp;
    r->comboPoints = combo;
    r->ratingDelta = ratingDelta;
    return r;
  }
  /// Races a duel as player 1 ("Driver") against player 0 ("Rival") and ends it with the reward.
  RideFinishedV2Panel* FinishDuel(bool won, int softWon) {
    auto rival = Player(0, false);
    rival->info->name = std::string("Rival");
    auto me = Player(1, true);
    me->info->name = std::string("Driver");
    EnterOnline(RideMode::MULTIPLAYER_DRIFT_KING, Battle({rival, me}));
    StartRace();
    auto reward = kvserver::Complete<Protocol::BattleRewardProxy>();
    reward->won = won;
    reward->playerResults = {Result(0, won ? 8000 : 21000, 3, 0), Result(1, won ? 15000 : 9000, 5, won ? 15 : -12)};
    reward->reward->soft = softWon;
    reward->pendingAdReward->soft = 50;
    reward->pendingAdReward->hard = 1;
    Push("battle_reward_event", *reward);
    EXPECT_TRUE(NetUntil([&] { return ride()->currentRideState() == RideState::rideFinished; }));
    GUIManager* gui = DI::DependencyInjector::Resolve<GUIManager>();
    RideFinishedV2Panel* panel = gui ? gui->GetPanelFromInstances<RideFinishedV2Panel>() : nullptr;
    EXPECT_TRUE(panel && panel->gameObject()->activeInHierarchy());
    return panel;
  }
  void CaptureAtBothSizes(const std::string& name) {
    if (!render_) {
      eng::RenderDeviceSettings s;
      s.kind = eng::RenderDeviceKind::Headless;
      s.width = 1920;
      s.height = 1080;
      render_ = world->AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(s)));
    }
    const char* tmp = std::getenv("TMPDIR");
    const auto dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kv_gui";
    std::filesystem::create_directories(dir);
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
      render_->OnResized(w, h);
      eng::Screen::SetSafeArea(eng::Rect(0, 0, float(w), float(h)));
      Step(2);
      auto shot = render_->CaptureScreen();
      ASSERT_NE(shot, nullptr);
      auto png = shot->EncodeToPNG();
      std::ofstream(dir / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
  }
  eng::RenderSystem* render_ = nullptr;
};

TEST_F(DuelResultTest, AWinAndALossShowTheirRowsCupsRewardAndCaption) {
  struct Case {
    const char* name;
    bool won;
    std::vector<std::string> first, second;  // name, combo, points, rating
    std::string caption;
  };
  const Case cases[] = {
      {"ride_duel_won", true, {"Driver", "5", "15000", "+15"}, {"Rival", "3", "8000", "0"}, "<size=70>2X</size> REWARD"},
      {"ride_duel_lost", false, {"Rival", "3", "21000", "0"}, {"Driver", "5", "9000", "-12"}, "GET REWARD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RideFinishedV2Panel* panel = FinishDuel(c.won, 200);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->playerWon(), c.won);
    const std::vector<std::string> first = {panel->winnerName->text(), panel->winnerCombo->text(),
                                            panel->winnerDriftPoints->text(), panel->winnerDeltaRating->text()};
    const std::vector<std::string> second = {panel->loserName->text(), panel->loserCombo->text(),
                                             panel->loserDriftPoints->text(), panel->loserDeltaRating->text()};
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(panel->goldenCupGroupGO->activeSelf(), c.won);
    EXPECT_EQ(panel->silverCupGroupGO->activeSelf(), !c.won);
    EXPECT_EQ(panel->rewardPanelGO->activeSelf(), c.won) << "no reward block for a loss";
    if (c.won) {
      EXPECT_EQ(panel->rewardNoChestAddCoins->text(), "200");
    }
    EXPECT_EQ(panel->addBonusRewardText->text(), c.caption);
    CaptureAtBothSizes(c.name);
    ride()->ExitFromRaceToGarage();
    ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  }
}

TEST_F(DuelResultTest, TheGaugesSectorsAndCaptionsFollowTheirAngles) {
  // Markers at 0, 60, 120 and 180 degrees: a marker's angle must be greater than the needle's.
  const std::vector<float> markers = {0, 60, 120, 180};
  const std::vector<int> multipliers = {2, 3, 4};
  const std::pair<float, int> at[] = {{0, 2}, {59, 2}, {60, 3}, {119.5f, 3}, {120, 4}, {180, 4}};
  for (auto [angle, expected] : at) EXPECT_EQ(TahoRewardSubpanel::MultiplierAt(angle, markers, multipliers), expected) << angle;
  const std::pair<int, const char*> captions[] = {{100, "<size=70>2X</size> REWARD"}, {150, "<size=70>2.5X</size> REWARD"}};
  for (auto [percent, text] : captions) EXPECT_EQ(RideFinishedV2Panel::MultiplierText(percent), text);
  const std::pair<int, const char*> ratings[] = {{15, "+15"}, {0, "0"}, {-12, "-12"}};
  for (auto [delta, text] : ratings) EXPECT_EQ(RideFinishedV2Panel::RatingText(delta), text);

  // The template's gauge: the needle's turn (0 up, +90 left) over its sectors.
  RideFinishedV2Panel* panel = FinishDuel(true, 200);
  ASSERT_NE(panel, nullptr);
  TahoRewardSubpanel* taho = panel->tahoRewardSubpanel.get();
  taho->rotateArrow = false;
  const std::pair<float, int> turns[] = {{90, 2}, {45, 2}, {10, 3}, {-10, 3}, {-45, 4}, {-90, 4}};
  for (auto [turn, expected] : turns) {
    taho->SetAngle(turn);
    EXPECT_EQ(taho->ActualMultiplayer(), expected) << turn;
  }
  Step();
  EXPECT_EQ(panel->addBonusAddCoins->text(), "+150") << "(4 - 1) x 50";
  EXPECT_EQ(panel->addBonusAddGems->text(), "+1");
  // Moving, the needle starts towards the right end and comes back from it.
  taho->SetAngle(0);
  taho->rotateArrow = true;
  StepSeconds(0.2f);
  EXPECT_LT(taho->currentAngle, 0);
  StepSeconds(3.0f);
  EXPECT_GE(taho->currentAngle, taho->minAngle);
  EXPECT_LE(taho->currentAngle, taho->maxAngle);
}

TEST_F(DuelResultTest, AWatchedVideoSendsTheMultiplierAndLeavesWithoutAnInterstitial) {
  auto ads = eng::ScriptedAds::Create();
  AdsManager::InitAdsSdk(ads, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  AdsManager::TryLoadInterstitial(true);
  ASSERT_TRUE(NetUntil([] { return AdsManager::IsAdvertismentReady() && AdsManager::IsInterstitialReady(); }, 2));
  RideFinishedV2Panel* panel = FinishDuel(true, 200);
  ASSERT_NE(panel, nullptr);
  TahoRewardSubpanel* taho = panel->tahoRewardSubpanel.get();

  // A failed video: the button, its pulse and the needle come back.
  ScaleAnimation* pulse = panel->addIconAnimation.get();
  ASSERT_NE(pulse, nullptr);
  EXPECT_TRUE(pulse->enabled());
  StepSeconds(0.1f);
  EXPECT_NE(panel->addBonusButton->transform()->localScale(), eng::Vector3(1, 1, 1)) << "the button pulses";
  ads->ScriptShow(eng::AdFormat::Rewarded, eng::AdShowOutcome::DisplayFailed);
  taho->SetAngle(0);  // x3
  panel->OnAdBonusButtonClick();
  EXPECT_FALSE(taho->rotateArrow);
  EXPECT_FALSE(panel->addBonusButton->interactable());
  EXPECT_FALSE(pulse->enabled());
  EXPECT_EQ(panel->addBonusButton->transform()->localScale(), eng::Vector3(1, 1, 1));
  ASSERT_TRUE(NetUntil([&] { return panel->addBonusButton->interactable(); }, 3));
  EXPECT_TRUE(taho->rotateArrow);
  EXPECT_TRUE(pulse->enabled());
  EXPECT_EQ(Received("multiplayer_ad_bonus_request"), 0u);

  // A watched one: the multiplier stopped on goes to the server, and leaving shows no interstitial.
  AdsManager::TryLoadRewardedAds();
  ASSERT_TRUE(NetUntil([] { return AdsManager::IsAdvertismentReady(); }, 2));
  taho->rotateArrow = false;
  taho->SetAngle(0);
  Step();
  EXPECT_EQ(panel->addBonusAddCoins->text(), "+100") << "(3 - 1) x 50";
  panel->OnAdBonusButtonClick();
  ASSERT_TRUE(NetUntil([&] { return Received("multiplayer_ad_bonus_request") == 1; }, 3));
  EXPECT_EQ(ReceivedPayloads<Protocol::IdProxy>("multiplayer_ad_bonus_request").at(0).id, 3);
  EXPECT_TRUE(panel->rewardedVideoWasShowed());
  EXPECT_EQ(panel->addBonusAddCoins->text(), "+100") << "the amounts froze with the needle";
  const int interstitials = ads->showCount(eng::AdFormat::Interstitial);
  panel->OnCloseButtonClick();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  EXPECT_EQ(ads->showCount(eng::AdFormat::Interstitial), interstitials);

  // Without a video a ready interstitial plays first (never during the tutorial); the back key
  // leaves when it has closed.
  if (auto* tutorial = DI::DependencyInjector::Resolve<TutorialManager>()) tutorial->SetTutorialFinished();
  panel = FinishDuel(false, 0);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(NetUntil([] { return AdsManager::IsInterstitialReady(); }, 2));
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  ASSERT_TRUE(NetUntil([&] { return InGarage(); }, 5));
  EXPECT_EQ(ads->showCount(eng::AdFormat::Interstitial), interstitials + 1);
}

}  // namespace
}  // namespace game::test
