/*
 * Collects stateless helpers for object trees, index and random picks, time texts, tag-free text
 * length, compression, streams, web loading and resource files. The time texts share one path:
 * WholeSeconds makes a bounded int, Split divides it, and each formatter picks a pattern, mostly
 * by HasHours. The web loaders are routines handed to TimeHelper; they poll their request once per
 * frame and answer through a callback or give up at a time limit. The one state kept here is the
 * random generator, which RandomCheck and SetRandomSeed share.
 */
#include "game/core/utils_common.h"

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "engine/core/time.h"
#include "engine/core/safe_call.h"
#include "engine/core/world.h"
#include "engine/data/gzip.h"
#include "engine/data/text_format.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "game/core/time_helper.h"
#include "game/core/web_access.h"

namespace game {
namespace {

// Used where a missing object is a caller's error; the message names the operation, as in
// "FindChild: no object". FindChilds and FindChildsByTag return none instead of calling this.
void RequireObject(const void* object, const char* operation) {
  if (!object) throw std::invalid_argument(std::string(operation) + ": no object");
}

/// Seconds truncated toward zero to a whole number (NaN counts as 0, huge values are clamped).
int WholeSeconds(float seconds) {
  // NaN must be caught first: it fails both range comparisons below and would reach the int
  // conversion, which is undefined for it.
  if (std::isnan(seconds)) return 0;
  // The limits are compared as double because double holds each 32-bit int exactly, while float
  // would round the maximum up to 2147483648.
  constexpr double kMax = double(std::numeric_limits<int>::max());
  constexpr double kMin = double(std::numeric_limits<int>::min());
  double t = std::trunc(double(seconds));
  if (t > kMax) return std::numeric_limits<int>::max();
  if (t < kMin) return std::numeric_limits<int>::min();
  return int(t);
}

// h counts all whole hours, including those inside days, and d the whole days; m and c are the
// minutes within the hour and seconds within the minute. For 93784 s: h = 26, m = 1563 - 1560 = 3,
// c = 4, d = 1.
struct Parts {
  int h, m, c, d;
};
// Integer division and remainder truncate toward zero, so for negative input the nonzero parts are
// negative: -90 gives h 0, m -1, c -30.
Parts Split(int s) {
  int h = s / 3600;
  return Parts{h, s / 60 - h * 60, s % 60, s / 86400};
}
// One full hour in either direction counts, so 3600 and -3600 both do, while 3599 does not.
bool HasHours(int s) { return s >= 3600 || s <= -3600; }

/// Sends a GET through the game's HTTP client; null (logged) when there is none or it refuses.
std::shared_ptr<eng::WebRequest> StartGet(const std::string& url) {
  auto request = eng::WebRequest::Get(url);
  eng::HttpClient* client = WebAccess::httpClient();
  if (!client) {
    eng::Log::Error("No HTTP client to load " + url);
    return nullptr;
  }
  if (!client->Send(request)) return nullptr;
  return request;
}

bool Succeeded(const eng::WebRequest& r) { return r.result() == eng::WebRequestResult::Success && !r.hasError(); }

// Ends by calling either success or failure, once. The parameters are taken by value because the
// routine's frame outlives the call that created it, and references could dangle after the first
// wait.
eng::Routine LoadTextFromWebRoutine(std::string url, std::function<void(std::string)> success,
                                    std::function<void()> failure) {
  std::shared_ptr<eng::WebRequest> request = StartGet(url);
  const float start = eng::Time::realtimeSinceStartup();
  for (;;) {
    if (!request) {
      eng::SafeCall(failure);
      co_return;
    }
    // Completion is tested before the time limit, so an answer found in the same frame in which
    // the limit passes still counts.
    if (request->isDone()) {
      if (Succeeded(*request)) eng::SafeCall(success, std::string(request->text()));
      else eng::SafeCall(failure);
      co_return;
    }
    if (eng::Time::realtimeSinceStartup() > start + UtilsCommon::kWebTextTimeLimit) {
      eng::SafeCall(failure);  // the request is left to finish by itself
      co_return;
    }
    co_await eng::NextFrame{};
  }
}

}  // namespace

// ---- object trees -------------------------------------------------------------------------------

eng::Transform* UtilsCommon::FindChild(const eng::Transform* object, std::string_view name) {
  RequireObject(object, "FindChild");
  // The start object is left out even if its own name matches; among several matches the first one
  // visited wins.
  for (eng::Transform* t : object->GetComponentsInChildren<eng::Transform>())
    if (t != object && t->gameObject()->name() == name) return t;
  return nullptr;
}

std::optional<std::map<std::string, eng::Transform*>> UtilsCommon::FindChilds(const eng::Transform* object,
                                                                              const std::vector<std::string>& names) {
  if (!object) return std::nullopt;
  std::map<std::string, eng::Transform*> found;
  // Names without a match get no entry in the map. When several objects share a name, the last one
  // visited overwrites the earlier ones, the opposite of FindChild.
  for (eng::Transform* t : object->GetComponentsInChildren<eng::Transform>()) {
    if (t == object) continue;
    for (const std::string& n : names)
      if (t->gameObject()->name() == n) found[n] = t;
  }
  return found;
}

std::optional<std::vector<eng::Transform*>> UtilsCommon::FindChildsByTag(const eng::Transform* object,
                                                                         std::string_view tag) {
  if (!object) return std::nullopt;
  // The start object is not filtered out here, unlike in the searches by name.
  std::vector<eng::Transform*> found;
  for (eng::Transform* t : object->GetComponentsInChildren<eng::Transform>())
    if (t->gameObject()->CompareTag(tag)) found.push_back(t);
  return found;
}

void UtilsCommon::DestroyChilds(const eng::Transform* object) {
  RequireObject(object, "DestroyChilds");
  // Iterating over a local vector keeps the loop valid even if destroying an object changes the
  // parent's list. Children go from last to first.
  std::vector<eng::Transform*> children = object->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) eng::Destroy((*it)->gameObject());
}

