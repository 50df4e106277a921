// Engine systems run in the fixed order of their phases in every hook, whatever order they were
// added in; within a phase, in the order added.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Records which system gets which hook, and in what order, while a World is stepped. Each Recorder
// appends "hook:id" to the vector behind this pointer, and the tests compare that vector with an
// expected list. The pointer is shared by all recorders and refers to a local of the running test,
// so it is set before the world is made and cleared after the world is gone.
std::vector<std::string>* g_log = nullptr;

class Recorder final : public WorldSystem {
 public:
  Recorder(SystemPhase phase, std::string id) : WorldSystem(phase), id_(std::move(id)) {}
  void OnFrameStart() override { Note("frame"); }
  void OnFixedStep(float) override { Note("fixed"); }
  void OnGUI() override { Note("gui"); }
  void OnRender() override { Note("render"); }
  void OnComponentDestroyed(Component&) override { Note("destroyed"); }

 private:
  // The pointer is used without a check, so it must be set whenever a Recorder can receive a hook.
  void Note(const char* hook) { g_log->push_back(std::string(hook) + ":" + id_); }
  std::string id_;
};

struct Plain : Component {};

// Expected("gui", {"UI", "Web"}) gives {"gui:UI", "gui:Web"}.
std::vector<std::string> Expected(const char* hook, const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (auto& id : ids) out.push_back(std::string(hook) + ":" + id);
  return out;
}

TEST(WorldSystemTest, HooksRunInPhaseOrderWhateverTheOrderOfCreation) {
  using P = SystemPhase;
  struct Case {
    const char* name;
    std::vector<std::pair<P, std::string>> added;
  };
  const std::vector<std::string> documented = {"Input", "Network", "Web", "Physics", "UI", "Render", "Audio"};
  const Case cases[] = {
      {"documented order", {{P::Input, "Input"}, {P::Network, "Network"}, {P::Web, "Web"}, {P::Physics, "Physics"},
                            {P::UI, "UI"}, {P::Render, "Render"}, {P::Audio, "Audio"}}},
      {"reversed", {{P::Audio, "Audio"}, {P::Render, "Render"}, {P::UI, "UI"}, {P::Physics, "Physics"}, {P::Web, "Web"},
                    {P::Network, "Network"}, {P::Input, "Input"}}},
      {"shuffled", {{P::Physics, "Physics"}, {P::Audio, "Audio"}, {P::Input, "Input"}, {P::Render, "Render"},
                    {P::Web, "Web"}, {P::UI, "UI"}, {P::Network, "Network"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    g_log = &log;
    {
      // The inner block ends the world while the log is still alive, so a hook fired during
      // teardown has somewhere to write.
      World world;
      for (auto& [phase, id] : c.added) world.AddSystem(std::make_unique<Recorder>(phase, id));
      GameObject* go = world.CreateGameObject("doomed");
      go->AddComponent<Plain>();
      // Drops whatever the setup logged, so that the comparison covers the frame alone.
      log.clear();
      world.StepFrame(0.02f, 0.02f);  // exactly one fixed step
      // One hook reaches all seven systems before the next hook starts, which makes 28 entries in
      // four runs.
      std::vector<std::string> want = Expected("frame", documented);
      for (const char* hook : {"fixed", "gui", "render"})
        for (auto& s : Expected(hook, documented)) want.push_back(s);
      EXPECT_EQ(log, want);
      log.clear();
      // The hook fires within this call; no frame has to be stepped for it.
      world.DestroyImmediate(go->GetComponent<Plain>());
      EXPECT_EQ(log, Expected("destroyed", documented));
      log.clear();
    }
    g_log = nullptr;
  }
}

TEST(WorldSystemTest, SameSystemsOfOnePhaseKeepTheirOrderAndALateSystemJoinsTheNextHook) {
  std::vector<std::string> log;
  g_log = &log;
  {
    World world;
    world.AddSystem(std::make_unique<Recorder>(SystemPhase::Render, "render-1"));
    world.AddSystem(std::make_unique<Recorder>(SystemPhase::Input, "input"));
    world.AddSystem(std::make_unique<Recorder>(SystemPhase::Render, "render-2"));

    struct Adder final : WorldSystem {
      explicit Adder(World& w) : WorldSystem(SystemPhase::Input), world(w) {}
      void OnFrameStart() override {
        // Adds a system while the world is in the middle of calling OnFrameStart. The flag keeps
        // later frames from adding another.
        if (!added) world.AddSystem(std::make_unique<Recorder>(SystemPhase::Network, "late"));
        added = true;
      }
      World& world;
      bool added = false;
    };
    world.AddSystem(std::make_unique<Adder>(world));
    // A step of zero length runs no fixed step, hence no "fixed" entries. "late" misses the frame
    // hook it was added in, then takes its place by phase between input and render. The Adder logs
    // nothing.
    world.StepFrame(0.0f, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"frame:input", "frame:render-1", "frame:render-2", "gui:input",
                                             "gui:late", "gui:render-1", "gui:render-2", "render:input",
                                             "render:late", "render:render-1", "render:render-2"}));
    std::vector<SystemPhase> phases;
    for (WorldSystem* s : world.systems()) phases.push_back(s->phase());
    // is_sorted accepts equal neighbours, which the two Render systems and the two Input systems
    // need.
    EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end()));
  }
  g_log = nullptr;
}

}  // namespace
}  // namespace eng
