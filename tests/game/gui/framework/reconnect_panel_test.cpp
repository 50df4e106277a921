// The reconnect screen: its lines before the sequence starts, with an error and over seconds of
// real time (also while the game is paused), the update-client button, hiding on success; and its
// captures at 1920x1080 and 1024x768.
#include <fstream>
#include <set>
#include <tuple>
#include <iterator>

#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

using State = ReconnectAndLoginSequence::SequenceState;

// Follows the reconnect screen from a lost connection to success, with a hand-driven source in
// place of the real sequence. A test calls LoseConnection to open the screen, sets the source's
// sequence state or its update flag, steps a frame and reads the labels. Success is reported
// through the source as well and hides the screen within the call. Tests that press the update
// button first load the shipped dictionary, which holds the store address.
class ReconnectPanelTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Set before the scene loads, so that the source is in place before a panel can ask for it.
    GuiNeighbours::SetReconnectSource(&source);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  // The panel is there as soon as Lose returns, without a frame. The check is EXPECT because the
  // fatal form cannot be used in a function that returns a value.
  ReconnectPanel* LoseConnection() {
    connection.Lose("idle");
    auto* panel = manager->GetPanelFromInstances<ReconnectPanel>();
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  /// Loads the shipped dictionary and returns its text.
  static std::string LoadShippedDictionary() {
    std::ifstream file(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(text));
    // The text is returned so that a test can change the address in it and load it again.
    return text;
  }
  ManualReconnectSource source;
};

TEST(ReconnectLineTest, DotsFollowWholeSecondsModuloFour) {
  // The fraction is dropped before the modulo: 6.5 gives 6, and 6 % 4 = 2 dots; 7.99 gives 3 dots
  // and 8.2 starts again with none. A time below zero shows no dots.
  struct Case { double seconds; const char* line; };
  for (const Case& c : {Case{0, "Trying to reconnect"}, Case{1.2, "Trying to reconnect."}, Case{6.5, "Trying to reconnect.."},
                        Case{7.99, "Trying to reconnect..."}, Case{8.2, "Trying to reconnect"}, Case{-1, "Trying to reconnect"}})
    EXPECT_EQ(ReconnectPanel::ReconnectingLine(c.seconds), c.line) << c.seconds;
}

TEST_F(ReconnectPanelTest, LinesFollowTheSequenceFrameByFrame) {
  ReconnectPanel* panel = LoseConnection();
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  panel->reconnectStatusText->SetText("stale");
  panel->lastErrorText->SetText("stale");
  // The panel is already active here, so this shows that Show clears the old lines even without a
  // hide before it.
  panel->Show();  // showing empties the status and the error
  Step(30);
  // before the sequence starts nothing changes
  EXPECT_EQ(panel->reconnectStatusText->text(), "");
  EXPECT_EQ(panel->lastErrorText->text(), "");
  EXPECT_EQ(panel->reconnectingText->text(), "Trying to reconnect");

  // An empty error keeps the error line empty altogether; the "Last error:" heading appears only
  // with a message, as the next state shows.
  source.sequence = ReconnectProgress{State::CONNECTING, ""};
  Step();
  EXPECT_EQ(panel->reconnectStatusText->text(), "Status: CONNECTING");
  EXPECT_EQ(panel->lastErrorText->text(), "");

  source.sequence = ReconnectProgress{State::WAITING_TO_CONNECT, "Login timeout."};
  Step();
  EXPECT_EQ(panel->reconnectStatusText->text(), "Status: WAITING_TO_CONNECT");
  EXPECT_EQ(panel->lastErrorText->text(), "Last error: \nLogin timeout.");

  // the dots run on real time: the game is paused while the reconnect goes on
  eng::Time::SetTimeScale(0);
  std::set<std::string> lines;
  // Eight frames of half a second make four seconds, enough for one full cycle, so all four
  // different lines must turn up.
  for (int i = 0; i < 8; ++i) {
    world->StepFrames(1, 0.5f);
    // The expected line is computed from the same clock, so the test does not depend on the time
    // at which it started.
    EXPECT_EQ(panel->reconnectingText->text(), ReconnectPanel::ReconnectingLine(eng::Time::realtimeSinceStartupAsDouble()));
    lines.insert(panel->reconnectingText->text());
  }
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(ReconnectPanelTest, UpdateButtonWhileANewerClientIsNeededOpensOnlyWebAddresses) {
  const std::string text = LoadShippedDictionary();
  // The address must occur in the dictionary exactly like this, as the loop below finds and
  // replaces it.
  const std::string shipped = "https://store.korvessa.example/app/games.korvessa.drift";
  ASSERT_NE(text.find(shipped), std::string::npos);
  ReconnectPanel* panel = LoseConnection();
  source.sequence = ReconnectProgress{State::LOGING_IN, ""};
  Step();
  EXPECT_FALSE(panel->updateClientButtonGO->activeSelf());
  // The button follows this flag: it was hidden with the sequence already running and appears once
  // the flag is set.
  source.needToUpdateClient = true;
  Step(2);
  ASSERT_TRUE(panel->updateClientButtonGO->activeSelf());
  ClickNamed(panel->gameObject(), "updateClientButtonGO");
  // The game's opener is the platform's (the desktop's opener in the game, a recorder here).
  EXPECT_EQ(&GuiNeighbours::addressOpener(), addresses.get());
  EXPECT_EQ(addresses->opened(), std::vector<std::string>{shipped});
  EXPECT_TRUE(panel->gameObject()->activeSelf());

  // A downloaded dictionary naming anything but an http(s) page opens nothing.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "https://store.example/a b;reboot",
                              "/usr/bin/xterm", "HTTPS://Store.Example/Up"}) {
    // Starts from the shipped text each time, since the address to replace is gone from a changed
    // copy.
    std::string changed = text;
    changed.replace(changed.find(shipped), shipped.size(), address);
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(changed)) << address;
    eng::LogCapture log;
    ClickNamed(panel->gameObject(), "updateClientButtonGO");
    // True just for the row in capitals, which must open, so the scheme's case does not matter.
    // The lower-case https row counts as refused because of the space in its address.
    const bool web = std::string(address).rfind("HTTPS:", 0) == 0;
    // A refused address leaves the last opened one as it was. No frame runs after the reload, so
    // the click has to use the dictionary as it is at that moment.
    EXPECT_EQ(addresses->opened().back() == address, web) << address;
    EXPECT_EQ(log.Count("ReconnectPanel: refused store page", eng::LogType::Error), web ? 0 : 1) << address;
  }
  // The shipped address and the one in capitals.
  EXPECT_EQ(addresses->opened().size(), 2u);
}

