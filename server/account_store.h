#pragma once
// The account file: one SQLite database in the data folder ("accounts.sqlite", WAL journal,
// synchronous NORMAL: a committed change survives the server being killed; only a power loss can
// take the last commits). Every Save is one committed transaction when it returns true, so a
// caller that answers only after Save has returned cannot lose an answered change.
//
// Logins are stored with a salted hash of the password (libsodium generichash, 32-byte salt); the
// password itself is never stored. Login names are bound parameters, never part of the SQL text.
//
// One thread at a time (the server's network thread).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/account.h"

struct sqlite3;

namespace kvserver {

/// The compressed decals of one car as stored: the owner's user id, the car's dictionary id, the
/// version the server gave them and the bytes as the client sent them (already checked).
struct StoredDecals {
  std::int64_t userId = 0;
  std::int32_t carId = 0;
  std::int32_t version = 0;
  eng::net::Bytes data;
};

class AccountStore {
 public:
  /// Opens or creates the file; throws std::runtime_error when it cannot.
  explicit AccountStore(const std::filesystem::path& file);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  enum class PasswordCheck { Match, Mismatch, NewLogin };
  /// Compares the password with the stored hash of `login` in constant time.
  PasswordCheck CheckPassword(std::string_view login, std::string_view password);
  /// Makes the account row (with the password's hash) and returns its id; none on a database error.
  std::optional<std::int64_t> Create(std::string_view login, std::string_view password, const Account& initial);
  /// The stored account; none when absent or unreadable (logged).
  std::optional<Account> Load(std::string_view login);
  /// Commits the account; false on a database error (nothing changed then). With a store
  /// transaction id, records it in the same commit; false (nothing changed) when it was recorded
  /// before, by any account.
  bool Save(const Account& account, std::string_view storeTransaction = {});
  /// Commits the account and the decals of one of its cars (replacing the car's earlier ones) in
  /// one transaction; false on a database error (nothing changed then).
  bool SaveWithDecals(const Account& account, const StoredDecals& decals);
  /// The stored decals of that user's car; none when there are none (or on a database error, logged).
  std::optional<StoredDecals> LoadDecals(std::int64_t userId, std::int32_t carId);
  bool IsBanned(std::string_view login);
  bool SetBanned(std::string_view login, bool banned);
  /// Accounts stored.
  std::int64_t Count();

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace kvserver
