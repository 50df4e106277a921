// The app state machine on a small state tree of its own:
//
//   States
//     Root          RootState
//       A           StateA
//         A1        StateA1
//       B           StateB (may change state from its OnEnter)
//     PopupStates
//       P           PopupP
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/core/states/loading_progress_bar.h"
#include "game/core/states/states.h"
#include "game/core/states/states_starter.h"

namespace game {
namespace {

// One list shared by the state callbacks, the enter event and the restart results, so a single
// comparison checks their order relative to each other.
std::vector<std::string> g_journal;

// Cuts the name at the tag that marks the current state, so "A <Current>" gives "A" and a journal
// entry reads the same whether or not the state is current.
std::string Plain(const BaseState* s) {
  std::string n = s->gameObject()->name();
  std::size_t at = n.find(States::CURRENT_TAGNAME);
  return at == std::string::npos ? n : n.substr(0, at);
}

// Writes each lifecycle call to the journal under the state's plain name. OnEnter is recorded
// before the hook runs, so a change made by the hook is journalled after the entry that caused it.
class Recorder : public BaseState {
 public:
  void OnEnter() override {
    g_journal.push_back(Plain(this) + ".OnEnter");
    if (onEnter) onEnter();
  }
  void OnExit() override { g_journal.push_back(Plain(this) + ".OnExit"); }
  void OnPaused() override { g_journal.push_back(Plain(this) + ".OnPaused"); }
  void OnResume() override { g_journal.push_back(Plain(this) + ".OnResume"); }
  // Empty by default. A test sets it to act from inside the state's entry.
  std::function<void()> onEnter;
};
class StateA : public Recorder {};
class StateA1 : public Recorder {};
class StateB : public Recorder {};
// Has no object in any tree that Template builds, which makes it the type for the "not found"
// cases.
class StateC : public Recorder {};
class PopupP : public Recorder {};

// The defaults describe a valid tree. Turning off root or popups, or turning on duplicateA, breaks
// one rule that the machine checks when it starts.
struct TreeOptions {
  bool root = true;
  bool popups = true;
  bool duplicateA = false;
};

struct LogCapture {
  LogCapture() {
    // The subscription holds this object's address, so the capture must stay where it was created
    // until its destructor unsubscribes.
    id = eng::Log::Subscribe([this](const eng::LogEntry& e) { entries.push_back(e); });
  }
  ~LogCapture() { eng::Log::Unsubscribe(id); }
  // Compares the whole message, not a part of it, so the wording and spelling of each logged text
  // are pinned exactly.
  bool Has(eng::LogType type, const std::string& message) const {
    for (auto& e : entries)
      if (e.type == type && e.message == message) return true;
    return false;
  }
  std::vector<eng::LogEntry> entries;
  int id = 0;
};

class StatesTest : public ::testing::Test {
 public:
  // Table tests call this again after TearDown to give each case a new world and an empty journal.
  // The loading screen template is registered here so that it is in place before any machine is
  // spawned, and the journal handler is added after the reset.
  void SetUp() override {
    eng::Services::ResetAll();
    g_journal.clear();
    world = std::make_unique<eng::World>();
    world->RegisterTemplate(std::string(States::loadingScreenTemplatePath), [] {
      auto* screen = eng::GameObject::Create("Loading");
      screen->AddComponent<LoadingProgressBar>();
      return screen;
    });
    world->RegisterScene("Empty", [](eng::Scene&) {});
    world->LoadScene("Empty");
    States::onEnterToNewState().Add(eng::HandlerKey::Of("journal"),
                                    [](BaseState* s) { g_journal.push_back("event " + Plain(s)); });
  }
  // The world goes first, so the services are reset with none of its objects left alive.
  void TearDown() override {
    world.reset();
    eng::Services::ResetAll();
  }

  // Builds a new template for each call under its own path, "T1", "T2" and so on, so one test can
  // register several trees without a clash.
  eng::GameObject* Template(const TreeOptions& o) {
    std::string path = "T" + std::to_string(++templates);
    // The options are captured by value because the world may run the builder after this call has
    // returned and the caller's temporary is gone.
    world->RegisterTemplate(path, [o] {
      auto* root = eng::GameObject::Create("States");
      root->AddComponent<States>();
      // Without a root the states hang directly below States, which leaves the missing root as the
      // only thing wrong with that tree.
      eng::Transform* parent = root->transform();
      if (o.root) {
        auto* r = eng::GameObject::Create("Root", root->transform());
        r->AddComponent<RootState>();
        parent = r->transform();
      }
      auto* a = eng::GameObject::Create("A", parent);
      a->AddComponent<StateA>();
      eng::GameObject::Create("A1", a->transform())->AddComponent<StateA1>();
      eng::GameObject::Create("B", parent)->AddComponent<StateB>();
      // The object has its own name, A2, but the same component type. States are told apart by
      // type, so this counts as a duplicate.
      if (o.duplicateA) eng::GameObject::Create("A2", parent)->AddComponent<StateA>();
      if (o.popups) {
        auto* popups = eng::GameObject::Create("PopupStates", root->transform());
        eng::GameObject::Create("P", popups->transform())->AddComponent<PopupP>();
      }
      return root;
    });
    return world->GetTemplate(path);
  }

