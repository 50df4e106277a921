// The battle-pass screens over the account controllers: the checkpoint labels and ready rules, the
// hidden ad reward, the experience bar, cells made again when the checkpoint count changes and a
// lone checkpoint at the start; claims sent, applied and redrawn; the VIP offer's thresholds; the
// quest order, counter scaling and VIP rounding; the pooled base list scrolled to its end and the
// daily list; the re-roll strip; the fog and the developer key; the garage opening the pass after a
// league duel or the tutorial's ride. Pictures of both tabs at both sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render_settings.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/analytics/global_tutorial_steps.h"
#include "game/content/battle_pass_dict_entity.h"
#include "game/content/db.h"
#include "game/content/json_data_holder.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/garage/battlepass/battle_pass_items.h"
#include "game/garage/battlepass/battle_pass_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/battle_pass_controller.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/progress/garage_canvas_flags.h"
#include "game/progress/gd_manager.h"
#include "game/progress/tutorial_manager.h"
#include "game/progress/user_data_controller.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

std::shared_ptr<Protocol::BattlePassStatusProxy> PassState(int exp, int claimedLevel, int claimedSubstep, bool vip = false,
                                                           bool adWatched = false) {
  auto s = std::make_shared<Protocol::BattlePassStatusProxy>();
  s->expCount = exp;
  s->completedLevel = claimedLevel;
  s->claimedLevel = claimedLevel;
  s->claimedSubstep = claimedSubstep;
  s->isVipActive = vip;
  s->isBPAdWatched = adWatched;
  return s;
}

std::shared_ptr<Protocol::QuestStatusProxy> Status(int quest, int second, int counter, int completed = 0, int claimed = 0) {
  return std::make_shared<Protocol::QuestStatusProxy>(std::make_shared<Protocol::DoubleIdProxy>(quest, second), counter,
                                                      completed, claimed);
}

