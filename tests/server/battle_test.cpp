#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/battle_hall.h"
#include "server/result_checks.h"
#include "server/server_log.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::TypedObject;

class BattleTest : public ServerFixture {};

TypedObject States(int tick) {
  Protocol::CarStateArrayProxy batch;
  batch.a.push_back(std::make_shared<Protocol::CarStateProxy>(tick, BattleHall::BotCarState(tick * 0.05, 10 * tick)));
  return WritePayload(batch);
}

TEST_F(BattleTest, FromTheQueueToTheRewardAgainstABotOrASecondPlayer) {
  struct Case {
    std::string what;
    int humans;
    bool udp;
    int botWaitMs;  // long enough for the second player to queue on a loaded machine
  };
  const Case cases[] = {{"one player meets the bot, states over UDP", 1, true, 100},
                        {"one player meets the bot, states over TCP", 1, false, 100},
                        {"two players race each other", 2, true, 60000}};
  int userNum = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (settings_.botWaitMs != c.botWaitMs) {
      settings_.botWaitMs = c.botWaitMs;
      StopServer();
      StartServer();
    }
    std::vector<std::unique_ptr<Driver>> drivers;
    for (int i = 0; i < c.humans; ++i) {
      drivers.push_back(std::make_unique<Driver>());
      ASSERT_TRUE(drivers.back()->Login(server_->connectionSettings(), "racer-" + std::to_string(userNum++)));
      if (c.udp) {
        ASSERT_TRUE(drivers.back()->InitUdp());
      }
    }
    std::vector<Protocol::MoneyStateProxy> walletBefore;
    for (auto& d : drivers) {
      walletBefore.push_back(*d->State().moneyState);
      auto queued = d->Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                            "enter_queue_response");
      ASSERT_TRUE(queued && queued->success);
    }
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      Driver& d = *drivers[i];
      auto start = d.WaitFor("battle_start_event");
      ASSERT_TRUE(start);
      Protocol::BattleInfoProxy info(*start);
      ASSERT_EQ(info.players.size(), 2u);
      EXPECT_EQ(info.gameMode, game::BattleModeType::LeagueDuel);
      EXPECT_EQ(info.trackId, 5);  // the beginner league's only track
      EXPECT_EQ(info.ticksPerSec, settings_.ticksPerSec);
      int mine = 0;
      for (const auto& p : info.players) mine += p->isYou ? 1 : 0;
      EXPECT_EQ(mine, 1);
      EXPECT_EQ(info.players[i]->isYou, true);
      EXPECT_EQ(info.players[1]->info->name, c.humans == 1 ? "Bot" : "Driver");
      EXPECT_EQ(info.players[i]->car->dictId, 1);
    }
    for (auto& d : drivers) ASSERT_TRUE(d->Request("ready_to_battle_request", {}, "ready_to_battle_response"));
    for (auto& d : drivers) ASSERT_TRUE(d->WaitFor("race_start_event"));
    for (int tick = 0; tick < 3; ++tick)
      for (auto& d : drivers) {
        auto ack = d->Ask<Protocol::IdProxy>("a", States(tick), "b");
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->id, tick);
      }
    // The other car's state comes back in the world states.
    std::vector<int> lastTick(drivers.size(), -1);  // the newest tick each driver was sent
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      bool seen = false;
      for (int n = 0; n < 50 && !seen; ++n) {
        auto world = drivers[i]->WaitFor("d");
        ASSERT_TRUE(world);
        Protocol::WorldStateArrayProxy w(*world);
        ASSERT_EQ(w.a.size(), 1u);
        ASSERT_EQ(w.a[0]->a.size(), 2u);
        lastTick[i] = std::max(lastTick[i], int(w.a[0]->t));
        const auto& other = w.a[0]->a[1 - i];
        seen = !other->netfail;
        if (seen) {
          EXPECT_EQ(other->data->size(), Protocol::CarStateArraySize);
        }
      }
      EXPECT_TRUE(seen);
    }
    // Player 0 beats anything the bot or the other player drives.
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      Protocol::BattleResultProxy result;
      result.dp = i == 0 ? 60'000 : 10;
      result.time = 60.0f;
      ASSERT_TRUE(drivers[i]->Request("battle_result_request", WritePayload(result), "battle_result_response"));
    }
    for (std::size_t i = 0; i < drivers.size(); ++i) {
      auto raw = drivers[i]->WaitFor("battle_reward_event");
      ASSERT_TRUE(raw);
      Protocol::BattleRewardProxy reward(*raw);
      bool winner = i == 0;
      EXPECT_EQ(reward.won, winner);
      EXPECT_EQ(reward.playerResults.size(), 2u);
      EXPECT_EQ(reward.reward->soft, winner ? 200 : 0);  // the beginner league's win money
      EXPECT_EQ(reward.ratingChange, winner ? 30 : -15);
      EXPECT_EQ(reward.allTimeWins, winner ? 1 : 0);
      // The race moves the daily quests: drift points (50 000 complete the step) and wins.
      auto delta = drivers[i]->WaitFor("qdelta_evt");
      ASSERT_TRUE(delta);
      Protocol::QuestStatusArrayProxy moved(*delta);
      auto status = [&](int id) -> const Protocol::QuestStatusProxy* {
        for (const auto& q : moved.qsarray)
          if (q->questDictId->firstId == id) return q.get();
        return nullptr;
      };
      ASSERT_NE(status(1), nullptr);
      EXPECT_EQ(status(1)->completedSteps, winner ? 1 : 0);
      EXPECT_EQ(status(1)->counterValue, winner ? 0 : 10);
      EXPECT_EQ(status(2) != nullptr, winner);
      Protocol::UserStateProxy state = drivers[i]->State();
      EXPECT_EQ(state.moneyState->soft, walletBefore[i].soft + reward.reward->soft);
      EXPECT_EQ(state.moneyState->soft, reward.moneyState->soft);
      EXPECT_EQ(state.allTimeMatches, 1);
      // The last world state the race sends holds no player states and follows the last tick, so
      // the client's race history is completed.
      std::optional<int> closingTick;
      while (auto raw = drivers[i]->WaitFor("d", std::chrono::milliseconds(300))) {
        Protocol::WorldStateArrayProxy w(*raw);
        for (const auto& world : w.a) {
          if (world->a.empty()) {
            closingTick = world->t;
          } else {
            lastTick[i] = std::max(lastTick[i], int(world->t));
          }
        }
      }
      ASSERT_TRUE(closingTick.has_value());
      EXPECT_GE(lastTick[i], 0);
      EXPECT_EQ(*closingTick, lastTick[i] + 1);
    }
  }
}

