/*
 * Keeps accounts, store transaction ids and car decals in one SQLite file, where an account is
 * looked up by a keyed hash of its login name. The constructor loads that key, narrows the file
 * permissions, opens the database, brings older tables up to date and then starts a checkpoint
 * thread. Reads prepare a statement for one use, while saves go through SaveAll, which groups them
 * in one transaction with statements kept between calls. Public calls on db_ hold mutex_; helpers
 * such as Cached and WriteOne expect their caller to hold it already.
 */
#include "server/account_store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <sodium.h>
#include <sqlite3.h>

#include "server/server_log.h"

namespace kvserver {

namespace {

// The salt and hash sizes of older password rows; VerifyPassword refuses a row whose blobs have
// other lengths.
constexpr std::size_t kSaltBytes = 32;
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kLoginKeyBytes = 32;
// Marks a login that is already hashed. MigrateLogins compares it with the first three characters
// of the column, so a prefix of another length needs that SQL changed too.
constexpr const char* kKeyPrefix = "k1$";
/// Argon2id work per password: three passes over 8 MiB (some 16 ms on one core).
constexpr unsigned long long kPwhashOps = 3;
constexpr std::size_t kPwhashMemBytes = std::size_t(8) << 20;

/// Makes `file` (when missing) and sets it to owner read and write only.
void OwnerOnly(const std::filesystem::path& file, bool create) {
  if (create) {
    // Without O_TRUNC or O_EXCL an existing file keeps its content. The mode given here counts
    // only for a new file, which is why the chmod below follows in both cases.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  ::chmod(file.c_str(), 0600);
}

/// The key of the login hashes beside the account file; made at first use. Throws when unusable.
std::vector<unsigned char> LoginKey(const std::filesystem::path& file) {
  std::vector<unsigned char> key(kLoginKeyBytes);
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // O_EXCL in the second open makes this path fail, not overwrite, when the key file exists but
  // could not be opened. A replaced key would hash each login differently, and the stored accounts
  // could no longer be found.
  if (fd < 0) {
    randombytes_buf(key.data(), key.size());
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The key is synced to disk before it is used, because rows written with it are of no use
    // without it.
    if (fd < 0 || ::write(fd, key.data(), key.size()) != ssize_t(key.size()) || ::fsync(fd) != 0) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("cannot write the login key " + file.string());
    }
    ::close(fd);
    return key;
  }
  const ssize_t n = ::read(fd, key.data(), key.size());
  ::close(fd);
  // A short key is an error and not a reason to make a new one: the logins already stored were
  // hashed with the old bytes.
  if (n != ssize_t(key.size())) throw std::runtime_error("the login key " + file.string() + " is damaged");
  OwnerOnly(file, false);
  return key;
}

// Owns one prepared statement for the length of a scope. A failed prepare leaves stmt null, which
// the bool test shows and which sqlite3_finalize accepts.
struct Statement {
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
  // Parameter numbers start at 1, as in SQLite. SQLITE_TRANSIENT makes SQLite copy the bytes
  // during the call, so a temporary such as the result of Key(login) may be passed.
  void Text(int i, std::string_view v) { sqlite3_bind_text(stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
  void Blob(int i, const void* p, std::size_t n) { sqlite3_bind_blob(stmt, i, p, int(n), SQLITE_TRANSIENT); }
  void Int(int i, std::int64_t v) { sqlite3_bind_int64(stmt, i, v); }
  sqlite3_stmt* stmt = nullptr;
};


}  // namespace

// The order matters: libsodium must be started before it makes random bytes or hashes, the key
// must be loaded before MigrateLogins uses it, and the permissions are set before SQLite opens the
// file. A throwing constructor does not run the destructor, so each failing step after the open
// closes db_ itself.
AccountStore::AccountStore(const std::filesystem::path& file) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  loginKey_ = LoginKey(file.parent_path() / "login.key");
  // SQLite gives its WAL and shared-memory files the database file's permissions.
  OwnerOnly(file, true);
  // Files left by an earlier run keep the permissions they had, so they are narrowed here as well.
  for (const char* twin : {"-wal", "-shm"})
    if (std::filesystem::exists(file.string() + twin)) OwnerOnly(file.string() + twin, false);
  // NOMUTEX turns off SQLite's own locking of the connection; mutex_ takes its place.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when the open fails. It carries the error text
    // and still has to be closed; it is null only when there was no memory for it.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the account file: " + why);
  }
  // Waits up to two seconds for a lock held by another connection before a statement fails as
  // busy.
  sqlite3_busy_timeout(db_, 2000);
  // Safe to repeat at each start, since the tables are made only when missing. The constraints do
  // real work: UNIQUE on login refuses a second account, the primary key of store_transactions
  // exposes a repeated id, and that of car_decals lets a newer row replace the older one.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS accounts ("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
      "  login TEXT NOT NULL UNIQUE,"
      "  salt BLOB NOT NULL,"
      "  pass_hash BLOB NOT NULL,"
      "  banned INTEGER NOT NULL DEFAULT 0,"
      "  data BLOB NOT NULL);"
      "CREATE TABLE IF NOT EXISTS store_transactions ("
      "  id TEXT PRIMARY KEY,"
      "  account INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS car_decals ("
      "  account INTEGER NOT NULL,"
      "  car INTEGER NOT NULL,"
      "  version INTEGER NOT NULL,"
      "  data BLOB NOT NULL,"
      "  PRIMARY KEY (account, car));";
  char* err = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    // The text is copied first because sqlite3_free releases it.
    std::string why = err ? err : "unknown";
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot set up the account file: " + why);
  }
  // Older files: no Argon2id column, login names in clear.
  bool hasPwhash = false;
  {
    Statement t(db_, "PRAGMA table_info(accounts)");
    while (t && sqlite3_step(t.stmt) == SQLITE_ROW)
      hasPwhash = hasPwhash || std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(t.stmt, 1))) == "pwhash";
  }
  // The column is added only when the scan did not find it. It may be NULL, and NULL is what marks
  // a row that still has the older hash.
  if (!hasPwhash && sqlite3_exec(db_, "ALTER TABLE accounts ADD COLUMN pwhash TEXT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot set up the account file: " + why);
  }
  // Runs before the checkpoint thread exists, so the store's second connection cannot get in the
  // way of the VACUUM inside.
  if (const int moved = MigrateLogins(); moved > 0) Log(LogLevel::Info, "accounts_migrated", {{"count", std::to_string(moved)}});
  sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
  // Started last, when nothing after it can throw: destroying a std::thread that is still joinable
  // ends the process. The path is captured by value because the parameter does not outlive the
  // constructor.
  checkpointer_ = std::thread([this, file] { CheckpointLoop(file); });
}