class BattlePassTest : public GarageTest {
 protected:
  void Enter(std::shared_ptr<Protocol::BattlePassStatusProxy> pass, Protocol::ProxyList<Protocol::QuestStatusProxy> dailies = {},
             int refreshCounter = 0) {
    auto state = UserState();
    state->battlePassState = std::move(pass);
    state->dailyQuests = std::move(dailies);
    state->dailyQuestsRefreshCounter = refreshCounter;
    state->dailyQuestsRefreshIn = 3'600'000;
    Login(state);
    EnterGarage();
  }
  BattlePassPanel* Open() {
    manager->GetPanelFromInstances<MainTopPanel>()->OnBattlePassButtonClick();
    Step();
    auto* panel = manager->GetPanelFromInstances<BattlePassPanel>();
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  BattlePassController* bp() const { return gd->battlePassController(); }
  const BattlePassDictEntity& pass() const { return *db->dataHolder()->battlePass; }
  std::vector<std::string> Labels(BattlePassPanel* panel) const {
    std::vector<std::string> labels;
    for (const auto& cell : panel->bpCheckPointInstances) labels.push_back(cell->pointLabel->text());
    return labels;
  }
  /// Steps until every shown quest row's icon has loaded (the loads finish off the main thread), so
  /// that pictures do not depend on how fast they came.
  void WaitForQuestIcons(BattlePassPanel* panel) {
    for (int frame = 0; frame < 500; ++frame) {
      bool loaded = true;
      for (const auto* rows : {&panel->questItemsInstances, &panel->questItemsInstancesDaily})
        for (const auto& row : *rows)
          if (row && row->gameObject()->activeInHierarchy() && !row->questIcon->texture()) loaded = false;
      if (loaded) return;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "quest icons never loaded";
  }
  std::vector<bool> Ready(BattlePassPanel* panel) const {
    std::vector<bool> ready;
    for (const auto& cell : panel->bpCheckPointInstances) ready.push_back(cell->claimButton->interactable());
    return ready;
  }
};

TEST_F(BattlePassTest, CheckpointLabelsAndReadyRulesFollowTheLevelTheAdAndVip) {
  // Level 3 with 4 substeps: LV4, 25%, 50%, 75%, LV5.
  Enter(PassState(3000 + 260, 3, 1));
  BattlePassPanel* panel = Open();
  ASSERT_EQ(panel->bpCheckPointInstances.size(), 5u);
  EXPECT_EQ(Labels(panel), (std::vector<std::string>{"LV4", "25%", "50%", "75%", "LV5"}));
  struct Case {
    int exp, level, substep;
    bool vip, ad;
    std::vector<bool> ready;
    std::vector<bool> claimed;
  } cases[] = {
      // Below the ad level: the substep is ready with enough experience, without VIP or the ad.
      {3000 + 500, 3, 1, false, false, {true, false, true, false, false}, {false, true, false, false, false}},
      {3000 + 400, 3, 1, false, false, {true, false, false, false, false}, {false, true, false, false, false}},
      // From level 5 on: only after the level's ad or with VIP.
      {5000 + 500, 5, 1, false, false, {true, false, false, false, false}, {false, true, false, false, false}},
      {5000 + 500, 5, 1, false, true, {false, false, true, false, false}, {true, true, false, false, false}},
      {5000 + 500, 5, 1, true, false, {true, false, true, false, false}, {false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.exp) + (c.vip ? " vip" : "") + (c.ad ? " ad" : ""));
    bp()->ApplyBattlePassState(PassState(c.exp, c.level, c.substep, c.vip, c.ad));
    EXPECT_EQ(Ready(panel), c.ready);
    std::vector<bool> claimed;
    for (const auto& cell : panel->bpCheckPointInstances) claimed.push_back(cell->claimedIconGO->activeSelf());
    EXPECT_EQ(claimed, c.claimed);
    for (std::size_t i = 0; i < c.ready.size(); ++i) {
      const auto* cell = panel->bpCheckPointInstances[i].get();
      EXPECT_EQ(cell->readyToClaimFXGO->activeSelf(), bool(c.ready[i]));
      EXPECT_EQ(cell->rewardHolderGO->transform()->localScale().x, c.ready[i] ? 1.1f : 1.0f);
      EXPECT_EQ(cell->backImage->color(), c.claimed[i] ? cell->claimedBackColor
                                          : c.ready[i] ? cell->readyToClaimBackColor
                                                       : cell->notReadyToClaimBackColor);
    }
  }
  // The ad point's reward is hidden below the first level that shows the ad.
  const int showFrom = std::min(pass().levelToStartShowWatchAd, pass().levelToStartInevitablyWatchAd);
  for (int level : {showFrom - 1, showFrom}) {
    bp()->ApplyBattlePassState(PassState(level * 1000, level, 0));
    EXPECT_EQ(panel->bpCheckPointInstances[0]->rewardHolderGO->activeSelf(), level >= showFrom) << level;
    EXPECT_TRUE(panel->bpCheckPointInstances[0]->adsIconGO->activeSelf());
  }
  // The experience bar: start marker + width / expPerLevel x experience over the claimed level.
  const float start = panel->startCheckPointsPositionMarker->anchoredPosition().x;
  const float width = panel->endCheckPointsPositionMarker->anchoredPosition().x - start;
  struct Bar {
    int exp;
    float expected;
  } bars[] = {{3000, start}, {3500, start + width / 2}, {3000 + 5000, panel->progressBarRectBack->sizeDelta().x}};
  for (const Bar& b : bars) {
    bp()->ApplyBattlePassState(PassState(b.exp, 3, 0));
    EXPECT_FLOAT_EQ(panel->progressBarRect->sizeDelta().x, b.expected) << b.exp;
  }
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
}

TEST_F(BattlePassTest, CellsAreMadeAgainWhenTheCountChangesAndALoneCheckpointStandsAtTheStart) {
  Enter(PassState(1200, 1, 0));
  BattlePassPanel* panel = Open();
  ASSERT_EQ(panel->bpCheckPointInstances.size(), 5u);
  // A level past the unrolled ones has no checkpoints: the cells go; back on a real level they come again.
  const int beyond = int(pass().unrolledLevels.size()) + 3;
  bp()->ApplyBattlePassState(PassState(beyond * 1000, beyond, 0));
  EXPECT_TRUE(panel->bpCheckPointInstances.empty());
  bp()->ApplyBattlePassState(PassState(1200, 1, 0));
  ASSERT_EQ(panel->bpCheckPointInstances.size(), 5u);
  const float start = panel->startCheckPointsPositionMarker->anchoredPosition().x;
  const float end = panel->endCheckPointsPositionMarker->anchoredPosition().x;
  auto x = [&](int i) {
    return static_cast<eng::RectTransform*>(panel->bpCheckPointInstances[std::size_t(i)]->transform())->anchoredPosition().x;
  };
  EXPECT_FLOAT_EQ(x(0), start);
  EXPECT_FLOAT_EQ(x(2), (start + end) / 2);
  EXPECT_FLOAT_EQ(x(4), end);
  EXPECT_EQ(BattlePassPanel::CheckpointX(0, 1, start, end - start), start) << "one checkpoint: at the start";
  EXPECT_EQ(BattlePassPanel::CheckpointX(3, 4, 0, 300), 300);
}

TEST_F(BattlePassTest, ACheckpointClaimIsSentAppliedShownAndRedrawn) {
  Enter(PassState(1300, 1, 0));
  BattlePassPanel* panel = Open();
  ASSERT_TRUE(panel->bpCheckPointInstances[1]->claimButton->interactable());
  EXPECT_FALSE(panel->bpCheckPointInstances[2]->claimButton->interactable());
  panel->bpCheckPointInstances[2]->OnClaimButtonClick();
  EXPECT_EQ(SentCount("claimbp_req"), 0) << "a cell not ready sends nothing";
  ClickNamed(panel->bpCheckPointInstances[1]->gameObject(), "CheckPointCell");
  EXPECT_EQ(SentCount("claimbp_req"), 1);
  Protocol::PrizeResultProxy answer;
  answer.success = true;
  answer.prizes.push_back(std::make_shared<Protocol::PrizePartProxy>());
  answer.prizes.back()->prize = std::make_shared<Protocol::PrizeProxy>();
  answer.prizes.back()->prize->type = PrizeType::SoftMoney;
  answer.prizes.back()->prize->amount = 500;
  answer.prizes.back()->addedMoney = Money(500, 0);
  answer.moneyState = Money(5500, 120, 30);
  answer.battlePassState = PassState(1300, 1, 1);
  Answer("claimbp_resp", answer);
  Step();
  EXPECT_EQ(gd->userDataController()->softMoney(), 5500);
  EXPECT_TRUE(panel->bpCheckPointInstances[1]->claimedIconGO->activeSelf());
  EXPECT_FALSE(panel->bpCheckPointInstances[1]->claimButton->interactable());
  EXPECT_TRUE(manager->IsActive<EarnedRewardPanel>()) << "the earned prizes are shown";
}

TEST_F(BattlePassTest, TheVipOfferOpensByItselfEveryFiveClaimedLevelsWithoutVip) {
  struct Case {
    int level;
    bool vip;
    bool opens;
    int stored;
  } cases[] = {{4, false, false, 0}, {5, false, true, 5}, {9, false, false, 5}, {10, true, false, 5}, {10, false, true, 10},
               {16, false, true, 16}};
  bool entered = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    if (!entered) Enter(PassState(c.level * 1000, c.level, 0, c.vip));
    else {
      bp()->ApplyBattlePassState(PassState(c.level * 1000, c.level, 0, c.vip));
      EnterGarage();  // a new garage: a new screen, checked once again
    }
    entered = true;
    BattlePassPanel* panel = Open();
    EXPECT_EQ(manager->IsActive<BattlePassBuyVIPPanel>(), c.opens);
    if (c.level == 5) {
      auto* vip = manager->GetPanelFromInstances<BattlePassBuyVIPPanel>();
      EXPECT_EQ(vip->goldBonusPercent->text(), "+" + std::to_string(pass().vipBonusSoftMoneyPercent) + "%");
      EXPECT_EQ(vip->expBonusAccumulated->text(), "+0");
      EXPECT_TRUE(AllTextKeysInEnglishTable(vip->gameObject()));
      Step(2);
      WaitForQuestIcons(panel);
      ExpectScreensMatchReferences("battle_pass_vip");
    }
    EXPECT_EQ(TryCatchPrefs::GetInt(std::string(PrefKeys::kLastLevelToAutoShowPremiumPanel), 0), c.stored);
    // Shown again in the same garage: not checked again.
    if (c.opens) manager->Hide<BattlePassBuyVIPPanel>();
    panel->Hide();
    Open();
    EXPECT_FALSE(manager->IsActive<BattlePassBuyVIPPanel>());
  }
}

TEST_F(BattlePassTest, QuestOrderCounterScalingAndVipRounding) {
  struct Scale {
    QuestCounterType type;
    int value, shown;
  } scales[] = {{QuestCounterType::GainDP, 150000, 150}, {QuestCounterType::RideM, 2500, 2}, {QuestCounterType::DriftSeconds, 600, 10},
                {QuestCounterType::DriftSeconds, 119, 1}, {QuestCounterType::WinTimes, 3, 3}};
  for (const Scale& s : scales) EXPECT_EQ(QuestCounterOnScreen(s.type, s.value), s.shown) << s.value;
  struct Vip {
    int exp, percent, share;
  } vips[] = {{30, 25, 8}, {50, 25, 12}, {10, 25, 2}, {100, 20, 20}, {0, 20, 0}};
  for (const Vip& v : vips) EXPECT_EQ(VipExpShare(v.exp, v.percent), v.share) << v.exp << " " << v.percent;
  EXPECT_EQ(QuestIconName(QuestCounterType::Gain15kDPTimes), "ic-quest-15K-DP");
  EXPECT_EQ(QuestIconName(QuestCounterType::None), "ic-quest-GainCups");
  // The order: a completed step first, then by progress, highest first.
  const QuestDictEntity* win = nullptr;
  for (const QuestDictEntity& q : db->dataHolder()->quests)
    if (q.counterType == QuestCounterType::WinTimes) win = &q;
  ASSERT_NE(win, nullptr);
  const int required = win->steps.at(0).requiredCounterValue;
  std::vector<std::shared_ptr<BattlePassQuest>> quests;
  for (float part : {0.0f, 0.5f, 1.0f, 0.9f}) {
    auto quest = std::make_shared<BattlePassQuest>(*win, 0);
    const bool done = part >= 1.0f;
    quest->UpdateStatus(Status(win->id, 0, int(part * float(required * 10)) / 10, done ? 1 : 0));
    quests.push_back(quest);
  }
  quests.push_back(nullptr);
  std::stable_sort(quests.begin(), quests.end(), BPQuestsSorter{});
  EXPECT_EQ(quests[0], nullptr) << "a missing quest first";
  EXPECT_TRUE(quests[1]->isStepCompleted());
  for (int i = 2; i + 1 < int(quests.size()); ++i) EXPECT_GE(quests[i]->GetProgressPart(), quests[i + 1]->GetProgressPart());
}

TEST_F(BattlePassTest, QuestRowsShowTheirStateAndAClaimShowsCollected) {
  Enter(PassState(1000, 1, 0), {Status(1, 0, 30000), Status(2, 0, 3, 1), Status(3, 0, 200, 1, 1)});
  // The base quests: one ready to claim, one half done.
  bp()->UpdateQuestsStatuses({Status(6, 0, 5, 1), Status(4, 1, 5000)});
  BattlePassPanel* panel = Open();
  Step(2);
  ASSERT_FALSE(panel->questItemsInstances.empty());
  BattlePassQuestGUIItem* first = nullptr;
  for (const auto& row : panel->questItemsInstances)
    if (row->listIndex == 0) first = row.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->dataItem()->dictId(), 6) << "the completed step comes first";
  EXPECT_TRUE(first->claimButton->gameObject()->activeSelf());
  EXPECT_EQ(first->background->color(), first->backReadyToCollect);
  // The daily tab: every daily quest, each in its state.
  panel->OnShowDailyMissionsButtonClick();
  Step();
  ASSERT_EQ(panel->questItemsInstancesDaily.size(), 3u);
  BattlePassQuestGUIItem* dp = panel->questItemsInstancesDaily[0].get();
  EXPECT_EQ(dp->progressValueText->text(), "(30/50)") << "drift points in thousands";
  EXPECT_TRUE(dp->incompletePanelGO->activeSelf());
  const int vip = VipExpShare(150, pass().vipBonusExpPercent);
  EXPECT_EQ(dp->questRewardValue->text(),
            "<color=#E2C254>EXP</color>150 + <color=#323232>" + std::to_string(vip) + " VIP</color>");
  EXPECT_TRUE(panel->questItemsInstancesDaily[2]->claimedIconGO->activeSelf()) << "completed and claimed";
  WaitForQuestIcons(panel);
  ExpectScreensMatchReferences("battle_pass_daily");
  // A claim: sent with the quest's id; the server's status shows it collected until the screen opens again.
  panel->OnShowBaseMissionsButtonClick();
  Step();
  ClickNamed(first->gameObject(), "ClaimButton");
  EXPECT_EQ(SentCount("claimq_req"), 1);
  bp()->UpdateQuestsStatuses({Status(6, 0, 5, 1, 1)});
  EXPECT_TRUE(first->dataItem()->ClaimedFromGUI);
  EXPECT_TRUE(first->claimedIconGO->activeSelf());
  EXPECT_FALSE(first->claimButton->gameObject()->activeSelf());
  EXPECT_EQ(first->background->color(), first->backCollected);
  WaitForQuestIcons(panel);
  ExpectScreensMatchReferences("battle_pass_quests");
  panel->Hide();
  EXPECT_FALSE(first->dataItem() && first->dataItem()->ClaimedFromGUI);
}

