// The result screens' video bonuses on the server: each kind of finished ride (a completed mission,
// a league duel, a grind ride) pays its bonus once, and nothing pays before one has finished.
#include <gtest/gtest.h>

#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;

// Plays a logged-in client against a running test server and asks for the video bonuses with the
// messages a client sends. Bonus() is the shared path: it reads the wallet, sends the request,
// decodes the answer and reads the wallet again, so a test that looks only at success still checks
// the money. The ride tests go through the whole message sequence of a mission or battle first,
// since that is what creates the offer. One Driver serves a whole test, so its requests build on
// each other and their order matters. FreeMoneyTest reuses all this for the garage's ad money,
// which needs a server restarted with a mask.
class AdBonusTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "bonus-driver")) << d_.error;
  }
  // The defaults stand for a refusal, so returning {} when no answer came reads as unpaid.
  struct Paid {
    bool success = false;
    int soft = 0, hard = 0;  // what the answer says was added
  };
  // The bonus request of one kind; the wallet is checked against what the answer says it added.
  Paid Bonus(const std::string& command, const TypedObject& body = {}) {
    // Copied by value before the request goes out, so the later State() call cannot change what is
    // compared.
    const Protocol::MoneyStateProxy before = *d_.State().moneyState;
    // Cuts the 7 letters of "request" and appends "response": "grind_ad_bonus_request" becomes
    // "grind_ad_bonus_response". The command must end in "request"; one shorter than 7 letters
    // would wrap the unsigned length.
    const std::string answer = command.substr(0, command.size() - 7) + "response";
    auto raw = d_.Request(command, body, answer);
    EXPECT_TRUE(raw) << command;
    // EXPECT_TRUE does not leave the function, so this return keeps a missing answer from being
    // dereferenced below. The test has failed by then, even where the caller expects a refusal.
    if (!raw) return {};
    Paid paid;
    // The mission answer carries its amounts as plain fields, while the others hold them in
    // gotMoney, which may be null and then counts as 0.
    if (command == "mission_ad_bonus_request") {
      Protocol::MissionRewardProxy r(*raw);
      paid = {r.success, r.softMoney, r.hardMoney};
    } else {
      Protocol::BonusResultProxy r(*raw);
      paid = {r.success, r.gotMoney ? r.gotMoney->soft : 0, r.gotMoney ? r.gotMoney->hard : 0};
    }
    const Protocol::MoneyStateProxy after = *d_.State().moneyState;
    // A refusal has to leave the wallet untouched, whatever amounts its answer names.
    EXPECT_EQ(after.soft - before.soft, paid.success ? paid.soft : 0) << command;
    EXPECT_EQ(after.hard - before.hard, paid.success ? paid.hard : 0) << command;
    return paid;
  }
  // The payload is one integer, used as the multiplier of a duel's bonus and as the ad ticket in
  // the free-money tests.
  static TypedObject Multiplier(int id) { return WritePayload(Protocol::IdProxy(id)); }
  Driver d_;
};

TEST_F(AdBonusTest, NoBonusIsPaidBeforeARideHasFinished) {
  // The duel request sends 2, which is not among the multipliers the duel test expects to be out
  // of range, so its refusal comes from the missing ride.
  for (const auto& [command, body] : {std::pair{std::string("mission_ad_bonus_request"), TypedObject{}},
                                      std::pair{std::string("grind_ad_bonus_request"), TypedObject{}},
                                      std::pair{std::string("multiplayer_ad_bonus_request"), Multiplier(2)}}) {
    SCOPED_TRACE(command);
    EXPECT_FALSE(Bonus(command, body).success);
  }
  // An ad id handed out for the garage's free money is no ticket for a ride's bonus.
  ASSERT_TRUE(d_.Request("initiate_adv_request", {}, "initiate_adv_response"));
  EXPECT_FALSE(Bonus("grind_ad_bonus_request").success);
}

// Also used by the test without a mask, to send the very value that would pay if this mask were
// set.
constexpr std::int32_t kMask = 0x2C5A9E31;

/// A server with the deployment's ad-ticket mask set.
class FreeMoneyTest : public AdBonusTest {
 protected:
  // Calls ServerFixture::SetUp and not AdBonusTest's, which would log the driver in to the server
  // that is stopped right after. The mask is set between stop and start so the new server begins
  // with it, and the login comes last.
  void SetUp() override {
    ServerFixture::SetUp();
    StopServer();
    settings_.adTicketMask = kMask;
    StartServer();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "bonus-driver")) << d_.error;
  }
};

TEST_F(FreeMoneyTest, PaysTheAdIdCombinedWithTheMaskOnce) {
  auto ticket = d_.Ask<Protocol::IdProxy>("initiate_adv_request", {}, "initiate_adv_response");
  ASSERT_TRUE(ticket);
  const std::int32_t id = ticket->id;
  struct Case {
    const char* what;
    std::int32_t sent;
    bool paid;
  } cases[] = {
      {"the bare ad id", id, false},
      {"another mask", id ^ 0x11111111, false},
      {"the masked ad id", id ^ kMask, true},
      {"the same again", id ^ kMask, false},
  };
  for (const Case& c : cases) {
    const Paid paid = Bonus("finish_adv_request", Multiplier(c.sent));
    EXPECT_EQ(paid.success, c.paid) << c.what;
    if (c.paid) {
      EXPECT_EQ(paid.soft, 350) << "watchedAdRewardSoft";
    }
  }
}