void AccountStore::CheckpointLoop(std::filesystem::path file) {
  pthread_setname_np(pthread_self(), "kv-checkpoint");
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    Log(LogLevel::Error, "db_error", {{"op", "checkpoint_open"}, {"why", db ? sqlite3_errmsg(db) : "out of memory"}});
    sqlite3_close(db);
    return;
  }
  // A short wait is enough here, as a checkpoint that finds the file busy is tried again in the
  // next round.
  sqlite3_busy_timeout(db, 50);
  std::unique_lock lock(checkpointMutex_);
  while (!checkpointStop_) {
    // Sleeps 200 ms between checkpoints, or less when the destructor sets the flag and notifies.
    checkpointWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return checkpointStop_; });
    if (checkpointStop_) break;
    // The mutex is free during the disk work, so the destructor can set the stop flag meanwhile;
    // it is taken again before the flag is read.
    lock.unlock();
    // Passive: copies what it can without waiting for (or holding up) the commits.
    int walPages = 0, copied = 0;
    // A busy file is expected now and then and is not logged; other errors are.
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walPages, &copied) != SQLITE_OK &&
        sqlite3_errcode(db) != SQLITE_BUSY)
      Log(LogLevel::Warn, "db_error", {{"op", "checkpoint"}, {"why", sqlite3_errmsg(db)}});
    lock.lock();
  }
  sqlite3_close(db);
}

