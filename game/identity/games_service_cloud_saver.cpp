/*
 * Keeps the player's key-value record in memory and moves it to and from one saved game. Loads and
 * saves both begin with OpenSavedGame and meet in OnSavedGameOpened, where m_saving decides
 * whether the bytes are read or the record is committed. The load path goes on through
 * OnSavedGameRead and ProcessCloudData, and its outcomes end in RunCallbacks; a save ends in a log
 * line. Answers from the service pass through IfCurrent first, so the shared slot decides whether
 * they still count.
 */
#include "game/identity/games_service_cloud_saver.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/safe_call.h"
#include "engine/core/services.h"
#include "engine/data/json.h"
#include "engine/data/text_decoding.h"
#include "engine/platform/platform.h"
#include "game/identity/user_id_provider.h"

namespace game {
namespace {

// A function-local static is built on the first call, so its use does not depend on the order in
// which static objects of different source files are initialised. IfCurrent can also compare
// against the slot without creating an instance, which Instance() would do.
std::unique_ptr<GamesServiceCloudSaver>& Slot() {
  static std::unique_ptr<GamesServiceCloudSaver> slot;
  return slot;
}

std::string StatusName(eng::SavedGameStatus status) { return std::string(eng::EnumToString(status)); }

}  // namespace

KV_JOIN_RESET("cloud saver", eng::ResetOrder::Game, [] { GamesServiceCloudSaver::ResetInstance(); });

void GamesServiceCloudSaver::KeyValsHolder::SetValue(const std::string& key, const std::string& value) {
  // A loaded record with null values has no list to write into, so the set is dropped with a
  // warning and dataHolder stays as it is.
  if (!values) {
    eng::Log::Warning("KeyValsHolder SetValue values == null!");
    return;
  }
  // Replacing in place keeps the entry's position in the written text. With entries UserId=a,
  // TestValue=t, setting UserId to b gives UserId=b, TestValue=t; a key not yet present goes to
  // the end.
  for (KeyValString& entry : *values)
    if (entry.key == key) {
      entry.value = value;
      return;
    }
  values->emplace_back(key, value);
}

std::string GamesServiceCloudSaver::KeyValsHolder::GetValue(const std::string& key) const {
  if (!values) {
    eng::Log::Warning("KeyValsHolder GetValue values == null!");
    return {};
  }
  for (const KeyValString& entry : *values)
    if (entry.key == key) return entry.value;
  // A missing key and an entry with an empty value look the same to the caller, so empty text has
  // to be read as "no value".
  return {};
}

GamesServiceCloudSaver& GamesServiceCloudSaver::Instance() {
  // After a reset the next call builds a new instance with an empty record. A reference taken
  // before the reset is dangling by then, so fetch the instance again for each use.
  if (!Slot()) Slot() = std::make_unique<GamesServiceCloudSaver>();
  return *Slot();
}

// Destroys the record and the queued load callbacks together; those callbacks are dropped without
// being run.
void GamesServiceCloudSaver::ResetInstance() { Slot().reset(); }

bool GamesServiceCloudSaver::Authenticated() const { return eng::Platform::games().IsAuthenticated(); }

void GamesServiceCloudSaver::SetUserId(const std::string& id, bool autosave) {
  // The record in memory changes first and regardless of sign-in, so GetUserId returns the new id
  // even when SaveToCloud then declines to write.
  dataHolder.SetValue(USER_ID_KEY, id);
  if (autosave) SaveToCloud();
}

void GamesServiceCloudSaver::SetTestValue(const std::string& value, bool autosave) {
  dataHolder.SetValue(TEST_VAL_KEY, value);
  if (autosave) SaveToCloud();
}

void GamesServiceCloudSaver::LoadUserId(std::function<void(std::string)> callback) {
  // Queued before the load starts so that the answer finds it. GetUserId is evaluated when the
  // callback runs, which is what lets it return the loaded value and not the one held now.
  // Capturing this is fine because the queue is a member and goes away with the instance.
  loadFromCloudCallbacks.push_back([this, callback = std::move(callback)] { eng::SafeCall(callback, GetUserId()); });
  LoadFromCloud();
}

void GamesServiceCloudSaver::LoadTestVal(std::function<void(std::string)> callback) {
  loadFromCloudCallbacks.push_back([this, callback = std::move(callback)] { eng::SafeCall(callback, GetTestVal()); });
  LoadFromCloud();
}

eng::Outcome<GamesServiceCloudSaver::KeyValsHolder> GamesServiceCloudSaver::ParseRecordText(std::string_view text) {
  return eng::ReadRecordText<KeyValsHolder>(text);
}

std::string GamesServiceCloudSaver::RecordText() const { return eng::WriteRecordText(dataHolder); }

std::string GamesServiceCloudSaver::LogText() const {
  // Masking works on a copy, because RecordText serialises dataHolder and a masked id there would
  // be committed to the saved game. The loop does not stop at the first match, so duplicate UserId
  // entries are masked too, although GetValue would return just the first.
  KeyValsHolder shown = dataHolder;
  if (shown.values)
    for (KeyValString& entry : *shown.values)
      if (entry.key == USER_ID_KEY) entry.value = MaskUserIdForLog(entry.value);
  return eng::WriteRecordText(shown);
}

// The service's answers reach this instance only while it is the current one: a reset in between
// (a test, a new run) leaves them with nothing to do.
namespace {
template <class F>
auto IfCurrent(GamesServiceCloudSaver* self, F f) {
  // The address is compared before f runs, since f uses self and must not touch an instance that
  // has been reset. The arguments are forwarded, so a byte vector or shared pointer can be moved
  // through to the handler.
  return [self, f = std::move(f)](auto&&... args) mutable {
    if (Slot().get() == self) f(std::forward<decltype(args)>(args)...);
  };
}
}  // namespace

void GamesServiceCloudSaver::LoadFromCloud() {
  eng::Log::Info("Loading game progress from the cloud.");
  // Must be set before the open is requested: OnSavedGameOpened reads the flag when the answer
  // arrives to choose between reading and committing.
  m_saving = false;
  eng::Platform::games().OpenSavedGame(
      m_saveName, eng::SavedGameSource::ReadCacheOrNetwork, eng::SavedGameConflict::UseLongestPlaytime,
      IfCurrent(this, [this](eng::SavedGameStatus s, std::shared_ptr<const eng::SavedGame> g) {
        OnSavedGameOpened(s, std::move(g));
      }));
}

void GamesServiceCloudSaver::SaveToCloud() {
  // Returning before m_saving is touched means that a refused save leaves a load already under way
  // on its reading branch.
  if (!Authenticated()) {
    eng::Log::Info("Not authenticated!");
    return;
  }
  eng::Log::Info(std::string("Saving progress to the cloud... filename: ") + m_saveName);
  m_saving = true;
  eng::Platform::games().OpenSavedGame(
      m_saveName, eng::SavedGameSource::ReadCacheOrNetwork, eng::SavedGameConflict::UseMostRecentlySaved,
      IfCurrent(this, [this](eng::SavedGameStatus s, std::shared_ptr<const eng::SavedGame> g) {
        OnSavedGameOpened(s, std::move(g));
      }));
}

void GamesServiceCloudSaver::OnSavedGameOpened(eng::SavedGameStatus status, std::shared_ptr<const eng::SavedGame> game) {
  // Success without a game is handled as a failure, because both branches below dereference it. A
  // failed load still releases its waiting callbacks, which then get the values in memory; a
  // failed save leaves the queue alone.
  if (status != eng::SavedGameStatus::Success || !game) {
    eng::Log::Warning("Error opening game: " + StatusName(status));
    if (!m_saving) RunCallbacks();
    return;
  }
  if (!m_saving) {
    eng::Platform::games().ReadSavedGame(
        *game, IfCurrent(this, [this](eng::SavedGameStatus s, std::optional<std::vector<std::uint8_t>> bytes) {
          OnSavedGameRead(s, std::move(bytes));
        }));
    return;
  }
  // The text is built after the open has answered, so values set between SaveToCloud and this
  // point are part of what is committed.
  const std::string text = RecordText();
  eng::Log::Info("stringToSave = " + LogText());
  eng::Platform::games().CommitSavedGame(
      *game, eng::SavedGameMetadataUpdate{}, std::vector<std::uint8_t>(text.begin(), text.end()),
      IfCurrent(this, [this](eng::SavedGameStatus s, std::shared_ptr<const eng::SavedGame> g) {
        OnSavedGameWritten(s, std::move(g));
      }));
}

void GamesServiceCloudSaver::OnSavedGameRead(eng::SavedGameStatus status,
                                             std::optional<std::vector<std::uint8_t>> bytes) {
  if (status != eng::SavedGameStatus::Success) {
    eng::Log::Warning("Error reading game: " + StatusName(status));
    RunCallbacks();
    return;
  }
  eng::Log::Info("SaveGameLoaded, success=" + StatusName(status));
  ProcessCloudData(bytes);
}

void GamesServiceCloudSaver::OnSavedGameWritten(eng::SavedGameStatus status, std::shared_ptr<const eng::SavedGame> game) {
  if (status == eng::SavedGameStatus::Success && game) {
    eng::Log::Info("Game " + eng::Platform::games().Describe(*game) + " written");
  } else {
    eng::Log::Warning("Error saving game: " + StatusName(status));
  }
}

void GamesServiceCloudSaver::ProcessCloudData(const std::optional<std::vector<std::uint8_t>>& bytes) {
  // No bytes at all and bytes that decode to empty text are logged differently but end alike: the
  // record is kept and the callbacks run.
  if (!bytes) {
    eng::Log::Info("No data saved to the cloud yet...");
    RunCallbacks();
    return;
  }
  eng::Log::Info("Decoding cloud data from bytes.");
  // The view borrows the bytes without copying and takes its length from the vector, so no
  // terminating zero is needed.
  const std::string text = eng::DecodeOutsideText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), "cloud save");
  eng::Log::Info("Merging with existing game progress.");
  if (text.empty()) {
    eng::Log::Info("Loaded save string doesn't have any content");
    RunCallbacks();
    return;
  }
  eng::Outcome<KeyValsHolder> parsed = ParseRecordText(text);
  if (parsed) {
    // The parsed record replaces the whole holder, not single entries. With UserId=a and
    // TestValue=t in memory and just UserId=b in the cloud, GetUserId then returns b and
    // GetTestVal returns empty text.
    dataHolder = std::move(parsed).value();
  } else {
    eng::Log::Write(eng::LogType::Exception, parsed.error());
  }
  RunCallbacks();
}

void GamesServiceCloudSaver::RunCallbacks() {
  // A callback may start a new load; it queues for that load, not this run.
  std::vector<std::function<void()>> callbacks;
  // Once swapped, the loop walks a local vector, so a callback that queues another load appends to
  // the member without invalidating the iterators in use here.
  callbacks.swap(loadFromCloudCallbacks);
  for (const auto& callback : callbacks) eng::SafeCall(callback);
}

}  // namespace game
