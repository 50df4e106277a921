// The tutorial ride script: its reading and bounds, the shipped script, and how ride events
// activate its steps through the tutorial manager (delays, order, prerequisites, thresholds,
// actions).
#include <gtest/gtest.h>

#include <set>

#include "engine/data/resources.h"
#include "game/core/localization_manager.h"
#include "game/progress/tutorial_script.h"
#include "core_test_support.h"
#include "tests/game/progress/tutorial_test_support.h"

namespace game {
namespace {

using Type = ActivationConditionType;

// The shipped script comes through the resources and the localization, which the plain parse tests
// below do not touch, so its test has a fixture of its own.
class TutorialScriptReadTest : public test::CoreTest {};

// The first step leaves out everything but its id, and the second leaves out one thing at each
// level: the drift threshold, a page's body and button action, and an action's type. Together they
// check the defaults at every depth.
TEST(TutorialScriptParseTest, MissingKeysKeepTheirDefaults) {
  auto script = ParseTutorialScript(R"({"tutorialRideDataHolder": {"tutorialRideSteps": [
      {"id": 4},
      {"id": 5, "activationCondition": {"activationType": 1, "triggerId": "p"},
       "dialogsHolder": {"dialogs": [{"header": "h"}]}, "stepActions": [{}]}]}})");
  ASSERT_TRUE(script.ok()) << script.error();
  const auto& ride = script.value().tutorialRideDataHolder;
  EXPECT_EQ(ride.tutorialClippingZonePrefabPath, "");
  ASSERT_EQ(ride.tutorialRideSteps.size(), 2u);
  const TutorialStep& bare = ride.tutorialRideSteps[0];
  EXPECT_EQ(bare.id, 4);
  // A step without a condition therefore fires at the start of the ride, which some of the short
  // scripts in the tests below rely on.
  EXPECT_EQ(bare.activationCondition.activationType, Type::RIDE_START);
  EXPECT_TRUE(bare.activationCondition.activatedSteps.empty());
  EXPECT_TRUE(bare.dialogsHolder.dialogs.empty());
  EXPECT_TRUE(bare.stepActions.empty());
  EXPECT_FALSE(bare.activated);
  const TutorialStep& point = ride.tutorialRideSteps[1];
  EXPECT_EQ(point.activationCondition.triggerId, "p");
  EXPECT_EQ(point.activationCondition.minActiveDriftPoints, 0);
  ASSERT_EQ(point.dialogsHolder.dialogs.size(), 1u);
  EXPECT_EQ(point.dialogsHolder.dialogs[0].body, "");
  EXPECT_EQ(point.dialogsHolder.dialogs[0].continueButtonAction.actionType, TutorialActionType::NONE);
  EXPECT_EQ(point.stepActions.at(0).actionType, TutorialActionType::NONE);
  // An empty object is an empty script; a value outside the enumerations is kept (and ignored later).
  EXPECT_TRUE(ParseTutorialScript("{}").value().tutorialRideDataHolder.tutorialRideSteps.empty());
  auto odd = ParseTutorialScript(R"({"tutorialRideDataHolder": {"tutorialRideSteps": [
      {"activationCondition": {"activationType": 9}, "stepActions": [{"actionType": 17}]}]}})");
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ(int(odd.value().tutorialRideDataHolder.tutorialRideSteps[0].activationCondition.activationType), 9);
}

