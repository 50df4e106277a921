// Lifecycle order, deferred destroy and weak references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng {
namespace {

// Takes a World through object creation, activation, cloning, destruction and scene loads, and
// compares the callbacks its components receive. Probe writes "id:callback" entries to the vector
// behind g_calls, which the LifecycleTest fixture points at its own list for the length of one
// test. Tests clear that list between steps, so a comparison covers only what happened since the
// last clear. The WorldTest cases do without the fixture and make their own worlds, to check which
// one is current and what a throwing Update does to the rest of the frame.
std::vector<std::string>* g_calls = nullptr;

class Probe : public Component {
 public:
  // Read at the moment of each call, so changing it relabels later entries only: the clone test
  // gets "cell:Awake" first and "filled:Start" after the change.
  std::string id = "p";
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGUI() override { Note("OnGUI"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (g_calls) g_calls->push_back(id + ":" + what);
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  // Members are destroyed in reverse order, so `calls` goes before `world`. Clearing the pointer
  // here keeps a Probe callback made while the world is torn down from writing into a destroyed
  // vector.
  void TearDown() override { g_calls = nullptr; }
  World world;
  std::vector<std::string> calls;
};

TEST_F(LifecycleTest, OrderOverTheFirstFrames) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  // Woken and enabled at once; Start waits for the first fixed or per-frame call.
  EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  calls.clear();
  world.StepFrame(0.02f, 0.02f);  // exactly one fixed step
  EXPECT_EQ(calls, (std::vector<std::string>{"p:Start", "p:FixedUpdate", "p:Update", "p:LateUpdate", "p:OnGUI"}));
  calls.clear();
  world.StepFrame(0.01f, 0.01f);  // no fixed step this frame
  EXPECT_EQ(calls, (std::vector<std::string>{"p:Update", "p:LateUpdate", "p:OnGUI"}));
  calls.clear();
  p->SetEnabled(false);
  p->SetEnabled(true);
  world.Destroy(go);
  // Switching enabled off and on calls back at once, while Destroy adds nothing until the frame
  // ends.
  EXPECT_EQ(calls, (std::vector<std::string>{"p:OnDisable", "p:OnEnable"}));
  calls.clear();
  world.StepFrame(0.005f, 0.005f);
  // The doomed object still gets its whole frame before OnDisable and OnDestroy. Start is not
  // repeated after the re-enable, and there is no FixedUpdate because 0.01 + 0.005 = 0.015 is
  // still short of the 0.02 that gave one fixed step.
  EXPECT_EQ(calls, (std::vector<std::string>{"p:Update", "p:LateUpdate", "p:OnGUI", "p:OnDisable", "p:OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("child", parent->transform());
  // The parent is inactive, so the child is too, and adding the component does not wake it. The
  // component is then disabled as well, which lets the test tell waking apart from enabling.
  auto* p = child->AddComponent<Probe>();
  p->SetEnabled(false);
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);  // woken even though disabled; not enabled
  EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake"}));
  world.StepFrames(2);
  // Two frames add nothing: a component that is awake but disabled gets neither Start nor
  // per-frame calls.
  EXPECT_EQ(calls.size(), 1u);
  p->SetEnabled(true);
  // A frame of zero length runs no fixed step but still makes the Start, Update, LateUpdate and
  // OnGUI calls.
  world.StepFrame(0.0f, 0.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update", "p:LateUpdate", "p:OnGUI"}));
  calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"p:OnDisable"}));
}

TEST_F(LifecycleTest, CloneIsWokenAndEnabledBeforeInstantiateReturnsAndStartsLater) {
  GameObject* cell = GameObject::Create("cell");
  cell->AddComponent<Probe>()->id = "cell";
  cell->SetActive(false);  // hidden list template
  // Drops what the template itself logged while it was active and then hidden, so that later
  // entries come from the clone.
  calls.clear();
  GameObject* clone = world.Instantiate(cell);
  EXPECT_TRUE(calls.empty()) << "the clone keeps the template's inactive flag";
  clone->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"cell:Awake", "cell:OnEnable"}));
  clone->GetComponent<Probe>()->id = "filled";  // code that fills the cell runs here
  world.StepFrame(0.0f, 0.0f);
  // Entries 0 and 1 are the clone's Awake and OnEnable. Start comes only with the next frame, so
  // it sees whatever was set between activation and that frame.
  EXPECT_EQ(calls[2], "filled:Start");
}