TEST_F(BattlePassTest, ThePooledBaseListScrolledToItsEndShowsEveryLastQuestOnce) {
  Enter(PassState(1000, 1, 0), {Status(1, 0, 0), Status(2, 0, 0), Status(3, 0, 0)});
  // Some quests completed and claimed: they are left out of the list.
  bp()->UpdateQuestsStatuses({Status(6, 0, 100, 99, 99), Status(4, 1, 60000, 2, 2)});
  BattlePassPanel* panel = Open();
  Step(2);
  const int count = int(panel->bpSortedQuests.size());
  ASSERT_GT(count, 10);
  for (const auto& q : panel->bpSortedQuests) EXPECT_FALSE(q->isQuestCompletedAndClaimed());
  EXPECT_FLOAT_EQ(panel->contentParent->sizeDelta().y, panel->ContentHeight(count));
  auto shown = [&] {
    std::vector<int> indices;
    for (const auto& row : panel->questItemsInstances) {
      EXPECT_TRUE(row->gameObject()->activeSelf());
      EXPECT_EQ(row->dataItem(), panel->bpSortedQuests.at(std::size_t(row->listIndex)));
      EXPECT_FLOAT_EQ(static_cast<eng::RectTransform*>(row->transform())->anchoredPosition().y, panel->RowY(row->listIndex));
      indices.push_back(row->listIndex);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
  };
  std::vector<int> top = shown();
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.front(), 0);
  EXPECT_LT(int(top.size()), count) << "only the rows in view and a few around";
  // Scrolled to the end, by the wheel.
  for (int i = 0; i < 40; ++i) {
    ui().Scroll(ui().ScreenCenter(panel->scrollViewRect->gameObject()), -3);
    Step();
  }
  EXPECT_NEAR(panel->scrollViewBaseMissions->verticalNormalizedPosition(), 0.0f, 1e-3f);
  std::vector<int> end = shown();
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end.back(), count - 1);
  EXPECT_EQ(std::set<int>(end.begin(), end.end()).size(), end.size()) << "each quest once";
  for (const auto& row : panel->questItemsAvailableInstances) EXPECT_FALSE(row->gameObject()->activeSelf());
  // The daily tab after the scroll: every daily quest.
  panel->OnShowDailyMissionsButtonClick();
  Step();
  EXPECT_EQ(panel->questItemsInstancesDaily.size(), 3u);
  for (const auto& row : panel->questItemsInstancesDaily) EXPECT_TRUE(row->gameObject()->activeInHierarchy());
}

