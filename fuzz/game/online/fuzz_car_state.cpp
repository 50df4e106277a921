// Fuzzes the car-state decoder and the race history over it. The whole input is first read as one
// binary car state: fewer than 57 bytes must be refused with Protocol::PayloadError, otherwise the
// state must write back its first 57 bytes exactly. Then the input is cut into world states for a
// race history of 4 players and 16 ticks: per player state a header byte (low 4 bits the tick, next 3
// the player number minus 2, high bit net-fail), a length byte and that many data bytes; a tick byte
// of 0xFF ends a world state. The history must refuse short data with PayloadError only, and what it
// hands out must lie within its consistent tick.
//
// Seeds in fuzz/corpus/car_state/: a serialized state, a short one, a history of three ticks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/online/battle/car_state_data.h"
#include "game/online/battle/race_history.h"

namespace {

using game::CarStateData;
using game::Protocol;

void DecodeOne(std::span<const std::uint8_t> in) {
  try {
    const CarStateData s(in);
    if (in.size() < Protocol::CarStateArraySize) std::abort();
    const eng::net::Bytes out = s.Serialize();
    if (out.size() != Protocol::CarStateArraySize || !std::equal(out.begin(), out.end(), in.begin())) std::abort();
  } catch (const Protocol::PayloadError&) {
    if (in.size() >= Protocol::CarStateArraySize) std::abort();
  }
}

void FeedHistory(std::span<const std::uint8_t> in) {
  game::RaceHistory history(4, 16);
  Protocol::WorldStateArrayProxy batch;
  auto world = std::make_shared<Protocol::WorldStateProxy>();
  std::size_t at = 0;
  while (at < in.size()) {
    const std::uint8_t head = in[at++];
    if (head == 0xFF) {
      batch.a.push_back(world);
      world = std::make_shared<Protocol::WorldStateProxy>();
      continue;
    }
    world->t = head & 0x0F;
    const std::size_t len = at < in.size() ? in[at++] : 0;
    const std::size_t take = std::min(len, in.size() - at);
    auto player = std::make_shared<Protocol::PlayerStateProxy>();
    player->pNum = int((head >> 4) & 0x07) - 2;
    player->netfail = (head & 0x80) != 0;
    if (len != 0) player->data = eng::net::Bytes(in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at + take));
    at += take;
    world->a.push_back(player);
  }
  batch.a.push_back(world);
  try {
    const int consistent = history.AddStates(batch);
    if (consistent != history.hasDataForTicks() || consistent < -1 || consistent > 16) std::abort();
  } catch (const Protocol::PayloadError&) {
  }
  for (int p = -1; p <= 4; ++p) {
    for (int t = -1; t <= 17; ++t) {
      if (history.GetStateFor(p, t) && (p < 0 || p >= 4 || t < 0 || t > history.hasDataForTicks())) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  DecodeOne(in);
  FeedHistory(in);
  return 0;
}
