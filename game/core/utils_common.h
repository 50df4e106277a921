#pragma once
// Small operations every part of the game shares: object trees, time texts, gzip of text, web
// text with a time limit, the geo-IP country lookup, random picks and JSON text resources.
// Stateless apart from the random source; main thread only.
//
// The two common-settings links and the car picture reach the dictionary, the vehicles and the
// interface, which sit above this library: they are defined in kv_game_shortcuts
// (game/shortcuts/), which a caller of them links.
//
// Object-tree searches among descendants skip inactive objects, as the engine's child search does.
// The operations that take an object and list no test for a missing one throw
// std::invalid_argument for a null object.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/data/files.h"
#include "engine/data/json.h"
#include "engine/data/resources.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/core/protocol_payloads.h"

namespace eng {
class RawImage;
class Texture2D;
}  // namespace eng

namespace game {

class UtilsCommon {
 public:
  /// The geo-IP service's answer; member names are the JSON keys.
  struct GeoIpJsonData {
    struct CountryData {
      std::string code;
      template <class V>
      static void Fields(V& v) {
        v("code", &CountryData::code);
      }
    };
    std::string country_code;
    std::optional<CountryData> country;
    template <class V>
    static void Fields(V& v) {
      v("country_code", &GeoIpJsonData::country_code);
      v("country", &GeoIpJsonData::country);
    }
  };

  /// Time limit of LoadTextFromWeb, real seconds.
  static constexpr float kWebTextTimeLimit = 10.0f;
  /// Time limit of the geo-IP lookup, real seconds.
  static constexpr float kGeoIpTimeLimit = 3.0f;
  /// Largest geo-IP answer that is parsed, bytes; a longer one counts as unreadable.
  static constexpr std::size_t kMaxGeoIpAnswerBytes = 64 * 1024;
  /// Block size of CopyStream, bytes.
  static constexpr std::size_t kCopyStreamBlock = 32768;

  // ---- object trees ----
  /// The first descendant (depth first, the object itself skipped) named `name`; null when absent.
  static eng::Transform* FindChild(const eng::Transform* object, std::string_view name);
  /// Name -> transform of every descendant whose name is listed (a later one replaces an earlier
  /// one of the same name); none for no object.
  static std::optional<std::map<std::string, eng::Transform*>> FindChilds(const eng::Transform* object,
                                                                          const std::vector<std::string>& names);
  /// The object's own transform and its descendants' whose tag equals `tag`; none for no object.
  static std::optional<std::vector<eng::Transform*>> FindChildsByTag(const eng::Transform* object,
                                                                     std::string_view tag);
  /// Destroys the direct children, last to first, at the end of the frame.
  static void DestroyChilds(const eng::Transform* object);
  /// Activates or deactivates every object that is not null.
  static void SetObjectsActive(std::span<eng::GameObject* const> objects, bool active);
  /// Sets the layer of the object and of every descendant (inactive ones too when asked); logs
  /// the error "gameObject == null!" for no object.
  static void SetLayerForObject(eng::GameObject* gameObject, int layer, bool includeInactive);
  /// The same, only for the objects of the tree that carry a component of kind C.
  template <class C>
  static void SetLayerForObject(eng::GameObject* gameObject, int layer, bool includeInactive);
  /// A new empty object under `parent` (when given), placed at the world position and rotation.
  static eng::GameObject* CreateObject(std::string name, eng::Transform* parent, const eng::Vector3& position,
                                       const eng::Quaternion& rotation);
  /// An instance of the object template at the resource path, at that world pose; with a parent it
  /// is re-parented keeping its world pose. Logs "templateName == null!" for an empty path and
  /// "Loaded template is null!" when nothing loads, giving null.
  static eng::GameObject* LoadAndSpawnTemplate(std::string_view templateName, const eng::Vector3& position,
                                               const eng::Quaternion& rotation, eng::Transform* parent = nullptr);