// One bad value refuses the whole script with an error text, so a caller never gets part of a
// script.
TEST(TutorialScriptParseTest, ScriptsBeyondABoundOrMalformedAreRefusedWhole) {
  // Builds a script of n empty steps, with a comma before each one but the first: two steps give
  // {},{}.
  auto steps = [](int n) {
    std::string s = R"({"tutorialRideDataHolder": {"tutorialRideSteps": [)";
    for (int i = 0; i < n; ++i) s += (i ? ",{}" : "{}");
    return s + "]}}";
  };
  std::string deep = R"({"tutorialRideDataHolder": {"tutorialRideSteps": [{"dialogsHolder": )";
  // As many brackets are closed as were opened, so the text is well-formed JSON and cannot be
  // refused for its syntax.
  for (int i = 0; i < 20; ++i) deep += "[";
  for (int i = 0; i < 20; ++i) deep += "]";
  deep += "}]}}";
  // One text of 600 characters serves both the trigger id and the prefab path, which are each
  // bounded in length.
  const std::string longText(600, 'x');
  struct Case {
    std::string what;
    std::string text;
  };
  // The number 1e400 is beyond the largest double, about 1.8e308. The too big text is a single
  // string of 300 × 1,024 = 307,200 characters under a key the script does not use, so the bound
  // is on the text and not on the steps read from it.
  const std::vector<Case> cases = {
      {"not JSON", "{\"tutorialRideDataHolder\": "},
      {"a wrong type", R"({"tutorialRideDataHolder": {"tutorialRideSteps": [{"id": "seven"}]}})"},
      {"a number that is not finite", R"({"tutorialRideDataHolder": {"tutorialRideSteps": [{"id": 1e400}]}})"},
      {"too many steps", steps(257)},
      {"too deep", deep},
      {"too big", "{\"x\": \"" + std::string(300 << 10, 'a') + "\"}"},
      {"a long trigger id",
       R"({"tutorialRideDataHolder": {"tutorialRideSteps": [{"activationCondition": {"triggerId": ")" + longText +
           "\"}}]}}"},
      {"a long path", R"({"tutorialRideDataHolder": {"tutorialClippingZonePrefabPath": ")" + longText + "\"}}"},
      {"too many pages", [] {
         // Puts 33 pages into a single step, so the bound on steps is not what refuses it.
         std::string s = R"({"tutorialRideDataHolder": {"tutorialRideSteps": [{"dialogsHolder": {"dialogs": [)";
         for (int i = 0; i < 33; ++i) s += (i ? ",{}" : "{}");
         return s + "]}}]}}";
       }()},
  };
  for (const Case& c : cases) {
    auto script = ParseTutorialScript(c.text);
    EXPECT_FALSE(script.ok()) << c.what;
    EXPECT_FALSE(script.error().empty()) << c.what;
  }
  // The other side of the limit: 256 steps pass where 257 were refused, so the bound itself is
  // allowed.
  EXPECT_TRUE(ParseTutorialScript(steps(256)).ok());
}

// Checks the content that ships with the game, so it can fail after a change to the script or the
// English texts with no change in code.
TEST_F(TutorialScriptReadTest, TheShippedScriptIsCompleteAndEveryKeyHasAnEnglishText) {
  TutorialDataHolder script = LoadTutorialScript();
  const auto& ride = script.tutorialRideDataHolder;
  EXPECT_FALSE(ride.tutorialClippingZonePrefabPath.empty());
  ASSERT_GE(ride.tutorialRideSteps.size(), 5u);
  std::set<int> ids;
  std::set<Type> events;
  std::set<TutorialActionType> actions;
  // Chosen before the walk because the text lookups below answer in the current language.
  LocalizationManager::SetLanguage(SystemLanguage::English);
  for (const TutorialStep& step : ride.tutorialRideSteps) {
    // Inserting fails for an id seen before. The set grows in script order, so a prerequisite that
    // names a later step is not found in it yet.
    EXPECT_TRUE(ids.insert(step.id).second) << "duplicate id " << step.id;
    // Prerequisites name earlier steps only, so the script can be followed in order.
    for (int required : step.activationCondition.activatedSteps) EXPECT_TRUE(ids.count(required)) << step.id;
    events.insert(step.activationCondition.activationType);
    for (const auto& a : step.stepActions) actions.insert(a.actionType);
    for (const auto& page : step.dialogsHolder.dialogs) {
      // Actions on a page's continue button count as well as the step's own, since either can
      // start something in the ride.
      actions.insert(page.continueButtonAction.actionType);
      for (const std::string& key : {page.header, page.body}) {
        EXPECT_FALSE(key.empty()) << step.id;
        // A lookup that finds no text gives back the key, so a result equal to the key means the
        // text is missing.
        EXPECT_NE(LocalizationManager::GetLocale(key), key) << "no English text for " << key;
      }
    }
  }
  // Every ride event and every action the ride relies on is used.
  EXPECT_EQ(events, (std::set<Type>{Type::RIDE_START, Type::POINT_TRIGGER, Type::ACTIVE_DRIFT_POINTS,
                                    Type::RIDE_FINISHED, Type::RIDE_FINISHED_BY_TIMEOUT, Type::ACTIVE_MIN_SPEED}));
  // The events above must match exactly, but here the script may use other actions too; these four
  // just have to be among them.
  for (auto a : {TutorialActionType::THROTTLE_ILLUMINATION, TutorialActionType::HANDBRAKE_ILLUMINATION,
                 TutorialActionType::SHOW_CLIPPING_ZONES, TutorialActionType::SHOW_SELECT_CONTROLS_TYPE_PANEL})
    EXPECT_TRUE(actions.count(a)) << TutorialEnumName(a);
}

