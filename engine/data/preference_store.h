#pragma once
// Key-value preferences kept on the device: int, float, double and text values under text keys, in
// an SQLite database file.
//
// Durability: the database runs in write-ahead-log mode with synchronous=FULL and every Set is its
// own committed transaction, so a Set that has returned success survives the process being killed
// (and the machine losing power) right after it. There is nothing to flush; Save() exists for
// callers written against stores that need it.
//
// Reads never fail: a missing key, a value of another kind, or a store failure gives the default;
// store failures (and undecryptable protected values) are written to the log as errors.
// Writes report failure through their Status and leave the previous value in place.
//
// The protected store has the same interface. Its file is created readable and writable by its owner
// only (0600), and every value is encrypted at rest with libsodium's secretbox (XSalsa20-Poly1305)
// under a random per-install key kept in a second 0600 file beside it, "<store path>.key". Each
// sealed value also carries its key name and kind, so values cannot be swapped between keys.
// The key file keeps the values unreadable to anyone holding the database file alone (a copied or
// backed-up store); it does not protect against someone who can read the owner's files.
//
// All statements are prepared with bound parameters. A store may be used from several threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/outcome.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

enum class PreferenceKind { Int = 1, Float = 2, String = 3, Double = 4 };

class PreferenceStore {
 public:
  /// Opens (creating when missing) a plain store.
  static Outcome<std::unique_ptr<PreferenceStore>> Open(const std::string& path);
  /// Opens (creating when missing) a protected store and its key file "<path>.key".
  static Outcome<std::unique_ptr<PreferenceStore>> OpenProtected(const std::string& path);

  /// Opens a store; when that fails, logs the error and gives a store that reads defaults (logging
  /// each read) and fails every write, so callers never have to handle a missing store.
  static std::unique_ptr<PreferenceStore> OpenOrFallback(const std::string& path, bool protectedStore);

  /// The game's plain store, "prefs.db" in the persistent data folder, opened on first use
  /// (OpenOrFallback).
  static PreferenceStore& Default();
  /// The game's protected store, "protected_prefs.db" (and its ".key") in the persistent data folder.
  static PreferenceStore& DefaultProtected();

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  bool HasKey(std::string_view key) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  double GetDouble(std::string_view key, double defaultValue = 0.0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// The kind stored under the key, if any (store failures read as absent, logged).
  std::optional<PreferenceKind> KindOf(std::string_view key) const;

  Status SetInt(std::string_view key, int value);
  Status SetFloat(std::string_view key, float value);
  Status SetDouble(std::string_view key, double value);
  Status SetString(std::string_view key, std::string_view value);
  Status DeleteKey(std::string_view key);
  Status DeleteAll();
  /// Every write is already committed; always succeeds on an open store.
  Status Save();

  bool isProtected() const { return sealed_; }
  const std::string& path() const { return path_; }

 private:
  struct Raw;
  PreferenceStore() = default;
  static Outcome<std::unique_ptr<PreferenceStore>> OpenImpl(const std::string& path, bool sealed);
  static std::unique_ptr<PreferenceStore> Broken(std::string path, std::string error, bool sealed);

  // Reads a key's kind and value; false for a missing key or a failure (failures are logged).
  bool ReadRaw(std::string_view key, Raw& out) const;
  bool ReadRawLocked(std::string_view key, Raw& out, std::string& error) const;
  Status WriteRaw(std::string_view key, PreferenceKind kind, std::string_view bytes);
  std::string Seal(std::string_view key, PreferenceKind kind, std::string_view plain) const;
  bool Unseal(std::string_view key, const std::string& blob, PreferenceKind& kind, std::string& plain) const;

  std::string path_;
  std::string openError_;
  bool sealed_ = false;
  unsigned char secret_[32] = {};
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace eng
