// Custom rooms (free roam) on the server: made, listed with filters, joined up to their size and
// with their password, raced together, and left; the last player's leaving closes the room.
#include <thread>

#include <gtest/gtest.h>

#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;

class RoomsTest : public ServerFixture {
 protected:
  // Builds a Freeride creation request whose defaults, track 5 and car 1, are accepted, so a test
  // can vary one argument and know what caused a refusal.
  static TypedObject Create(std::string name, std::string password, int maxPlayers, int track = 5, int car = 1) {
    auto settings = std::make_shared<Protocol::BattleSettingsProxy>(false, game::BattleModeType::Freeride, name,
                                                                    password, maxPlayers, true, track);
    return WritePayload(Protocol::CreateCustomBattleProxy(car, settings));
  }
  static std::optional<Protocol::SuccessProxy> Join(Driver& d, int room, std::string password = "") {
    return d.Ask<Protocol::SuccessProxy>("join_custom_battle_request",
                                         WritePayload(Protocol::JoinCustomBattleProxy(1, room, password)),
                                         "join_custom_battle_response");
  }
  // Asks for page 0 of the Freeride rooms. Without an answer it records a failure and returns an
  // empty page, so a caller that expects no rooms still cannot pass by accident.
  static Protocol::ShortCustomBattleInfoPageProxy List(Driver& d, bool notFull = false, bool noPassword = false,
                                                       std::string part = "") {
    auto page = d.Ask<Protocol::ShortCustomBattleInfoPageProxy>(
        "l_cb_rq", WritePayload(Protocol::ListCustomBattlesProxy(game::BattleModeType::Freeride, notFull, noPassword, part, 0)),
        "l_cb_rs");
    EXPECT_TRUE(page);
    return page ? *page : Protocol::ShortCustomBattleInfoPageProxy{};
  }
};

