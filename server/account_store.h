#pragma once
// The account file: one SQLite database in the data folder ("accounts.sqlite", WAL journal,
// synchronous NORMAL: a committed change survives the server being killed; only a power loss can
// take the last commits). Every Save is one committed transaction when it returns true, so a
// caller that answers only after Save has returned cannot lose an answered change.
//
// Login names are stored as keyed hashes (BLAKE2b under a key of the data folder's "login.key", made
// at first use): the file alone does not tell whose accounts it holds. Passwords are stored as
// Argon2id strings (libsodium's pwhash); rows of older files (login names in clear, a fast salted
// hash) are migrated when the file opens, and their password hash on the next good login. Login
// names and hashes are bound parameters, never part of the SQL text. The file, its WAL and the key
// are made readable by the owner only.
//
// Threading: any thread; calls are taken one at a time (a lock of the store's own), so the server's
// network thread and its commit thread (commit_queue.h) share one connection. The store's own
// checkpoint thread has a connection of its own.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/account.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kvserver {

/// The compressed decals of one car as stored: the owner's user id, the car's dictionary id, the
/// version the server gave them and the bytes as the client sent them (already checked).
struct StoredDecals {
  std::int64_t userId = 0;
  std::int32_t carId = 0;
  std::int32_t version = 0;
  eng::net::Bytes data;
};

/// One account's commit: its encoded form (Account::Encode) and what goes with it in the same
/// transaction.
struct AccountWrite {
  std::int64_t accountId = 0;
  eng::net::Bytes data;
  /// A store transaction recorded with it; the write fails when that was recorded before (by any
  /// account). Empty: none.
  std::string storeTransaction;
  /// Decals of one of its cars, replacing the car's earlier ones.
  std::optional<StoredDecals> decals;

  static AccountWrite Of(const Account& account, std::string_view storeTransaction = {});
};

class AccountStore {
 public:
  /// Opens or creates the file; throws std::runtime_error when it cannot.
  explicit AccountStore(const std::filesystem::path& file);
  ~AccountStore();
  AccountStore(const AccountStore&) = delete;
  AccountStore& operator=(const AccountStore&) = delete;

  /// A login's stored password: an Argon2id string, or an older row's salt and fast hash.
  struct StoredPassword {
    std::string pwhash;
    std::vector<unsigned char> legacySalt, legacyHash;
    bool legacy() const { return pwhash.empty(); }
  };
  /// The stored password of `login`; none when there is no such account.
  std::optional<StoredPassword> PasswordOf(std::string_view login);
  /// Whether `password` is the stored one, in constant time. Slow (the Argon2id work); any thread.
  static bool VerifyPassword(const StoredPassword& stored, std::string_view password);
  /// The Argon2id string of `password`. Slow; any thread.
  static std::string HashPassword(std::string_view password);
  /// Replaces an older row's password hash with `pwhash` (after a good login).
  bool UpgradePassword(std::string_view login, const std::string& pwhash);
  /// Makes the account row and returns its id; none on a database error (or when the login exists).
  std::optional<std::int64_t> Create(std::string_view login, std::string_view password, const Account& initial);
  /// The same with the password's hash made already (HashPassword).
  std::optional<std::int64_t> CreateHashed(std::string_view login, const std::string& pwhash, const Account& initial);
  /// The stored account; none when absent or unreadable (logged).
  std::optional<Account> Load(std::string_view login);
  /// Commits the account; false on a database error (nothing changed then). With a store
  /// transaction id, records it in the same commit; false (nothing changed) when it was recorded
  /// before, by any account.
  bool Save(const Account& account, std::string_view storeTransaction = {});
  /// Commits the account and the decals of one of its cars (replacing the car's earlier ones) in
  /// one transaction; false on a database error (nothing changed then).
  bool SaveWithDecals(const Account& account, const StoredDecals& decals);
  /// Commits the writes in one transaction (a group commit), each in a savepoint of its own: per
  /// write, true when it is committed. A write that fails is taken back alone (the others go on);
  /// when the transaction itself cannot begin or commit, none is committed.
  std::vector<bool> SaveAll(const std::vector<AccountWrite>& writes);
  /// The stored decals of that user's car; none when there are none (or on a database error, logged).
  std::optional<StoredDecals> LoadDecals(std::int64_t userId, std::int32_t carId);
  bool IsBanned(std::string_view login);
  bool SetBanned(std::string_view login, bool banned);
  /// Accounts stored.
  std::int64_t Count();

 private:
  /// The stored form of a login name: "k1$" and the hex of its keyed hash ('$' is never in a login).
  std::string Key(std::string_view login) const;
  /// Rows with login names in clear get their keyed hash; the count migrated.
  int MigrateLogins();

  /// Checkpoints the WAL into the file from a thread and connection of its own, so that no commit
  /// waits for one (the commits' own connection never checkpoints).
  void CheckpointLoop(std::filesystem::path file);

  /// One write inside the open transaction (its savepoint taken back when it fails).
  bool WriteOne(const AccountWrite& write);
  /// A statement of the write path, prepared once; reset for its next use.
  sqlite3_stmt* Cached(int slot, const char* sql);

  std::mutex mutex_;  ///< one call at a time on `db_`
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> cached_;
  std::vector<unsigned char> loginKey_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool checkpointStop_ = false;
  std::thread checkpointer_;
};

}  // namespace kvserver
