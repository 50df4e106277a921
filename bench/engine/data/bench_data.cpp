// The game dictionary's hot path: a generated multi-megabyte dictionary-like document parsed into
// records by the tolerant reader, against simdjson's bare DOM parse (and an on-demand walk) of the
// same bytes; gzip inflate of the packed document against a plain copy of the raw bytes.
//
//   build-*/bench/engine/data/bench_data --benchmark_min_time=1
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstring>
#include <random>

#include "engine/data/gzip.h"
#include "engine/data/json.h"

namespace {

enum class Rarity { COMMON = 0, RARE = 1, EPIC = 2 };
// Ties the names to the values, since the generated document writes rarity both ways: "EPIC" as
// text, and a bare 1, which is RARE.
KV_ENUM(Rarity, COMMON, RARE, EPIC)
enum class RideMode { TIME_ATTACK = 0, DRIFT = 1, DRIFT_KING = 2, TUTORIAL = 3 };
KV_ENUM(RideMode, TIME_ATTACK, DRIFT, DRIFT_KING, TUTORIAL)

struct Appearance {
  int paintId = -1;
  int rimsId = -1;
  eng::Color mainColor{1, 1, 1, 1};
  float suspensionFront = 0.1f;
  float suspensionRear = 0.1f;
  // Hands the visitor each JSON key with a pointer to its member. Reading and writing a record
  // both go through such a list, so a new member needs a line here as well as its declaration.
  template <class V>
  static void Fields(V& v) {
    v("paintId", &Appearance::paintId);
    v("rimsId", &Appearance::rimsId);
    v("mainColor", &Appearance::mainColor);
    v("suspensionFront", &Appearance::suspensionFront);
    v("suspensionRear", &Appearance::suspensionRear);
  }
};

struct Vehicle {
  int id = 0;
  std::string name;
  std::string vehicleSettingsName;
  std::string cardIconPath;
  Rarity rarity = Rarity::COMMON;
  int minLeagueId = 0;
  int costSoft = 0;
  int costHard = 0;
  float driftPointsCoef = 1.0f;
  float customizationMaxWheelCamber = 15.0f;
  // MakeDocument writes neither of the two suspension range members, so the parse also meets
  // records with absent keys.
  float customizationMinSuspensionRange = 0.1f;
  float customizationMaxSuspensionRange = 0.3f;
  bool isDecalsEnabled = true;
  eng::AppendList<int> disabledCustomizationSections;
  std::vector<int> levelUpCosts;
  Appearance defaultAppearance;
  eng::Vector3 showroomOffset;
  template <class V>
  static void Fields(V& v) {
    v("id", &Vehicle::id);
    v("name", &Vehicle::name);
    v("vehicleSettingsName", &Vehicle::vehicleSettingsName);
    v("cardIconPath", &Vehicle::cardIconPath);
    v("rarity", &Vehicle::rarity);
    v("minLeagueId", &Vehicle::minLeagueId);
    v("costSoft", &Vehicle::costSoft);
    v("costHard", &Vehicle::costHard);
    v("driftPointsCoef", &Vehicle::driftPointsCoef);
    v("customizationMaxWheelCamber", &Vehicle::customizationMaxWheelCamber);
    v("customizationMinSuspensionRange", &Vehicle::customizationMinSuspensionRange);
    v("customizationMaxSuspensionRange", &Vehicle::customizationMaxSuspensionRange);
    v("isDecalsEnabled", &Vehicle::isDecalsEnabled);
    v("disabledCustomizationSections", &Vehicle::disabledCustomizationSections);
    v("levelUpCosts", &Vehicle::levelUpCosts);
    v("defaultAppearance", &Vehicle::defaultAppearance);
    v("showroomOffset", &Vehicle::showroomOffset);
  }
};

struct Track {
  int id = 0;
  std::string name;
  std::string sceneName;
  RideMode rideMode = RideMode::DRIFT;
  int lapsCount = 1;
  float goldTATime = 0, silverTATime = 0, bronzeTATime = 0;
  int goldDrifPoints = 0, silverDriftPoints = 0, bronzeDriftPoints = 0;
  std::vector<eng::Vector3> spawnPoints;
  template <class V>
  static void Fields(V& v) {
    v("id", &Track::id);
    v("name", &Track::name);
    v("sceneName", &Track::sceneName);
    v("rideMode", &Track::rideMode);
    v("lapsCount", &Track::lapsCount);
    v("goldTATime", &Track::goldTATime);
    v("silverTATime", &Track::silverTATime);
    v("bronzeTATime", &Track::bronzeTATime);
    // The key must match the document letter for letter; MakeDocument spells it goldDrifPoints
    // too, so change both together or the value no longer finds its member.
    v("goldDrifPoints", &Track::goldDrifPoints);
    v("silverDriftPoints", &Track::silverDriftPoints);
    v("bronzeDriftPoints", &Track::bronzeDriftPoints);
    v("spawnPoints", &Track::spawnPoints);
  }
};

struct Customization {
  int id = 0;
  int type = 0;
  std::string groupId;
  std::string iconPath;
  int costSoft = 0, costHard = 0;
  eng::Color color;
  Rarity rarity = Rarity::COMMON;
  template <class V>
  static void Fields(V& v) {
    v("id", &Customization::id);
    v("type", &Customization::type);
    v("groupId", &Customization::groupId);
    v("iconPath", &Customization::iconPath);
    v("costSoft", &Customization::costSoft);
    v("costHard", &Customization::costHard);
    v("color", &Customization::color);
    v("rarity", &Customization::rarity);
  }
};

// The root record. The document also carries a serverVersion member that has no counterpart here,
// so the reader has to pass over it.
struct Dictionary {
  eng::AppendList<Vehicle> vehicles;
  eng::AppendList<Track> tracks;
  eng::AppendList<Customization> customizations;
  template <class V>
  static void Fields(V& v) {
    v("vehicles", &Dictionary::vehicles);
    v("tracks", &Dictionary::tracks);
    v("customizations", &Dictionary::customizations);
  }
};

// A server-style document: members in their own order, enums sometimes by name, unknown members.
std::string MakeDocument(int vehicles, int tracks, int customizations) {
  // The fixed seed repeats the same number sequence on each run, which keeps results comparable.
  // Several u(rng) calls can share one argument list, and C++ leaves their order to the compiler,
  // so another build may give the numbers to different members.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1);
  std::string s = "{\"serverVersion\":\"2.14.7\",\"vehicles\":[";
  // Holds one piece of an element at a time. snprintf cuts a piece at 511 characters, which would
  // break the JSON, so a vehicle is written in two pieces; keep this in mind when adding members.
  char buf[512];
  for (int i = 0; i < vehicles; ++i) {
    // The comma goes before each element but the first, so the array has no trailing comma.
    if (i) s += ',';
    // First half of a vehicle, left open after its last comma. Vehicle 3, for example, gets rarity
    // "EPIC", costSoft 3000 and costHard 30, while vehicle 4 gets the bare number 1 as its rarity.
    std::snprintf(buf, sizeof buf,
                  "{\"id\":%d,\"name\":\"Car %d Turbo\",\"vehicleSettingsName\":\"car_%d\","
                  "\"cardIconPath\":\"https://cdn.example/cards/car_%d.png\",\"rarity\":%s,"
                  "\"minLeagueId\":%d,\"costSoft\":%d,\"costHard\":%d,\"driftPointsCoef\":%.3f,",
                  i, i, i, i, (i % 3 == 0 ? "\"EPIC\"" : "1"), i % 12, 1000 * i, 10 * (i % 50), 1 + u(rng));
    s += buf;
    // Second half, which closes the object. Its comment member has no field in Vehicle, so each
    // vehicle makes the reader skip an unknown string.
    std::snprintf(buf, sizeof buf,
                  "\"customizationMaxWheelCamber\":%.2f,\"isDecalsEnabled\":%s,"
                  "\"disabledCustomizationSections\":[%d,%d],\"levelUpCosts\":[100,250,500,1000,2500,5000,10000],"
                  "\"defaultAppearance\":{\"paintId\":%d,\"rimsId\":%d,\"mainColor\":{\"r\":%.4f,\"g\":%.4f,"
                  "\"b\":%.4f,\"a\":1},\"suspensionFront\":0.15,\"suspensionRear\":0.2},"
                  "\"showroomOffset\":{\"x\":0,\"y\":%.3f,\"z\":-1.25},\"comment\":\"unused by the client\"}",
                  10 + u(rng) * 5, (i % 7 ? "true" : "false"), i % 5, 7, i * 3, i * 5, u(rng), u(rng), u(rng),
                  u(rng) * 0.1f);
    s += buf;
  }
  s += "],\"tracks\":[";
  for (int i = 0; i < tracks; ++i) {
    if (i) s += ',';
    // Stops inside the open spawnPoints array, which the loop below fills. Gold, silver and bronze
    // times come from overlapping ranges (60 to 90, 80 to 110, 100 to 130), so they need not be in
    // order; the parse doesn't depend on it.
    std::snprintf(buf, sizeof buf,
                  "{\"id\":%d,\"name\":\"Track %d\",\"sceneName\":\"track_%d\",\"rideMode\":\"%s\",\"lapsCount\":%d,"
                  "\"goldTATime\":%.2f,\"silverTATime\":%.2f,\"bronzeTATime\":%.2f,\"goldDrifPoints\":%d,"
                  "\"silverDriftPoints\":%d,\"bronzeDriftPoints\":%d,\"spawnPoints\":[",
                  i, i, i, (i % 2 ? "DRIFT" : "TIME_ATTACK"), 1 + i % 3, 60 + u(rng) * 30, 80 + u(rng) * 30,
                  100 + u(rng) * 30, 50000 + i, 30000 + i, 10000 + i);
    s += buf;
    for (int k = 0; k < 8; ++k) {
      std::snprintf(buf, sizeof buf, "%s{\"x\":%.3f,\"y\":%.3f,\"z\":%.3f}", k ? "," : "", u(rng) * 500,
                    u(rng) * 10, u(rng) * 500);
      s += buf;
    }
    // Closes spawnPoints and then the track object.
    s += "]}";
  }
  s += "],\"customizations\":[";
  for (int i = 0; i < customizations; ++i) {
    if (i) s += ',';
    // The remainders make values repeat across the list: item 11999 gets type 2, group_39,
    // costHard 29 and rarity "RARE".
    std::snprintf(buf, sizeof buf,
                  "{\"id\":%d,\"type\":%d,\"groupId\":\"group_%d\",\"iconPath\":\"custom/icons/item_%d\","
                  "\"costSoft\":%d,\"costHard\":%d,\"color\":{\"r\":%.3f,\"g\":%.3f,\"b\":%.3f,\"a\":1},"
                  "\"rarity\":\"%s\"}",
                  i, i % 9, i % 40, i, 500 + i, i % 30, u(rng), u(rng), u(rng), (i % 2 ? "RARE" : "COMMON"));
    s += buf;
  }
  s += "]}";
  return s;
}

// Built on the first call and kept for the whole run, so the benchmarks work on the same bytes.
// They call it before their timed loops, which keeps generation out of the figures.
const std::string& Document() {
  static const std::string doc = MakeDocument(4000, 600, 12000);
  return doc;
}
// The first call also builds the document if no benchmark has asked for it yet.
const std::vector<std::uint8_t>& Packed() {
  static const std::vector<std::uint8_t> gz = eng::Gzip::CompressText(Document());
  return gz;
}

void BM_ParseDictionaryIntoRecords(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    auto dict = eng::ReadTolerantJson<Dictionary>(doc);
    // A failed parse marks the benchmark as skipped with the reader's message, so no timing is
    // reported for it.
    if (!dict) state.SkipWithError(dict.error().c_str());
    benchmark::DoNotOptimize(dict);
  }
  // Throughput is counted in bytes of source text, the same measure as in the two simdjson
  // benchmarks, so their rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
  state.counters["doc_MB"] = double(doc.size()) / 1e6;
}
BENCHMARK(BM_ParseDictionaryIntoRecords)->Unit(benchmark::kMillisecond);

