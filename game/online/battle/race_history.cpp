/*
 * Stores car states by player and tick and answers lookups on them. m_lastConsistentTick ties the
 * two sides together: AddStates moves it forward and GetStateFor refuses ticks past it, so a tick
 * that is only partly stored cannot be read.
 */
#include "game/online/battle/race_history.h"

#include <algorithm>

namespace game {

RaceHistory::PlayerRaceHistory::PlayerRaceHistory(int maxTicks) : perTickStates(std::size_t(std::max(0, maxTicks))) {}

std::shared_ptr<const CarStateData> RaceHistory::PlayerRaceHistory::GetStateFromTick(int tick) const {
  if (tick < 0 || std::size_t(tick) >= perTickStates.size()) return nullptr;
  return perTickStates[std::size_t(tick)];
}

void RaceHistory::PlayerRaceHistory::SetState(int tick, std::shared_ptr<const CarStateData> state) {
  if (tick < 0 || std::size_t(tick) >= perTickStates.size()) return;
  perTickStates[std::size_t(tick)] = std::move(state);
}

RaceHistory::RaceHistory(int playersCount, int maxTicks) : m_maxTicks(std::max(0, maxTicks)) {
  playersHistory.reserve(std::size_t(std::max(0, playersCount)));
  for (int i = 0; i < playersCount; ++i) playersHistory.emplace_back(m_maxTicks);
}

int RaceHistory::AddStates(Protocol::WorldStateArrayProxy& batch) {
  auto& list = batch.a;
  std::stable_sort(list.begin(), list.end(), [](const auto& l, const auto& r) {
    const int lt = l ? l->t : -1, rt = r ? r->t : -1;
    return lt < rt;
  });
  for (const auto& world : list) {
    // With tick 4 held, a batch of 5, 6, 6, 8 stores 5 and the first 6 and skips the rest.
    if (!world || world->t != m_lastConsistentTick + 1) continue;
    const int t = world->t;
    bool any = false;
    for (const auto& player : world->a) {
      if (!player) continue;
      any = true;
      // An entry with an unusable player number or tick has already counted as content, so the
      // tick advances without storing it.
      if (player->pNum < 0 || player->pNum >= playersCount() || t < 0 || t >= m_maxTicks) continue;
      playersHistory[std::size_t(player->pNum)].SetState(t, std::make_shared<const CarStateData>(*player));
    }
    if (any) {
      // Moved only after the whole player list went through: if one state throws, the tick stays
      // open and a resent copy is taken in full.
      ++m_lastConsistentTick;
    } else {
      m_isCompleted = true;
    }
  }
  return m_lastConsistentTick;
}

std::shared_ptr<const CarStateData> RaceHistory::GetStateFor(int playerNum, int tick) const {
  if (playerNum < 0 || playerNum >= playersCount()) return nullptr;
  if (tick < 0 || tick > m_lastConsistentTick || tick >= m_maxTicks) return nullptr;
  return playersHistory[std::size_t(playerNum)].GetStateFromTick(tick);
}

}  // namespace game