TEST_F(BattlePassTest, TheReRollStripIsFreeThenPaidThenOff) {
  const auto& common = *db->GetCommonSettings();
  Enter(PassState(1000, 1, 0), {Status(1, 0, 0)});
  BattlePassPanel* panel = Open();
  panel->OnShowDailyMissionsButtonClick();
  Step();
  auto* strip = panel->dailiesPanelGO->GetComponentInChildren<BattlePassDailyQuestsSubpanel>();
  ASSERT_NE(strip, nullptr);
  wallet.hard = 1000;
  const int free = common.freeDailyQuestsRefreshCount, paid = common.paidDailyQuestsRefreshCount;
  for (int counter = 0; counter <= free + paid; ++counter) {
    SCOPED_TRACE(counter);
    bp()->dailyQuestsRefreshCounter.SetValue(counter);
    const bool isPaid = counter >= free && counter < free + paid;
    EXPECT_EQ(strip->refreshDailiesGemsIconGO->activeSelf(), isPaid);
    EXPECT_EQ(strip->refreshDailiesCostText->gameObject()->activeSelf(), isPaid);
    EXPECT_EQ(strip->refreshDailiesCostText->text(), std::to_string(common.paidDailyQuestsRefreshCostHard));
    EXPECT_EQ(strip->refreshButtonText->text(), isPaid ? "REFRESH " : "REFRESH");
    EXPECT_EQ(strip->refreshButton->interactable(), counter < free + paid);
    const int before = SentCount("dqr_req");
    strip->OnRefreshDailyMissionsButtonClick();
    EXPECT_EQ(SentCount("dqr_req"), before + (counter < free + paid ? 1 : 0));
    StepSeconds(11);  // the request's time limit passes
  }
  // Without the gems a paid re-roll is not asked for.
  wallet.hard = 0;
  bp()->dailyQuestsRefreshCounter.SetValue(free);
  const int before = SentCount("dqr_req");
  strip->OnRefreshDailyMissionsButtonClick();
  EXPECT_EQ(SentCount("dqr_req"), before);
}