// The same login and key give the same text, which is what lets equality lookups and the UNIQUE
// constraint work on hashes. The 32-byte hash becomes 64 hex digits, 67 characters with the
// prefix. The name is hashed byte for byte, so "Ann" and "ann" are two accounts.
std::string AccountStore::Key(std::string_view login) const {
  unsigned char h[32];
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(login.data()), login.size(), loginKey_.data(),
                     loginKey_.size());
  char hex[2 * sizeof h + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  return std::string(kKeyPrefix) + hex;
}

// Changes all the clear names in one transaction or none. Rows that already start with the prefix
// are not selected, so a second run finds nothing to do, and after a failure the names stay clear
// until the next opening tries again. Zero therefore means either nothing to migrate or nothing
// migrated.
int AccountStore::MigrateLogins() {
  // The rows are collected first, so that the updates do not change the table and its login index
  // while a SELECT is still walking them.
  std::vector<std::pair<std::int64_t, std::string>> clear;
  {
    Statement s(db_, "SELECT id, login FROM accounts WHERE substr(login, 1, 3) != ?1");
    if (!s) return 0;
    s.Text(1, kKeyPrefix);
    while (sqlite3_step(s.stmt) == SQLITE_ROW)
      clear.emplace_back(sqlite3_column_int64(s.stmt, 0), reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1)));
  }
  if (clear.empty()) return 0;
  // IMMEDIATE takes the write lock now instead of at the first update.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
  for (const auto& [id, login] : clear) {
    Statement u(db_, "UPDATE accounts SET login = ?1 WHERE id = ?2");
    u.Text(1, Key(login));
    u.Int(2, id);
    if (!u || sqlite3_step(u.stmt) != SQLITE_DONE) {
      Log(LogLevel::Error, "db_error", {{"op", "migrate"}, {"why", sqlite3_errmsg(db_)}});
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return 0;
    }
  }
  // The transaction has to be closed before the clean-up below, because SQLite refuses VACUUM
  // inside one.
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return 0;
  }
  // The clear names may linger in free pages and the WAL: write them over.
  sqlite3_exec(db_, "PRAGMA secure_delete=ON; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  return int(clear.size());
}

// The thread is joined first so that its connection is closed before db_. The cached statements go
// next, since sqlite3_close refuses a connection that still has statements. No other call may be
// running by then.
AccountStore::~AccountStore() {
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the loop's check of
    // the flag and its wait.
    std::lock_guard lock(checkpointMutex_);
    checkpointStop_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  for (sqlite3_stmt* s : cached_) sqlite3_finalize(s);
  sqlite3_close(db_);  // the last connection: checkpoints what is left
}

// Tells apart an account that does not exist (no value) from one whose row could not be queried
// (an empty StoredPassword).
std::optional<AccountStore::StoredPassword> AccountStore::PasswordOf(std::string_view login) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT salt, pass_hash, pwhash FROM accounts WHERE login = ?1");
  // An empty value counts as legacy, and its salt of 0 bytes then fails the length check in
  // VerifyPassword.
  if (!s) return StoredPassword{};  // unreadable: matches no password
  s.Text(1, Key(login));
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  StoredPassword out;
  // NULL, in a row not yet upgraded, leaves pwhash empty, so legacy() is true.
  if (const auto* str = sqlite3_column_text(s.stmt, 2)) out.pwhash = reinterpret_cast<const char*>(str);
  // Copies the bytes out, because SQLite's pointer ends with the statement. An empty blob comes
  // back as a null pointer with length 0 and gives an empty vector.
  auto blob = [&](int col) {
    auto p = static_cast<const unsigned char*>(sqlite3_column_blob(s.stmt, col));
    return std::vector<unsigned char>(p, p + sqlite3_column_bytes(s.stmt, col));
  };
  out.legacySalt = blob(0);
  out.legacyHash = blob(1);
  return out;
}