// Start wraps a bare list of steps into a whole script and starts a manager on it. Point and Value
// build the parameter tables that ride events carry.
class TutorialScriptTest : public test::TutorialTest {
 protected:
  TutorialManager* Start(const std::string& steps) {
    // Kept in a member because the manager's start is given its address; a local string would be
    // gone when Start returns.
    script = R"({"tutorialRideDataHolder": {"tutorialRideSteps": [)" + steps + "]}}";
    return StartManager(&script);
  }
  static TutorialEventParameters Point(const std::string& id) {
    TutorialEventParameters p;
    p.Set("pointId", id);
    return p;
  }
  // The caller names the key, so a test can also send a good value under the wrong one.
  static TutorialEventParameters Value(const std::string& key, float v) {
    TutorialEventParameters p;
    p.Set(key, v);
    return p;
  }
  std::string script;
};

// The finish event comes first and must leave nothing scheduled, or its calls would be mixed with
// those of the start event.
TEST_F(TutorialScriptTest, AStartStepFiresOnceAfterItsDelayAndOnlyForItsEvent) {
  // The step has no condition, so it waits for the ride's start. Its action types 1 and 2 show up
  // below as controls 1 and 3: the two numberings differ.
  TutorialManager* m = Start(R"({"id": 1, "dialogsHolder": {"dialogs": [{"header": "a"}, {"header": "b"}]},
                                 "stepActions": [{"actionType": 1}, {"actionType": 2}]})");
  m->CheckAndProcessTutorialRideEvent(Type::RIDE_FINISHED, nullptr);
  m->CheckAndProcessTutorialRideEvent(Type::RIDE_START, nullptr);
  // Together with the wait below this makes 0.12 s, so the checks fall on either side of the 0.1 s
  // delay. A step counts as activated once the delay is over, not when its event arrives.
  Wait(0.05);
  EXPECT_TRUE(screens().calls.empty());
  EXPECT_TRUE(m->activatedTutorialSteps().empty());
  Wait(0.07);
  // The first page and every action at once, without waiting for the player; then analytics.
  EXPECT_EQ(screens().calls,
            (std::vector<std::string>{"GUIManager.Show TutorialDialoguePanel", "TutorialDialoguePanel.SetupDialogue a 0",
                                      "InputPanel.IlluminateControl 1", "InputPanel.IlluminateControl 3"}));
  EXPECT_EQ(m->activatedTutorialSteps(), std::vector<int>{1});
  const std::vector<std::string> events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "RideTutorialStepActivated"), 1);
  // A second ride start (a restarted ride, same manager) fires nothing.
  m->CheckAndProcessTutorialRideEvent(Type::RIDE_START, nullptr);
  Wait(0.2);
  // Still the four calls of the first start, since a step that is already in the activated list is
  // not run again.
  EXPECT_EQ(screens().calls.size(), 4u);
  EXPECT_EQ(m->activatedTutorialSteps(), std::vector<int>{1});
}

