// The leagues (cards for the player's own, lower, higher and last leagues, equal thresholds, the
// scroll per band, the grid at 4:3 and 16:9, its arrow keys, play to the queue) and the battle
// queue (the player's card, the opponent from the battle start, refusal, timeout, leaving with and
// without the queue flag, a late battle event, the tutorial state).
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/ridechoice/battle_queue_panel.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/tutorial/gui_tutorial_screens.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "ride_choice_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

std::string TextOf(const eng::Ref<eng::Text>& t) { return t ? t->text() : "<none>"; }

class LeaguesTest : public RideChoiceTest {
 protected:
  // Collects the cards under the panel's list parent and drops those already marked for
  // destruction, so a rebuilt list is not counted together with its outgoing cards. The tests rely
  // on the resulting order: index 0 is league 1, index 3 is league 4.
  std::vector<LeagueGUIItem*> Cards(SelectLeaguePanel* panel) {
    std::vector<LeagueGUIItem*> cards;
    for (LeagueGUIItem* card : panel->leaguesParent->GetComponentsInChildren<LeagueGUIItem>(false))
      if (!card->gameObject()->destroyPending()) cards.push_back(card);
    return cards;
  }
};

TEST_F(LeaguesTest, CardsShowProgressLocksAndRewardsByThePlayersLeague) {
  // League 2 of four; leagues 2 and 3 share the threshold 400.
  EnterAs(Player(2, 250));
  // The capture starts before the panel is shown, because the missing reward for league 4 is
  // logged while the panel comes up and is counted at the end of the test.
  eng::LogCapture log;
  auto* panel = manager->Show<SelectLeaguePanel>();
  Step(2);
  const auto cards = Cards(panel);
  // Must stop the test on a mismatch: the code below indexes both this list and the table of four
  // expectations with the same counter.
  ASSERT_EQ(cards.size(), 4u);
  // One row per card in league order. The rating text and the fill are compared only where the
  // progress panel is expected, so the locked rows leave them empty.
  struct Expect {
    bool progress, overlay, lockIcon, doneIcon, tappable;
    std::string rating;
    float fill;  // share of the bar
  };
  // The bar runs from a league's own threshold to the next one. League 1 spans 0 to 400, so a
  // rating of 250 fills 250 / 400 = 0.625. League 2 spans 400 to 400, an empty range, which has to
  // show as full rather than divide by zero; its text also shows 400, not the player's 250.
  const Expect expected[] = {
      {true, true, false, true, false, "250<color=#FFBF27FF>/400</color>", 0.625f},  // lower: 0..400
      {true, false, false, false, true, "400<color=#FFBF27FF>/400</color>", 1.0f},  // own: equal thresholds, a full bar
      {false, true, true, false, false, "", 0},                                      // higher
      {false, true, true, false, false, "", 0},                                      // the last
  };
  for (std::size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(i + 1);
    LeagueGUIItem* card = cards[i];
    const Expect& e = expected[i];
    EXPECT_EQ(card->league->id, int(i) + 1);
    EXPECT_EQ(card->mainProgressPanelGO->activeSelf(), e.progress);
    EXPECT_EQ(card->leagueLockedPanelGO->activeSelf(), e.overlay);
    EXPECT_EQ(card->leagueLockedIconlGO->activeSelf(), e.lockIcon);
    EXPECT_EQ(card->leagueDoneIconlGO->activeSelf(), e.doneIcon);
    EXPECT_EQ(card->leagueButton->interactable(), e.tappable);
    EXPECT_FALSE(card->leagueNotAvailableGO->activeSelf());
    EXPECT_EQ(TextOf(card->leagueTypeNameValueText), "LEAGUE " + std::to_string(i + 1));
    if (e.progress) {
      EXPECT_EQ(TextOf(card->currentRatingValueText), e.rating);
      // The bar's width is the full width times the share, cut down to a whole number. A full
      // width of 301 at 0.625 would give 188.125 and so 188; comparing without the truncation
      // would fail on such widths.
      EXPECT_FLOAT_EQ(card->progressBarImageRect->rect().width, std::trunc(*card->pregressBarMaxWidth * e.fill));
    }
  }
  EXPECT_EQ(cards[2]->leagueUnlockRequirementTextLocParams->GetTextComponent()->text(), "REACH LEAGUE 3");
  // Both prizes come from the season's reward entry for league 2: 200 is its soft money for
  // entering the league, 10 its hard money reward.
  EXPECT_EQ(TextOf(cards[1]->enterPrizeCoinsValueText), "200");
  EXPECT_EQ(TextOf(cards[1]->prizeGemsValueText), "10");
  // The fixture's season holds rewards for leagues 1 to 3, so the card of league 4 finds none. One
  // error is expected, and the card still has to appear in the list.
  EXPECT_EQ(log.Count("lReward== null! 1, leagueId=4", eng::LogType::Error), 1);
}

