// The injector: one instance per exact class, scene lookups with cached misses, cycles, base-class
// fields and recovery from a failing constructor.
#include "game/core/dependency_injector.h"

#include <gtest/gtest.h>

#include "engine/core/services.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game::DI {
namespace {

// Lives as long as the test process, so SetUp sets it back to zero before each case.
int g_serviceConstructions = 0;

struct Service {
  Service() { ++g_serviceConstructions; }
  int value = 7;
};

// CycleA and CycleB each hold a dependency on the other and inject into themselves while being
// constructed. Asking for either one therefore comes back to it before its constructor has
// finished.
struct CycleB;
struct CycleA {
  Dependency<CycleB> b;
  CycleA() { DependencyInjector::InjectObjectsInto(this); }
  template <class V>
  static void Fields(V& v) {
    v("b", &CycleA::b);
  }
};
struct CycleB {
  Dependency<CycleA> a;
  CycleB() { DependencyInjector::InjectObjectsInto(this); }
  template <class V>
  static void Fields(V& v) {
    v("a", &CycleB::a);
  }
};

// Records the order in which dependencies were constructed.
std::vector<std::string> g_order;
// Each number makes a separate class, so the injector keeps one object per number. The label
// written by the constructor shows when that object was first needed.
template <int N>
struct Marker {
  Marker() { g_order.push_back("M" + std::to_string(N)); }
};

// The plain int is listed among the fields on purpose: injection has to pass over a field that is
// not a Dependency and leave its value alone.
struct BaseConsumer {
  int plainNumber = 0;
  Dependency<Marker<1>> baseFirst;
  Dependency<Marker<2>> baseSecond;
  template <class V>
  static void Fields(V& v) {
    v("plainNumber", &BaseConsumer::plainNumber);
    v("baseFirst", &BaseConsumer::baseFirst);
    v("baseSecond", &BaseConsumer::baseSecond);
  }
};
struct MidConsumer : BaseConsumer {
  Dependency<Marker<3>> mid;
  template <class V>
  static void Fields(V& v) {
    // The base list is visited before the own field here, yet the case below expects own fields to
    // be filled first. That order is the injector's work and does not follow from the order of
    // these lines.
    eng::ReflectBase<BaseConsumer>(v);
    v("mid", &MidConsumer::mid);
  }
};
struct LeafConsumer : MidConsumer {
  Dependency<Marker<4>> own;
  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<MidConsumer>(v);
    v("own", &LeafConsumer::own);
    v("baseFirst", &LeafConsumer::baseFirst);  // listed twice: filled once
  }
};
// Lists nothing itself: inherits the base's list.
struct SilentLeaf : BaseConsumer {};

// Counts constructor calls of Flaky: the first one throws and later ones succeed.
int g_flakyAttempts = 0;
struct Flaky {
  Flaky() {
    if (++g_flakyAttempts == 1) throw std::runtime_error("device not ready");
  }
};

struct Manager : eng::Component {};
// Deriving from Manager lets a scene search for the base class find this component, while its
// exact class stays a different one.
struct SpecialManager : Manager {};

class InjectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    g_serviceConstructions = 0;
    g_order.clear();
    g_flakyAttempts = 0;
  }
  void TearDown() override { eng::Services::ResetAll(); }
};

TEST_F(InjectorTest, PlainClassIsConstructedOnceAndSharedForTheRun) {
  Service* a = DependencyInjector::Resolve<Service>();
  Service* b = DependencyInjector::Resolve<Service>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(g_serviceConstructions, 1);
  // Removing the entry makes a new one on the next request; the old object stays valid.
  DependencyInjector::RemoveObject(a);
  Service* c = DependencyInjector::Resolve<Service>();
  EXPECT_NE(c, a);
  EXPECT_EQ(a->value, 7);
  EXPECT_EQ(g_serviceConstructions, 2);
}

// Resolving CycleA runs its constructor, which needs CycleB, whose constructor asks for CycleA
// again while the first is unfinished. The message has to name CycleA, where the request began.
TEST_F(InjectorTest, MutualConstructorDependenciesReportTheCycleAtTheFirstRequestedClass) {
  try {
    DependencyInjector::Resolve<CycleA>();
    FAIL() << "expected a cycle";
  } catch (const CyclicDependencyError& e) {
    EXPECT_EQ(std::string(e.what()), "Cyclic dependency detected in " + TypeFullName<CycleA>());
  }
  // Nothing is left behind: both classes can be asked for again and report the same cycle.
  EXPECT_FALSE(DependencyInjector::IsCached<CycleA>());
  EXPECT_FALSE(DependencyInjector::IsCached<CycleB>());
  // Starting from the other side must fail as well, rather than hand out a half-built object from
  // the first attempt.
  EXPECT_THROW(DependencyInjector::Resolve<CycleB>(), CyclicDependencyError);
}