// The cases share one manager and run in order, so each expected list holds all the steps fired so
// far and not just those of its own case.
TEST_F(TutorialScriptTest, PointDriftAndSpeedStepsFireOnlyForTheirIdAndFromTheirThreshold) {
  TutorialManager* m = Start(R"(
      {"id": 1, "activationCondition": {"activationType": 1, "triggerId": "bend"}},
      {"id": 2, "activationCondition": {"activationType": 2, "minActiveDriftPoints": 5}},
      {"id": 3, "activationCondition": {"activationType": 5, "minActiveSpeedKmPH": 40}})");
  struct Case {
    std::string what;
    Type event;
    // No value passes a null table to the manager, which is a different case from an empty table;
    // both must fire nothing.
    std::optional<TutorialEventParameters> params;
    std::vector<int> firedAfter;
  };
  // Thresholds are inclusive: a speed of 39.9 does not reach 40 but 40 itself does. The drift
  // value under the wrong key is 50, well above the threshold of 5, so just the key can hold that
  // step back.
  const std::vector<Case> cases = {
      {"another point", Type::POINT_TRIGGER, Point("other"), {}},
      {"a point without its id", Type::POINT_TRIGGER, TutorialEventParameters{}, {}},
      {"no table", Type::POINT_TRIGGER, std::nullopt, {}},
      {"the point", Type::POINT_TRIGGER, Point("bend"), {1}},
      {"speed below", Type::ACTIVE_MIN_SPEED, Value("currentSpeed", 39.9f), {1}},
      {"drift points under the wrong key", Type::ACTIVE_DRIFT_POINTS, Value("currentSpeed", 50), {1}},
      // The ride mode sends drift points only above 10, so a threshold of 5 is met by 10.5.
      {"the ride's first drift value", Type::ACTIVE_DRIFT_POINTS, Value("driftPoints", 10.5f), {1, 2}},
      {"speed at the threshold", Type::ACTIVE_MIN_SPEED, Value("currentSpeed", 40), {1, 2, 3}},
  };
  for (const Case& c : cases) {
    m->CheckAndProcessTutorialRideEvent(c.event, c.params ? &*c.params : nullptr);
    // Each case waits past the delay, so a step that fires late cannot be counted for the next
    // case.
    Wait(0.12);
    EXPECT_EQ(m->activatedTutorialSteps(), c.firedAfter) << c.what;
  }
}

// Step 3 enters the activated list after its delay, so when the first event is judged step 4 still
// lacks its prerequisite. The second event finds 3 in the list and fires 4.
TEST_F(TutorialScriptTest, APrerequisiteFiredByTheSameEventWaitsForTheNextEvent) {
  TutorialManager* m = Start(R"(
      {"id": 3, "activationCondition": {"activationType": 5, "minActiveSpeedKmPH": 10}},
      {"id": 4, "activationCondition": {"activationType": 5, "minActiveSpeedKmPH": 10, "activatedSteps": [3]}},
      {"id": 5, "activationCondition": {"activationType": 5, "activatedSteps": [3, 9]}})");
  const TutorialEventParameters fast = Value("currentSpeed", 20);
  m->CheckAndProcessTutorialRideEvent(Type::ACTIVE_MIN_SPEED, &fast);
  Wait(0.12);
  EXPECT_EQ(m->activatedTutorialSteps(), std::vector<int>{3});
  // The same speed again: step 3 is not repeated and step 4 now passes.
  m->CheckAndProcessTutorialRideEvent(Type::ACTIVE_MIN_SPEED, &fast);
  Wait(0.12);
  // Step 5 also needs 9, which never fires.
  EXPECT_EQ(m->activatedTutorialSteps(), (std::vector<int>{3, 4}));
}

// The second event comes after 0.03 s, when the step is pending but not yet in the activated list.
// Looking at that list when the event arrives is therefore not enough to keep the step from
// running twice.
TEST_F(TutorialScriptTest, TwoEventsWithinTheDelayFireAStepOnce) {
  TutorialManager* m = Start(R"({"id": 8, "activationCondition": {"activationType": 1, "triggerId": "p"},
                                 "dialogsHolder": {"dialogs": [{"header": "h"}]}})");
  const TutorialEventParameters p = Point("p");
  m->CheckAndProcessTutorialRideEvent(Type::POINT_TRIGGER, &p);
  Wait(0.03);
  m->CheckAndProcessTutorialRideEvent(Type::POINT_TRIGGER, &p);
  // Long enough for the delays of both events to end, at 0.1 s and 0.13 s.
  Wait(0.2);
  EXPECT_EQ(m->activatedTutorialSteps(), std::vector<int>{8});
  EXPECT_EQ(CountCalls("GUIManager.Show TutorialDialoguePanel"), 1);
}