TEST_F(BattleTest, APlayerLeavingBeforeTheRaceSendsTheOtherBackToTheGarage) {
  settings_.botWaitMs = 60000;
  StopServer();
  StartServer();
  Driver a, b;
  ASSERT_TRUE(a.Login(server_->connectionSettings(), "stayer"));
  ASSERT_TRUE(b.Login(server_->connectionSettings(), "leaver"));
  for (Driver* d : {&a, &b})
    ASSERT_TRUE(d->Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                        "enter_queue_response")->success);
  ASSERT_TRUE(a.WaitFor("battle_start_event"));
  ASSERT_TRUE(b.WaitFor("battle_start_event"));
  b.client().Disconnect();
  auto ev = a.WaitFor("force_garage_event");
  ASSERT_TRUE(ev);
  EXPECT_EQ(Protocol::ErrorProxy(*ev).message, "a player left before the race");
  // Back in the garage, the player may queue again.
  EXPECT_TRUE(a.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                     "enter_queue_response")->success);
}

TEST_F(BattleTest, QueueRefusesCarsTheAccountDoesNotOwnAndLeavingEndsTheWait) {
  Driver d;
  ASSERT_TRUE(d.Login(server_->connectionSettings(), "queuer"));
  auto foreign = d.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(2)),
                                                        "enter_queue_response");
  EXPECT_FALSE(foreign->success);
  settings_.botWaitMs = 60000;
  StopServer();
  StartServer();
  Driver w;
  ASSERT_TRUE(w.Login(server_->connectionSettings(), "queuer"));
  EXPECT_TRUE(w.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                     "enter_queue_response")->success);
  EXPECT_FALSE(w.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                      "enter_queue_response")->success);
  EXPECT_TRUE(w.Ask<Protocol::SuccessProxy>("leave_queue_request", {}, "leave_queue_response")->success);
  EXPECT_FALSE(w.Ask<Protocol::SuccessProxy>("leave_queue_request", {}, "leave_queue_response")->success);
}

}  // namespace
}  // namespace kvserver::test

