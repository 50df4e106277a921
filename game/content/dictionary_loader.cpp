/*
 * Obtains the dictionary text from the cache, a text resource or a download, and hands it to one
 * callback whose answer decides whether a downloaded text is stored. LoadDictionaries records the
 * request in a shared State, tries the cached copy, and otherwise starts DownloadRoutine, which
 * holds that State itself and so can outlast the loader. The cached copy consists of a file, its
 * address and its digest; StoreInCache writes the digest last, and a later load uses the file only
 * when address and digest both match. The remaining code writes developer exports and computes the
 * ticks that end the request address.
 */
#include "game/content/dictionary_loader.h"

#include <ctime>
#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/data/digest.h"
#include "engine/data/files.h"
#include "engine/data/gzip.h"
#include "engine/data/json.h"
#include "engine/data/number_format.h"
#include "engine/data/resources.h"
#include "engine/data/text_format.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "game/content/json_data_holder.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/web_access.h"
#include "engine/core/services.h"

namespace game {

/// The remembered load, shared with the download routines so that a routine never touches a
/// loader that has gone.
struct DictionaryLoader::State {
  // Doubles as the mark of the current load: a finishing download compares its own address with
  // this one.
  std::string dictionaryUrl;
  int dictionaryVersion = 0;
  bool useLocalDBFileInEditor = false;
  DataLoadedCallback onDataLoaded;
  // Cleared by the destructor; the routine tests it after each wait, before it touches the
  // callback.
  bool alive = true;
};

namespace {

// Returns a reference to the pointer itself, so SetClock can assign through it; null means no
// override.
const eng::UtcClock*& ClockSlot() {
  static const eng::UtcClock* clock = nullptr;
  return clock;
}

long long NowUtcMs() {
  static const eng::SystemUtcClock systemClock;
  const eng::UtcClock* clock = ClockSlot();
  return (clock ? clock : &systemClock)->NowMs();
}

/// Hands the text to the receiver; an exception counts as a refusal and is logged.
bool Deliver(const DictionaryLoader::DataLoadedCallback& callback, const std::string& text) {
  // A missing callback counts as a refusal, so a text nobody took is not cached.
  if (!callback) return false;
  try {
    return callback(text);
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
  } catch (...) {
    eng::Log::Exception(std::current_exception());
  }
  return false;
}

// The parameters are taken by value because a coroutine runs on after its caller has returned;
// references to the caller's strings could dangle at the first wait.
eng::Routine DownloadRoutine(std::shared_ptr<DictionaryLoader::State> state, std::string url, std::string requestUrl,
                             bool localMode,
                             std::function<bool(const std::string&, const std::string&)> storeInCache) {
  eng::Log::Info("url=" + requestUrl);
  co_await eng::NextFrame{};
  if (!state->alive) co_return;

  if (localMode) {
    std::shared_ptr<eng::TextAsset> asset = eng::Resources::LoadText(DictionaryLoader::databaseFileResourcePath);
    if (!asset) {
      eng::Log::Error("Can not load textAsset at path " + std::string(DictionaryLoader::databaseFileResourcePath));
      co_return;
    }
    // Local mode ignores the receiver's answer and leaves before storeInCache, so the resource
    // text does not replace the cached download.
    Deliver(state->onDataLoaded, std::string(asset->text()));
    co_return;
  }

  eng::HttpClient* client = WebAccess::httpClient();
  if (!client) {
    eng::Log::Error("LoadDictionariesCoroutine uwr.error=no HTTP client");
    co_return;
  }
  std::shared_ptr<eng::WebRequest> request = eng::WebRequest::Get(requestUrl);
  client->Send(request);
  while (!request->isDone()) {
    co_await eng::NextFrame{};
    // The loader can be destroyed during any wait, so this is tested on each resume, and the
    // request is released before leaving.
    if (!state->alive) {
      request->Release();
      co_return;
    }
  }
  if (request->result() != eng::WebRequestResult::Success) {
    eng::Log::Error("LoadDictionariesCoroutine uwr.error=" + request->error());
    request->Release();
    co_return;
  }
  // Unpacking comes before Release because it reads the bytes held by the request; the size limit
  // stops a small archive from expanding without bound.
  eng::Outcome<std::string> text = eng::Gzip::DecompressText(request->bytes(), DictionaryLoader::kMaxDictionaryBytes);
  request->Release();
  if (!text) {
    eng::Log::Write(eng::LogType::Exception, "Could not unpack the dictionary: " + text.error());
    co_return;
  }
  // Compares the bare address, since requestUrl carries the tick suffix. A second load of the same
  // address passes this test, and the text then goes to the callback remembered now.
  if (url != state->dictionaryUrl) {
    // A newer load asked for another dictionary meanwhile: this text belongs to neither.
    eng::Log::Warning("Dropped the dictionary of an earlier load: " + url);
    co_return;
  }
  if (Deliver(state->onDataLoaded, *text)) {
    storeInCache(url, *text);
  } else {
    eng::Log::Warning("The downloaded dictionary was not accepted and is not cached: " + url);
  }
}

}  // namespace

DictionaryLoader::DictionaryLoader() : state_(std::make_shared<State>()) {}

DictionaryLoader::~DictionaryLoader() {
  // Running routines still share the State, so it is marked dead rather than freed; dropping the
  // callback also releases whatever it captured.
  state_->alive = false;
  state_->onDataLoaded = nullptr;
}

const std::string& DictionaryLoader::dictionaryUrl() const { return state_->dictionaryUrl; }
int DictionaryLoader::dictionaryVersion() const { return state_->dictionaryVersion; }
bool DictionaryLoader::useLocalDBFileInEditor() const { return state_->useLocalDBFileInEditor; }

void DictionaryLoader::LoadDictionaries(int dictVersion, std::string url, bool useLocalDBFileInEditor,
                                        DataLoadedCallback onDataLoaded) {
  // The State is filled before the cache test because Deliver, the address comparison and
  // BuildRequestUrl below all read from it; url is moved from here and must not be used again.
  state_->dictionaryUrl = std::move(url);
  state_->onDataLoaded = std::move(onDataLoaded);
  state_->dictionaryVersion = dictVersion;
  state_->useLocalDBFileInEditor = useLocalDBFileInEditor;
  eng::Log::Info(eng::Format("dictionaryUrl={0}, dictionaryVersion={1}, useLocalDBFileInEditor={2}",
                             state_->dictionaryUrl, dictVersion, useLocalDBFileInEditor));

  // Local mode bypasses the cache. The address is compared as well as the digest, because a file
  // stored for another address would still match its own digest.
  if (!useLocalDBFileInEditor && CachedDictionaryExists() && GetLastCachedDictinatyUrl() == state_->dictionaryUrl) {
    eng::Outcome<std::string> cached = LoadDictionariesFromCache();
    if (cached && ComputeDataHash(*cached) == GetLastSavedDictHash()) {
      eng::Log::Info("Dictionaries loaded from cache!");
      if (Deliver(state_->onDataLoaded, *cached)) return;
      // Never offer a refused text again: the next login must not replay it.
      eng::Log::Warning("The cached dictionary was not accepted. Load dictionaries from server");
      try {
        // SetLastSavedDictHash throws when the store fails; catching it here lets the download
        // below start anyway.
        SetLastSavedDictHash("");
      } catch (const std::exception& e) {
        eng::Log::Error(e.what());
      }
    } else {
      if (!cached) eng::Log::Error("Could not read the cached dictionary: " + cached.error());
      eng::Log::Info("Wrong hash from cache! Load dictionaries from server");
    }
  }

  // StoreInCache is private, so the free routine receives it wrapped in a lambda made inside this
  // member. The address is copied into the routine, which keeps it unchanged if a newer load
  // replaces the State's.
  TimeHelper::RunCoroutine(DownloadRoutine(state_, state_->dictionaryUrl, BuildRequestUrl(), useLocalDBFileInEditor,
                                           [](const std::string& u, const std::string& t) { return StoreInCache(u, t); }));
}

std::string DictionaryLoader::ComputeDataHash(std::string_view text) {
  std::string digest;
  try {
    digest = eng::Md5Hex(text);
    // Pads on the left to the fixed width, so a 30-digit result would gain two leading zeros.
    if (digest.size() < 32) digest.insert(0, 32 - digest.size(), '0');
  } catch (const std::exception& e) {
    eng::Log::Exception(e);
    digest = std::string(kFailedHash);
  } catch (...) {
    eng::Log::Exception(std::current_exception());
    digest = std::string(kFailedHash);
  }
  eng::Log::Warning("resHashString = " + digest);
  return digest;
}

void DictionaryLoader::SaveDictionariesToCache(const std::string& text) { StoreInCache(state_->dictionaryUrl, text); }

bool DictionaryLoader::StoreInCache(const std::string& url, const std::string& text) {
  const std::string path = GetDictionaryCachedFilePath();
  try {
    // The order matters: file, address, digest. If a later step fails, the old digest remains and
    // does not match a changed text, so the next load downloads again. Failed statuses are thrown
    // so that one handler logs them and the result is false.
    eng::Status written = eng::Files::WriteTextAtomic(path, text);
    if (!written) throw std::runtime_error(written.error());
    eng::Status urlStored = TryCatchPrefs::store().SetString(LAST_CACHED_DICT_URL_KEY, url);
    if (!urlStored) throw std::runtime_error(urlStored.error());
    SetLastSavedDictHash(ComputeDataHash(text));
    eng::Log::Info(path + " saved!");
    return true;
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(e.what()) + " ");
  }
  return false;
}