// A missing ride, a missing input screen and unknown numbers are each logged as an error, and the
// remaining actions of the step still run: the unknown action 17 stands last in the list and is
// reached.
TEST_F(TutorialScriptTest, ActionsReachTheRideAndLogWhatIsMissing) {
  TutorialManager* m = Start(R"(
      {"id": 1, "stepActions": [{"actionType": 3}, {"actionType": 4}, {"actionType": 1}, {"actionType": 17}]},
      {"id": 2, "activationCondition": {"activationType": 9}})");
  RecordingTutorialRide ride;
  // Without a ride and an input screen: errors, nothing else.
  screens().hasInputPanel = false;
  m->CheckAndProcessTutorialRideEvent(Type::RIDE_START, nullptr);
  // The value 9 is outside the enumeration but matches step 2's condition, so the manager has to
  // decide about it and logs the error.
  m->CheckAndProcessTutorialRideEvent(Type(9), nullptr);
  Wait(0.12);
  EXPECT_EQ(log.Count("rmTutorialController == null!", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("inputPanel = null!", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Action is not implevented yet! 17", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Activation type not implemented yet! 9", eng::LogType::Error), 1);
  // The same actions with a tutorial ride and an input screen.
  TutorialStepAction{TutorialActionType::SHOW_CLIPPING_ZONES}.Execute();
  TutorialNeighbours::SetRide(&ride);
  screens().hasInputPanel = true;
  // Two of these actions go to the ride and the handbrake goes to the input screen, while NONE
  // leaves no call in either record.
  for (auto a : {TutorialActionType::SHOW_CLIPPING_ZONES, TutorialActionType::EXIT_FROM_FINISHED_RIDE,
                 TutorialActionType::HANDBRAKE_ILLUMINATION, TutorialActionType::NONE})
    TutorialStepAction{a}.Execute();
  EXPECT_EQ(ride.calls, (std::vector<std::string>{"RideModeTutorialController.ShowClippingZones",
                                                  "RideManager.ExitFromRaceToGarage"}));
  EXPECT_EQ(screens().calls, std::vector<std::string>{"InputPanel.IlluminateControl 3"});
  // A ride whose mode is not the tutorial's has no zones to show.
  ride.isTutorialRide = false;
  TutorialStepAction{TutorialActionType::SHOW_CLIPPING_ZONES}.Execute();
  // The log is not cleared in between, so the errors add up: one from the script, one from the
  // action run before the ride was set, and one from this ride of another mode.
  EXPECT_EQ(log.Count("rmTutorialController == null!", eng::LogType::Error), 3);
}

// The action does not show the screen itself while a dialogue is open. It starts a repeated check
// that shows the screen once the dialogue is gone and then ends.
TEST_F(TutorialScriptTest, TheControlsTypeScreenWaitsUntilTheDialogueIsClosed) {
  StartManager();
  // Set before the action runs, since with no dialogue open there would be nothing to wait for.
  screens().dialogueActive = true;
  TutorialStepAction{TutorialActionType::SHOW_SELECT_CONTROLS_TYPE_PANEL}.Execute();
  Wait(0.5);
  EXPECT_EQ(CountCalls("GUIManager.Show SelectControlsTypePanel"), 0);
  screens().dialogueActive = false;
  // Enough for one more check after the dialogue closes, without relying on when the last one ran.
  Wait(0.11);
  EXPECT_EQ(CountCalls("GUIManager.Show SelectControlsTypePanel"), 1);
  // The check stopped: once shown, never again.
  Wait(0.5);
  EXPECT_EQ(CountCalls("GUIManager.Show SelectControlsTypePanel"), 1);
}

// The first path names no resource, and the second names one that holds locale texts and no
// tutorial script. Both end the same way: one error, no steps, and a tutorial mode that is still
// active.
TEST_F(TutorialScriptTest, AMissingOrUnreadableScriptIsLoggedAndTheManagerRunsWithoutSteps) {
  for (const char* path : {"Settings/no_such_script", "Locales/locales - english"}) {
    eng::GameObject* go = eng::GameObject::Create("TutorialManager");
    auto* m = go->AddComponent<TutorialManager>();
    // The manager is built by hand here because the path has to be changed after the component is
    // added and before the frame in which it loads the script.
    m->scriptResourcePath = path;
    Frame();
    // The path is part of the text searched for, so the first round's error is not counted in the
    // second round.
    EXPECT_EQ(log.Count(std::string("Tutorial script ") + path, eng::LogType::Error), 1) << path;
    EXPECT_TRUE(m->tutorialData().tutorialRideDataHolder.tutorialRideSteps.empty());
    EXPECT_TRUE(m->IsTutorialModeActive());
    // With no steps to match, a ride event must pass without activating anything.
    m->CheckAndProcessTutorialRideEvent(Type::RIDE_START, nullptr);
    Wait(0.2);
    EXPECT_TRUE(m->activatedTutorialSteps().empty());
    eng::Destroy(go);
    Frame();
  }
}

}  // namespace
}  // namespace game