namespace kvserver::test {
namespace {

// A player whose connection drops during the race logs in again: asking to go on, it gets the race's
// ticks on its new session and its reward; asking not to, or too late, it has left the race.
TEST_F(BattleTest, APlayerWhoReconnectsDuringTheRaceGoesOnWithItWhenItAsks) {
  struct Case {
    std::string what;
    bool asks;
    int graceMs;
    bool continues;
  };
  const Case cases[] = {{"asks in time", true, 20'000, true},
                        {"asks not to", false, 20'000, false},
                        {"asks too late", true, 1, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.reconnectGraceMs = c.graceMs;
    StopServer();
    StartServer();
    const std::string login = "reconnecter-" + std::to_string(n++);
    auto first = std::make_unique<Driver>();
    ASSERT_TRUE(first->Login(server_->connectionSettings(), login));
    ASSERT_TRUE(first->Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                            "enter_queue_response")->success);
    ASSERT_TRUE(first->WaitFor("battle_start_event"));
    ASSERT_TRUE(first->Request("ready_to_battle_request", {}, "ready_to_battle_response"));
    ASSERT_TRUE(first->WaitFor("race_start_event"));
    ASSERT_TRUE(first->WaitFor("d"));
    first->client().Disconnect();
    first.reset();
    if (c.graceMs < 100) std::this_thread::sleep_for(std::chrono::milliseconds(100));

    Driver again;
    ASSERT_TRUE(again.Login(server_->connectionSettings(), login));
    auto answer = again.Ask<Protocol::CanContinueBattleProxy>(
        "client_initialized_request", WritePayload(Protocol::CanContinueBattleProxy(c.asks)), "client_initialized_response");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->canContinueBattle, c.continues);
    if (!c.continues) {
      EXPECT_EQ(again.CountFor("d", std::chrono::milliseconds(300)), 0);
      // Out of the race, the player may queue again.
      EXPECT_TRUE(again.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                             "enter_queue_response")->success);
      continue;
    }
    ASSERT_TRUE(again.WaitFor("d"));
    auto ack = again.Ask<Protocol::IdProxy>("a", States(40), "b");
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->id, 40);
    Protocol::BattleResultProxy result;
    result.dp = 60'000;
    result.time = 60.0f;
    ASSERT_TRUE(again.Request("battle_result_request", WritePayload(result), "battle_result_response"));
    auto reward = again.WaitFor("battle_reward_event");
    ASSERT_TRUE(reward);
    EXPECT_TRUE(Protocol::BattleRewardProxy(*reward).won);
    EXPECT_EQ(again.State().allTimeMatches, 1);
  }
}

}  // namespace
}  // namespace kvserver::test