std::string DictionaryLoader::GetDictionaryCachedFilePath() {
  return eng::Files::persistentDataPath() + "/" + std::string(kCacheFileName);
}

bool DictionaryLoader::CachedDictionaryExists() { return eng::Files::Exists(GetDictionaryCachedFilePath()); }

eng::Outcome<std::string> DictionaryLoader::LoadDictionariesFromCache() {
  return eng::Files::ReadText(GetDictionaryCachedFilePath(), kMaxDictionaryBytes);
}

std::string DictionaryLoader::GetLastCachedDictinatyUrl() { return TryCatchPrefs::GetString(LAST_CACHED_DICT_URL_KEY); }

void DictionaryLoader::SetLastCachedDictinatyUrl() {
  eng::Status s = TryCatchPrefs::store().SetString(LAST_CACHED_DICT_URL_KEY, state_->dictionaryUrl);
  if (!s) eng::Log::Error("Could not store " + std::string(LAST_CACHED_DICT_URL_KEY) + ": " + s.error());
}

std::string DictionaryLoader::GetLastSavedDictHash() { return TryCatchPrefs::GetString(LAST_CACHED_DICT_HASH); }

void DictionaryLoader::SetLastSavedDictHash(std::string_view hash) {
  // Throws where SetLastCachedDictinatyUrl only logs, so that StoreInCache cannot report success
  // without a stored digest.
  eng::Status s = TryCatchPrefs::store().SetString(LAST_CACHED_DICT_HASH, hash);
  if (!s) throw std::runtime_error("Could not store " + std::string(LAST_CACHED_DICT_HASH) + ": " + s.error());
}