TEST_F(InjectorTest, ThrowingConstructorReportsItsOwnErrorAndDoesNotPoisonTheClass) {
  // The cycle handler stands before the general one, so a cycle error is recognised even if its
  // type derives from std::runtime_error.
  try {
    DependencyInjector::Resolve<Flaky>();
    FAIL() << "expected the constructor's error";
  } catch (const CyclicDependencyError&) {
    FAIL() << "a failing constructor is not a cycle";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "device not ready");
  }
  // The attempt counter goes from 1 to 2 here, so the constructor succeeds. If the class were
  // still marked as being built after the throw, this request would report a cycle instead.
  Flaky* second = nullptr;
  EXPECT_NO_THROW(second = DependencyInjector::Resolve<Flaky>());
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(DependencyInjector::Resolve<Flaky>(), second);
}

TEST_F(InjectorTest, FillsOwnFieldsFirstThenEachBaseLevelOnceEach) {
  LeafConsumer leaf;
  DependencyInjector::InjectObjectsInto(&leaf);
  // The leaf's own list names own (M4) and baseFirst (M1), but M1 appears only in the base's turn.
  // The order is M4 for the leaf, M3 for the middle class, then M1 and M2 for the base.
  EXPECT_EQ(g_order, (std::vector<std::string>{"M4", "M3", "M1", "M2"}))
      << "own fields, then the middle class's, then the base's (the field listed twice once)";
  EXPECT_TRUE(leaf.own && leaf.mid && leaf.baseFirst && leaf.baseSecond);
  EXPECT_EQ(leaf.plainNumber, 0);

  // SilentLeaf uses the Fields it inherits from BaseConsumer. Marker 1 already exists from the
  // first consumer, so the same shared object has to turn up here.
  SilentLeaf silent;
  DependencyInjector::InjectObjectsInto(&silent);
  EXPECT_EQ(silent.baseFirst.get(), DependencyInjector::Resolve<Marker<1>>());
  EXPECT_TRUE(silent.baseSecond);
}

TEST_F(InjectorTest, SceneClassMissIsCachedUntilRemovedAndFoundObjectsAreHeldWeakly) {
  eng::World world;
  eng::LogCapture log;
  EXPECT_EQ(DependencyInjector::Resolve<Manager>(), nullptr);
  EXPECT_EQ(log.Count("Startup logging: DI searches for the instance of the type Manager. Result = "), 1);

  auto* go = eng::GameObject::Create("GameManagers");
  auto* special = go->AddComponent<SpecialManager>();
  EXPECT_EQ(DependencyInjector::Resolve<Manager>(), nullptr) << "a miss stays cached";
  EXPECT_EQ(log.Count("DI searches"), 1) << "no second search";

  // RemoveObject with any object of the class drops the entry of the object's exact class only.
  Manager plain;
  // The static type of the pointer is Manager, but the object is a SpecialManager, so the stored
  // miss for Manager survives this call.
  DependencyInjector::RemoveObject(static_cast<Manager*>(special));
  EXPECT_EQ(DependencyInjector::Resolve<Manager>(), nullptr) << "the base class entry is untouched";
  DependencyInjector::RemoveObject(&plain);
  // With the miss gone the scene is searched again. The component is found through its base class
  // and stored under Manager, the class that was asked for, and not under SpecialManager.
  EXPECT_EQ(DependencyInjector::Resolve<Manager>(), special) << "found for the base, cached under the base";
  EXPECT_FALSE(DependencyInjector::IsCached<SpecialManager>());
  EXPECT_TRUE(log.Contains("Result = GameManagers ("));

  // A destroyed scene object reads as none rather than dangling.
  world.Destroy(go);
  world.StepFrame(0.02f, 0.02f);
  // Nothing has removed the Manager entry since it was filled, so this checks that a stored entry
  // follows the lifetime of its object.
  EXPECT_EQ(DependencyInjector::Resolve<Manager>(), nullptr);
}

TEST_F(InjectorTest, UpdateRegisteredObjectOnlyReplacesExistingEntries) {
  eng::World world;
  auto* first = eng::GameObject::Create("a")->AddComponent<SpecialManager>();
  auto* second = eng::GameObject::Create("b")->AddComponent<SpecialManager>();
  DependencyInjector::UpdateRegisteredObject(second);
  EXPECT_FALSE(DependencyInjector::IsCached<SpecialManager>()) << "never requested: not added";
  // There is still no entry, so this request searches the scene and gets the object created first.
  // It also creates the entry that the next update replaces.
  EXPECT_EQ(DependencyInjector::Resolve<SpecialManager>(), first);
  // Through a base-class pointer: the entry of the exact class is replaced.
  DependencyInjector::UpdateRegisteredObject(static_cast<Manager*>(second));
  EXPECT_EQ(DependencyInjector::Resolve<SpecialManager>(), second);
}

}  // namespace
}  // namespace game::DI