TEST_F(RoomsTest, ARoomIsMadeListedJoinedRacedAndClosedByItsLastPlayer) {
  Driver a, b, c;
  ASSERT_TRUE(a.Login(server_->connectionSettings(), "host"));
  ASSERT_TRUE(b.Login(server_->connectionSettings(), "guest"));
  ASSERT_TRUE(c.Login(server_->connectionSettings(), "late"));
  ASSERT_TRUE(a.Ask<Protocol::SuccessProxy>("create_custom_battle_request", Create("Drift Club", "", 2),
                                            "create_custom_battle_response")->success);
  // The maker gets its start event on creation, before anyone else has joined, so it lists one
  // player.
  auto started = a.WaitFor("battle_start_event");
  ASSERT_TRUE(started);
  Protocol::BattleInfoProxy alone(*started);
  EXPECT_EQ(alone.gameMode, game::BattleModeType::Freeride);
  EXPECT_EQ(alone.trackId, 5);
  ASSERT_EQ(alone.players.size(), 1u);
  EXPECT_TRUE(alone.players[0]->isYou);

  // Listed with its filters.
  struct Filter {
    bool notFull, noPassword;
    std::string part;
    std::size_t rooms;
  };
  // One of two places is taken and there is no password, so the room passes both flags, and "Club"
  // matches part of its name.
  for (const auto& f : {Filter{false, false, "", 1}, Filter{true, true, "Club", 1}, Filter{false, false, "Nope", 0}}) {
    SCOPED_TRACE(f.part);
    EXPECT_EQ(List(b, f.notFull, f.noPassword, f.part).a.size(), f.rooms);
  }
  // Copied by value because the page is a temporary that ends with this statement, while the
  // room's id is used further down.
  const auto listed = List(b).a.at(0);
  EXPECT_EQ(*listed->name, "Drift Club");
  EXPECT_EQ(listed->nowPlayers, 1);
  EXPECT_EQ(listed->maxPlayers, 2);
  EXPECT_TRUE(listed->collisions);

  // Joined up to its size.
  ASSERT_TRUE(Join(b, listed->id)->success);
  auto both = b.WaitFor("battle_start_event");
  ASSERT_TRUE(both);
  EXPECT_EQ(Protocol::BattleInfoProxy(*both).players.size(), 2u);
  auto joined = a.WaitFor("player_joined_event");
  ASSERT_TRUE(joined);
  // The guest is number 1 in the room, and the same number must come back in the event for its
  // leaving.
  EXPECT_EQ(Protocol::PlayerInfoProxy(*joined).playerNum, 1);
  EXPECT_FALSE(Join(c, listed->id)->success);  // full
  EXPECT_TRUE(List(c, true).a.empty());

  // Raced together: the states of one reach the other.
  for (Driver* d : {&a, &b}) ASSERT_TRUE(d->Request("ready_to_battle_request", {}, "ready_to_battle_response"));
  for (Driver* d : {&a, &b}) ASSERT_TRUE(d->WaitFor("race_start_event"));
  ASSERT_TRUE(b.Request("a", WritePayload(Protocol::CarStateArrayProxy{}), "b"));
  auto world = a.WaitFor("d");
  ASSERT_TRUE(world);
  // The array that b sent is empty, so this checks the number of entries, one for each of the two
  // players, and not their content.
  EXPECT_EQ(Protocol::WorldStateArrayProxy(*world).a.at(0)->a.size(), 2u);

  // Left: by a concession, then by the end of the last session.
  b.client().SendExtensionRequest("battle_concede_request", {}, false);
  auto left = a.WaitFor("player_left_event");
  ASSERT_TRUE(left);
  EXPECT_EQ(Protocol::PlayerInfoProxy(*left).playerNum, 1);
  EXPECT_EQ(List(c).a.at(0)->nowPlayers, 1);
  a.client().Disconnect();
  // After the disconnect there is no event to wait for, so the list is polled up to 100 times with
  // 10 ms pauses, about a second plus the requests. The check below asks once more, so running out
  // of tries fails the test.
  for (int i = 0; i < 100 && !List(c).a.empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(List(c).a.empty());
}

TEST_F(RoomsTest, RoomsRefuseWhatTheyCannotHoldAndAskForTheirPassword) {
  Driver a, b;
  ASSERT_TRUE(a.Login(server_->connectionSettings(), "maker"));
  ASSERT_TRUE(b.Login(server_->connectionSettings(), "joiner"));
  struct Case {
    std::string what;
    TypedObject request;
  };
  // Each request differs from an acceptable one in a single respect. The player stays the same
  // throughout, so a refusal must also leave it outside any room, or the valid creation after the
  // loop would fail.
  const Case refused[] = {{"an unknown track", Create("r", "", 2, 999)},
                          {"no places", Create("r", "", 0)},
                          {"too many places", Create("r", "", 9)},
                          {"a car not owned", Create("r", "", 2, 5, 3)},
                          {"a name with a control character", Create("r\n", "", 2)},
                          {"a name too long", Create(std::string(33, 'r'), "", 2)}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(a.Ask<Protocol::SuccessProxy>("create_custom_battle_request", c.request, "create_custom_battle_response")->success);
  }
  ASSERT_TRUE(a.Ask<Protocol::SuccessProxy>("create_custom_battle_request", Create("Locked", "s3cret", 4),
                                            "create_custom_battle_response")->success);
  const auto room = List(b).a.at(0);
  EXPECT_TRUE(room->hasPassword);
  EXPECT_TRUE(List(b, false, true).a.empty());
  // The refusals come first: a wrong password, then the right password with an id that no room
  // has. The correct join afterwards shows that failed tries do not shut the player out.
  EXPECT_FALSE(Join(b, room->id, "guess")->success);
  EXPECT_FALSE(Join(b, room->id + 1000, "s3cret")->success);
  EXPECT_TRUE(Join(b, room->id, "s3cret")->success);
  // One room at a time: a player in a room cannot make another.
  EXPECT_FALSE(b.Ask<Protocol::SuccessProxy>("create_custom_battle_request", Create("Second", "", 2),
                                             "create_custom_battle_response")->success);
}

// A grind room is the maker's own ride: never listed nor joined, and its result pays the Grind
// mode's soft money per 1000 points (12 in the shipped dictionary), nothing for a refused result.
TEST_F(RoomsTest, AGrindRoomIsAPrivateRideWhoseResultPaysTheGrindReward) {
  struct Case {
    std::string what;
    std::int32_t dp;
    std::int32_t paid;
  };
  // At 12 per 1000 points, 500 gives 6, and 1999 gives 23.988, of which the fraction is dropped to
  // leave 23. Ten million would give 120 000, but the result is refused and pays nothing.
  const Case cases[] = {{"points a second's drifting can give", 500, 6},
                        {"a thousand and a bit", 1999, 23},
                        {"points no car can score", 10'000'000, 0}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New accounts for each case, so the balance expected at the end is the starting money plus
    // this case's pay alone.
    Driver d, other;
    ASSERT_TRUE(d.Login(server_->connectionSettings(), "grinder-" + std::to_string(n)));
    // The increment happens here, after both names are made: the first case uses "grinder-0" and
    // "onlooker-0" and leaves n at 1, the id of the first room made. Each case must make exactly
    // one room for the two to stay in step.
    ASSERT_TRUE(other.Login(server_->connectionSettings(), "onlooker-" + std::to_string(n++)));
    // Two places and no password, so the refused join below can be put down neither to a full room
    // nor to a password.
    auto settings = std::make_shared<Protocol::BattleSettingsProxy>(false, game::BattleModeType::Grind, "mine", "", 2, true, 7);
    ASSERT_TRUE(d.Ask<Protocol::SuccessProxy>("create_custom_battle_request",
                                              WritePayload(Protocol::CreateCustomBattleProxy(1, settings)),
                                              "create_custom_battle_response")->success);
    auto started = d.WaitFor("battle_start_event");
    ASSERT_TRUE(started);
    Protocol::BattleInfoProxy info(*started);
    EXPECT_EQ(info.gameMode, game::BattleModeType::Grind);
    EXPECT_EQ(info.trackId, 7);
    // Written out because List is fixed to the Freeride mode.
    auto all = other.Ask<Protocol::ShortCustomBattleInfoPageProxy>(
        "l_cb_rq", WritePayload(Protocol::ListCustomBattlesProxy(game::BattleModeType::Unused, false, false, "", 0)), "l_cb_rs");
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->a.empty());
    EXPECT_FALSE(Join(other, n)->success);  // the room ids count the rooms made: this one is n
    ASSERT_TRUE(d.Request("ready_to_battle_request", {}, "ready_to_battle_response"));
    ASSERT_TRUE(d.WaitFor("race_start_event"));
    // Time, distance and drift time are the same in all cases, so the points alone decide whether
    // the result is accepted.
    Protocol::BattleResultProxy result;
    result.dp = c.dp;
    result.driftTimeSec = 1;
    result.rodeDistanceMeters = 20;
    result.time = 1.0f;
    ASSERT_TRUE(d.Request("battle_result_request", WritePayload(result), "battle_result_response"));
    auto raw = d.WaitFor("battle_reward_event");
    ASSERT_TRUE(raw);
    Protocol::BattleRewardProxy reward(*raw);
    ASSERT_TRUE(reward.reward);
    EXPECT_EQ(reward.reward->soft, c.paid);
    EXPECT_EQ(reward.reward->hard, 0);
    EXPECT_EQ(reward.moneyState->soft, settings_.startSoft + c.paid);
    ASSERT_EQ(reward.playerResults.size(), 1u);
    // Being paid stands for being accepted here, which holds only while an accepted case earns at
    // least 1 soft. At this rate that takes 84 points (1.008); a case with 83 (0.996) would need
    // its own flag.
    EXPECT_EQ(reward.playerResults[0]->dp, c.paid > 0 ? c.dp : 0);
  }
}

}  // namespace
}  // namespace kvserver::test