  /// Spawns the machine with A as the start state and steps its first frame.
  void StartAtA() {
    // Has to be set before the first frame: spawning enters only the root, and the change to the
    // named state comes with the first update.
    States::PrepareAutoStartState("StateA");
    States::Spawn(Template({}));
    world->StepFrame(0.02f, 0.02f);
    ASSERT_EQ(Plain(States::current()), "A");
    // Drops the start-up entries, so tests see only the calls caused by their own operations.
    g_journal.clear();
  }

  // Turns the table's text into the matching template call. A restart adds its result after the
  // call returns, so "true" stands behind the callbacks it caused, and an unknown text fails the
  // test.
  void Apply(const std::string& op) {
    if (op == "Change A") States::Change<StateA>();
    else if (op == "Change A1") States::Change<StateA1>();
    else if (op == "Change B") States::Change<StateB>();
    else if (op == "Push P") States::Push<PopupP>();
    else if (op == "Pop") States::Pop();
    else if (op == "TryRestart A") g_journal.push_back(States::TryRestart<StateA>() ? "true" : "false");
    else if (op == "TryRestart B") g_journal.push_back(States::TryRestart<StateB>() ? "true" : "false");
    else FAIL() << op;
  }

  /// Every registered state's object: the current one active, enabled and tagged once; paused
  /// ones active, disabled and plain; the others inactive, disabled and plain.
  void ExpectStackShape(const std::vector<std::string>& pausedNames) {
    // The argument includes inactive objects. Most states that are neither current nor paused are
    // inactive and would otherwise escape the check.
    std::vector<BaseState*> all = world->FindObjectsOfType<BaseState>(true);
    for (BaseState* s : all) {
      const std::string name = s->gameObject()->name();
      bool paused = std::find(pausedNames.begin(), pausedNames.end(), Plain(s)) != pausedNames.end();
      if (s == States::current()) {
        EXPECT_EQ(name, Plain(s) + " <Current>");
        EXPECT_TRUE(s->gameObject()->activeSelf() && s->enabled()) << name;
      } else {
        EXPECT_EQ(name.find("<Current>"), std::string::npos) << name;
        EXPECT_FALSE(s->enabled()) << name;
        // A paused state keeps its object active but its component disabled, so its scene content
        // stays while its updates stop. A state outside the stack has both switched off.
        EXPECT_EQ(s->gameObject()->activeSelf(), paused) << name;
      }
    }
  }

