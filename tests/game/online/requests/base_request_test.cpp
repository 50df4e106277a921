// Request objects: one-at-a-time refusal, the in-flight rule (the first answer ends every outstanding
// request), timeouts, one-shot callback identity, throwing subscribers, handlers that request again,
// server events and the debug log lines.
#include "game/online/requests/base_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/online/protocol/protocol.h"
#include "tests/game/online/requests/request_test_support.h"

namespace game::test {
namespace {

using eng::HandlerKey;
using eng::LogType;
using Strings = std::vector<std::string>;

std::shared_ptr<Protocol::IdProxy> Id(int id) { return std::make_shared<Protocol::IdProxy>(id); }
std::shared_ptr<Protocol::PingProxy> Ping(std::int64_t t) { return std::make_shared<Protocol::PingProxy>(t); }

/// A subscriber whose member functions give callbacks equal by object and function.
struct Subscriber {
  // Not owned: the test's list must outlive the subscriber. Two subscribers may share one list, so
  // the entries show how many calls ran, not which object received them.
  Strings* calls = nullptr;
  void OnPing(std::shared_ptr<Protocol::PingProxy>) { calls->push_back("member"); }
  void OnFail() { calls->push_back("member fail"); }
};

// Fixture in which simulated time moves only when a test calls AdvanceTo and answers arrive only
// through Answer, so the order of steps in a test body fixes the order of timeouts and answers
// exactly.
class BaseRequestTest : public ProtocolTest {
 protected:
  // Compared with the logged text as it stands, spelling included, so a change to the wording in
  // the request code has to be made here too.
  static constexpr const char* kRefusal =
      "Request InitiateChestOpeningRequest is waiting for responce. Request ignored.";
  static constexpr const char* kChestTimeout = "InitiateChestOpeningRequest request timeout!";
  static constexpr const char* kPingTimeout = "PingRequest request timeout!";

  void AnswerChest() { Answer("initiate_chest_opening_response", Protocol::ChestProxy()); }
  // An answer is not matched to a particular request by its number: AnswerPing() sends t = 1 even
  // while pings 3 and 4 are outstanding, and the callbacks of both still run.
  void AnswerPing(std::int64_t t = 1) { Answer("p", Protocol::PingProxy(t)); }

