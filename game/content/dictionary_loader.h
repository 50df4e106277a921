#pragma once
// Fetches the text of the game dictionary for DB. The copy kept on the device from an earlier login
// is used when it was stored for the same address and still has its MD5 digest; otherwise the gzip
// document is downloaded (the address with "?" and the local time in ticks appended, so that no web
// cache answers), unpacked, handed on, and kept as the new cached copy.
//
// Device storage: the file "cacheDict.json" in the persistent data folder, and the preferences
// "lastCachedDictionaryUrl" (its address, without the time suffix) and "lastCachedDictionaryHash"
// (its digest).
//
// Only a text that the receiver accepted (DB parsed it) is cached, so a broken download is never
// replayed from the cache; a cached text that the receiver refuses has its digest cleared and is
// downloaded again at once. A download that finishes after a newer load asked for another address
// is dropped: its text neither reaches the receiver nor the cache.
//
// Main thread only: the cache test runs inside LoadDictionaries, the download on a routine of the
// main-thread scheduler through the game's HTTP client (WebAccess).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/clock.h"
#include "engine/data/outcome.h"

namespace game {

struct JSONDataHolder;

class DictionaryLoader {
 public:
  /// Receives the dictionary text; answers whether it was accepted (parsed and in force).
  using DataLoadedCallback = std::function<bool(const std::string& text)>;

  /// Text resource read instead of the download in local mode.
  static constexpr std::string_view databaseFileResourcePath = "DB/dictionaries_korvessa";
  static constexpr std::string_view LAST_CACHED_DICT_URL_KEY = "lastCachedDictionaryUrl";
  static constexpr std::string_view LAST_CACHED_DICT_HASH = "lastCachedDictionaryHash";
  static constexpr std::string_view kCacheFileName = "cacheDict.json";
  /// Digest answered when the digest cannot be computed.
  static constexpr std::string_view kFailedHash = "temp";
  /// Largest dictionary text unpacked or read from the cache, bytes.
  static constexpr std::size_t kMaxDictionaryBytes = std::size_t(64) << 20;

  DictionaryLoader();
  /// A download still running ends without handing anything on.
  ~DictionaryLoader();
  DictionaryLoader(const DictionaryLoader&) = delete;
  DictionaryLoader& operator=(const DictionaryLoader&) = delete;

  /// Address of the current load, as DB passed it.
  const std::string& dictionaryUrl() const;
  /// Version given with the address; logged only.
  int dictionaryVersion() const;
  /// Local mode: read the text resource instead of downloading.
  bool useLocalDBFileInEditor() const;

  /// Starts one load; replaces the remembered address, version, flag and callback.
  void LoadDictionaries(int dictVersion, std::string dictionaryUrl, bool useLocalDBFileInEditor,
                        DataLoadedCallback onDataLoaded);

  /// 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes; "temp" when that fails.
  /// Logs the warning "resHashString = <digest>".
  static std::string ComputeDataHash(std::string_view text);
  /// Writes the text to the cache file and stores the current address and the text's digest.
  void SaveDictionariesToCache(const std::string& text);

  static std::string GetDictionaryCachedFilePath();
  static std::string_view GetDictionaryShortFileName() { return kCacheFileName; }
  static bool CachedDictionaryExists();
  /// The cache file's text (at most kMaxDictionaryBytes).
  static eng::Outcome<std::string> LoadDictionariesFromCache();

  static std::string GetLastCachedDictinatyUrl();
  /// Stores the current address as the cached copy's address.
  void SetLastCachedDictinatyUrl();
  static std::string GetLastSavedDictHash();
  static void SetLastSavedDictHash(std::string_view hash);

  // ---- developer exports (nothing in the game calls them) ----
  /// Writes the dictionary as indented JSON to "Resources/DB/dictionaries_korvessa_saved.json"
  /// under the application data folder and logs the path followed by " saved!".
  static void SaveDictionaryDataToResourcesInEditorMode(const JSONDataHolder& data);
  /// Writes data to "Resources/DB/<fname>" under the application data folder and logs the path
  /// followed by " saved!!". fname must be a plain file name; anything else is refused (logged).
  static void SaveToFile(std::string_view data, std::string_view fname);

  // ---- time of the request suffix ----
  /// The wall clock the request suffix is taken from; null returns to the system clock.
  static void SetClock(const eng::UtcClock* clock);
  /// Local date and time as a tick count: 100-nanosecond intervals since 0001-01-01 00:00 in the
  /// machine's time zone at that instant.
  static std::int64_t LocalTimeTicks(long long utcMs);
  /// The request address of the current load: the address, "?" and the local time in ticks.
  std::string BuildRequestUrl() const;

  /// The remembered load, shared with its download routines (internal).
  struct State;

 private:
  static bool StoreInCache(const std::string& url, const std::string& text);

  std::shared_ptr<State> state_;
};

}  // namespace game