// Each pass logs in again as a league 2 player with another rating and reads the card of league 1.
// The three ratings cover the bottom of the range, a point inside it (100 / 400 = 0.25) and a
// value far above it, where 5000 is shown as 400 with a full bar.
TEST_F(LeaguesTest, TheLowerLeaguesBarHoldsTheRatingClampedToItsRange) {
  struct Case {
    int rating;
    std::string text;
    float fill;
  };
  // League 1 (0..400) seen by a player of league 2.
  for (const Case& c : {Case{0, "0<color=#FFBF27FF>/400</color>", 0.0f}, Case{100, "100<color=#FFBF27FF>/400</color>", 0.25f},
                        Case{5000, "400<color=#FFBF27FF>/400</color>", 1.0f}}) {
    SCOPED_TRACE(c.rating);
    EnterAs(Player(2, c.rating));
    auto* panel = manager->Show<SelectLeaguePanel>();
    Step(2);
    // Uses at(), so an empty list ends the test with an exception instead of an out-of-range read.
    LeagueGUIItem* first = Cards(panel).at(0);
    EXPECT_EQ(TextOf(first->currentRatingValueText), c.text);
    EXPECT_FLOAT_EQ(first->progressBarImageRect->rect().width, std::trunc(*first->pregressBarMaxWidth * c.fill));
  }
}

// The cases take both ends of the bands 1 to 3, 4 to 6 and 7 to 9, where an off-by-one would show.
// League 6 is still in the second band and gives 2/3, league 7 starts the third with 1/3. League
// 13 would fall in a fifth band, yet the value stays at 0 and does not turn negative. The function
// is static, so no garage or panel is needed.
TEST_F(LeaguesTest, TheListScrollsABandOfThreeLeaguesAtATime) {
  struct Case {
    int league;
    float value;
  };
  for (const Case& c : {Case{1, 1}, Case{3, 1}, Case{4, 2.0f / 3}, Case{6, 2.0f / 3}, Case{7, 1.0f / 3}, Case{9, 1.0f / 3},
                        Case{10, 0}, Case{13, 0}})
    EXPECT_NEAR(SelectLeaguePanel::SliderValueForLeague(c.league), c.value, 1e-6f) << c.league;
}

TEST_F(LeaguesTest, TheGridShowsScrolledToThePlayersBandOnceItsCardsAreLaidOut) {
  for (const int league : {1, 4}) {
    SCOPED_TRACE(league);
    EnterAs(Player(league, league == 4 ? 3500 : 0));
    auto* panel = manager->Show<SelectLeaguePanel>();
    Step(2);
    EXPECT_NEAR(panel->scrollView->verticalNormalizedPosition(), SelectLeaguePanel::SliderValueForLeague(league), 0.01f);
    manager->Hide<SelectLeaguePanel>();
    Step();
  }
}