bool AccountStore::VerifyPassword(const StoredPassword& stored, std::string_view password) {
  // The Argon2id string carries its own salt and work settings, so strings made with other values
  // of kPwhashOps and kPwhashMemBytes still verify.
  if (!stored.legacy()) return crypto_pwhash_str_verify(stored.pwhash.c_str(), password.data(), password.size()) == 0;
  // The lengths must be right before the hash and the comparison below, which read fixed numbers
  // of bytes.
  if (stored.legacySalt.size() != kSaltBytes || stored.legacyHash.size() != kHashBytes) return false;
  std::vector<unsigned char> given(kHashBytes);
  // In older rows the salt is used as the key of the hash.
  crypto_generichash(given.data(), given.size(), reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                     stored.legacySalt.data(), kSaltBytes);
  return sodium_memcmp(given.data(), stored.legacyHash.data(), kHashBytes) == 0;
}

// A fresh random salt goes into each call, so two strings of one password differ; compare through
// VerifyPassword and not by text. An empty result means failure, and both CreateHashed and
// UpgradePassword refuse it.
std::string AccountStore::HashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), kPwhashOps, kPwhashMemBytes,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return {};  // out of memory: the caller refuses the login
  return out;
}

bool AccountStore::UpgradePassword(std::string_view login, const std::string& pwhash) {
  std::lock_guard lock(mutex_);
  // A stored empty string would read as a legacy row with a blank salt, and no password would
  // match that account again.
  if (pwhash.empty()) return false;
  // The older salt and hash are blanked in the same statement, so the fast hash does not stay
  // beside the new one. They become x'' because the columns are NOT NULL.
  Statement s(db_, "UPDATE accounts SET pwhash = ?1, salt = x'', pass_hash = x'' WHERE login = ?2");
  if (!s) return false;
  s.Text(1, pwhash);
  s.Text(2, Key(login));
  // An UPDATE that matches no row also ends in SQLITE_DONE, so the change count is what shows that
  // the login exists.
  return sqlite3_step(s.stmt) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::optional<std::int64_t> AccountStore::Create(std::string_view login, std::string_view password,
                                                 const Account& initial) {
  // The slow hashing is done before CreateHashed takes mutex_, so it does not hold up other calls.
  return CreateHashed(login, HashPassword(password), initial);
}

std::optional<std::int64_t> AccountStore::CreateHashed(std::string_view login, const std::string& pwhash,
                                                       const Account& initial) {
  if (pwhash.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  eng::net::Bytes data = initial.Encode();
  Statement s(db_, "INSERT INTO accounts (login, salt, pass_hash, pwhash, data) VALUES (?1, x'', x'', ?2, ?3)");
  if (!s) return std::nullopt;
  s.Text(1, Key(login));
  s.Text(2, pwhash);
  s.Blob(3, data.data(), data.size());
  // A login that is already taken fails here, on the UNIQUE constraint.
  if (sqlite3_step(s.stmt) != SQLITE_DONE) {
    Log(LogLevel::Error, "db_error", {{"op", "create"}, {"why", sqlite3_errmsg(db_)}});
    return std::nullopt;
  }
  // The value belongs to the connection, so it must be read before mutex_ is released and another
  // insert can change it.
  return sqlite3_last_insert_rowid(db_);
}

std::optional<Account> AccountStore::Load(std::string_view login) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT id, data FROM accounts WHERE login = ?1");
  if (!s) return std::nullopt;
  s.Text(1, Key(login));
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  std::int64_t id = sqlite3_column_int64(s.stmt, 0);
  auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.stmt, 1));
  std::size_t n = std::size_t(sqlite3_column_bytes(s.stmt, 1));
  try {
    // The login is passed in because the row holds only its hash. The span points into the
    // statement's memory, so decoding has to happen while s is alive.
    return Account::Decode(id, std::string(login), std::span<const std::uint8_t>(data, n));
  } catch (const std::exception& e) {
    Log(LogLevel::Error, "account_unreadable", {{"user", MaskUser(login)}, {"why", e.what()}});
    return std::nullopt;
  }
}

