// Encoding and decoding of a battle world state (8 players, each with a 57-byte car state and a few
// numbers) with the typed-object codec, against msgpack on the same logical data.
//
//   build/bench/engine/net/bench_net_codec --benchmark_filter=Ratio
//
// The "Ratio" cases time both codecs alternately in this process and print our cost as a multiple
// of msgpack's (median of 11 rounds).
//
// "Build" cases include making the typed object from the game's records (what a payload's write
// does); "Read" cases include reading every field back out by key.
//
// "FrameReader_ValuesPerFrame" reads one frame of that many values through a frame reader:
//
//   build/bench/engine/net/bench_net_codec --benchmark_filter=FrameReader
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <msgpack.hpp>
#include <string_view>
#include <vector>

#include "engine/net/codec.h"
#include "engine/net/frame.h"
#include "bench/peer_ratio.h"

namespace {

using eng::net::Bytes;
using eng::net::TypedArray;
using eng::net::TypedObject;

constexpr int kPlayers = 8;
constexpr std::size_t kCarStateBytes = 57;

struct PlayerState {
  std::int32_t id;
  std::array<std::uint8_t, kCarStateBytes> carState;
  std::int32_t driftPoints;
  float combo;
  std::int32_t lap;
  float lapTime;  // s
};

struct WorldState {
  std::int64_t tick;
  std::array<PlayerState, kPlayers> players;
};

// Fixed formulas, no random numbers, so both codecs and each run get identical data.
WorldState MakeWorld() {
  WorldState w{};
  // Too large for 32 bits, so the tick needs the 64-bit calls in both codecs.
  w.tick = 638412345678901234LL;
  for (int p = 0; p < kPlayers; ++p) {
    PlayerState& s = w.players[static_cast<std::size_t>(p)];
    s.id = 100000 + p * 7919;
    // The cast keeps the low 8 bits: for player 0, i = 9 gives 279, stored as 23.
    for (std::size_t i = 0; i < kCarStateBytes; ++i) s.carState[i] = static_cast<std::uint8_t>(i * 31 + static_cast<std::size_t>(p));
    s.driftPoints = 12345 * (p + 1);
    s.combo = 1.5f + static_cast<float>(p) * 0.25f;
    s.lap = p % 3;
    s.lapTime = 42.125f + static_cast<float>(p);
  }
  return w;
}

// Builds the tree that the codec encodes. The keys and value types here must agree with FromTyped,
// and the keys match those in PackMsgpack so that both formats carry the same names.
TypedObject ToTyped(const WorldState& w) {
  TypedArray players;
  players.Reserve(kPlayers);
  for (const PlayerState& s : w.players) {
    TypedObject o;
    // The car state is copied into a new Bytes for each player, a cost that the "Build" cases
    // include.
    o.PutInt("id", s.id)
        .PutBytes("s", Bytes(s.carState.begin(), s.carState.end()))
        .PutInt("dp", s.driftPoints)
        .PutFloat("m", s.combo)
        .PutInt("lap", s.lap)
        .PutFloat("lt", s.lapTime);
    players.Add(std::move(o));
  }
  TypedObject world;
  world.PutLong("tick", w.tick).PutArray("players", std::move(players));
  return world;
}

// The reverse of ToTyped, looking each field up by key.
WorldState FromTyped(const TypedObject& o) {
  WorldState w{};
  w.tick = o.GetLong("tick");
  const TypedArray& players = o.GetArray("players");
  // Stops at the shorter of the received list and kPlayers. Extra players are ignored, and absent
  // ones keep the zeros from w{}.
  for (std::size_t p = 0; p < players.size() && p < kPlayers; ++p) {
    const TypedObject& e = players.At(p);
    PlayerState& s = w.players[p];
    s.id = e.GetInt("id");
    // A car state of another length is not copied, so the fixed array can't be overrun and stays
    // zero.
    if (const auto& b = e.GetBytes("s"); b && b->size() == kCarStateBytes)
      std::copy(b->begin(), b->end(), s.carState.begin());
    s.driftPoints = e.GetInt("dp");
    s.combo = e.GetFloat("m");
    s.lap = e.GetInt("lap");
    s.lapTime = e.GetFloat("lt");
  }
  return w;
}

// Appends to buf without clearing it; callers that reuse the buffer clear it first.
void PackMsgpack(const WorldState& w, msgpack::sbuffer& buf) {
  msgpack::packer<msgpack::sbuffer> pk(buf);
  // msgpack writes the number of pairs ahead of them, so this 2, and the 6 for each player below,
  // must change when a key is added or removed.
  pk.pack_map(2);
  pk.pack(std::string_view("tick"));
  pk.pack_int64(w.tick);
  pk.pack(std::string_view("players"));
  pk.pack_array(kPlayers);
  for (const PlayerState& s : w.players) {
    pk.pack_map(6);
    pk.pack(std::string_view("id"));
    // pack_int32 picks the shortest encoding for the value, so a lap of 2 takes one byte while an
    // id of 100000 takes five.
    pk.pack_int32(s.id);
    pk.pack(std::string_view("s"));
    // Writes the length header; exactly that many body bytes have to follow, or the rest of the
    // message would be misread.
    pk.pack_bin(kCarStateBytes);
    pk.pack_bin_body(reinterpret_cast<const char*>(s.carState.data()), kCarStateBytes);
    pk.pack(std::string_view("dp"));
    pk.pack_int32(s.driftPoints);
    pk.pack(std::string_view("m"));
    pk.pack_float(s.combo);
    pk.pack(std::string_view("lap"));
    pk.pack_int32(s.lap);
    pk.pack(std::string_view("lt"));
    pk.pack_float(s.lapTime);
  }
}

// Reads the unions directly without checking their types, so it expects data laid out as
// PackMsgpack writes it: a root map with string keys and an array of player maps.
WorldState UnpackMsgpack(const char* data, std::size_t size) {
  WorldState w{};
  // The handle owns the memory behind the object tree, so it has to outlive root and the string
  // views taken from it.
  msgpack::object_handle oh = msgpack::unpack(data, size);
  const msgpack::object& root = oh.get();
  for (const auto& kv : root.via.map) {
    const std::string_view key(kv.key.via.str.ptr, kv.key.via.str.size);
    if (key == "tick") {
      w.tick = kv.val.as<std::int64_t>();
    } else if (key == "players") {
      const auto& arr = kv.val.via.array;
      // Same bound as in FromTyped: players past the eighth are dropped.
      for (std::uint32_t p = 0; p < arr.size && p < kPlayers; ++p) {
        PlayerState& s = w.players[p];
        for (const auto& f : arr.ptr[p].via.map) {
          const std::string_view k(f.key.via.str.ptr, f.key.via.str.size);
          // Keys are compared one by one, so their order in the message doesn't matter, and an
          // unknown key is skipped.
          if (k == "id") s.id = f.val.as<std::int32_t>();
          else if (k == "s" && f.val.via.bin.size == kCarStateBytes)
            std::copy(f.val.via.bin.ptr, f.val.via.bin.ptr + kCarStateBytes, s.carState.begin());
          else if (k == "dp") s.driftPoints = f.val.as<std::int32_t>();
          else if (k == "m") s.combo = f.val.as<float>();
          else if (k == "lap") s.lap = f.val.as<std::int32_t>();
          else if (k == "lt") s.lapTime = f.val.as<float>();
        }
      }
    }
  }
  return w;
}

// The tree is built once before the loop, so this times encoding alone; BM_Typed_BuildAndEncode
// adds the cost of ToTyped.
void BM_Typed_Encode(benchmark::State& state) {
  const TypedObject world = ToTyped(MakeWorld());
  Bytes out;
  for (auto _ : state) {
    // Empties the output so that each pass holds one message. The last one is still there after
    // the loop, for the bytes counter.
    out.clear();
    eng::net::ByteWriter w(out);
    eng::net::EncodeObject(world, w);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void BM_Typed_BuildAndEncode(benchmark::State& state) {
  const WorldState world = MakeWorld();
  Bytes out;
  for (auto _ : state) {
    out.clear();
    eng::net::ByteWriter w(out);
    eng::net::EncodeObject(ToTyped(world), w);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// Stops at the decoded tree, like BM_Msgpack_Decode. Destroying the tree at the end of each pass
// is timed as well.
void BM_Typed_Decode(benchmark::State& state) {
  const Bytes wire = eng::net::EncodeObject(ToTyped(MakeWorld()));
  for (auto _ : state) {
    TypedObject o = eng::net::DecodeObject(wire);
    benchmark::DoNotOptimize(&o);
  }
  state.counters["bytes"] = static_cast<double>(wire.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}

// Adds reading the fields back into a WorldState, so its counterpart is BM_Msgpack_DecodeAndRead.
void BM_Typed_DecodeAndRead(benchmark::State& state) {
  const Bytes wire = eng::net::EncodeObject(ToTyped(MakeWorld()));
  for (auto _ : state) {
    WorldState w = FromTyped(eng::net::DecodeObject(wire));
    benchmark::DoNotOptimize(&w);
  }
  state.counters["bytes"] = static_cast<double>(wire.size());
}

void BM_Typed_RoundTripFrame(benchmark::State& state) {
  // What one world-state message costs end to end: records → frame → records.
  const WorldState world = MakeWorld();
  // Kept outside the loop because the frame itself is gone once a pass ends.
  std::size_t size = 0;
  for (auto _ : state) {
    const Bytes frame = eng::net::EncodeExtensionFrame(eng::net::FrameType::ExtensionResponse, "w", ToTyped(world));
    eng::net::FrameReader reader;
    reader.Append(frame);
    auto f = reader.Next();
    // std::get throws if the frame holds another type, so this must agree with the FrameType used
    // for encoding above.
    WorldState back = FromTyped(std::get<eng::net::ExtensionResponseFrame>(*f).params);
    benchmark::DoNotOptimize(&back);
    size = frame.size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}

// One request frame from a client holding `range(0)` values (an array of empty objects, the most
// values a frame's bytes can hold), read through a frame reader whose value cap is just above it:
// what the largest frame a server lets through costs the thread that reads it.
void BM_FrameReader_ValuesPerFrame(benchmark::State& state) {
  const std::size_t values = std::size_t(state.range(0));
  TypedArray items;
  // Adds one item fewer than values, since the array counts as a value itself: 16384 gives 16383
  // empty objects. Writing i + 1 also avoids the unsigned wrap that values - 1 would have at zero.
  for (std::size_t i = 0; i + 1 < values; ++i) items.AddEmpty();
  TypedObject params;
  params.PutArray("items", std::move(items));
  eng::net::FrameLimits limits;
  // The small margin leaves room for what surrounds the items; the same limits go to both the
  // encoder and the reader.
  limits.values.maxValues = values + 8;
  const Bytes frame = eng::net::EncodeExtensionFrame(eng::net::FrameType::Extension, "r", params, limits);
  for (auto _ : state) {
    // A new reader for each pass, so its setup is part of the measured cost.
    eng::net::FrameReader reader(limits);
    reader.Append(frame);
    auto f = reader.Next();
    benchmark::DoNotOptimize(&f);
  }
  state.counters["bytes"] = static_cast<double>(frame.size());
}

void BM_Msgpack_Encode(benchmark::State& state) {
  const WorldState world = MakeWorld();
  msgpack::sbuffer buf;
  for (auto _ : state) {
    // Without this the buffer would gather one more message on each pass, because PackMsgpack
    // appends.
    buf.clear();
    PackMsgpack(world, buf);
    benchmark::DoNotOptimize(buf.data());
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

void BM_Msgpack_Decode(benchmark::State& state) {
  msgpack::sbuffer buf;
  PackMsgpack(MakeWorld(), buf);
  for (auto _ : state) {
    msgpack::object_handle oh = msgpack::unpack(buf.data(), buf.size());
    benchmark::DoNotOptimize(&oh);
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}

void BM_Msgpack_DecodeAndRead(benchmark::State& state) {
  msgpack::sbuffer buf;
  PackMsgpack(MakeWorld(), buf);
  for (auto _ : state) {
    WorldState w = UnpackMsgpack(buf.data(), buf.size());
    benchmark::DoNotOptimize(&w);
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
}

// No frame is involved here, unlike in BM_Typed_RoundTripFrame; BM_Ratio_RecordsRoundTrip compares
// the two codecs without frames on either side.
void BM_Msgpack_RoundTrip(benchmark::State& state) {
  const WorldState world = MakeWorld();
  msgpack::sbuffer buf;
  for (auto _ : state) {
    buf.clear();
    PackMsgpack(world, buf);
    WorldState back = UnpackMsgpack(buf.data(), buf.size());
    benchmark::DoNotOptimize(&back);
  }
  state.counters["bytes"] = static_cast<double>(buf.size());
}

/// Encode plus decode of the prepared tree against msgpack's pack plus unpack of the same data.
void BM_Ratio_EncodeDecode(benchmark::State& state) {
  // Both sides start from the same MakeWorld data, but ours begins with a finished tree while
  // msgpack packs straight from the records.
  const TypedObject world = ToTyped(MakeWorld());
  const WorldState records = MakeWorld();
  Bytes out;
  msgpack::sbuffer buf;
  auto ours = [&] {
    out.clear();
    eng::net::ByteWriter w(out);
    eng::net::EncodeObject(world, w);
    TypedObject back = eng::net::DecodeObject(out);
    benchmark::DoNotOptimize(&back);
  };
  auto peer = [&] {
    buf.clear();
    PackMsgpack(records, buf);
    msgpack::object_handle oh = msgpack::unpack(buf.data(), buf.size());
    benchmark::DoNotOptimize(&oh);
  };
  for (auto _ : state)
    bench::ReportPeerRatio(state, "encode+decode vs msgpack", bench::MeasurePeerRatio(ours, peer, 20000));
}
// One iteration is enough because MeasurePeerRatio does its own repeating; otherwise the library
// would run the whole measurement again and again.
BENCHMARK(BM_Ratio_EncodeDecode)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Records to bytes to records: building the tree, encoding, decoding and reading every field.
void BM_Ratio_RecordsRoundTrip(benchmark::State& state) {
  const WorldState records = MakeWorld();
  Bytes out;
  msgpack::sbuffer buf;
  // Here ToTyped and FromTyped run inside the measured code, so both sides begin and end with a
  // plain WorldState.
  auto ours = [&] {
    out.clear();
    eng::net::ByteWriter w(out);
    eng::net::EncodeObject(ToTyped(records), w);
    WorldState back = FromTyped(eng::net::DecodeObject(out));
    benchmark::DoNotOptimize(&back);
  };
  auto peer = [&] {
    buf.clear();
    PackMsgpack(records, buf);
    WorldState back = UnpackMsgpack(buf.data(), buf.size());
    benchmark::DoNotOptimize(&back);
  };
  for (auto _ : state)
    bench::ReportPeerRatio(state, "records round trip vs msgpack", bench::MeasurePeerRatio(ours, peer, 20000));
}
BENCHMARK(BM_Ratio_RecordsRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Typed_Encode);
BENCHMARK(BM_Typed_BuildAndEncode);
BENCHMARK(BM_Typed_Decode);
BENCHMARK(BM_Typed_DecodeAndRead);
BENCHMARK(BM_Typed_RoundTripFrame);
// Each Arg runs as a case of its own and arrives as state.range(0), here the number of values in
// the frame.
BENCHMARK(BM_FrameReader_ValuesPerFrame)->Arg(16384)->Arg(262143)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Msgpack_Encode);
BENCHMARK(BM_Msgpack_Decode);
BENCHMARK(BM_Msgpack_DecodeAndRead);
BENCHMARK(BM_Msgpack_RoundTrip);

}  // namespace