  std::unique_ptr<eng::World> world;
  int templates = 0;
};

TEST_F(StatesTest, StartUpEntersTheRootThenChangesToTheStarterStateOnTheFirstFrame) {
  eng::GameObject* tmpl = Template({});
  world->RegisterScene("Boot", [tmpl](eng::Scene&) {
    auto* starter = eng::GameObject::Create("Starter")->AddComponent<StatesStarter>();
    starter->m_statesTemplate = tmpl;
    starter->m_startStateType = "StateB";
  });
  world->LoadScene("Boot");
  world->StepFrame(0.02f, 0.02f);
  // The root is no Recorder, so it appears only through its event. For B the event follows
  // OnEnter, so handlers see a state that has already been entered.
  EXPECT_EQ(g_journal, (std::vector<std::string>{"event Root", "B.OnEnter", "event B"}));
  ASSERT_TRUE(States::instance());
  EXPECT_EQ(States::instance()->gameObject()->name(), "States");
  // The machine has to outlive scene loads, so it sits outside the "Boot" scene that created it.
  EXPECT_EQ(States::instance()->gameObject()->scene()->name(), "DontDestroyOnLoad");
  EXPECT_TRUE(States::instance()->loadingScreenGO()->activeSelf());
  world->StepFrame(0.02f, 0.02f);
  EXPECT_EQ(world->Find("Starter"), nullptr);
}

TEST_F(StatesTest, TransitionTableCallsInOrder) {
  struct Case {
    std::vector<std::string> before;
    std::string op;
    std::vector<std::string> calls;
    std::vector<std::string> paused;  // states left active below the current one
  };
  // A change walks the tree. Going down pauses the parent, as from A to A1. Going across exits
  // from the deepest state up to the shared parent: from A1 to B, first A1 and then A exit while
  // Root stays. Going up only resumes the parent and raises no event.
  const std::vector<Case> cases = {
      {{}, "Change A1", {"A.OnPaused", "A1.OnEnter", "event A1"}, {"Root", "A"}},
      {{"Change A1"}, "Change B", {"A1.OnExit", "A.OnExit", "B.OnEnter", "event B"}, {"Root"}},
      {{"Change A1"}, "Change A", {"A1.OnExit", "A.OnResume"}, {"Root"}},
      {{}, "Change A", {}, {"Root"}},
      {{}, "Push P", {"A.OnPaused", "P.OnEnter", "event P"}, {"Root", "A"}},
      {{"Push P"}, "Pop", {"P.OnExit", "A.OnResume"}, {"Root"}},
      {{"Push P"}, "Change B", {"P.OnExit", "A.OnExit", "B.OnEnter", "event B"}, {"Root"}},
      {{}, "TryRestart A", {"A.OnExit", "A.OnEnter", "event A", "true"}, {"Root"}},
      {{}, "TryRestart B", {"false"}, {"Root"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // Starts each case over with a new machine, so no stack, popup or tag carries over from the
    // row before.
    TearDown();
    SetUp();
    StartAtA();
    for (auto& op : c.before) Apply(op);
    g_journal.clear();
    // Start-up leaves the loading screen visible. It is hidden here so that finding it active
    // after the operation means the operation showed it.
    States::HideLoadingScreen();
    Apply(c.op);
    EXPECT_EQ(g_journal, c.calls);
    ExpectStackShape(c.paused);
    // Every change and restart shows the loading screen; nothing here hides it.
    if (c.op != "Push P" && c.op != "Pop") {
      // This also covers Change A while A is already current and TryRestart B while B is not,
      // neither of which runs any state callback.
      EXPECT_TRUE(States::instance()->loadingScreenGO()->activeSelf());
    }
    BaseState* p = States::State<PopupP>();
    // A pushed popup moves below the state it covers, here A, and returns to PopupStates once it
    // is popped or left by a change.
    eng::Transform* parkedUnder = p->transform()->parent();
    if (p->isCurrent()) EXPECT_EQ(parkedUnder->gameObject()->name(), "A");
    else EXPECT_EQ(parkedUnder->gameObject()->name(), "PopupStates");
  }
}

TEST_F(StatesTest, NestedChangeIsRefusedFromEntriesButNotFromRestartOrTheRootsFirstEntry) {
  StartAtA();
  auto* b = States::State<StateB>();
  // Entering B asks for another change while the first is still running; the inner call is the one
  // that must throw.
  b->onEnter = [] { States::Change<StateA>(); };
  try {
    States::Change<StateB>();
    FAIL() << "no exception";
  } catch (const StatesError& e) {
    EXPECT_STREQ(e.what(), "Nested call in state changing!");
  }
  // Still usable.
  b->onEnter = nullptr;
  // The exception has to release the guard against nested calls, or each later change would be
  // refused as well.
  States::Change<StateA>();
  EXPECT_EQ(Plain(States::current()), "A");

  // From a restart's entry: taken.
  auto* a = States::State<StateA>();
  a->onEnter = [a] {
    a->onEnter = nullptr;
    States::Change<StateB>();
  };
  // The restart still reports true although A's entry moved on and B is current when the call
  // returns.
  EXPECT_TRUE(States::TryRestart<StateA>());
  EXPECT_EQ(Plain(States::current()), "B");

  // From the root's first entry: taken.
  TearDown();
  SetUp();
  // Reacts to the event that the root's entry raises inside Spawn, so B is already current when
  // Spawn returns, before any frame has been stepped.
  States::onEnterToNewState().Add(eng::HandlerKey::Of("to B"), [](BaseState* s) {
    if (dynamic_cast<RootState*>(s)) States::Change<StateB>();
  });
  States::Spawn(Template({}));
  EXPECT_EQ(Plain(States::current()), "B");
}

TEST_F(StatesTest, MisconfigurationAndMisuseRaiseTheirTexts) {
  // Each run misuses the machine in one way. The message must match to the letter, including its
  // spelling, because the texts are compared whole.
  struct Case {
    std::string what;
    std::function<void(StatesTest&)> run;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no root", [](StatesTest& t) { States::Spawn(t.Template({.root = false})); }, "Root not found in States"},
      {"duplicate", [](StatesTest& t) { States::Spawn(t.Template({.duplicateA = true})); },
       "Dublicates states with Type: StateA. Use State with parameters or Popup state."},
      {"no popups", [](StatesTest& t) { States::Spawn(t.Template({.popups = false})); }, "PopupStates child not found"},
      {"second init", [](StatesTest& t) { t.StartAtA(); States::Init(); }, "States allready inited!"},
      {"unknown state", [](StatesTest& t) { t.StartAtA(); States::Change<StateC>(); }, "State < StateC > not found"},
      {"unknown popup", [](StatesTest& t) { t.StartAtA(); States::Push<StateC>(); }, "Popup State < StateC > not found"},
      {"not popup", [](StatesTest& t) { t.StartAtA(); States::State<StateC>(); }, "Popup State < StateC > not found"},
      {"unreachable", [](StatesTest& t) { t.StartAtA(); States::Change<StateB>(); States::Change<StateA1>(); },
       "Cannot Change to A1 (StateA1)"},
      {"starter without template",
       [](StatesTest& t) {
         t.world->RegisterScene("S1", [](eng::Scene&) { eng::GameObject::Create("S")->AddComponent<StatesStarter>(); });
         t.world->LoadScene("S1");
         t.world->StepFrame(0.02f, 0.02f);
       },
       "States Template in StatesStarter not setted"},
      {"starter without state",
       [](StatesTest& t) {
         eng::GameObject* tmpl = t.Template({});
         t.world->RegisterScene("S2", [tmpl](eng::Scene&) {
           eng::GameObject::Create("S")->AddComponent<StatesStarter>()->m_statesTemplate = tmpl;
         });
         t.world->LoadScene("S2");
         t.world->StepFrame(0.02f, 0.02f);
       },
       "startStateType in StatesStarter not setted"},
      {"no starter", [](StatesTest& t) { States::Spawn(t.Template({})); t.world->StepFrame(0.02f, 0.02f); },
       "Use StatesStarter for set Start state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Created after SetUp, so it hears only what this case logs.
    LogCapture log;
    std::string raised;
    try {
      c.run(*this);
    } catch (const StatesError& e) {
      raised = e.what();
    }
    // Errors arrive in two ways. A direct call such as States::Init throws to this test, while an
    // error inside a stepped frame, such as a starter without a template, is caught there and
    // logged as an exception.
    if (raised.empty())  // raised inside a lifecycle call: logged as an exception
      EXPECT_TRUE(log.Has(eng::LogType::Exception, c.message)) << "not raised";
    else
      EXPECT_EQ(raised, c.message);
  }
  // An unknown start state is only logged.
  TearDown();
  SetUp();
  LogCapture log;
  // Unlike the cases above, a wrong start name does not raise a StatesError. The machine logs it
  // and stays on the root.
  States::PrepareAutoStartState("NoSuchState");
  States::Spawn(Template({}));
  world->StepFrame(0.02f, 0.02f);
  EXPECT_TRUE(log.Has(eng::LogType::Error, "[States] Type for state \"NoSuchState\" not found!"));
  EXPECT_TRUE(dynamic_cast<RootState*>(States::current()));
  // The root refuses per-frame calls while current.
  EXPECT_TRUE(log.Has(eng::LogType::Exception, "Root not allowed to be current!"));
}

TEST_F(StatesTest, ProgressMovesAtLeastOneStepUntilWithinOneStepOfFull) {
  // The bar moves to the larger of the report and its own value plus 0.01. From 0.5, a report of
  // 0.505 gives 0.51 and a report of 0.8 gives 0.8. From 0.995 another step would pass 1, so the
  // report is taken as it is, even when 0.2 moves the bar back.
  struct Case {
    float current, reported, expected;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.0f, 0.01f},    // no progress reported: one step anyway
      {0.5f, 0.505f, 0.51f},  // less than a step: one step
      {0.5f, 0.8f, 0.8f},     // more than a step: the report
      {0.5f, 0.2f, 0.51f},    // a report below the bar: one step
      {0.995f, 0.2f, 0.2f},   // within a step of full: the report exactly
      {0.99f, 1.0f, 1.0f},
  };
  auto* go = eng::GameObject::Create("Bar");
  auto* bar = go->AddComponent<LoadingProgressBar>();
  for (const Case& c : cases) {
    // Show has to return the bar to its start, since the case that ends at 0.8 is followed by one
    // that begins at 0.5, and steps towards a lower value would still move it up.
    bar->Show();
    while (bar->progress() < c.current - 1e-6f) bar->UpdateProgressStep(c.current);
    // Stops the test if the bar missed its starting value, because the expected result would then
    // mean nothing.
    ASSERT_NEAR(bar->progress(), c.current, 1e-6f);
    bar->UpdateProgressStep(c.reported);
    EXPECT_NEAR(bar->progress(), c.expected, 1e-5f) << c.current << " " << c.reported;
  }
}

}  // namespace
}  // namespace game