void UtilsCommon::SetObjectsActive(std::span<eng::GameObject* const> objects, bool active) {
  for (eng::GameObject* go : objects)
    if (go) go->SetActive(active);
}

void UtilsCommon::SetLayerForObject(eng::GameObject* gameObject, int layer, bool includeInactive) {
  if (!gameObject) {
    eng::Log::Error("gameObject == null!");
    return;
  }
  // The object itself gets the layer whatever includeInactive says; the flag is only passed on to
  // the search of the tree below.
  gameObject->SetLayer(layer);
  for (eng::Transform* t : gameObject->GetComponentsInChildren<eng::Transform>(includeInactive))
    t->gameObject()->SetLayer(layer);
}

eng::GameObject* UtilsCommon::CreateObject(std::string name, eng::Transform* parent, const eng::Vector3& position,
                                           const eng::Quaternion& rotation) {
  eng::GameObject* go = eng::GameObject::Create(std::move(name), parent);
  go->transform()->SetPositionAndRotation(position, rotation);
  return go;
}

eng::GameObject* UtilsCommon::LoadAndSpawnTemplate(std::string_view templateName, const eng::Vector3& position,
                                                   const eng::Quaternion& rotation, eng::Transform* parent) {
  if (templateName.empty()) {
    eng::Log::Error("templateName == null!");
    return nullptr;
  }
  eng::World& world = eng::World::current();
  // The template is looked up in the current world, and both an empty name and a failed lookup are
  // logged and give null, so callers must test the result.
  eng::GameObject* original = world.GetTemplate(templateName);
  if (!original) {
    eng::Log::Error("Loaded template is null!");
    return nullptr;
  }
  eng::GameObject* instance = world.Instantiate(original, position, rotation);
  if (parent) instance->transform()->SetParent(parent, true);
  return instance;
}

// ---- numbers and picks -------------------------------------------------------------------------

int UtilsCommon::RoundClamp(int index, int min, int max) {
  // The range is min up to but not including max. An index outside it jumps to the opposite end,
  // with no modulo: for min 0 and max 5, both -1 and -3 give 4, and both 5 and 7 give 0.
  if (index < min) return max - 1;
  if (index >= max) return min;
  return index;
}

int UtilsCommon::FloatToMaxInt(float value) {
  if (value < 0) eng::Log::Error("Only for val>=0!");
  int whole = WholeSeconds(value);
  // Rounds up, but ignores a fraction of up to 0.0001 so that float noise does not add a whole
  // unit: 2.5 gives 3, while 2.00005 gives 2.
  return value - float(whole) > 0.0001f ? whole + 1 : whole;
}

bool UtilsCommon::RandomCheck(int possibility) {
  std::uniform_int_distribution<int> roll(0, 99);
  return possibility >= roll(random());
}

float UtilsCommon::GetSinusoidByTime(float zeroShift, float yScale, float xScale, float phase) {
  // Swings around zeroShift by yScale to each side; xScale sets the angular speed in radians. With
  // zeroShift 1 and yScale 0.5 the value stays between 0.5 and 1.5.
  return std::sin(eng::Time::time() * xScale + phase) * yScale + zeroShift;
}

