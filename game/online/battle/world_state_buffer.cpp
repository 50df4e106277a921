/*
 * Turns received batches into per-tick states and keeps them in a sorted vector, where TryPut
 * guards what enters and Pop moves the tick limit that later offers must exceed.
 */
#include "game/online/battle/world_state_buffer.h"

#include <algorithm>

namespace game {

WorldStateBuffer::WorldStateBuffer(int capacity) : m_size(std::max(0, capacity)) {
  m_buffer.reserve(std::size_t(m_size) * 2);
}

void WorldStateBuffer::Put(const Protocol::WorldStateArrayProxy& batch) {
  for (const auto& world : batch.a) {
    if (!world) continue;
    WorldState state;
    state.tick = world->t;
    for (const auto& player : world->a) {
      if (!player) continue;
      // If a player number occurs twice in one world state, the later entry wins.
      state.playersState.insert_or_assign(player->pNum, CarStateData(*player));
    }
    TryPut(std::move(state));
  }
}

bool WorldStateBuffer::TryPut(WorldState state) {
  if (state.tick <= m_lastPoppedTick) return false;
  auto at = std::find_if(m_buffer.begin(), m_buffer.end(), [&](const WorldState& s) { return s.tick >= state.tick; });
  if (at != m_buffer.end() && at->tick == state.tick) return false;
  m_buffer.insert(at, std::move(state));
  // With capacity 3 and ticks 5, 7, 8 held, adding 6 drops 5 and leaves 6, 7, 8. Dropping does not
  // touch the last popped tick; only Pop does.
  if (int(m_buffer.size()) > m_size) m_buffer.erase(m_buffer.begin());
  return true;
}

std::optional<WorldStateBuffer::WorldState> WorldStateBuffer::Pop() {
  if (m_buffer.empty()) return std::nullopt;
  WorldState oldest = std::move(m_buffer.front());
  m_buffer.erase(m_buffer.begin());
  m_lastPoppedTick = oldest.tick;
  return oldest;
}

std::vector<int> WorldStateBuffer::ticks() const {
  std::vector<int> out;
  out.reserve(m_buffer.size());
  for (const WorldState& s : m_buffer) out.push_back(s.tick);
  return out;
}

}  // namespace game
