// Multicast events: identity, idempotent remove-then-add, destroyed owners, throwing handlers.
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// A component, so its lifetime is that of its object and the event can notice when it is gone.
struct Listener : Component {
  int hits = 0;
  void OnValue(int v) { hits += v; }
  void Throw(int) { throw std::runtime_error("handler failed"); }
};

// Not an engine object, so the event can't tell when it dies; whoever adds it has to remove it.
struct PlainListener {
  int hits = 0;
  void OnValue(int v) { hits += v; }
};

// An entry is identified by the object together with the method, or by a key for closures.
TEST(EventTest, RemoveThenAddIsIdempotentAndRemoveTakesEveryEntryOfThatIdentity) {
  World world;
  Event<int> ev;
  PlainListener a, b;
  // On the first pass Remove finds nothing, which must be harmless. After three passes there is
  // still one entry, so one Invoke(1) gives a.hits = 1.
  for (int i = 0; i < 3; ++i) {
    ev.Remove(&a, &PlainListener::OnValue);
    ev.Add(&a, &PlainListener::OnValue);
  }
  ev.Add(&b, &PlainListener::OnValue);
  ev.Add(&b, &PlainListener::OnValue);  // a plain add twice gives two entries
  ev.Invoke(1);
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 2);
  ev.Remove(&b, &PlainListener::OnValue);
  ev.Invoke(1);
  EXPECT_EQ(b.hits, 2);
  EXPECT_EQ(ev.count(), 1u);

  int closure = 0;
  // Two lambdas can't be compared, so the key is what makes the first one removable.
  ev.Add(HandlerKey::Of("k"), [&](int v) { closure += v; });
  ev.Remove(HandlerKey::Of("k"));
  ev.Add(HandlerKey::Of("k"), [&](int v) { closure += v; });
  ev.Invoke(5);
  EXPECT_EQ(closure, 5);
  EXPECT_TRUE(ev.Contains(HandlerKey::Of("k")));
  EXPECT_FALSE(ev.Contains(HandlerKey::Of("other")));
}

TEST(EventTest, AHandlerOfADestroyedObjectIsNeverCalled) {
  World world;
  static Event<int> staticEvent;  // static events outlive scenes
  // The event keeps its contents when the test runs again in the same process.
  staticEvent.Clear();
  auto* l = GameObject::Create("l")->AddComponent<Listener>();
  staticEvent.Add(l, &Listener::OnValue);
  int closureCalls = 0;
  // The last argument names the owner; the lambda alone gives no hint of whose lifetime it depends
  // on.
  staticEvent.Add(HandlerKey::Of("owned"), [&](int) { ++closureCalls; }, l);
  staticEvent.Invoke(1);
  EXPECT_EQ(l->hits, 1);
  world.Destroy(l->gameObject());
  staticEvent.Invoke(1);  // still exists until the end of the frame
  EXPECT_EQ(closureCalls, 2);
  world.StepFrame(0, 0);
  staticEvent.Invoke(1);  // would touch freed memory if called
  EXPECT_EQ(closureCalls, 2);
  // Entries of dead owners are dropped as well as skipped, so a static event doesn't grow from
  // scene to scene.
  EXPECT_TRUE(staticEvent.empty());
}

TEST(EventTest, HandlersChangedDuringARaiseTakeEffectNextTime) {
  Event<> ev;
  int first = 0, second = 0;
  // Adds and removes entries while the event is walking them. The current raise keeps to the
  // handlers it began with, so "second" runs only in the next one.
  ev.Add(HandlerKey::Of("first"), [&] {
    ++first;
    ev.Add(HandlerKey::Of("second"), [&] { ++second; });
    ev.Remove(HandlerKey::Of("first"));  // a one-shot callback removing itself
  });
  ev.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  ev.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(EventTest, SafeInvokeStopsAtTheFirstThrowAndLogsIt) {
  World world;
  LogCapture log;
  Event<int> ev;
  auto* l = GameObject::Create("l")->AddComponent<Listener>();
  // Added first so that it runs first: the OnValue behind it must not be reached.
  ev.Add(l, &Listener::Throw);
  ev.Add(l, &Listener::OnValue);
  EXPECT_NO_THROW(ev.SafeInvoke(1));
  EXPECT_EQ(l->hits, 0);
  EXPECT_EQ(log.Count("handler failed", LogType::Exception), 1);
  // The throwing handler stays subscribed after SafeInvoke, and plain Invoke lets the same
  // exception through.
  EXPECT_THROW(ev.Invoke(1), std::runtime_error);
}

TEST(EventTest, CopyingAnEventCopiesNoHandlers) {
  Event<> ev;
  int n = 0;
  ev.Add(HandlerKey::Of("x"), [&] { ++n; });
  // A copied object thus starts without subscribers, and handlers bound to the original aren't
  // called through the copy.
  Event<> copy = ev;
  copy.Invoke();
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(copy.empty());
}

}  // namespace
}  // namespace eng