TEST_F(LifecycleTest, DestroyedObjectExistsUntilTheEndOfTheFrame) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  Ref<GameObject> ref(child);
  auto* probe = child->AddComponent<Probe>();
  Ref<Probe> probeRef(probe);

  world.Destroy(child);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(child->destroyPending());
  EXPECT_EQ(parent->transform()->childCount(), 1) << "still counted among its parent's children";
  world.StepFrame(0.0f, 0.0f);
  // A Ref does not keep its object alive. Once the frame's end deletes the object, the Ref tests
  // false and get() gives null, while access through the arrow throws instead of reaching freed
  // memory.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(parent->transform()->childCount(), 0);
  EXPECT_THROW(probeRef->id, MissingReferenceError);
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsSubtreeAndDestroyIsIdempotent) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a->transform());
  b->AddComponent<Probe>()->id = "b";
  Ref<GameObject> rb(b);
  world.Destroy(a);
  world.Destroy(a);
  // `b` is now queued in its own right and also falls with its parent `a`, which was queued twice.
  // The count of one shows that these overlapping requests end in a single OnDestroy.
  world.Destroy(b);
  calls.clear();
  world.StepFrame(0.0f, 0.0f);
  EXPECT_FALSE(rb);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:OnDestroy"), 1);
}

TEST_F(LifecycleTest, AnObjectQueuedForDestroyButDeletedEarlierIsSkippedAtTheFramesEnd) {
  // Queued, then deleted before the queue runs: by its scene's unload, by DestroyImmediate, and by
  // a parent's DestroyImmediate (queued child and component).
  world.RegisterScene("A", [](Scene&) { GameObject::Create("inScene")->AddComponent<Probe>()->id = "s"; });
  world.RegisterScene("B", [](Scene&) {});
  ASSERT_TRUE(world.LoadScene("A"));
  world.Destroy(world.Find("inScene"));
  GameObject* now = GameObject::Create("now");
  world.Destroy(now);
  world.DestroyImmediate(now);
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  auto* probe = child->AddComponent<Probe>();
  probe->id = "c";
  world.Destroy(child);
  world.Destroy(probe);
  // Deletes the child and its probe along with the parent, although both still have entries in the
  // destroy queue.
  world.DestroyImmediate(parent);
  // Loading B unloads A, so "s:OnDestroy" is logged here and wiped by the clear that follows. Any
  // such entry in the next frame would be a second destroy.
  ASSERT_TRUE(world.LoadScene("B"));
  calls.clear();
  world.StepFrame(0.0f, 0.0f);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "s:OnDestroy"), 0);  // done with the unload
  EXPECT_EQ(world.Find("inScene"), nullptr);
  EXPECT_EQ(world.Find("child"), nullptr);
}

TEST_F(LifecycleTest, SceneLoadWakesAfterTheBuilderAndSingleLoadKeepsOnlyKeptObjects) {
  std::vector<std::string> seenAtAwake;
  class Reader : public Component {
   public:
    std::vector<std::string>* out = nullptr;
    int value = 0;
    // Relies on the builder having set `out` first, since it is dereferenced without a check.
    // Outside a scene builder, AddComponent on an active object calls Awake before the caller can
    // set any field.
    void Awake() override { out->push_back("value=" + std::to_string(value)); }
  };
  world.RegisterScene("A", [&](Scene&) {
    auto* r = GameObject::Create("reader")->AddComponent<Reader>();
    r->out = &seenAtAwake;
    r->value = 7;  // set after AddComponent: Awake must see it
  });
  world.RegisterScene("B", [](Scene&) { GameObject::Create("b"); });
  int loaded = 0;
  world.sceneLoaded.Add(HandlerKey::Of("count"), [&](Scene*, LoadSceneMode) { ++loaded; });

  GameObject* kept = GameObject::Create("kept");
  world.DontDestroyOnLoad(kept);
  ASSERT_TRUE(world.LoadScene("A"));
  EXPECT_EQ(seenAtAwake, (std::vector<std::string>{"value=7"}));
  Ref<GameObject> reader(world.Find("reader"));
  ASSERT_TRUE(reader);
  ASSERT_TRUE(world.LoadScene("B"));
  // A load without a mode replaces the scene, so the reader goes, while `kept` survives through
  // DontDestroyOnLoad.
  EXPECT_FALSE(reader);
  EXPECT_NE(world.Find("kept"), nullptr);
  EXPECT_NE(world.Find("b"), nullptr);
  world.LoadScene("A", LoadSceneMode::Additive);
  EXPECT_NE(world.Find("b"), nullptr);
  // Three loads have finished: A, B, and A again as an addition. The additive one raises the event
  // too, but leaves `b` in place.
  EXPECT_EQ(loaded, 3);

  auto op = world.LoadSceneAsync("B");
  // The asynchronous load has not finished when the call returns; the frames stepped below
  // complete it.
  EXPECT_FALSE(op->isDone());
  world.StepFrames(3);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(world.Find("reader"), nullptr);
  // A name that was never registered makes the load return false.
  EXPECT_FALSE(world.LoadScene("Nowhere"));
}

