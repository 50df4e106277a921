#pragma once
// `WorldStateBuffer`: the jitter buffer of the realtime network mode. It holds the newest world states
// of a battle, sorted by tick (oldest first), at most `capacity` of them, and hands them out one at a
// time, oldest first.
//
// A state is dropped when one of the same tick is already held or when its tick is not above the tick
// of the last state handed out; otherwise it is inserted in tick order, and when more than `capacity`
// states are then held the oldest goes (which may be the one just inserted). So stale and duplicate
// states never reach the cars, and a gap is simply skipped.
//
// Units: battle ticks. Plain value type; one thread (the network update of the ride).
#include <map>
#include <optional>
#include <vector>

#include "game/online/battle/car_state_data.h"
#include "game/online/protocol/protocol.h"

namespace game {

class WorldStateBuffer {
 public:
  /// Every player's state at one tick.
  struct WorldState {
    int tick = 0;
    /// playerNum -> that player's state.
    std::map<int, CarStateData> playersState;
  };

  /// Negative capacities are taken as 0 (nothing is ever held).
  explicit WorldStateBuffer(int capacity);

  /// Each world state of the batch, in the order received, is made into a WorldState and offered to
  /// TryPut. Throws Protocol::PayloadError for a player state without usable bytes (the states of
  /// the batch before it stay put; the rest are not).
  void Put(const Protocol::WorldStateArrayProxy& batch);
  /// Offers one state (see the file comment); true when it was inserted (it may have been removed
  /// again as the oldest).
  bool TryPut(WorldState state);
  /// Takes the oldest state out; none when empty.
  std::optional<WorldState> Pop();
  /// The number of states held.
  int Reserve() const { return int(m_buffer.size()); }

  int capacity() const { return m_size; }
  int lastPoppedTick() const { return m_lastPoppedTick; }
  /// The ticks held, oldest first.
  std::vector<int> ticks() const;

 private:
  int m_size;
  int m_lastPoppedTick = -1;
  std::vector<WorldState> m_buffer;
};

}  // namespace game