  // ---- numbers and picks ----
  /// max - 1 when index < min; min when index >= max; else index (wrap-around of carousels).
  static int RoundClamp(int index, int min, int max);
  /// A ceiling with a tolerance: the truncated value, plus 1 when the value exceeds it by more than
  /// 0.0001. A negative value logs the error "Only for val>=0!" first.
  static int FloatToMaxInt(float value);
  /// True when `possibility` >= a uniform random integer 0..99.
  static bool RandomCheck(int possibility);
  /// A uniformly random element; T{} for no list or an empty list.
  template <class T>
  static T GetRandom(const std::vector<T>* list);
  /// Weighted pick among the elements `exclude` does not exclude; T{} when there is nothing to pick.
  template <class T>
  static T GetRandom(const std::vector<T>* list, const std::function<float(const T&)>& weight,
                     const std::function<bool(const T&)>& exclude = {});
  /// sin(game time × xScale + phase) × yScale + zeroShift.
  static float GetSinusoidByTime(float zeroShift, float yScale, float xScale, float phase);
  /// The random source of RandomCheck and GetRandom (seeded from the device; tests reseed it).
  static std::mt19937& random();
  static void SetRandomSeed(std::uint32_t seed);

  // ---- time texts (seconds truncated toward zero first) ----
  /// "hh:mm:ss" from one hour on (or always with includeZeroHours), else "mm:ss"; negative counts as 0.
  static std::string SecondsToFormattedString(float seconds, bool includeZeroHours = false);
  /// "hh:mm:ss.00" from one hour on, else "mm:ss.00".
  static std::string SecondsToFormattedStringRideTime(float seconds);
  /// "hh:mm:ss" from one hour on, else "mm:ss".
  static std::string SecondsToFormattedStringSeasonTimeLeft(float seconds);
  /// "01h 02m 05s" / "01h 02m", "02m 05s" / "02m"; "0m" for s <= 0 unless negatives are allowed.
  static std::string SecondsToFormattedStringTimeLeftWithLetters(float seconds, bool includeSeconds,
                                                                 bool allowNegative = false);
  /// "ddd hh:mm:ss.00" with the days first: "01d 01:01:01.00".
  static std::string SecondsToFormattedStringWithDays(float seconds);

  // ---- texts ----
  /// Characters (code points) outside markup tags; '<' opens a tag, '>' closes it.
  static int GetStringLengthWithoutTags(std::string_view text);
  /// The part after the last '/' or '\'; the whole text when neither occurs.
  static std::string GetSmallTemplateName(std::string_view path);

  // ---- compression and streams ----
  /// The text's UTF-8 bytes as one gzip stream.
  static std::vector<std::uint8_t> Compress(std::string_view text);
  /// The gzip stream unpacked as UTF-8 text; throws std::runtime_error for data that is not gzip.
  static std::string Decompress(std::span<const std::uint8_t> bytes);
  /// Copies in blocks of 32768 bytes until a read returns nothing.
  static void CopyStream(std::istream& input, std::ostream& output);

  // ---- web ----
  /// GETs the address on a routine of the main-thread scheduler and calls exactly one of the two
  /// callbacks once: success with the response text, or failure on an error or after 10 s of real
  /// time without completion. The zipped flag is ignored (the text is handed over as the HTTP
  /// layer decodes it).
  static void LoadTextFromWeb(std::string url, std::function<void(std::string)> success,
                              std::function<void()> failure, bool zipped = false);
  /// Starts GetGeoIpUserCountryCodeCoroutine on the main-thread scheduler.
  static void GetGeoIpUserCountryCode(std::function<void(std::optional<std::string>)> callback,
                                      std::string serviceAddress);
  /// The geo-IP lookup: the callback gets none on an error or after 3 s, else the country code
  /// read from the answer (possibly empty).
  static eng::Routine GetGeoIpUserCountryCodeCoroutine(std::function<void(std::optional<std::string>)> callback,
                                                      std::string serviceAddress);
  /// "country_code" when not empty, else "country"."code", else empty; the empty text for an
  /// unreadable answer.
  static std::string GetCountryCodeFromString(std::string_view geoIpJsonText);