// Created and seeded from random_device on the first call. The caller gets a reference to the
// shared generator, so each draw advances the sequence for the other users too.
std::mt19937& UtilsCommon::random() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

// Restarts the shared sequence: the same seed followed by the same draws gives the same results.
void UtilsCommon::SetRandomSeed(std::uint32_t seed) { random().seed(seed); }

// ---- time texts --------------------------------------------------------------------------------

std::string UtilsCommon::SecondsToFormattedString(float seconds, bool includeZeroHours) {
  int s = WholeSeconds(seconds);
  // Negative time is shown as zero here; the formatters below do not clamp it this way.
  if (s < 0) s = 0;
  Parts p = Split(s);
  // For 65 s the parts are 0, 1 and 5: the hours appear only if includeZeroHours is set. From 3600
  // s on they appear regardless.
  if (HasHours(s) || includeZeroHours) return eng::Format("{0:00.}:{1:00.}:{2:00.}", p.h, p.m, p.c);
  return eng::Format("{0:00.}:{1:00}", p.m, p.c);
}

std::string UtilsCommon::SecondsToFormattedStringRideTime(float seconds) {
  int s = WholeSeconds(seconds);
  Parts p = Split(s);
  if (HasHours(s)) return eng::Format("{0:00.}:{1:00.}:{2:00.00}", p.h, p.m, p.c);
  return eng::Format("{0:00.}:{1:00.00}", p.m, p.c);
}

std::string UtilsCommon::SecondsToFormattedStringSeasonTimeLeft(float seconds) {
  int s = WholeSeconds(seconds);
  Parts p = Split(s);
  if (HasHours(s)) return eng::Format("{0:00.}:{1:00.}:{2:00.}", p.h, p.m, p.c);
  return eng::Format("{0:00.}:{1:00.}", p.m, p.c);
}

std::string UtilsCommon::SecondsToFormattedStringTimeLeftWithLetters(float seconds, bool includeSeconds,
                                                                     bool allowNegative) {
  int s = WholeSeconds(seconds);
  // The test uses the truncated value, so 0.9 s also gives "0m", and it does so even when
  // includeSeconds is set.
  if (s <= 0 && !allowNegative) return "0m";
  Parts p = Split(s);
  if (HasHours(s)) {
    return includeSeconds ? eng::Format("{0:00.}h {1:00.}m {2:00.}s", p.h, p.m, p.c)
                          : eng::Format("{0:00.}h {1:00.}m", p.h, p.m);
  }
  // Without includeSeconds the rest is dropped, not rounded: 119 s shows 1 minute.
  return includeSeconds ? eng::Format("{0:00.}m {1:00.}s", p.m, p.c) : eng::Format("{0:00.}m", p.m);
}

std::string UtilsCommon::SecondsToFormattedStringWithDays(float seconds) {
  int s = WholeSeconds(seconds);
  Parts p = Split(s);
  // p.h includes the hours of whole days, so those are taken off: 93784 s gives 1 day and 26 - 24
  // = 2 hours, then 3 minutes and 4 seconds.
  return eng::Format("{0:00.}d {1:00.}:{2:00.}:{3:00.00}", p.d, p.h - p.d * 24, p.m, p.c);
}

// ---- texts -------------------------------------------------------------------------------------

int UtilsCommon::GetStringLengthWithoutTags(std::string_view text) {
  int count = 0;
  bool inTag = false;
  // Everything from "<" to the next ">" is left out, so "<b>Go</b>" counts 2. After a "<" that is
  // never closed, nothing more is counted.
  for (unsigned char c : text) {
    if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
    } else if (!inTag && (c & 0xC0) != 0x80) {
      ++count;  // count code points: skip UTF-8 continuation bytes
    }
  }
  return count;
}