void BM_SimdjsonBareDomParse(benchmark::State& state) {
  const std::string& doc = Document();
  // simdjson may read a little past the end of its input, so the text is copied once, outside the
  // timing, into a buffer with the required padding.
  simdjson::padded_string padded(doc);
  // One parser serves all iterations and reuses its internal buffers. The root element points into
  // the parser, so it is valid until the next parse.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_SimdjsonBareDomParse)->Unit(benchmark::kMillisecond);

// Visits every value with the on-demand front end (which validates only what it visits).
std::size_t Walk(simdjson::ondemand::value v) {
  // Counts the value itself, then adds its children; keys are not counted. For example
  // {"x":0,"y":[1,2]} gives 5: the object, the 0, the array and its two numbers.
  std::size_t n = 1;
  // value_unsafe takes a result without looking at its error code, so the walk relies on
  // well-formed input, which MakeDocument produces.
  switch (v.type().value_unsafe()) {
    case simdjson::ondemand::json_type::object:
      // The on-demand parser moves forward through the text, so each child is used up by the
      // recursion before the loop steps to the next.
      for (auto field : v.get_object().value_unsafe()) n += Walk(field.value().value_unsafe());
      break;
    case simdjson::ondemand::json_type::array:
      for (auto e : v.get_array().value_unsafe()) n += Walk(e.value_unsafe());
      break;
    case simdjson::ondemand::json_type::number:
      // The digits are converted at this call, so without it the walk would skip the cost of
      // number parsing. Integers are read as doubles too.
      benchmark::DoNotOptimize(v.get_double().value_unsafe());
      break;
    case simdjson::ondemand::json_type::string:
      benchmark::DoNotOptimize(v.get_string().value_unsafe());
      break;
    default:
      // Booleans and null are touched as raw text, without being decoded.
      benchmark::DoNotOptimize(v.raw_json_token());
      break;
  }
  return n;
}

void BM_SimdjsonOnDemandFullWalk(benchmark::State& state) {
  const std::string& doc = Document();
  simdjson::padded_string padded(doc);
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    // An on-demand document can be walked through once, so each iteration starts a new one over
    // the same padded text.
    auto d = parser.iterate(padded);
    benchmark::DoNotOptimize(Walk(d.get_value().value_unsafe()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_SimdjsonOnDemandFullWalk)->Unit(benchmark::kMillisecond);

void BM_WriteRecordText(benchmark::State& state) {
  // The records are read once before the loop, so the timing covers writing alone.
  auto dict = eng::ReadTolerantJson<Dictionary>(Document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = eng::WriteRecordText(dict.value());
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  // Uses the size of the text written, which need not equal the size of the source document.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_WriteRecordText)->Unit(benchmark::kMillisecond);

void BM_GzipInflate(benchmark::State& state) {
  const auto& gz = Packed();
  for (auto _ : state) {
    auto out = eng::Gzip::DecompressText(gz);
    if (!out) state.SkipWithError(out.error().c_str());
    benchmark::DoNotOptimize(out);
  }
  // Counts the unpacked size, not the packed one, so the rate can be set beside BM_RawCopy;
  // packed_MB shows how much went in.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
  state.counters["packed_MB"] = double(gz.size()) / 1e6;
}
BENCHMARK(BM_GzipInflate)->Unit(benchmark::kMillisecond);

void BM_RawCopy(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    // Allocating and zero-filling the string is part of the measured cost, along with the memcpy.
    std::string copy(doc.size(), '\0');
    std::memcpy(copy.data(), doc.data(), doc.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_RawCopy)->Unit(benchmark::kMillisecond);

}  // namespace
