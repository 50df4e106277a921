// The game dictionary from the gzip bytes of a download to a ready DB (unpack, parse into the
// records, completion), for the large generated dictionary, beside the floor of the same work:
// zlib's inflate plus simdjson's DOM parse of the same bytes. The two halves of the DB path and
// of the floor are measured on their own too.
//
//   build-*/bench/game/content/bench_dictionary --benchmark_filter=Ratio
//
// The "Ratio" case times the DB path and the floor alternately in this process and prints the DB
// path's cost as a multiple of the floor's (median of 11 rounds).
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/gzip.h"
#include "game/content/db.h"
#include "game/content/dictionary_loader.h"
#include "tools/dict_generator/large_dictionary.h"
#include "bench/peer_ratio.h"

namespace {

// Measures how long a compressed dictionary takes to become a loaded DB, and sets that against
// plain zlib and simdjson on the same bytes. The input is generated once, on first use, and shared
// read-only by all cases, so its cost stays out of their timed loops. The DB cases build a new DB
// in each iteration, while the floor keeps its output buffer and parser between runs. A failed
// load or parse throws instead of yielding a time for work that wasn't done.
struct Fixture {
  std::string text;
  std::vector<std::uint8_t> gzip;
  std::size_t records = 0;

  static const Fixture& Get() {
    // A function-local static: the first case to ask pays for the generation, and later calls
    // return the same object, so references to it stay valid for the whole run.
    static const Fixture f = [] {
      eng::Log::SetEchoToStderr(false);
      Fixture x;
      const game::JSONDataHolder h = game::tools::MakeLargeDictionary();
      x.records = h.vehicles.size() + h.tracks.size() + h.customizations.size() + h.cards.size() +
                  h.quests.size() + h.iapsProducts.size() + h.shopItems.size() + h.specialOffers.size() +
                  h.seasons.size() + h.battlePass->levels.size();
      // Missions are nested one level down, so the lists are walked and their entries counted, not
      // the lists themselves.
      for (const auto& list : h.carMissions) x.records += list.missions.size();
      x.text = game::tools::GenerateLargeDictionaryText();
      x.gzip = eng::Gzip::CompressText(x.text);
      return x;
    }();
    return f;
  }
};

void Describe(benchmark::State& state, const Fixture& f) {
  // Throughput is counted in unpacked text bytes for every case, also those that start from gzip,
  // so their rates can be compared directly.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.text.size()));
  state.counters["text_MB"] = double(f.text.size()) / 1e6;
  state.counters["gzip_MB"] = double(f.gzip.size()) / 1e6;
  state.counters["records"] = double(f.records);
}

void BM_GzipBytesToReadyDB(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  for (auto _ : state) {
    // A new DB per iteration, so nothing loaded earlier is reused. Its destruction at the end of
    // the loop body is part of the time.
    game::DB db;
    eng::Outcome<std::string> text = eng::Gzip::DecompressText(f.gzip, game::DictionaryLoader::kMaxDictionaryBytes);
    // The unpack result is tested first, since the text may be dereferenced only when it
    // succeeded.
    if (!text || !db.FinishLoadDictionaries(*text)) throw std::runtime_error("the dictionary did not load");
    benchmark::DoNotOptimize(db.dataHolder());
  }
  Describe(state, f);
}
BENCHMARK(BM_GzipBytesToReadyDB)->Unit(benchmark::kMillisecond);

void BM_UnpackOnly(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  for (auto _ : state) {
    eng::Outcome<std::string> text = eng::Gzip::DecompressText(f.gzip);
    benchmark::DoNotOptimize(text->data());
  }
  Describe(state, f);
}
BENCHMARK(BM_UnpackOnly)->Unit(benchmark::kMillisecond);

// Starts from the text already unpacked in the fixture, so no inflate time is included.
void BM_ParseAndCompleteOnly(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  for (auto _ : state) {
    game::DB db;
    if (!db.FinishLoadDictionaries(f.text)) throw std::runtime_error("the dictionary did not load");
    benchmark::DoNotOptimize(db.dataHolder());
  }
  Describe(state, f);
}
BENCHMARK(BM_ParseAndCompleteOnly)->Unit(benchmark::kMillisecond);

/// zlib's inflate of the gzip stream into a buffer of the known size, then simdjson's DOM parse.
class InflatePlusDom {
 public:
  // The extra bytes are the padding simdjson needs after the text, because its vector reads may
  // run past the end. Allocating here keeps the buffer out of the timed calls.
  explicit InflatePlusDom(const Fixture& f) : f_(f), out_(f.text.size() + simdjson::SIMDJSON_PADDING, '\0') {}
  simdjson::dom::element operator()() {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
    zs.next_in = const_cast<Bytef*>(f_.gzip.data());
    zs.avail_in = uInt(f_.gzip.size());
    zs.next_out = reinterpret_cast<Bytef*>(out_.data());
    zs.avail_out = uInt(out_.size());
    // Z_FINISH in a single call works because the output buffer holds the whole text. Anything but
    // Z_STREAM_END means the stream did not end properly.
    const int rc = inflate(&zs, Z_FINISH);
    const std::size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || produced != f_.text.size()) throw std::runtime_error("inflate");
    simdjson::dom::element root;
    // The false tells simdjson not to copy the input, which is allowed only because out_ has the
    // padding. The returned element points into parser_ and is valid until the next parse.
    if (parser_.parse(out_.data(), produced, false).get(root)) throw std::runtime_error("simdjson");
    return root;
  }

