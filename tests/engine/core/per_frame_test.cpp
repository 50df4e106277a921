// Per-frame calls go only to components whose type overrides them, decided when they are added,
// and the component lists stay sound when a pass loads a scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng {
namespace {

// Checks that a component gets just those per-frame calls that its type overrides, and that an
// update pass survives a scene load made from inside it. PerFrameCallsOf gives a type's overrides
// as a bit mask, which the first test compares with the expected bits before stepping a World to
// see the calls themselves. The small component types count or record their calls for this.
struct Idle : Component {
  int value = 0;
};
struct Updating : Component {
  int updates = 0;
  void Update() override { ++updates; }
};
// Declares no Update of its own; the mask must still find the inherited one, or the type would
// never be updated.
struct DerivedUpdating : Updating {};
struct Everything : Component {
  std::vector<std::string> calls;
  void FixedUpdate() override { calls.push_back("fixed"); }
  void Update() override { calls.push_back("update"); }
  void LateUpdate() override { calls.push_back("late"); }
  void OnGUI() override { calls.push_back("gui"); }
};

TEST(PerFrameTest, OnlyTheCallsATypeOverridesAreMade) {
  struct Row {
    const char* name;
    unsigned bits, expected;
  };
  const Row rows[] = {
      {"nothing", PerFrameCallsOf<Idle>(), 0u},
      {"update", PerFrameCallsOf<Updating>(), kCallsUpdate},
      {"inherited update", PerFrameCallsOf<DerivedUpdating>(), kCallsUpdate},
      {"all four", PerFrameCallsOf<Everything>(), kCallsFixedUpdate | kCallsUpdate | kCallsLateUpdate | kCallsOnGUI},
      {"transform", PerFrameCallsOf<Transform>(), 0u},
  };
  for (const Row& r : rows) EXPECT_EQ(r.bits, r.expected) << r.name;

  World world;
  GameObject* go = world.CreateGameObject("holder");
  auto* everything = go->AddComponent<Everything>();
  auto* derived = go->AddComponent<DerivedUpdating>();
  EXPECT_EQ(go->AddComponent<Idle>()->perFrameCalls(), 0u);
  GameObject* clone = world.Instantiate(go);
  // A step of 0.02 brings one fixed step, so "fixed" comes first in the list. The clone was made
  // before any step, so its four entries are its own and not copied from the original.
  world.StepFrame(0.02f, 0.02f);
  EXPECT_EQ(everything->calls, (std::vector<std::string>{"fixed", "update", "late", "gui"}));
  EXPECT_EQ(derived->updates, 1);
  EXPECT_EQ(clone->GetComponent<Everything>()->calls.size(), 4u) << "a clone keeps its calls";
  EXPECT_EQ(clone->GetComponent<DerivedUpdating>()->updates, 1);
}

struct SceneSwitcher : Component {
  void Update() override {
    // The load deletes the scene's objects while the pass is still going. This component may go on
    // to write `done` afterwards only because its own object was marked DontDestroyOnLoad.
    if (!done) world->LoadScene("next");
    done = true;
  }
  World* world = nullptr;
  bool done = false;
};

TEST(PerFrameTest, ASceneLoadInsideUpdateLeavesTheRestOfThePassSound) {
  World world;
  world.RegisterScene("first", [](Scene&) {
    // Fifty components are listed ahead of the switcher, so the load removes many entries that the
    // running pass has already gone through.
    for (int i = 0; i < 50; ++i) GameObject::Create("old")->AddComponent<Updating>();
  });
  world.RegisterScene("next", [](Scene&) { GameObject::Create("new")->AddComponent<Updating>(); });
  world.LoadScene("first");
  GameObject* keeper = world.CreateGameObject("keeper");
  world.DontDestroyOnLoad(keeper);
  auto* switcher = keeper->AddComponent<SceneSwitcher>();
  switcher->world = &world;
  auto* after = keeper->AddComponent<Updating>();  // runs after the switcher, in the same pass
  world.StepFrame(0.02f, 0.02f);
  EXPECT_TRUE(switcher->done);
  EXPECT_EQ(after->updates, 1);
  world.StepFrame(0.02f, 0.02f);
  EXPECT_EQ(after->updates, 2);
  ASSERT_NE(world.Find("new"), nullptr);
  // "new" was created during the first step's pass but has one update after two steps: a component
  // added in mid-pass waits for the next one.
  EXPECT_EQ(world.Find("new")->GetComponent<Updating>()->updates, 1);
  EXPECT_EQ(world.Find("old"), nullptr);
}

}  // namespace
}  // namespace eng