TEST_F(LeaguesTest, TheGridIsPackedAndScaledOnScreensNarrowerThanThreeToTwo) {
  EnterAs(Player(1));
  struct Case {
    int width, height;
    float scale;
  };
  // 1024 by 768 is a ratio of about 1.33, below the limit of 1.5, and 1920 by 1080 is about 1.78,
  // above it.
  for (const Case& c : {Case{1024, 768, 0.8f}, Case{1920, 1080, 1.0f}}) {
    SCOPED_TRACE(c.width);
    // The size has to be in place before the panel is shown, since the grid's scaler reads it at
    // that moment and not later.
    eng::Screen::SetSize(c.width, c.height);
    manager->Hide<SelectLeaguePanel>();
    // A new grid each time: the scaler looks when its grid is enabled.
    auto* panel = manager->GetPanel<SelectLeaguePanel>();
    auto* grid = panel->leaguesParent->GetComponent<eng::GridLayoutGroup>();
    // Scale and spacing are put to known values while the panel is still hidden. Whatever differs
    // after Show is then the scaler's work: on the narrow screen the scale drops to 0.8 and the
    // vertical spacing grows from 30 to 50, on the wide one both stay as set here.
    grid->transform()->SetLocalScale({1, 1, 1});
    grid->cellSpacing = {20, 30};
    manager->Show<SelectLeaguePanel>();
    Step();
    EXPECT_FLOAT_EQ(grid->transform()->localScale().x, c.scale);
    EXPECT_FLOAT_EQ(grid->cellSpacing.y, c.scale < 1 ? 50.0f : 30.0f);
  }
}

TEST_F(LeaguesTest, PlayAndTheOwnCardQueueInThePlayersLeagueAndLowerCardsDoNothing) {
  // A rating of 500 is above the threshold of 400 that league 3 asks for, but the player's league
  // is 2. The card of league 3 must stay locked all the same, because the lock follows the league
  // and not the rating.
  EnterAs(Player(2, 500));
  auto* panel = manager->Show<SelectLeaguePanel>();
  Step(2);
  ui().Click(Cards(panel).at(2)->gameObject());  // a higher league: locked
  EXPECT_EQ(SentCount("enter_queue_request"), 0);
  ClickNamed(panel->gameObject(), "PlayButton");
  Step();
  EXPECT_TRUE(manager->IsPanelActive<BattleQueuePanel>());
  EXPECT_EQ(gd->lastSelectedLeagueId, 2);
  // The count covers the whole test, so this also confirms that the earlier click on the locked
  // card sent nothing.
  EXPECT_EQ(SentCount("enter_queue_request"), 1);
}

TEST_F(LeaguesTest, ArrowKeysOnTheOwnCardScrollTheGridByARowAndSidewaysGoOnToTheButtons) {
  // League 2 of four in rows of three: the own card, second in the first row, is the only open one,
  // so no key finds another card.
  struct Case {
    const char* key;
    float to;  // the grid's vertical position after it (from the top, 1)
    bool staysOnCard;
  };
  const Case cases[] = {
      {"down", 0.0f, true},    // a row down (there are two)
      {"up", 1.0f, true},      // at the top: nothing above, it stays
      {"right", 1.0f, false},  // sideways the grid stays and the key goes on to the buttons
      {"left", 1.0f, false},
  };
  EnterAs(Player(2, 250));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto* panel = manager->Show<SelectLeaguePanel>();
    Step(2);
    eng::EventSystem& events = eng::UiSystem::ForWorld(*world).eventSystem();
    eng::GameObject* own = Cards(panel).at(1)->gameObject();
    events.SetSelected(own);
    eng::ScrollRect* scroll = panel->scrollView.get();
    ASSERT_NE(scroll, nullptr);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 0.01f);
    ui().PressKey(c.key);
    Step();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.to, 0.01f);
    EXPECT_EQ(events.currentSelected() == own, c.staysOnCard);
    if (!c.staysOnCard) {
      EXPECT_NE(events.currentSelected(), nullptr) << "a button of the screen takes the key";
    }
    manager->Hide<SelectLeaguePanel>();
    Step();
  }
}