 private:
  const Fixture& f_;
  std::string out_;
  simdjson::dom::parser parser_;
};

void BM_ZlibInflatePlusSimdjsonDom(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  InflatePlusDom floor(f);
  for (auto _ : state) benchmark::DoNotOptimize(floor());
  Describe(state, f);
}
BENCHMARK(BM_ZlibInflatePlusSimdjsonDom)->Unit(benchmark::kMillisecond);

// The floor's halves, beside BM_UnpackOnly and BM_ParseAndCompleteOnly.
void BM_ZlibInflateOnly(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  // No padding here, as the text is not parsed. The buffer fits the output exactly.
  std::string out(f.text.size(), '\0');
  for (auto _ : state) {
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
    zs.next_in = const_cast<Bytef*>(f.gzip.data());
    zs.avail_in = uInt(f.gzip.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("inflate");
    benchmark::DoNotOptimize(out.data());
  }
  Describe(state, f);
}
BENCHMARK(BM_ZlibInflateOnly)->Unit(benchmark::kMillisecond);

void BM_SimdjsonDomOnly(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  // The padded copy is made once, before the loop, so only the parse is timed.
  const simdjson::padded_string text(f.text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root)) throw std::runtime_error("simdjson");
    benchmark::DoNotOptimize(root);
  }
  Describe(state, f);
}
BENCHMARK(BM_SimdjsonDomOnly)->Unit(benchmark::kMillisecond);

void BM_Ratio_GzipBytesToReadyDB(benchmark::State& state) {
  const Fixture& f = Fixture::Get();
  InflatePlusDom floor(f);
  // The same steps as BM_GzipBytesToReadyDB, wrapped so that they can be run in turn with the
  // floor.
  auto ours = [&] {
    game::DB db;
    eng::Outcome<std::string> text = eng::Gzip::DecompressText(f.gzip, game::DictionaryLoader::kMaxDictionaryBytes);
    if (!text || !db.FinishLoadDictionaries(*text)) throw std::runtime_error("the dictionary did not load");
    benchmark::DoNotOptimize(db.dataHolder());
  };
  auto peer = [&] { benchmark::DoNotOptimize(floor()); };
  for (auto _ : state)
    bench::ReportPeerRatio(state, "gzip bytes to ready DB vs inflate + DOM parse",
                           bench::MeasurePeerRatio(ours, peer, 3));
  Describe(state, f);
}
// One iteration is enough, because MeasurePeerRatio does its own repeated runs inside it.
BENCHMARK(BM_Ratio_GzipBytesToReadyDB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