// Encodes the account at once, so later changes to it do not reach this write.
AccountWrite AccountWrite::Of(const Account& account, std::string_view storeTransaction) {
  AccountWrite w;
  w.accountId = account.id;
  w.data = account.Encode();
  w.storeTransaction = std::string(storeTransaction);
  return w;
}

// A group commit of one write; SaveAll returns one entry per write, so index 0 exists.
bool AccountStore::Save(const Account& account, std::string_view storeTransaction) {
  return SaveAll({AccountWrite::Of(account, storeTransaction)})[0];
}

bool AccountStore::SaveWithDecals(const Account& account, const StoredDecals& decals) {
  AccountWrite w = AccountWrite::Of(account);
  w.decals = decals;
  return SaveAll({std::move(w)})[0];
}

namespace {
// Indexes into cached_, with kSlots last as their count. A slot must be used with the same SQL
// each time, since Cached looks at the text only when it first prepares the statement.
enum CachedSlot { kBegin, kCommit, kRollback, kSavepoint, kRelease, kRollbackTo, kInsertTransaction, kDecals, kUpdate, kSlots };
}  // namespace

sqlite3_stmt* AccountStore::Cached(int slot, const char* sql) {
  if (cached_.empty()) cached_.assign(kSlots, nullptr);
  sqlite3_stmt*& stmt = cached_[std::size_t(slot)];
  // A failed prepare leaves the slot null, so the next call tries again.
  if (!stmt && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    return nullptr;
  }
  sqlite3_reset(stmt);
  // A reset keeps the bound values; clearing them stops one write's data from carrying over into
  // the next.
  sqlite3_clear_bindings(stmt);
  return stmt;
}

// Entries turn true as their writes succeed but hold only once COMMIT does. With three writes of
// which the second repeats a store transaction, the result is true, false, true.
std::vector<bool> AccountStore::SaveAll(const std::vector<AccountWrite>& writes) {
  std::lock_guard lock(mutex_);
  std::vector<bool> ok(writes.size(), false);
  if (writes.empty()) return ok;
  // Resets the statement straight after its step, so that it does not stay active into the next
  // one.
  auto run = [&](int slot, const char* sql) {
    sqlite3_stmt* s = Cached(slot, sql);
    const bool done = s && sqlite3_step(s) == SQLITE_DONE;
    if (s) sqlite3_reset(s);
    return done;
  };
  if (!run(kBegin, "BEGIN IMMEDIATE")) {
    Log(LogLevel::Error, "db_error", {{"op", "begin"}, {"why", sqlite3_errmsg(db_)}});
    return ok;
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (!run(kSavepoint, "SAVEPOINT one_write")) {
      Log(LogLevel::Error, "db_error", {{"op", "savepoint"}, {"why", sqlite3_errmsg(db_)}});
      continue;
    }
    ok[i] = WriteOne(writes[i]);
    // Autocommit being on again means that SQLite has ended the transaction by itself, so there is
    // no savepoint left to return to.
    if (!ok[i] && sqlite3_get_autocommit(db_)) {
      // Some errors (a full disk, an I/O error) take the whole transaction back: nothing of the
      // group is in the file then.
      ok.assign(writes.size(), false);
      return ok;
    }
    // ROLLBACK TO undoes the write but leaves the savepoint open, so RELEASE follows after success
    // and failure alike.
    if (!ok[i]) run(kRollbackTo, "ROLLBACK TO one_write");
    run(kRelease, "RELEASE one_write");
  }
  if (!run(kCommit, "COMMIT")) {
    Log(LogLevel::Error, "db_error", {{"op", "commit"}, {"why", sqlite3_errmsg(db_)}});
    run(kRollback, "ROLLBACK");
    ok.assign(writes.size(), false);
  }
  return ok;
}