TEST_F(LifecycleTest, ADestroyQueuedWhileASceneUnloadsDoesNotOutliveTheObjectsTheUnloadDeletes) {
  // A component that lets go of a partner object (and a component of its own) when it is disabled.
  class Releaser : public Component {
   public:
    Ref<GameObject> partner;
    Ref<Component> own;
    // Runs in the middle of the scene's unload, so these Destroy calls queue objects that the same
    // unload is deleting. The Ref tests skip a partner or component that is already gone.
    void OnDisable() override {
      if (partner) World::current().Destroy(partner.get());
      if (own) World::current().Destroy(own.get());
    }
  };
  world.RegisterScene("A", [](Scene&) {
    auto* releaser = GameObject::Create("releaser")->AddComponent<Releaser>();
    releaser->partner = GameObject::Create("partner");
    auto* probe = releaser->gameObject()->AddComponent<Probe>();
    probe->id = "own";
    // The probe sits on the releaser's own object, so the case covers a queued component as well
    // as a queued object.
    releaser->own = probe;
    releaser->partner->AddComponent<Probe>()->id = "partner";
  });
  world.RegisterScene("B", [](Scene&) { GameObject::Create("b"); });
  ASSERT_TRUE(world.LoadScene("A"));
  Ref<GameObject> partner(world.Find("partner"));
  calls.clear();
  ASSERT_TRUE(world.LoadScene("B"));  // the unload deletes both objects; their destroys were queued
  EXPECT_FALSE(partner);
  world.StepFrame(0.0f, 0.0f);  // the queue holds only dead entries now
  // The list was cleared before the load, so the count spans the unload and the frame after it.
  // Exactly one means that the unload destroyed the object and the stale queue entry did not do so
  // again.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "partner:OnDestroy"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "own:OnDestroy"), 1);
  EXPECT_NE(world.Find("b"), nullptr);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Ending the older `a` leaves `b` current, and ending the newer `c` falls back to `b`. With no
// world left, currentOrNull gives null.
TEST(WorldTest, CurrentIsTheNewestLiveWorldWhateverOrderTheyEnd) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  EXPECT_EQ(&World::current(), b.get());
  a.reset();
  EXPECT_EQ(&World::current(), b.get());
  auto c = std::make_unique<World>();
  c.reset();
  EXPECT_EQ(&World::current(), b.get());
  b.reset();
  EXPECT_EQ(World::currentOrNull(), nullptr);
}

TEST(WorldTest, AThrowingUpdateIsLoggedAndTheOthersRun) {
  World world;
  LogCapture log;
  struct Bad : Component {
    void Update() override { throw std::runtime_error("update failed"); }
  };
  struct Good : Component {
    int n = 0;
    void Update() override { ++n; }
  };
  GameObject::Create("bad")->AddComponent<Bad>();
  auto* good = GameObject::Create("good")->AddComponent<Good>();
  world.StepFrames(2);
  // `good` was created after `bad`, yet it runs in both frames. The two logged exceptions show
  // that a component that throws is called again in the next frame.
  EXPECT_EQ(good->n, 2);
  EXPECT_EQ(log.Count("update failed", LogType::Exception), 2);
}

}  // namespace
}  // namespace eng