  CallLog calls;
  // Counts add up over the whole test unless Clear() is called, which is why a second refusal is
  // checked as 2 and not as 1.
  eng::LogCapture log;
};

TEST_F(BaseRequestTest, OneAtATimeRefusesWhileWaitingAndAcceptsAgainAfterTheAnswerOrTheTimeout) {
  auto& chest = protocol.initiateChestOpeningRequest();  // one at a time, 7 s
  chest.Request(Id(1), calls.Response<Protocol::ChestProxy>("a"), calls.Fail("fa"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(chest.isWaitingForResponce());

  // Request 1 went out at 0 with a 7 s timeout, so at 3.0 it is still waiting and the next two
  // calls must be refused.
  AdvanceTo(3.0);
  chest.Request(Id(2), calls.Response<Protocol::ChestProxy>("b"), calls.Fail("fb"));
  EXPECT_EQ(log.Count(kRefusal, LogType::Error), 1);
  EXPECT_EQ(calls.names, Strings{"fb"}) << "only the refused call's failure callback, at once";
  EXPECT_EQ(sent.size(), 1u) << "nothing sent";
  EXPECT_FALSE(chest.onGetResponce().Contains(HandlerKey::Of("b"))) << "nothing registered";
  chest.Request(Id(3));  // refused without a failure callback: only the error
  EXPECT_EQ(log.Count(kRefusal, LogType::Error), 2);
  EXPECT_EQ(calls.names, Strings{"fb"});

  AnswerChest();
  EXPECT_EQ(calls.names, (Strings{"fb", "a"})) << "the awaited request kept its callbacks";
  EXPECT_FALSE(chest.isWaitingForResponce());

  // Accepted again after the answer; this one is never answered.
  chest.Request(Id(4), calls.Response<Protocol::ChestProxy>("c"), calls.Fail("fc"));
  EXPECT_EQ(sent.size(), 2u);
  // Request 4 went out at 3.0, so its timer is due at 10.0, while request 1's would have been due
  // at 7.0. At 9.9 no timeout may have been logged, which shows that the answer cancelled the
  // first timer; 10.1 then catches the second.
  AdvanceTo(9.9);
  EXPECT_EQ(log.Count(kChestTimeout), 0) << "the answered request's timer was cancelled";
  AdvanceTo(10.1);
  EXPECT_EQ(log.Count(kChestTimeout, LogType::Error), 1);
  EXPECT_EQ(calls.names, (Strings{"fb", "a", "fc"}));

  // Accepted again after the timeout; the refused calls armed no timers of their own.
  chest.Request(Id(5));
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_EQ(log.Count(kRefusal), 2);
  // Request 5 went out at 10.1 and times out at about 17.1. It has no callbacks, so only the log
  // count moves, from 1 to 2, and the list of names stays as it was.
  AdvanceTo(30.0);
  EXPECT_EQ(log.Count(kChestTimeout), 2);
  EXPECT_EQ(calls.names, (Strings{"fb", "a", "fc"}));
}

TEST_F(BaseRequestTest, TheFlagRefusesOnlyWithATimeout) {
  struct Case {
    const char* name;
    // Wrapped in a std::function because the request objects take different payload types and
    // could not otherwise share one table.
    std::function<void()> request;
    const char* command;
    bool refusesSecond;
  };
  // The rows separate the two conditions: flag and timeout together, the flag alone, and a timeout
  // alone. Only the first may refuse, since without a timeout an unanswered request would block
  // its object for good.
  const Case cases[] = {
      {"one at a time, 7 s", [&] { protocol.purchaseRequest().Request(Id(1)); }, "purchase_request", true},
      {"one at a time, no timeout", [&] {
         protocol.setUdpEnabledRequest().Request(std::make_shared<Protocol::SuccessProxy>(true, ""));
       }, "set_udp_enabled_request", false},
      {"several in flight, 10 s", [&] { protocol.pingRequest().Request(Ping(1)); }, "p", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a refusal logged by an earlier row would be counted again for the next one.
    log.Clear();
    c.request();
    c.request();
    EXPECT_EQ(SentCount(c.command), c.refusesSecond ? 1 : 2);
    EXPECT_EQ(log.Count("is waiting for responce. Request ignored.", LogType::Error), c.refusesSecond ? 1 : 0);
  }
}

TEST_F(BaseRequestTest, TheFirstAnswerEndsEveryOutstandingRequestOfTheObject) {
  auto& ping = protocol.pingRequest();  // several in flight, 10 s
  ping.onGetResponce().Add(calls.Response<Protocol::PingProxy>("persistent"));
  ping.onGetFailResponce().Add(calls.Fail("persistent fail"));
  // Each callback has its own name, a and b for the first request, c and d for the second, so the
  // recorded order shows whose callback ran.
  ping.Request(Ping(1), calls.Response<Protocol::PingProxy>("a"), calls.Fail("b"));
  AdvanceTo(1.0);
  ping.Request(Ping(2), calls.Response<Protocol::PingProxy>("c"), calls.Fail("d"));

  AnswerPing(1);
  EXPECT_EQ(calls.names, (Strings{"persistent", "a", "c"})) << "subscription order";
  // Each name is looked up in both lists, so the loop need not know that a and c were response
  // callbacks and b and d failure callbacks.
  for (const char* name : {"a", "b", "c", "d"}) {
    EXPECT_FALSE(ping.onGetResponce().Contains(HandlerKey::Of(name)) ||
                 ping.onGetFailResponce().Contains(HandlerKey::Of(name)))
        << name << " dropped";
  }
  // The two timers would have been due at 10.0 and 11.0, so 20.0 lies well past both.
  AdvanceTo(20.0);
  EXPECT_EQ(log.Count(kPingTimeout), 0) << "the timers of both requests were cancelled";

  AnswerPing(2);
  EXPECT_EQ(calls.names, (Strings{"persistent", "a", "c", "persistent"})) << "b and d are never called";
}

TEST_F(BaseRequestTest, EachTimerFiresInTurnAndOnlyTheFirstReachesTheOneShotCallbacks) {
  auto& ping = protocol.pingRequest();
  ping.onGetResponce().Add(calls.Response<Protocol::PingProxy>("persistent"));
  ping.onGetFailResponce().Add(calls.Fail("persistent fail"));
  ping.Request(Ping(1), calls.Response<Protocol::PingProxy>("a"), calls.Fail("b"));
  AdvanceTo(1.0);
  ping.Request(Ping(2), calls.Response<Protocol::PingProxy>("c"), calls.Fail("d"));

  // The requests went out at 0 and 1.0 with 10 s each, so the timers are due at 10.0 and 11.0. The
  // stops at 9.95, 10.05 and 11.05 show the state before the first, between the two and after the
  // second.
  AdvanceTo(9.95);
  EXPECT_TRUE(calls.names.empty());
  AdvanceTo(10.05);
  // The first timeout also calls d, although its own request is only about 9 s old: failure
  // callbacks are kept per object, not per timer.
  EXPECT_EQ(calls.names, (Strings{"persistent fail", "b", "d"}));
  EXPECT_EQ(log.Count(kPingTimeout, LogType::Error), 1);
  // The flag is already cleared here while the second timer is still armed, so a false flag does
  // not mean that no timeout can follow.
  EXPECT_FALSE(ping.isWaitingForResponce());
  // The second timer still raises the failure event, but b and d were dropped by the first
  // timeout, so only the persistent subscriber hears it.
  AdvanceTo(11.05);
  EXPECT_EQ(calls.names, (Strings{"persistent fail", "b", "d", "persistent fail"}));
  EXPECT_EQ(log.Count(kPingTimeout, LogType::Error), 2);

  // A late answer reaches the persistent subscribers only.
  AnswerPing();
  EXPECT_EQ(calls.names.back(), "persistent");
  EXPECT_EQ(calls.names.size(), 5u);
}

TEST_F(BaseRequestTest, OneShotCallbacksAreComparedByObjectAndFunction) {
  Strings memberCalls;
  Subscriber subscriber{&memberCalls};
  // Holds the same pointer as the other subscriber but lives at another address. Callbacks are
  // compared by the object's identity and not by its contents, so the two stay distinct.
  Subscriber sameObject{&memberCalls};
  auto& ping = protocol.pingRequest();
  using Response = Protocol::PingRequest::ResponceCallback;

  // The same callback given with two requests (the second through another Callback instance).
  ping.Request(Ping(1), Response(&subscriber, &Subscriber::OnPing));
  ping.Request(Ping(2), Response(&subscriber, &Subscriber::OnPing));
  EXPECT_EQ(ping.onGetResponce().count(), 1u) << "subscribed once";
  AnswerPing();
  EXPECT_EQ(memberCalls, Strings{"member"}) << "called once per raise";
  AnswerPing();
  EXPECT_EQ(memberCalls, Strings{"member"}) << "dropped with the other one-shot callbacks";

  // Another object with the same function is another callback.
  ping.Request(Ping(3), Response(&subscriber, &Subscriber::OnPing));
  ping.Request(Ping(4), Response(&sameObject, &Subscriber::OnPing));
  AnswerPing();
  // One entry is left from the first answer and two come from this one, one for each object.
  EXPECT_EQ(memberCalls, (Strings{"member", "member", "member"}));

  // A one-shot callback equal to a persistent subscriber takes its place and is dropped with it.
  ping.onGetResponce().Add(&subscriber, &Subscriber::OnPing);
  ping.Request(Ping(5), Response(&subscriber, &Subscriber::OnPing));
  memberCalls.clear();
  AnswerPing();
  EXPECT_EQ(memberCalls, Strings{"member"});
  // A caller that wants to stay subscribed must therefore not pass the same object and function as
  // a one-shot callback too, or the next answer removes its subscription.
  EXPECT_FALSE(ping.onGetResponce().Contains(Response(&subscriber, &Subscriber::OnPing)));

  // Failure callbacks likewise.
  ping.Request(Ping(6), {}, Protocol::PingRequest::FailCallback(&subscriber, &Subscriber::OnFail));
  ping.Request(Ping(7), {}, Protocol::PingRequest::FailCallback(&subscriber, &Subscriber::OnFail));
  memberCalls.clear();
  // Both timers were armed at the same moment and are due 10 s later, so 10.5 s passes both. The
  // second timeout finds the callback already gone.
  AdvanceTo(now() + 10.5);
  EXPECT_EQ(memberCalls, Strings{"member fail"}) << "subscribed once, dropped by the first timeout";
}

TEST_F(BaseRequestTest, AThrowingSubscriberStopsTheRaiseButTheOneShotCallbacksAreStillDropped) {
  auto& chest = protocol.initiateChestOpeningRequest();
  // Added first on purpose: a raise follows subscription order, so the later subscriber and the
  // one-shot callback both come after the exception.
  chest.onGetResponce().Add(HandlerKey::Of("thrower"),
                            [](std::shared_ptr<Protocol::ChestProxy>) { throw std::runtime_error("bad chest"); });
  chest.onGetResponce().Add(calls.Response<Protocol::ChestProxy>("after thrower"));
  chest.Request(Id(1), calls.Response<Protocol::ChestProxy>("one-shot"), calls.Fail("one-shot fail"));

  AnswerChest();
  EXPECT_EQ(log.Count("bad chest", LogType::Exception), 1) << "logged once, not passed on";
  EXPECT_TRUE(calls.names.empty()) << "subscribers after the thrower are not called";
  EXPECT_FALSE(chest.onGetResponce().Contains(HandlerKey::Of("one-shot")));
  EXPECT_FALSE(chest.onGetFailResponce().Contains(HandlerKey::Of("one-shot fail")));
  EXPECT_FALSE(chest.isWaitingForResponce());
  AdvanceTo(8.0);
  EXPECT_EQ(log.Count(kChestTimeout), 0) << "the timer was cancelled before the raise";
}

TEST_F(BaseRequestTest, ARequestMadeByAHandlerBelongsToTheNextAnswer) {
  auto& chest = protocol.initiateChestOpeningRequest();
  // A failure callback that retries with callbacks of its own.
  auto retry = eng::Callback<>(HandlerKey::Of("retry"), [&] {
    calls.names.push_back("retry");
    // Runs inside the raise of the first request's timeout. The callbacks added here must survive
    // the clean-up of that timeout, which may drop only those belonging to the request that just
    // ended.
    chest.Request(Id(2), calls.Response<Protocol::ChestProxy>("retry answer"), calls.Fail("retry fail"));
  });
  chest.Request(Id(1), calls.Response<Protocol::ChestProxy>("first answer"), retry);
  AdvanceTo(7.05);
  EXPECT_EQ(calls.names, Strings{"retry"});
  EXPECT_EQ(sent.size(), 2u) << "the retry is accepted: the timeout cleared the waiting flag first";
  EXPECT_TRUE(chest.isWaitingForResponce());
  AnswerChest();
  EXPECT_EQ(calls.names, (Strings{"retry", "retry answer"})) << "the first request's callback was dropped";

  // A response handler that requests again, giving itself as the one-shot callback.
  calls.names.clear();
  // Declared empty and assigned afterwards, so that the lambda can capture the variable by
  // reference and hand the finished callback to its own next request.
  eng::Callback<std::shared_ptr<Protocol::ChestProxy>> chain;
  int chained = 0;
  chain = {HandlerKey::Of("chain"), [&](std::shared_ptr<Protocol::ChestProxy>) {
             calls.names.push_back("chain");
             // Runs 1 and 2 request again and run 3 does not, since ++chained gives 1, 2, then 3.
             // The callback added here equals the one being dropped for the current answer, yet it
             // must stay subscribed for the next; otherwise the chain would end after one run.
             if (++chained < 3) chest.Request(Id(3), chain);
           }};
  chest.Request(Id(3), chain);
  AnswerChest();
  AnswerChest();
  AnswerChest();
  // A fourth answer with nobody waiting, which shows that the third run left no subscription
  // behind.
  AnswerChest();
  EXPECT_EQ(calls.names, (Strings{"chain", "chain", "chain"})) << "each chained request got its answer";
  EXPECT_FALSE(chest.onGetResponce().Contains(chain));
}

TEST_F(BaseRequestTest, ServerEventsReachPersistentSubscribersAndDebugModeLogsBothDirections) {
  // No request is made on an event object here; an incoming command alone raises its subscribers.
  auto& event = protocol.forceReconnectEvent();
  event.onGetResponce().Add(HandlerKey::Of("reconnect"), [&](std::shared_ptr<Protocol::ForceReconnectProxy> p) {
    calls.names.push_back(p->immediate ? "immediate" : "later");
  });
  Answer("force_reconnect_event", Protocol::ForceReconnectProxy(true, false));
  EXPECT_EQ(log.Count("got responce"), 0) << "quiet without debugMode";
  event.debugMode = true;
  Answer("force_reconnect_event", Protocol::ForceReconnectProxy(false, true));
  Answer("force_reconnect_event", Protocol::ForceReconnectProxy(true, true));
  EXPECT_EQ(calls.names, (Strings{"immediate", "later", "immediate"}));
  // Three events arrived but only the two after debugMode was set are logged, while the subscriber
  // saw all three.
  EXPECT_EQ(log.Count("ForceReconnectEvent got responce: ", LogType::Log), 2);
  EXPECT_TRUE(log.Contains("toAnotherServer")) << "the payload's text follows";

  auto& ping = protocol.pingRequest();
  ping.debugMode = true;
  // A distinctive number, so that finding it in the log shows that the payload's text was written
  // and not just the request's name.
  ping.Request(Ping(1234567));
  EXPECT_EQ(log.Count("PingRequest request: ", LogType::Log), 1);
  EXPECT_TRUE(log.Contains("1234567"));
}

}  // namespace
}  // namespace game::test