std::string UtilsCommon::GetSmallTemplateName(std::string_view path) {
  if (path.empty()) return {};
  // Both slash kinds separate, so "ui\panels/Shop" gives "Shop". A path without a separator comes
  // back whole, and one that ends in a separator gives an empty name.
  std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// ---- compression and streams -------------------------------------------------------------------

std::vector<std::uint8_t> UtilsCommon::Compress(std::string_view text) { return eng::Gzip::CompressText(text); }

std::string UtilsCommon::Decompress(std::span<const std::uint8_t> bytes) {
  eng::Outcome<std::string> text = eng::Gzip::DecompressText(bytes);
  // The error outcome becomes an exception here, so callers must be ready to catch
  // std::runtime_error for bytes that cannot be unpacked.
  if (!text) throw std::runtime_error("Could not decompress: " + text.error());
  return std::move(text).value();
}

void UtilsCommon::CopyStream(std::istream& input, std::ostream& output) {
  std::vector<char> buffer(kCopyStreamBlock);
  for (;;) {
    input.read(buffer.data(), std::streamsize(buffer.size()));
    // The loop goes by the byte count, not the stream state: a short last read sets the fail bit
    // but still delivers bytes. An input of two and a half blocks gives two full writes, one half
    // write, then a count of 0 that ends the loop.
    std::streamsize got = input.gcount();
    if (got <= 0) break;
    output.write(buffer.data(), got);
  }
}

// ---- web ---------------------------------------------------------------------------------------

void UtilsCommon::LoadTextFromWeb(std::string url, std::function<void(std::string)> success,
                                  std::function<void()> failure, bool /*zipped*/) {
  TimeHelper::RunCoroutine(LoadTextFromWebRoutine(std::move(url), std::move(success), std::move(failure)));
}

void UtilsCommon::GetGeoIpUserCountryCode(std::function<void(std::optional<std::string>)> callback,
                                          std::string serviceAddress) {
  TimeHelper::RunCoroutine(GetGeoIpUserCountryCodeCoroutine(std::move(callback), std::move(serviceAddress)));
}

eng::Routine UtilsCommon::GetGeoIpUserCountryCodeCoroutine(std::function<void(std::optional<std::string>)> callback,
                                                          std::string serviceAddress) {
  std::shared_ptr<eng::WebRequest> request = StartGet(serviceAddress);
  const float start = eng::Time::realtimeSinceStartup();
  // The null test comes first in both conditions, so isDone is never called on a missing request.
  // No request and a passed time limit share one exit, which hands the callback an empty optional.
  while (!request || !request->isDone()) {
    if (!request || eng::Time::realtimeSinceStartup() > start + kGeoIpTimeLimit) {
      eng::SafeCall(callback, std::optional<std::string>());
      co_return;
    }
    co_await eng::NextFrame{};
  }
  // Once the request is done the callback gets a string, possibly an empty one: that means an
  // answer without a usable code, whereas an empty optional means no answer in time.
  std::string countryCode = GetCountryCodeFromString(request->text());
  eng::SafeCall(callback, std::optional<std::string>(countryCode));
  eng::Log::Info("GetGeoIpUserCountryCodeCoroutine countryCode = " + countryCode);
  co_await eng::NextFrame{};
}

std::string UtilsCommon::GetCountryCodeFromString(std::string_view geoIpJsonText) {
  // The length is tested before the answer is logged or parsed, so an oversized one leaves only
  // its byte count in the log.
  if (geoIpJsonText.size() > kMaxGeoIpAnswerBytes) {
    eng::Log::Write(eng::LogType::Exception,
                    "GetCountryCodeFromString: answer of " + std::to_string(geoIpJsonText.size()) + " bytes is too long");
    return {};
  }
  eng::Log::Info("GetCountryCodeFromString geoIpJsonText=" + std::string(geoIpJsonText));
  // A bare JSON null, with or without spaces around it, gets its own log message and never reaches
  // the record reader.
  std::string_view trimmed = eng::json_detail::TrimSpaces(geoIpJsonText);
  if (trimmed == "null") {
    eng::Log::Error("GetCountryCodeFromString geoData == null!");
    return {};
  }
  eng::Outcome<GeoIpJsonData> geoData = eng::ReadRecordText<GeoIpJsonData>(geoIpJsonText);
  if (!geoData) {
    eng::Log::Write(eng::LogType::Exception, geoData.error());
    return {};
  }
  // The flat country_code wins; the nested country is used only when that field is empty. With
  // neither, the result is empty.
  if (!geoData->country_code.empty()) return geoData->country_code;
  if (geoData->country) return geoData->country->code;
  return {};
}

bool UtilsCommon::WriteResourceText(std::string_view path, const std::string& text) {
  // The relative path is checked before it is joined to the data path, so a refused path creates
  // no directory and no file.
  if (!eng::Resources::IsSafeResourcePath(path)) {
    eng::Log::Error("SaveObjectToJsonResources: refused path " + std::string(path));
    return false;
  }
  std::string full = eng::Files::Join(eng::Files::dataPath(), path);
  // The target directory is made before the file is written into it; a failure at either step is
  // logged and returns false.
  if (eng::Status made = eng::Files::CreateDirectory(eng::Files::DirectoryOf(full)); !made) {
    eng::Log::Error(made.error());
    return false;
  }
  if (eng::Status written = eng::Files::WriteTextAtomic(full, text); !written) {
    eng::Log::Error(written.error());
    return false;
  }
  eng::Log::Info("File saved! " + full);
  return true;
}

}  // namespace game