TEST_F(LeaguesTest, TheOwnCardScrolledOutOfSightByDownStaysSelectedAndComesBackAtTheNextKey) {
  // Down scrolls the grid a row so that the own card (first row) leaves the view; the next key
  // scrolls it back into sight and acts on it instead of jumping to the screen's buttons.
  struct Case {
    const char* second;
    bool inSight;  // the own card, whole, after the second key
    bool queued;
  };
  const Case cases[] = {
      {"up", true, false},     // back into sight; nothing above it
      {"down", false, false},  // back into sight, then the grid moves on again
      {"return", true, true},  // back into sight and pressed: the queue
  };
  EnterAs(Player(2, 250));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    auto* panel = manager->Show<SelectLeaguePanel>();
    Step(2);
    eng::EventSystem& events = eng::UiSystem::ForWorld(*world).eventSystem();
    eng::GameObject* own = Cards(panel).at(1)->gameObject();
    events.SetSelected(own);
    eng::ScrollRect* scroll = panel->scrollView.get();
    ui().PressKey("down");
    Step();
    ASSERT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 0.01f);
    ui().PressKey(c.second);
    Step();
    const eng::Rect card = static_cast<eng::RectTransform*>(own->transform())->worldRect();
    const eng::Rect view = static_cast<eng::RectTransform*>(scroll->transform())->worldRect();
    EXPECT_EQ(card.yMin() >= view.yMin() - 0.5f && card.yMax() <= view.yMax() + 0.5f, c.inSight);
    EXPECT_EQ(manager->IsPanelActive<BattleQueuePanel>(), c.queued);
    if (!c.queued) {
      EXPECT_EQ(events.currentSelected(), own);
    }
    manager->Hide<BattleQueuePanel>();
    manager->Hide<SelectLeaguePanel>();
    Step();
  }
}

class QueueTest : public RideChoiceTest {
 protected:
  // Opens the screen through the progress manager, as the game does, not by showing the panel
  // directly. The tests keep the returned pointer after the screen has closed, to check that it is
  // inactive and to read its texts.
  BattleQueuePanel* Queue() {
    gd->GoToBattleQueue();
    Step(2);
    return manager->GetPanelFromInstances<BattleQueuePanel>();
  }
  // Builds the server's event on the fixture's dictionary: track 5 is "Harbour Duel" and car 2 is
  // "Vanta", the names the tests look for. The player's own entry is the one with isYou set; the
  // rival's leaves it unset. Without the rival the list holds one entry.
  static std::shared_ptr<Protocol::BattleInfoProxy> BattleStart(bool withOpponent) {
    auto info = std::make_shared<Protocol::BattleInfoProxy>();
    info->league = 1;
    info->gameMode = BattleModeType::LeagueDuel;
    info->trackId = 5;
    info->ticksPerSec = 10;
    auto me = std::make_shared<Protocol::PlayerInfoProxy>();
    me->isYou = true;
    me->info = std::make_shared<Protocol::UserInfoProxy>();
    me->info->name = "Driver";
    me->car = Car(1, 1);
    info->players.push_back(me);
    if (withOpponent) {
      auto rival = std::make_shared<Protocol::PlayerInfoProxy>();
      rival->playerNum = 1;
      rival->info = std::make_shared<Protocol::UserInfoProxy>();
      rival->info->name = "Bot Nadia";
      rival->info->iconDictId = 2;
      rival->car = Car(2, 4);
      info->players.push_back(rival);
    }
    return info;
  }
  // An empty list or an unassigned entry counts as a failure whichever state is asked for, so a
  // group that was never bound cannot pass as hidden.
  static bool AllActive(const std::vector<eng::Ref<eng::GameObject>>& gos, bool active) {
    for (const auto& go : gos)
      if (!go || go->activeSelf() != active) return false;
    return !gos.empty();
  }
};

TEST_F(QueueTest, ThePlayersCardThenTheOpponentFromTheBattleStart) {
  EnterAs(Player(1, 1250, 2));
  BattleQueuePanel* queue = Queue();
  ASSERT_TRUE(queue && queue->isActiveAndEnabled());
  EXPECT_EQ(TextOf(queue->leagueNameText), "BEGINNER LEAGUE");
  EXPECT_EQ(TextOf(queue->playerNameText), "Driver");
  EXPECT_EQ(TextOf(queue->playerPointsText), "1250");
  EXPECT_EQ(TextOf(queue->playerCarNameText), "Kestrel");
  EXPECT_EQ(queue->playerCarLevelTextLoc->GetTextComponent()->text(), "LEVEL 2");
  EXPECT_TRUE(AllActive(queue->enemyUnknownGOs, true));
  EXPECT_TRUE(AllActive(queue->enemyKnownGOs, false));
  // A battle start without an opponent leaves the opponent unknown; with one, it is filled.
  Answer("battle_start_event", *BattleStart(false));
  // The track is filled in from the event even though it names no opponent; the two parts of the
  // screen do not depend on each other.
  EXPECT_EQ(TextOf(queue->trackNameText), "Harbour Duel");
  EXPECT_TRUE(AllActive(queue->enemyUnknownGOs, true));
  Answer("battle_start_event", *BattleStart(true));
  Step();
  EXPECT_EQ(TextOf(queue->enemyNameText), "Bot Nadia");
  EXPECT_EQ(TextOf(queue->enemyCarNameText), "Vanta");
  EXPECT_EQ(queue->enemyCarLevelTextLoc->GetTextComponent()->text(), "LEVEL 4");
  EXPECT_TRUE(AllActive(queue->enemyUnknownGOs, false));
  EXPECT_TRUE(AllActive(queue->enemyKnownGOs, true));
}

