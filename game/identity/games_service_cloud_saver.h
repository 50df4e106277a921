#pragma once
// The player's small key-value record kept in one saved game of the platform games service
// (eng::Platform::games()): entry "UserId" (the player's user id) and "TestValue" (the developer
// cloud test value).
//
// In the saved game the record is compact JSON text in UTF-8 without a byte-order mark, entries in
// insertion order, members "key" then "value":
//   {"values":[{"key":"UserId","value":"abc"}]}
// A set replaces the value of the first entry with its key, else appends one.
//
// Loads: LoadUserId / LoadTestVal queue a callback and start a load; every outcome of a load
// (opened or not, read or not, parsed or not) runs the queued callbacks exactly once, in the order
// they were queued, each with the entry's value in memory at that moment (the empty text when none),
// and empties the queue. A successfully parsed load replaces the record in memory; a text that is
// not a record leaves it as it was. Saves need a signed-in player ("Not authenticated!" otherwise)
// and tell nobody how they ended; nothing is retried. The log shows the written text with the user
// id masked.
//
// Threading: main thread only; the games service answers on the main thread at its pump. One
// load or save runs at a time in the game (`m_saving` belongs to the operation started last).
// Instance() is created on first use and dropped by the one services reset.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/outcome.h"
#include "engine/platform/games_service.h"

namespace game {

class GamesServiceCloudSaver {
 public:
  static constexpr const char* USER_ID_KEY = "UserId";
  static constexpr const char* TEST_VAL_KEY = "TestValue";
  /// Name of the saved game in the games service.
  static constexpr const char* m_saveName = "KorvessaSaveData";

  struct KeyValString {
    std::string key;
    std::string value;
    KeyValString() = default;
    KeyValString(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    template <class V>
    static void Fields(V& v) {
      v("key", &KeyValString::key);
      v("value", &KeyValString::value);
    }
  };

  struct KeyValsHolder {
    /// None only when a stored text said "values": null.
    std::optional<std::vector<KeyValString>> values = std::vector<KeyValString>{};
    /// Replaces the first entry with `key`, else appends one.
    void SetValue(const std::string& key, const std::string& value);
    /// The first entry's value; the empty text when there is none.
    std::string GetValue(const std::string& key) const;
    template <class V>
    static void Fields(V& v) {
      v("values", &KeyValsHolder::values);
    }
  };

  static GamesServiceCloudSaver& Instance();
  static void ResetInstance();

  /// The games service's local player is signed in.
  bool Authenticated() const;
  void SetUserId(const std::string& id, bool autosave);
  void SetTestValue(const std::string& value, bool autosave);
  std::string GetUserId() const { return dataHolder.GetValue(USER_ID_KEY); }
  std::string GetTestVal() const { return dataHolder.GetValue(TEST_VAL_KEY); }
  void LoadUserId(std::function<void(std::string)> callback);
  void LoadTestVal(std::function<void(std::string)> callback);
  void LoadFromCloud();
  void SaveToCloud();

  /// Reads a saved game's text as a record (the engine's record text); the reason on failure.
  static eng::Outcome<KeyValsHolder> ParseRecordText(std::string_view text);
  /// The record as it is written to the saved game.
  std::string RecordText() const;
  /// The same with the user id masked, as the log shows it.
  std::string LogText() const;

  KeyValsHolder dataHolder;

 private:
  void OnSavedGameOpened(eng::SavedGameStatus status, std::shared_ptr<const eng::SavedGame> game);
  void OnSavedGameRead(eng::SavedGameStatus status, std::optional<std::vector<std::uint8_t>> bytes);
  void OnSavedGameWritten(eng::SavedGameStatus status, std::shared_ptr<const eng::SavedGame> game);
  void ProcessCloudData(const std::optional<std::vector<std::uint8_t>>& bytes);
  void RunCallbacks();

  std::vector<std::function<void()>> loadFromCloudCallbacks;
  bool m_saving = false;
};

}  // namespace game