// Needs mutex_ held and a savepoint open. It may return false with part of the write done, and
// SaveAll then takes that part back.
bool AccountStore::WriteOne(const AccountWrite& w) {
  auto fail = [&](const char* op) {
    Log(LogLevel::Error, "db_error", {{"op", op}, {"why", sqlite3_errmsg(db_)}});
    return false;
  };
  auto done = [](sqlite3_stmt* s) {
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
  };
  // The insert comes first and fails on the primary key when the id is already recorded, so a
  // repeated purchase stops before the account is touched.
  if (!w.storeTransaction.empty()) {
    sqlite3_stmt* t = Cached(kInsertTransaction, "INSERT INTO store_transactions (id, account) VALUES (?1, ?2)");
    if (!t) return fail("save");
    sqlite3_bind_text(t, 1, w.storeTransaction.data(), int(w.storeTransaction.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(t, 2, w.accountId);
    if (!done(t)) {
      Log(LogLevel::Warn, "receipt_replayed", {{"transaction", w.storeTransaction.substr(0, 128)}});
      return false;
    }
  }
  if (w.decals) {
    sqlite3_stmt* d =
        Cached(kDecals, "INSERT OR REPLACE INTO car_decals (account, car, version, data) VALUES (?1, ?2, ?3, ?4)");
    if (!d) return fail("decals");
    sqlite3_bind_int64(d, 1, w.decals->userId);
    sqlite3_bind_int64(d, 2, w.decals->carId);
    sqlite3_bind_int64(d, 3, w.decals->version);
    sqlite3_bind_blob(d, 4, w.decals->data.data(), int(w.decals->data.size()), SQLITE_TRANSIENT);
    if (!done(d)) return fail("decals");
  }
  sqlite3_stmt* u = Cached(kUpdate, "UPDATE accounts SET data = ?1 WHERE id = ?2");
  if (!u) return fail("save");
  sqlite3_bind_blob(u, 1, w.data.data(), int(w.data.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(u, 2, w.accountId);
  // An account id that matches no row counts as a failure, so its transaction record and decals
  // are taken back too.
  if (!done(u) || sqlite3_changes(db_) != 1) return fail("save");
  return true;
}

// Having no decals is a normal result and is not logged; a statement that cannot be prepared is.
std::optional<StoredDecals> AccountStore::LoadDecals(std::int64_t userId, std::int32_t carId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT version, data FROM car_decals WHERE account = ?1 AND car = ?2");
  if (!s) {
    Log(LogLevel::Error, "db_error", {{"op", "load_decals"}, {"why", sqlite3_errmsg(db_)}});
    return std::nullopt;
  }
  s.Int(1, userId);
  s.Int(2, carId);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  StoredDecals out;
  out.userId = userId;
  out.carId = carId;
  out.version = std::int32_t(sqlite3_column_int(s.stmt, 0));
  auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.stmt, 1));
  out.data.assign(data, data + sqlite3_column_bytes(s.stmt, 1));
  return out;
}

bool AccountStore::IsBanned(std::string_view login) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT banned FROM accounts WHERE login = ?1");
  if (!s) return false;
  s.Text(1, Key(login));
  return sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_int(s.stmt, 0) != 0;
}

// True also when the account already had that value, as SQLite counts the rows matched and not
// those that differ; false when the login has no row.
bool AccountStore::SetBanned(std::string_view login, bool banned) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE accounts SET banned = ?1 WHERE login = ?2");
  if (!s) return false;
  s.Int(1, banned ? 1 : 0);
  s.Text(2, Key(login));
  return sqlite3_step(s.stmt) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::int64_t AccountStore::Count() {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT COUNT(*) FROM accounts");
  if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) return 0;
  return sqlite3_column_int64(s.stmt, 0);
}

}  // namespace kvserver
