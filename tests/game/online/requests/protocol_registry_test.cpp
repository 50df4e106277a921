// The protocol registry: every command of the table dispatched to its own request object with its
// payload, the two commands that carry the shared empty payload, unknown commands and unreadable
// payloads, every sender with its command and transport, and the flags the objects are built with.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/client_events.h"
#include "game/online/protocol/protocol.h"
#include "game/online/requests/extension_response.h"
#include "tests/game/online/protocol/payload_test_support.h"
#include "tests/game/online/requests/request_test_support.h"

namespace game::test {
namespace {

using eng::HandlerKey;
using eng::LogType;
using eng::net::TypedObject;
using payload_test::Filled;

/// One answer as a request object's persistent subscriber saw it.
struct Hit {
  std::string object;
  // Held through the base class so that one list fits every payload type. The shared pointer also
  // lets a test check that two commands delivered the very same object, not just an equal one.
  std::shared_ptr<Protocol::BaseProxy> payload;
};

/// A received command with the typed object that a server would send for it.
struct Incoming {
  std::string command;
  std::string object;
  // A type_index rather than a type_info, because it can be stored in a vector and compared with
  // the class of a delivered payload.
  std::type_index payloadClass;
  TypedObject params;
};

/// A typed object that every payload class reads; for EmptyProxy one whose content must be ignored.
template <class P>
TypedObject WireOf() {
  // The junk holds a string under "t", the key that a ping reads as a long. A dispatcher that
  // tried to interpret it would have something to trip over, while one that ignores the content
  // delivers the shared empty payload.
  if constexpr (std::is_same_v<P, Protocol::EmptyProxy>) {
    TypedObject junk;
    junk.PutString("t", "not a ping").PutInt("success", 7);
    return junk;
  } else {
    return *Filled<P>().toServerObject();
  }
}

// Fixture that builds its expectations from the command table itself: the constructor subscribes a
// recorder to every object and prepares a message for every answered row, then tests push messages
// through Dispatch and read the outcome from hits and log. A new row is covered without further
// code, but the fixed counts in the tests have to be adjusted.
class ProtocolRegistryTest : public ProtocolTest {
 protected:
  ProtocolRegistryTest() {
    // Every object of the table gets a recording persistent subscriber; every answered row an
    // incoming message.
#define WATCH_REQUEST(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  Watch<Protocol::Received>(protocol.lower##Request(), #Stem "Request", received);
#define WATCH_EVENT(lower, Stem, received, Received) \
  Watch<Protocol::Received>(protocol.lower##Event(), #Stem "Event", received);
    // Expands to one Watch call per row, so incoming follows the order of the table.
    KV_PROTOCOL_COMMAND_TABLE(WATCH_REQUEST, WATCH_EVENT)
#undef WATCH_REQUEST
#undef WATCH_EVENT
  }

  template <class R, class Object>
  void Watch(Object& object, const std::string& name, const char* received) {
    // The name is captured by value because the string passed in is a temporary that is gone once
    // Watch returns, while the handler stays subscribed. Capturing this is fine as long as no
    // answer is dispatched after the fixture's lists are destroyed.
    object.onGetResponce().Add(HandlerKey::Of("watch " + name), [this, name](std::shared_ptr<R> payload) {
      hits.push_back({name, payload});
    });
    // A null command marks a request that gets no answer. Its object is still watched, so a
    // wrongly routed message would show up, but there is nothing to send to it.
    if (received) incoming.push_back({received, name, typeid(R), WireOf<R>()});
  }

  /// The object names that the last dispatch reached.
  std::vector<std::string> Dispatch(const std::string& command, const TypedObject& params) {
    // Cleared first, so the result covers this dispatch alone. An empty result can mean an unknown
    // command or an unreadable payload; the log tells the two apart.
    hits.clear();
    HandleExtensionResponse(protocol, eng::net::ExtensionResponseEvent{command, params, false});
    std::vector<std::string> names;
    for (const Hit& h : hits) names.push_back(h.object);
    return names;
  }

  std::vector<Hit> hits;
  std::vector<Incoming> incoming;
  eng::LogCapture log;
};

TEST_F(ProtocolRegistryTest, EveryReceivedCommandRaisesOnlyItsOwnObjectWithItsPayload) {
  ASSERT_EQ(incoming.size(), 66u) << "53 answered requests and 13 events";
  for (const Incoming& in : incoming) {
    SCOPED_TRACE(in.command);
    EXPECT_EQ(Dispatch(in.command, in.params), std::vector<std::string>{in.object});
    ASSERT_EQ(hits.size(), 1u);
    const Protocol::BaseProxy& payload = *hits[0].payload;
    EXPECT_EQ(std::type_index(typeid(payload)), in.payloadClass);
    if (in.payloadClass == typeid(Protocol::EmptyProxy)) {
      EXPECT_EQ(hits[0].payload, Protocol::EmptyProxy::instance()) << "the shared empty payload";
    } else {
      EXPECT_EQ(*payload.toServerObject(), in.params) << "every key read into the payload";
    }
  }
  EXPECT_EQ(log.Count("Unhandled response"), 0);
  EXPECT_EQ(log.Count("Exception handling response"), 0);
}

TEST_F(ProtocolRegistryTest, UnusualCommandsReachTheirObjects) {
  struct Case {
    const char* command;
    const char* object;
  };
  const Case cases[] = {
      {"tut>battle_res_res", "TutorialBattleResultRequest"},  // the answer to "tut_battle_res_req"
      {"b", "CarStateUpdateRequest"},                         // the answer to "a"
      {"d", "WorldStateEvent"},
      {"p", "PingRequest"},
      {"pu", "PingUdpRequest"},
      {"force_garage_event", "UnexpectedExitToGarageEvent"},
      {"drop_spawned_event", "OnTrackDropSpawnedEvent"},
      {"battle_result_response", "BattleResultRequest"},
      {"race_start_event", "RaceStartEvent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto it = std::find_if(incoming.begin(), incoming.end(),
                                 [&](const Incoming& in) { return in.command == c.command; });
    // Stops the test before the iterator is dereferenced if the table no longer has the command.
    ASSERT_NE(it, incoming.end());
    EXPECT_EQ(Dispatch(c.command, it->params), std::vector<std::string>{c.object});
  }

  // Five rows receive the bonus result and four the success answer; each raises only its own object.
  std::map<std::string, std::set<std::string>> receivers;
  // Grouped by payload class. The inner set drops repeated names, so a size of 5 means five
  // different request objects and not merely five rows.
  for (const Protocol::CommandRow& row : Protocol::commandTable())
    if (!row.commandReceived.empty())
      receivers[std::string(row.payloadReceived)].insert(std::string(row.requestObject));
  EXPECT_EQ(receivers["BonusResultProxy"].size(), 5u);
  EXPECT_EQ(receivers["SuccessProxy"].size(), 4u);
}

TEST_F(ProtocolRegistryTest, EmptyPayloadCommandsIgnoreWhatTheTypedObjectHolds) {
  TypedObject odd;
  odd.PutObject("nested", TypedObject().PutLong("x", 1)).PutBytes("raw", std::nullopt);
  for (const char* command : {"battle_result_response", "race_start_event"}) {
    SCOPED_TRACE(command);
    // Both an empty object and one with unrelated content must give the same shared instance, so
    // the comparison is by pointer.
    for (const TypedObject& params : {TypedObject(), odd}) {
      ASSERT_EQ(Dispatch(command, params).size(), 1u);
      EXPECT_EQ(hits[0].payload, Protocol::EmptyProxy::instance());
    }
  }
  EXPECT_EQ(log.Count("Exception handling response"), 0);
}

TEST_F(ProtocolRegistryTest, UnknownCommandsAreLoggedOnceAndRaiseNothing) {
  // Near misses of real commands: other letter case, a trailing blank, an underscore where the
  // real name has ">", and names that the client sends but never receives, such as "a" and
  // "user_state_request". Matching must be exact and limited to received commands.
  const char* unknown[] = {"P", "", "PU", "user_state_request", "c", "a", "tut_battle_res_res", "p ", "qdelta"};
  for (const char* command : unknown) {
    SCOPED_TRACE(command);
    log.Clear();
    EXPECT_TRUE(Dispatch(command, TypedObject()).empty());
    EXPECT_EQ(log.Count("Unhandled response: " + std::string(command), LogType::Error), 1);
    EXPECT_EQ(log.entries().size(), 1u) << "nothing else is logged";
  }
}

TEST_F(ProtocolRegistryTest, AnUnreadablePayloadIsLoggedOnceAndTheRequestEndsByItsTimeout) {
  CallLog calls;
  // Kept outstanding while the bad messages arrive, to show that an unreadable answer neither
  // completes the request nor fails it early.
  auto& userState = protocol.userStateRequest();
  userState.Request(Protocol::EmptyProxy::instance(), calls.Response<Protocol::UserStateProxy>("answer"),
                    calls.Fail("fail"));

  TypedObject wrongKind;
  wrongKind.PutInt("t", 5);  // "t" is a long
  TypedObject missingNested = *Filled<Protocol::UserStateProxy>().toServerObject();
  // Everything else in the object stays complete, so the missing nested object is the only reason
  // for the failure.
  missingNested.Remove("moneyState");
  TypedObject shortCarState = WireOf<Protocol::WorldStateArrayProxy>();
  // Both edits go to the same element, a[0].a[0]: netfail becomes false and data is replaced by 10
  // bytes. The callback receives the object holding the last key of the path, so it can put a new
  // value there.
  payload_test::EditAt(shortCarState, "a[0].a[0].netfail",
                       [](TypedObject& holder, std::string_view key) { holder.PutBool(key, false); });
  payload_test::EditAt(shortCarState, "a[0].a[0].data",
                       [](TypedObject& holder, std::string_view key) { holder.PutBytes(key, eng::net::Bytes(10)); });
  struct Case {
    const char* command;
    const TypedObject* params;
  };
  // Three ways for reading to fail: a value of the wrong kind, a missing nested object and a byte
  // array of the wrong length. All must end in the same kind of log entry.
  const Case cases[] = {{"p", &wrongKind}, {"user_state_response", &missingNested}, {"d", &shortCarState}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    log.Clear();
    EXPECT_TRUE(Dispatch(c.command, *c.params).empty()) << "nothing raised";
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, LogType::Error);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the prefix.
    EXPECT_EQ(entries[0].message.rfind("Exception handling response: ", 0), 0u) << entries[0].message;
    EXPECT_NE(entries[0].message.find(" >>> "), std::string::npos);
    EXPECT_NE(entries[0].message.find("PayloadError"), std::string::npos) << "the trace names the exception";
  }

