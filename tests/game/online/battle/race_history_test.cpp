#include "game/online/battle/race_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

using WorldStates = Protocol::WorldStateArrayProxy;

/// A car state whose drift points name its tick and player, so a stored slot shows where it came from.
std::shared_ptr<Protocol::PlayerStateProxy> Player(int pNum, int tick) {
  CarStateData s;
  s.driftPoints = tick * 100 + pNum;
  return std::make_shared<Protocol::PlayerStateProxy>(pNum, 0, false, s.Serialize());
}

/// A world state of tick `t` with states for the given players.
std::shared_ptr<Protocol::WorldStateProxy> World(int t, std::vector<int> players) {
  Protocol::ProxyList<Protocol::PlayerStateProxy> list;
  for (int p : players) list.push_back(Player(p, t));
  return std::make_shared<Protocol::WorldStateProxy>(t, std::move(list));
}

WorldStates Batch(std::vector<std::shared_ptr<Protocol::WorldStateProxy>> worlds) {
  WorldStates b;
  b.a = std::move(worlds);
  return b;
}

int Points(const RaceHistory& h, int player, int tick) {
  auto s = h.GetStateFor(player, tick);
  return s ? s->driftPoints : -1;
}

TEST(RaceHistoryTest, TakesTicksOnlyInOrderWithoutGaps) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> batches;  // ticks of each batch, in arrival order
    std::vector<int> returns;
  } cases[] = {
      {"out of order", {{2, 0, 1}}, {2}},
      {"gap then filled", {{0, 1, 3}, {2, 3}}, {1, 3}},
      {"duplicates", {{0, 0, 1, 1}, {1, 2}}, {1, 2}},
      {"starts late", {{1, 2}, {0}}, {-1, 0}},
      {"nothing", {{}}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceHistory h(2, 100);
    for (std::size_t i = 0; i < c.batches.size(); ++i) {
      std::vector<std::shared_ptr<Protocol::WorldStateProxy>> worlds;
      for (int t : c.batches[i]) worlds.push_back(World(t, {0, 1}));
      WorldStates b = Batch(std::move(worlds));
      EXPECT_EQ(h.AddStates(b), c.returns[i]);
    }
    EXPECT_EQ(h.hasDataForTicks(), c.returns.back());
    EXPECT_FALSE(h.isCompleted());
    for (int t = 0; t <= h.hasDataForTicks(); ++t) {
      EXPECT_EQ(Points(h, 0, t), t * 100);
      EXPECT_EQ(Points(h, 1, t), t * 100 + 1);
    }
    // A tick seen but skipped is not handed out.
    EXPECT_EQ(h.GetStateFor(0, h.hasDataForTicks() + 1), nullptr);
  }
}

TEST(RaceHistoryTest, AnEmptyWorldStateCompletesWithoutAdvancing) {
  RaceHistory h(2, 100);
  WorldStates b = Batch({World(0, {0, 1}), World(1, {})});
  EXPECT_EQ(h.AddStates(b), 0);
  EXPECT_TRUE(h.isCompleted());
  WorldStates more = Batch({World(1, {0})});
  EXPECT_EQ(h.AddStates(more), 1);
  EXPECT_TRUE(h.isCompleted());  // never cleared
}

TEST(RaceHistoryTest, PlayersAndTicksOutsideTheRangeAreNotStored) {
  RaceHistory h(2, 2);
  // Player 5 and -1 are ignored; player 1 sent nothing at tick 1; tick 2 is past maxTicks but counts.
  WorldStates b = Batch({World(0, {0, 1, 5}), World(1, {0, -1}), World(2, {0, 1})});
  EXPECT_EQ(h.AddStates(b), 2);
  EXPECT_EQ(Points(h, 0, 1), 100);
  EXPECT_EQ(h.GetStateFor(1, 1), nullptr);
  EXPECT_EQ(h.GetStateFor(0, 2), nullptr);
  EXPECT_EQ(h.GetStateFor(2, 0), nullptr);
  EXPECT_EQ(h.GetStateFor(-1, 0), nullptr);
  EXPECT_EQ(h.GetStateFor(0, -1), nullptr);
}

TEST(RaceHistoryTest, AShortStateStopsTheBatchWhereItIs) {
  RaceHistory h(1, 10);
  auto bad = std::make_shared<Protocol::WorldStateProxy>(
      1, Protocol::ProxyList<Protocol::PlayerStateProxy>{
             std::make_shared<Protocol::PlayerStateProxy>(0, 0, false, eng::net::Bytes(20))});
  WorldStates b = Batch({World(0, {0}), bad, World(2, {0})});
  EXPECT_THROW(h.AddStates(b), Protocol::PayloadError);
  EXPECT_EQ(h.hasDataForTicks(), 0);
  EXPECT_EQ(h.GetStateFor(0, 1), nullptr);
  // A net-failed state carries no bytes and is stored as such.
  auto failed = std::make_shared<Protocol::WorldStateProxy>(
      1, Protocol::ProxyList<Protocol::PlayerStateProxy>{
             std::make_shared<Protocol::PlayerStateProxy>(0, 9, true, std::nullopt)});
  WorldStates again = Batch({failed});
  EXPECT_EQ(h.AddStates(again), 1);
  ASSERT_NE(h.GetStateFor(0, 1), nullptr);
  EXPECT_TRUE(h.GetStateFor(0, 1)->isNetFail);
}

}  // namespace
}  // namespace game