TEST_F(ReconnectPanelTest, TabReachesTheUpdateButtonOnlyWhileItShowsAndEnterPressesIt) {
  LoadShippedDictionary();
  ReconnectPanel* panel = LoseConnection();
  source.sequence = ReconnectProgress{State::LOGING_IN, ""};
  Step();
  eng::EventSystem& events = eng::UiSystem::ForWorld(*world).eventSystem();
  // The button is still hidden, so Tab finds nothing to select; the same key selects it once the
  // flag is set.
  ui().PressKey("tab");
  EXPECT_EQ(events.currentSelected(), nullptr);  // nothing to press while no update is needed
  source.needToUpdateClient = true;
  Step();
  ui().PressKey("tab");
  ASSERT_NE(events.currentSelected(), nullptr);
  EXPECT_EQ(events.currentSelected(), panel->updateClientButtonGO.get());
  ui().PressKey("return");
  EXPECT_EQ(addresses->opened(), std::vector<std::string>{"https://store.korvessa.example/app/games.korvessa.drift"});
}

TEST_F(ReconnectPanelTest, KeysDoNotReachTheScreensBehindIt) {
  LoadShippedDictionary();
  auto* reward = manager->GetPanel<EarnedRewardPanel>();
  int closed = 0;
  // The reward screen is opened first and stays open below the reconnect screen. Its callback
  // counts closings, so an Enter that got through would show.
  reward->ShowRewardPanel(100, 0, -1, 0, true, false, false, false, false, [&] { ++closed; });
  Step();
  LoseConnection();
  Step();
  eng::EventSystem& events = eng::UiSystem::ForWorld(*world).eventSystem();
  ui().PressKey("tab");
  ui().PressKey("return");
  // Tab must select nothing on the screen below, or Enter would have a button to press there.
  EXPECT_EQ(events.currentSelected(), nullptr);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(reward->gameObject()->activeSelf());
}

TEST_F(ReconnectPanelTest, SuccessHidesInTheSameFrameAndOtherLossesDoNotShow) {
  connection.Lose("kick");
  // This loss must not even create the panel, whereas "idle" in LoseConnection does.
  EXPECT_EQ(manager->GetPanelFromInstances<ReconnectPanel>(), nullptr);
  ReconnectPanel* panel = LoseConnection();
  source.sequence = ReconnectProgress{State::GETTING_USER_DATA, ""};
  Step();
  // No frame is stepped before the check, so hiding must happen inside this call. Both values of
  // the argument hide the screen.
  source.Succeed(true);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  panel = LoseConnection();
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  source.Succeed(false);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

TEST_F(ReconnectPanelTest, MatchesItsReferencesAtBothSizes) {
  ReconnectPanel* panel = LoseConnection();
  source.sequence = ReconnectProgress{State::WAITING_TO_CONNECT, "Connection timeout."};
  source.needToUpdateClient = true;
  while (ReconnectPanel::ReconnectingLine(eng::Time::realtimeSinceStartupAsDouble()) != "Trying to reconnect..")
    world->StepFrames(1, 0.25f);
  Step(2);
  EXPECT_EQ(panel->reconnectingText->text(), "Trying to reconnect..");
  ExpectScreensMatchReferences("reconnect");
}

}  // namespace
}  // namespace game::test