// ---- developer exports --------------------------------------------------------------------------

namespace {
std::string ExportFolder() { return eng::Files::Join(eng::Files::dataPath(), "Resources/DB"); }

bool IsPlainFileName(std::string_view name) {
  // The explicit length 3 keeps the NUL in the searched set; a plain literal would end before it.
  // "cards.json" passes, while "a/b" and ".." are refused.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}
}  // namespace

void DictionaryLoader::SaveDictionaryDataToResourcesInEditorMode(const JSONDataHolder& data) {
  const std::string path = eng::Files::Join(eng::Files::dataPath(), "Resources/" + std::string(databaseFileResourcePath) + "_saved.json");
  // databaseFileResourcePath begins with "DB/", so creating ExportFolder also provides the folder
  // of this path. A failure here is carried into written and reported by the single check below.
  eng::Status folder = eng::Files::CreateDirectory(ExportFolder());
  eng::Status written = folder ? eng::Files::WriteText(path, eng::WriteRecordText(data, eng::JsonStyle::Indented)) : folder;
  if (!written) {
    eng::Log::Error("Could not save " + path + ": " + written.error());
    return;
  }
  eng::Log::Info(path + " saved!");
}

void DictionaryLoader::SaveToFile(std::string_view data, std::string_view fname) {
  if (!IsPlainFileName(fname)) {
    eng::Log::Error("SaveToFile refused the file name \"" + std::string(fname) + "\"");
    return;
  }
  const std::string path = eng::Files::Join(ExportFolder(), fname);
  eng::Status folder = eng::Files::CreateDirectory(ExportFolder());
  eng::Status written = folder ? eng::Files::WriteText(path, data) : folder;
  if (!written) {
    eng::Log::Error("Could not save " + path + ": " + written.error());
    return;
  }
  eng::Log::Info(path + " saved!!");
}

// ---- time of the request suffix -----------------------------------------------------------------

void DictionaryLoader::SetClock(const eng::UtcClock* clock) { ClockSlot() = clock; }

std::int64_t DictionaryLoader::LocalTimeTicks(long long utcMs) {
  // Ticks of 1970-01-01 00:00 counted from 0001-01-01 00:00.
  constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
  constexpr std::int64_t kTicksPerMs = 10000;
  long long seconds = utcMs / 1000;
  // Division truncates toward zero, so times before 1970 need rounding down: -1 ms gives 0 seconds
  // with remainder -1, corrected to -1.
  if (utcMs % 1000 < 0) --seconds;
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  long long offsetMs = 0;
  // The offset is the one in force at that instant, daylight saving included; if the conversion
  // fails it stays 0 and the result is in UTC. At utcMs 0 in a zone one hour ahead, 3600000 ms
  // times 10000 adds 36000000000 ticks to the epoch constant.
  if (localtime_r(&t, &local)) offsetMs = static_cast<long long>(local.tm_gmtoff) * 1000;
  return kUnixEpochTicks + (utcMs + offsetMs) * kTicksPerMs;
}

std::string DictionaryLoader::BuildRequestUrl() const {
  // The suffix changes with each millisecond and is left out of dictionaryUrl, so the cached
  // address still matches at the next load.
  return state_->dictionaryUrl + "?" + std::to_string(LocalTimeTicks(NowUtcMs()));
}

}  // namespace game

// Clears the clock override, so NowUtcMs falls back to the system clock.
KV_JOIN_RESET("dictionary clock", eng::ResetOrder::Game, [] { game::DictionaryLoader::SetClock(nullptr); });