TEST_F(QueueTest, ARefusalOrATimeoutClosesTheScreenBackToTheHome) {
  EnterAs(Player(1));
  BattleQueuePanel* queue = Queue();
  // The second argument is the server's verdict: false closes the screen here, while true in the
  // next test puts the player in the queue.
  Answer("enter_queue_response", Protocol::EnterQueueResultProxy(1, false));
  Step();
  EXPECT_FALSE(queue->isActiveAndEnabled());
  EXPECT_TRUE(manager->IsPanelActive<MainChestPanel>());
  queue = Queue();
  // Started after the refusal has been handled, so the single error counted below belongs to the
  // unanswered second request.
  eng::LogCapture log;
  StepSeconds(1.0f, 8);  // past the enter request's 7 s
  EXPECT_FALSE(queue->isActiveAndEnabled());
  EXPECT_EQ(log.Count("BattleQueuePanel.OnEnterQueueFail", eng::LogType::Error), 1);
}

TEST_F(QueueTest, LeavingAsksTheServerWhileQueuedAndClosesAtOnceOtherwise) {
  EnterAs(Player(1));
  // Queued: the leave request, and the screen waits for its answer, whatever it says.
  BattleQueuePanel* queue = Queue();
  Answer("enter_queue_response", Protocol::EnterQueueResultProxy(1, true));
  // This flag decides which way leaving goes, so without it the rest of the test would exercise
  // the wrong branch.
  ASSERT_TRUE(gd->userInBattleQueue);
  PressBack();
  Step();
  EXPECT_EQ(SentCount("leave_queue_request"), 1);
  EXPECT_TRUE(queue->isActiveAndEnabled());
  Protocol::SuccessProxy refused;
  Answer("leave_queue_response", refused);
  Step();
  EXPECT_FALSE(queue->isActiveAndEnabled());
  EXPECT_FALSE(gd->userInBattleQueue) << "out of the queue either way";
  // Not queued (the bundle check still runs): closed at once, and the enter request is not sent.
  DirectorNeighbours::recordingApp().holdBundleCheck = true;
  queue = Queue();
  // The earlier visit to the queue already sent a request, so the later check compares with this
  // count and not with zero.
  const int entered = SentCount("enter_queue_request");
  ClickNamed(queue->gameObject(), "exitFromQueueButtonGO");
  Step();
  EXPECT_FALSE(queue->isActiveAndEnabled());
  EXPECT_EQ(SentCount("leave_queue_request"), 1);
  // Delivers the held bundle check after the screen has closed. The enter request waits for this
  // result, and a late one must not put the player in a queue they have left.
  DirectorNeighbours::recordingApp().pendingBundleCheck(true);
  EXPECT_EQ(SentCount("enter_queue_request"), entered);
  // A battle start after the screen closed is not its business.
  Answer("battle_start_event", *BattleStart(true));
  // No earlier event in this test named an opponent, so the name could only come from the event
  // just sent.
  EXPECT_NE(TextOf(queue->enemyNameText), "Bot Nadia");
}

// The back key does not go through the hidden button. The enter request has no answer yet, so the
// player is not queued and the screen closes without waiting for the server.
TEST_F(QueueTest, TheTutorialHidesTheCloseButtonAndTheBackKeyStillCloses) {
  EnterAs(Player(1));
  BattleQueuePanel* queue = Queue();
  GuiTutorialScreens::instance().SetBattleQueueTutorialState();
  EXPECT_FALSE(queue->exitFromQueueButtonGO->activeSelf());
  PressBack();
  Step();
  EXPECT_FALSE(queue->isActiveAndEnabled());
}

}  // namespace
}  // namespace game::test