namespace kvserver::test {
namespace {

// Results are held to what the car could have driven in the time the race ran on the server: an
// implausible one counts as no points, its answer says why, and the server logs it.
TEST_F(BattleTest, ImplausibleResultsAreRefusedWithAReasonAndLogged) {
  settings_.resultSlackS = 2.0;
  StopServer();
  StartServer();
  std::vector<std::string> lines;
  std::mutex linesMutex;
  SetLogSink([&](const std::string& l) {
    std::lock_guard lock(linesMutex);
    lines.push_back(l);
  });
  struct Case {
    std::string what;
    Protocol::BattleResultProxy result;
    std::string why;  // the start of the refusal; empty: accepted
  };
  auto result = [](std::int32_t dp, std::int32_t driftS, std::int32_t meters, std::int32_t laps) {
    Protocol::BattleResultProxy r;
    r.dp = dp;
    r.driftTimeSec = driftS;
    r.rodeDistanceMeters = meters;
    r.lapsRidden = laps;
    r.time = 1.0f;
    return r;
  };
  const Case cases[] = {
      {"ten million points at once", result(10'000'000, 0, 0, 0), "drift points 10000000 above the"},
      {"points a second's drifting can give", result(500, 1, 20, 0), ""},
      {"more drifting than racing", result(100, 500, 20, 0), "drift time 500 s longer"},
      {"faster than any car", result(100, 1, 50'000, 0), "distance 50000 m beyond top speed"},
      // The duel track has no time-attack time: its lap's length along the racing line decides.
      {"a lap quicker than top speed on the duel track", result(100, 1, 20, 1), "1 laps cannot be driven in"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d;
    ASSERT_TRUE(d.Login(server_->connectionSettings(), "claimer-" + std::to_string(n++)));
    ASSERT_TRUE(d.Ask<Protocol::EnterQueueResultProxy>("enter_queue_request", WritePayload(Protocol::EnterQueueProxy(1)),
                                                       "enter_queue_response")->success);
    ASSERT_TRUE(d.WaitFor("battle_start_event"));
    ASSERT_TRUE(d.Request("ready_to_battle_request", {}, "ready_to_battle_response"));
    ASSERT_TRUE(d.WaitFor("race_start_event"));
    auto answer = d.Request("battle_result_request", WritePayload(c.result), "battle_result_response");
    ASSERT_TRUE(answer);
    const auto* error = answer->TryGetString("error");
    const std::string why = error && *error ? **error : "";
    EXPECT_TRUE(why.starts_with(c.why)) << why;
    EXPECT_EQ(why.empty(), c.why.empty()) << why;
    auto raw = d.WaitFor("battle_reward_event");
    ASSERT_TRUE(raw);
    Protocol::BattleRewardProxy reward(*raw);
    EXPECT_EQ(reward.playerResults[0]->dp, c.why.empty() ? c.result.dp : 0);
  }
  SetLogSink(nullptr);
  std::lock_guard lock(linesMutex);
  int refused = 0;
  for (const auto& l : lines) refused += l.find("event=result_refused") != std::string::npos ? 1 : 0;
  EXPECT_EQ(refused, 4);
}

TEST(ResultChecks, TheMostPointsASecondFollowTheScoringAndTheCar) {
  game::DB db;
  std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json");
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_TRUE(db.FinishLoadDictionaries(text.str()));
  // 10 points a second, x2 at speed, x1.5 at the best angle, a combo of x6 with room for zones (x3).
  EXPECT_NEAR(MaxDriftPointsPerSecond(db, 1, 1), 10 * 2 * 1.5 * 6 * 3, 1e-3);
  // A better car scores more, and more again at a higher level (its level bonus percents).
  EXPECT_GT(MaxDriftPointsPerSecond(db, 6, 1), MaxDriftPointsPerSecond(db, 1, 1));
  EXPECT_GT(MaxDriftPointsPerSecond(db, 6, 5), MaxDriftPointsPerSecond(db, 6, 1));
  // An unknown car is held to the best car there is.
  EXPECT_GE(MaxDriftPointsPerSecond(db, 9999, 1), MaxDriftPointsPerSecond(db, 6, 5));
  EXPECT_GT(MaxDriftPointsPerSecond(db, 9999, 1), MaxDriftPointsPerSecond(db, 1, 1));
}

// The shortest lap: half the gold time-attack time a lap when the track has one, else the lap's
// length along its racing line at the top speed (100 m/s); unchecked when neither is known.
TEST(ResultChecks, LapsAreHeldToTheGoldTimeOrTheLapsLengthAtTopSpeed) {
  game::DB db;
  std::ifstream in(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Dictionary" / "dictionaries_korvessa.json");
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_TRUE(db.FinishLoadDictionaries(text.str()));
  struct Case {
    const char* what;
    std::int32_t track;
    double lapMeters, raceSeconds;
    std::int32_t laps;
    const char* why;
  };
  // Track 1: three laps, 75 s gold (12.5 s a lap); track 5, the beginner league's: no time-attack time.
  const Case cases[] = {
      {"gold time: two laps in 30 s", 1, 0, 30.0, 2, ""},
      {"gold time: two laps in 20 s", 1, 0, 20.0, 2, "2 laps cannot be driven in 22 s"},
      {"gold time wins over the length", 1, 5000, 30.0, 2, ""},
      {"no gold time: 800 m laps, three in 22 s", 5, 800, 22.0, 3, ""},
      {"no gold time: 800 m laps, three in 20 s", 5, 800, 20.0, 3, "3 laps cannot be driven in 22 s"},
      {"no gold time, no length: not checked", 5, 0, 1.0, 50, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Protocol::BattleResultProxy r;
    r.lapsRidden = c.laps;
    EXPECT_EQ(ImplausibleResult(db, r, 1, 1, c.track, c.raceSeconds, {}, c.lapMeters), c.why);
  }
  EXPECT_NEAR(ShortestLapSeconds(db, 1), 12.5, 1e-9);
  EXPECT_NEAR(ShortestLapSeconds(db, 5, 800), 8.0, 1e-9);
  EXPECT_EQ(ShortestLapSeconds(db, 5), 0.0);
}

}  // namespace
}  // namespace kvserver::test