  // ---- common-settings links and car pictures (defined in kv_game_shortcuts) ----
  /// Opens the dictionary's "openApplicationInStoreAndroidURL" with the platform's address opener.
  /// Only an absolute http or https address is opened; anything else is refused with a log.
  static void OpenUpdateClientLink();
  /// The same with "openFBLinkURL".
  static void OpenFBLink();
  /// Photographs a car in an off-screen studio for the ride-result and battle-queue screens; the
  /// screen starts it on itself. The studio is an instance of `rendererTemplate` (a camera child
  /// drawing the layer "RenderToTexture" into a square render texture, and the pose markers
  /// "PosMarkerLeftSide" / "PosMarkerRightSide") at `rendererPosition` under `parent`; the car is
  /// built at the marker of the side, held on its handbrakes with the wheels turned towards the
  /// viewer, photographed after 1 s of game time into a new w × w RGBA texture (w: the render
  /// texture's width) shown on `targetImage` in opaque white, and then the car and the studio are
  /// removed over the following frames. `texture` is ignored (a new one is made). Every step checks
  /// that car and studio still exist; an unknown car id logs, leaves the image off and removes the
  /// studio.
  static eng::Routine SpawnCarForPicture(eng::Transform* parent, eng::GameObject* rendererTemplate,
                                         eng::Vector3 rendererPosition,
                                         std::shared_ptr<ProtocolPayloads::CarProxy> car,
                                         std::shared_ptr<eng::Texture2D> texture, eng::RawImage* targetImage,
                                         bool leftSide);

  // ---- JSON text resources ----
  /// The text resource at the path read as record text into T; none (logged) when there is no
  /// such resource ("Can not load textAsset at path ...") or the text is unreadable.
  template <class T>
  static std::optional<T> TryLoadObjectFromJsonResources(std::string_view path);
  /// Writes the object as indented record text to the file at `path` under the assets folder
  /// (a development tool). False, logged, for no object ("SaveObjectToJsonResources data = null!"),
  /// a path outside the folder, or a failed write.
  template <class T>
  static bool SaveObjectToJsonResources(std::string_view path, const T* data);

 private:
  static bool WriteResourceText(std::string_view path, const std::string& text);
};

// ---------------------------------------------------------------------------------------------

template <class C>
void UtilsCommon::SetLayerForObject(eng::GameObject* gameObject, int layer, bool includeInactive) {
  if (!gameObject) {
    eng::Log::Error("gameObject == null!");
    return;
  }
  for (C* c : gameObject->GetComponentsInChildren<C>(includeInactive)) c->gameObject()->SetLayer(layer);
}

template <class T>
T UtilsCommon::GetRandom(const std::vector<T>* list) {
  if (!list || list->empty()) return T{};
  std::uniform_int_distribution<std::size_t> pick(0, list->size() - 1);
  return (*list)[pick(random())];
}

template <class T>
T UtilsCommon::GetRandom(const std::vector<T>* list, const std::function<float(const T&)>& weight,
                         const std::function<bool(const T&)>& exclude) {
  if (!list || list->empty()) return T{};
  auto excluded = [&](const T& e) { return exclude && exclude(e); };
  float sum = 0.0f;
  for (const T& e : *list)
    if (!excluded(e)) sum += weight(e);
  // Uniform over [0, sum], both ends included.
  float r = sum * float(std::generate_canonical<double, 32>(random()));
  float running = 0.0f;
  for (const T& e : *list) {
    if (excluded(e)) continue;
    running += weight(e);
    if (r <= running) return e;
  }
  return T{};
}

template <class T>
std::optional<T> UtilsCommon::TryLoadObjectFromJsonResources(std::string_view path) {
  std::shared_ptr<eng::TextAsset> asset = eng::Resources::LoadText(path);
  if (!asset) {
    eng::Log::Error("Can not load textAsset at path " + std::string(path));
    return std::nullopt;
  }
  eng::Outcome<T> parsed = eng::ReadRecordText<T>(asset->text());
  if (!parsed) {
    eng::Log::Write(eng::LogType::Exception, parsed.error());
    return std::nullopt;
  }
  return std::move(parsed).value();
}

template <class T>
bool UtilsCommon::SaveObjectToJsonResources(std::string_view path, const T* data) {
  if (!data) {
    eng::Log::Error("SaveObjectToJsonResources data = null!");
    return false;
  }
  try {
    return WriteResourceText(path, eng::WriteRecordText(*data, eng::JsonStyle::Indented));
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
    return false;
  }
}

}  // namespace game
