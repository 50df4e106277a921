#pragma once
// Every player's car states of a battle in the tick-exact network mode, tick by tick, and the tick up
// to which every world state from tick 0 on is held.
//
// World states are taken strictly in tick order: a batch is sorted by tick and a state is stored only
// when its tick is the next one after the consistent tick; older ones, duplicates and those after a
// gap are skipped (the server sends them again). A world state without player states closes the
// history (`isCompleted`) and does not advance the tick. Ticks at or beyond `maxTicks` are not
// stored, but the consistent tick still advances over them. The history only grows.
//
// Units: ticks of the battle's tick rate. One thread (the network update of the ride).
#include <memory>
#include <vector>

#include "game/online/battle/car_state_data.h"
#include "game/online/protocol/protocol.h"

namespace game {

class RaceHistory {
 public:
  /// The states of one player: `maxTicks` slots, empty until filled.
  class PlayerRaceHistory {
   public:
    explicit PlayerRaceHistory(int maxTicks);
    /// The slot of that tick; none when empty or outside 0 .. maxTicks - 1.
    std::shared_ptr<const CarStateData> GetStateFromTick(int tick) const;
    void SetState(int tick, std::shared_ptr<const CarStateData> state);

   private:
    std::vector<std::shared_ptr<const CarStateData>> perTickStates;
  };

  /// Negative counts are taken as 0.
  RaceHistory(int playersCount, int maxTicks);

  /// Sorts the batch by tick (in place) and stores what follows the consistent tick; returns the
  /// consistent tick. Throws Protocol::PayloadError for a player state without usable bytes (the
  /// states of the batch before it stay stored; the rest is not).
  int AddStates(Protocol::WorldStateArrayProxy& batch);
  /// The stored state; none outside the players, below 0, past the consistent tick or maxTicks, or
  /// when the server sent none for that player at that tick.
  std::shared_ptr<const CarStateData> GetStateFor(int playerNum, int tick) const;

  bool isCompleted() const { return m_isCompleted; }
  int hasDataForTicks() const { return m_lastConsistentTick; }
  int playersCount() const { return int(playersHistory.size()); }
  int maxTicks() const { return m_maxTicks; }

 private:
  bool m_isCompleted = false;
  std::vector<PlayerRaceHistory> playersHistory;
  int m_maxTicks = 0;
  int m_lastConsistentTick = -1;
};

}  // namespace game