  EXPECT_TRUE(calls.names.empty());
  EXPECT_TRUE(userState.isWaitingForResponce()) << "the bad answer never reached the request";
  // The request was made at 0 with a 7 s timeout and dispatching takes no simulated time, so its
  // failure callback is due at 7.0, just before this stop.
  AdvanceTo(7.05);
  EXPECT_EQ(calls.names, std::vector<std::string>{"fail"});

  // The next readable answer is handled normally.
  EXPECT_EQ(Dispatch("user_state_response", *Filled<Protocol::UserStateProxy>().toServerObject()),
            std::vector<std::string>{"UserStateRequest"});
}

TEST_F(ProtocolRegistryTest, AnUnsolicitedAnswerReachesThePersistentSubscribers) {
  EXPECT_FALSE(protocol.userStateRequest().isWaitingForResponce());
  EXPECT_EQ(Dispatch("user_state_response", *Filled<Protocol::UserStateProxy>().toServerObject()),
            std::vector<std::string>{"UserStateRequest"});
  EXPECT_FALSE(protocol.userStateRequest().isWaitingForResponce());
}

TEST_F(ProtocolRegistryTest, EverySenderSendsItsCommandWithItsPayloadAndOnlyThreeAskForUdp) {
  struct Expected {
    std::string command;
    TypedObject params;
  };
  std::vector<Expected> expected;
#define SEND_REQUEST(lower, Stem, Sent, sent, transport, received, Received, one, timeout) \
  {                                                                                        \
    auto payload = std::make_shared<Protocol::Sent>(Filled<Protocol::Sent>());             \
    expected.push_back({sent, *payload->toServerObject()});                                \
    protocol.lower##Request().Request(payload);                                            \
  }
#define SEND_EVENT(lower, Stem, received, Received) protocol.lower##Event().Request(Protocol::EmptyProxy::instance());
  KV_PROTOCOL_COMMAND_TABLE(SEND_REQUEST, SEND_EVENT)
#undef SEND_REQUEST
#undef SEND_EVENT

  ASSERT_EQ(sent.size(), 56u) << "one send per request; events send nothing";
  std::set<std::string> udp;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(expected[i].command);
    EXPECT_EQ(sent[i].command, expected[i].command);
    EXPECT_EQ(sent[i].params, expected[i].params);
    if (sent[i].useUDP) udp.insert(sent[i].command);
  }
  EXPECT_EQ(udp, (std::set<std::string>{"pu", "a", "c"}));
  EXPECT_EQ(sent[2].params, *Protocol::EmptyProxy::emptyServerObject()) << "user_state_request sends no keys";
}

TEST_F(ProtocolRegistryTest, SendingNeedsAHookAndAWritablePayload) {
  // A payload that cannot be written: the failure is logged, nothing goes out, the request waits.
  auto broken = std::make_shared<Protocol::CarStateArrayProxy>(Filled<Protocol::CarStateArrayProxy>());
  // One null element makes writing the whole array fail. The exception is caught and logged within
  // Request, so it does not reach the caller.
  broken->a.at(0) = nullptr;
  protocol.carStateUpdateRequest().Request(broken);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(log.Count("", LogType::Exception), 1);
  protocol.purchaseRequest().Request(nullptr);
  EXPECT_TRUE(sent.empty());
  // The message has to name the command, which also tells this entry from the one logged for the
  // broken payload, as the log was not cleared in between.
  EXPECT_EQ(log.Count("purchase_request", LogType::Exception), 1) << "a missing payload is refused";

  // Without a hook nothing is sent and nothing is written.
  protocol.onRequestSend = {};
  log.Clear();
  protocol.pingRequest().Request(std::make_shared<Protocol::PingProxy>(1));
  protocol.buyCarRequest().Request(std::make_shared<Protocol::BuyRequestProxy>());
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(ProtocolRegistryTest, ObjectsAreBuiltWithTheirRowsFlagsAndTimeouts) {
  struct Case {
    const char* name;
    float timeout;
    bool oneAtATime;
    float actualTimeout;
    bool actualOneAtATime;
  };
  auto row = [](const char* name, float timeout, bool one, const auto& object) {
    return Case{name, timeout, one, object.timeout, object.onlyOneRequestInTime};
  };
  const Case cases[] = {
      row("ping", 10, false, protocol.pingRequest()),
      row("udp ping", 1, false, protocol.pingUdpRequest()),
      row("user state", 7, true, protocol.userStateRequest()),
      row("udp switch", 0, true, protocol.setUdpEnabledRequest()),
      row("custom battle list", 7, false, protocol.listCustomBattlesRequest()),
      row("subscription status", 0, false, protocol.subscriptionStatusRequest()),
      row("battle result", 3, false, protocol.battleResultRequest()),
      row("tutorial battle result", 7, false, protocol.tutorialBattleResultRequest()),
      row("decal layers", 0, false, protocol.buyDecalLayersPackRequest()),
      row("store receipt", 0, false, protocol.storeReceiptRequest()),
      row("battle start event", 0, false, protocol.battleStartEvent()),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actualTimeout, c.timeout);
    EXPECT_EQ(c.actualOneAtATime, c.oneAtATime);
  }
  const auto table = Protocol::commandTable();
  EXPECT_EQ(table.size(), 69u);
  EXPECT_EQ(table.front().requestObject, "PingRequest");
  EXPECT_EQ(table.back().requestObject, "StoreReceiptRequest");  // the local server's own command
  EXPECT_EQ(std::count_if(table.begin(), table.end(), [](auto& r) { return !r.isEvent && r.commandReceived.empty(); }),
            3) << "three requests are never answered";
  EXPECT_EQ(protocol.initiateChestOpeningRequest().name(), "InitiateChestOpeningRequest");
  EXPECT_EQ(Protocol::Version, 15);
}

}  // namespace
}  // namespace game::test