TEST_F(BattlePassTest, FogIsOffWhileShownAndTheDeveloperKeyNeedsTheSwitch) {
  Enter(PassState(1000, 1, 0));
  eng::RenderSettings::current().fog = true;
  BattlePassPanel* panel = Open();
  EXPECT_FALSE(eng::RenderSettings::current().fog);
  Step(2);
  WaitForQuestIcons(panel);
  ExpectScreensMatchReferences("battle_pass");
  for (bool developer : {false, true}) {
    DeveloperSwitch::SetEnabled(developer);
    const int before = SentCount("q_prog_req");
    ui().PressKey("q");
    Step(2);
    EXPECT_EQ(SentCount("q_prog_req"), before + (developer ? 1 : 0)) << developer;
    StepSeconds(11);
  }
  DeveloperSwitch::SetEnabled(false);
  PressBack();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(eng::RenderSettings::current().fog);
  eng::RenderSettings::current().fog = false;
}

TEST_F(BattlePassTest, TheGarageOpensThePassAfterALeagueDuelAndOnceAfterTheTutorialsRide) {
  struct Case {
    const char* what;
    BattleModeType lastBattle;  // Unused: no online battle yet
    bool tutorialRide;          // the tutorial's ride has just finished
    bool tutorialRuns;
    bool shown;
  } cases[] = {
      {"no battle", BattleModeType::Unused, false, false, false},
      {"a league duel", BattleModeType::LeagueDuel, false, false, true},
      {"a grind ride", BattleModeType::Grind, false, false, false},
      {"a league duel while the tutorial runs", BattleModeType::LeagueDuel, false, true, false},
      {"the tutorial's ride", BattleModeType::Unused, true, false, true},
      {"the tutorial's ride after a league duel", BattleModeType::LeagueDuel, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    GlobalTutorialSteps steps;
    steps.tutorialWasAutoSkipped = !c.tutorialRuns;
    TryCatchPrefs::SaveObject(PrefKeys::kGlobalTutorialSteps, steps);
    eng::GameObject* tutorial = world->CreateGameObject("TutorialManager");
    world->DontDestroyOnLoad(tutorial);
    tutorial->AddComponent<TutorialManager>();
    Step();
    ASSERT_EQ(DI::DependencyInjector::Resolve<TutorialManager>()->IsTutorialModeActive(), c.tutorialRuns);
    if (c.lastBattle != BattleModeType::Unused) {
      gd->lastSelectedMultiplayerBattleInfo = std::make_shared<Protocol::BattleInfoProxy>();
      gd->lastSelectedMultiplayerBattleInfo->gameMode = c.lastBattle;
    }
    GarageCanvasFlags::showBattlePassPanelAfterTutorial = c.tutorialRide;
    Enter(PassState(1000, 1, 0));
    EXPECT_EQ(manager->IsActive<BattlePassPanel>(), c.shown);
    EXPECT_FALSE(GarageCanvasFlags::showBattlePassPanelAfterTutorial) << "the flag is spent";
    // The next garage start: a league duel is still the last battle, the tutorial's ride is not.
    if (BattlePassPanel* panel = manager->GetPanelFromInstances<BattlePassPanel>()) panel->Hide();
    EnterGarage();
    EXPECT_EQ(manager->IsActive<BattlePassPanel>(), c.lastBattle == BattleModeType::LeagueDuel && !c.tutorialRuns);
  }
  GarageCanvasFlags::showBattlePassPanelAfterTutorial = false;
}

}  // namespace
}  // namespace game::test