TEST_F(AdBonusTest, FreeMoneyPaysNothingWithoutAMaskSet) {
  auto ticket = d_.Ask<Protocol::IdProxy>("initiate_adv_request", {}, "initiate_adv_response");
  ASSERT_TRUE(ticket);
  // Both forms must fail: the bare id, which a check with no mask to combine would match, and the
  // id combined with a mask this server was not given.
  for (std::int32_t sent : {ticket->id, ticket->id ^ kMask}) EXPECT_FALSE(Bonus("finish_adv_request", Multiplier(sent)).success);
}

TEST_F(AdBonusTest, ACompletedMissionPaysItsAdBonusOnce) {
  auto complete = d_.Ask<Protocol::MissionRewardProxy>(
      "mission_complete_request", WritePayload(Protocol::MissionCompleteProxy(1, 11)), "mission_complete_response");
  ASSERT_TRUE(complete && complete->success);
  const Paid first = Bonus("mission_ad_bonus_request");
  EXPECT_TRUE(first.success);
  EXPECT_EQ(first.soft, 600);  // the mission's adBonus
  EXPECT_EQ(first.hard, 0);
  EXPECT_FALSE(Bonus("mission_ad_bonus_request").success) << "a second video for the same mission";
  // A mission the car may not play yet completes nothing and offers no bonus.
  EXPECT_FALSE(d_.Ask<Protocol::MissionRewardProxy>("mission_complete_request",
                                                    WritePayload(Protocol::MissionCompleteProxy(1, 12)),
                                                    "mission_complete_response")
                   ->success);
  // The first mission's bonus is already taken, so only an offer left behind by the refused
  // completion could pay here.
  EXPECT_FALSE(Bonus("mission_ad_bonus_request").success);
}

TEST_F(AdBonusTest, AFinishedDuelPaysItsMultipliedBonusOnce) {
  ASSERT_TRUE(d_.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                      "enter_queue_response")
                  ->success);
  // Each step waits for the event before it: the client reports ready only once the battle has
  // started and sends a result only once the race has.
  ASSERT_TRUE(d_.WaitFor("battle_start_event"));
  ASSERT_TRUE(d_.Request("ready_to_battle_request", {}, "ready_to_battle_response"));
  ASSERT_TRUE(d_.WaitFor("race_start_event"));
  Protocol::BattleResultProxy result;
  result.dp = 5;  // lost to the bot: the bonus is offered all the same
  result.time = 60.0f;
  ASSERT_TRUE(d_.Request("battle_result_request", WritePayload(result), "battle_result_response"));
  auto raw = d_.WaitFor("battle_reward_event");
  ASSERT_TRUE(raw);
  Protocol::BattleRewardProxy reward(*raw);
  // An ASSERT because the next lines dereference the pointer.
  ASSERT_TRUE(reward.pendingAdReward);
  EXPECT_EQ(reward.pendingAdReward->soft, 300);  // the LeagueDuel mode's adBonusSoft
  EXPECT_EQ(reward.pendingAdReward->hard, 0);
  // These tries must not spend the offer either, as the request with 3 after the loop still has to
  // pay in full.
  for (int outside : {1, 5, 0, -3}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(Bonus("multiplayer_ad_bonus_request", Multiplier(outside)).success);
  }
  const Paid paid = Bonus("multiplayer_ad_bonus_request", Multiplier(3));
  EXPECT_TRUE(paid.success);
  EXPECT_EQ(paid.soft, 600);  // (3 - 1) x 300
  // 4 is not one of the refused multipliers above, so this fails because the offer is spent.
  EXPECT_FALSE(Bonus("multiplayer_ad_bonus_request", Multiplier(4)).success) << "a second video for the same duel";
}

TEST_F(AdBonusTest, AGrindRideResultPaysTheGrindBonusOnceAndAFreeRoamOneNone) {
  // Free roam goes first, while the account has no earlier ride that could have left an offer.
  for (auto mode : {game::BattleModeType::Freeride, game::BattleModeType::Grind}) {
    const bool grind = mode == game::BattleModeType::Grind;
    SCOPED_TRACE(grind ? "grind" : "free roam");
    auto settings = std::make_shared<Protocol::BattleSettingsProxy>(true, mode, "Driver", "", 2, true, 5);
    ASSERT_TRUE(d_.Ask<Protocol::SuccessProxy>("create_custom_battle_request",
                                               WritePayload(Protocol::CreateCustomBattleProxy(1, settings)),
                                               "create_custom_battle_response")
                    ->success);
    ASSERT_TRUE(d_.WaitFor("battle_start_event"));
    ASSERT_TRUE(d_.Request("ready_to_battle_request", {}, "ready_to_battle_response"));
    ASSERT_TRUE(d_.WaitFor("race_start_event"));
    // An empty result is enough: the grind bonus does not depend on points or time driven.
    ASSERT_TRUE(d_.Request("battle_result_request", WritePayload(Protocol::BattleResultProxy{}), "battle_result_response"));
    // Asked straight after the result's answer, without waiting for a reward event, so the offer
    // must exist by then.
    const Paid paid = Bonus("grind_ad_bonus_request");
    EXPECT_EQ(paid.success, grind);
    if (grind) {
      EXPECT_EQ(paid.soft, 500);  // the Grind mode's adBonusSoft and adBonusHard
      EXPECT_EQ(paid.hard, 1);
    }
    EXPECT_FALSE(Bonus("grind_ad_bonus_request").success);
  }
}

}  // namespace
}  // namespace kvserver::test
