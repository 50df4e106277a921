#include "server/account_store.h"

#include <stdexcept>
#include <vector>

#include <sodium.h>
#include <sqlite3.h>

#include "server/server_log.h"

namespace kvserver {

namespace {

constexpr std::size_t kSaltBytes = 32;
constexpr std::size_t kHashBytes = 32;

struct Statement {
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
  void Text(int i, std::string_view v) { sqlite3_bind_text(stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
  void Blob(int i, const void* p, std::size_t n) { sqlite3_bind_blob(stmt, i, p, int(n), SQLITE_TRANSIENT); }
  void Int(int i, std::int64_t v) { sqlite3_bind_int64(stmt, i, v); }
  sqlite3_stmt* stmt = nullptr;
};

std::vector<unsigned char> Hash(std::string_view password, const unsigned char* salt) {
  std::vector<unsigned char> out(kHashBytes);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(password.data()),
                     password.size(), salt, kSaltBytes);
  return out;
}

}  // namespace

AccountStore::AccountStore(const std::filesystem::path& file) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the account file: " + why);
  }
  sqlite3_busy_timeout(db_, 2000);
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
    std::string why = err ? err : "unknown";
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot set up the account file: " + why);
  }
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

AccountStore::PasswordCheck AccountStore::CheckPassword(std::string_view login, std::string_view password) {
  Statement s(db_, "SELECT salt, pass_hash FROM accounts WHERE login = ?1");
  if (!s) return PasswordCheck::Mismatch;
  s.Text(1, login);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return PasswordCheck::NewLogin;
  if (sqlite3_column_bytes(s.stmt, 0) != int(kSaltBytes) || sqlite3_column_bytes(s.stmt, 1) != int(kHashBytes))
    return PasswordCheck::Mismatch;
  auto salt = static_cast<const unsigned char*>(sqlite3_column_blob(s.stmt, 0));
  auto stored = static_cast<const unsigned char*>(sqlite3_column_blob(s.stmt, 1));
  auto given = Hash(password, salt);
  return sodium_memcmp(given.data(), stored, kHashBytes) == 0 ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

std::optional<std::int64_t> AccountStore::Create(std::string_view login, std::string_view password,
                                                 const Account& initial) {
  unsigned char salt[kSaltBytes];
  randombytes_buf(salt, sizeof salt);
  auto hash = Hash(password, salt);
  eng::net::Bytes data = initial.Encode();
  Statement s(db_, "INSERT INTO accounts (login, salt, pass_hash, data) VALUES (?1, ?2, ?3, ?4)");
  if (!s) return std::nullopt;
  s.Text(1, login);
  s.Blob(2, salt, sizeof salt);
  s.Blob(3, hash.data(), hash.size());
  s.Blob(4, data.data(), data.size());
  if (sqlite3_step(s.stmt) != SQLITE_DONE) {
    Log(LogLevel::Error, "db_error", {{"op", "create"}, {"why", sqlite3_errmsg(db_)}});
    return std::nullopt;
  }
  return sqlite3_last_insert_rowid(db_);
}

std::optional<Account> AccountStore::Load(std::string_view login) {
  Statement s(db_, "SELECT id, data FROM accounts WHERE login = ?1");
  if (!s) return std::nullopt;
  s.Text(1, login);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  std::int64_t id = sqlite3_column_int64(s.stmt, 0);
  auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.stmt, 1));
  std::size_t n = std::size_t(sqlite3_column_bytes(s.stmt, 1));
  try {
    return Account::Decode(id, std::string(login), std::span<const std::uint8_t>(data, n));
  } catch (const std::exception& e) {
    Log(LogLevel::Error, "account_unreadable", {{"user", MaskUser(login)}, {"why", e.what()}});
    return std::nullopt;
  }
}

bool AccountStore::Save(const Account& account, std::string_view storeTransaction) {
  eng::net::Bytes data = account.Encode();
  const bool withTransaction = !storeTransaction.empty();
  if (withTransaction && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log(LogLevel::Error, "db_error", {{"op", "begin"}, {"why", sqlite3_errmsg(db_)}});
    return false;
  }
  auto rollback = [&](const char* op) {
    if (std::string_view(op) == "receipt")
      Log(LogLevel::Warn, "receipt_replayed", {{"transaction", std::string(storeTransaction.substr(0, 128))}});
    else
      Log(LogLevel::Error, "db_error", {{"op", op}, {"why", sqlite3_errmsg(db_)}});
    if (withTransaction) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (withTransaction) {
    Statement t(db_, "INSERT INTO store_transactions (id, account) VALUES (?1, ?2)");
    if (!t) return rollback("save");
    t.Text(1, storeTransaction);
    t.Int(2, account.id);
    if (sqlite3_step(t.stmt) != SQLITE_DONE) return rollback("receipt");
  }
  Statement s(db_, "UPDATE accounts SET data = ?1 WHERE id = ?2");
  if (!s) return rollback("save");
  s.Blob(1, data.data(), data.size());
  s.Int(2, account.id);
  if (sqlite3_step(s.stmt) != SQLITE_DONE || sqlite3_changes(db_) != 1) return rollback("save");
  if (withTransaction && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollback("commit");
  return true;
}

bool AccountStore::SaveWithDecals(const Account& account, const StoredDecals& decals) {
  eng::net::Bytes data = account.Encode();
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Log(LogLevel::Error, "db_error", {{"op", "begin"}, {"why", sqlite3_errmsg(db_)}});
    return false;
  }
  auto rollback = [&](const char* op) {
    Log(LogLevel::Error, "db_error", {{"op", op}, {"why", sqlite3_errmsg(db_)}});
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  {
    Statement d(db_, "INSERT OR REPLACE INTO car_decals (account, car, version, data) VALUES (?1, ?2, ?3, ?4)");
    if (!d) return rollback("decals");
    d.Int(1, decals.userId);
    d.Int(2, decals.carId);
    d.Int(3, decals.version);
    d.Blob(4, decals.data.data(), decals.data.size());
    if (sqlite3_step(d.stmt) != SQLITE_DONE) return rollback("decals");
  }
  {
    Statement s(db_, "UPDATE accounts SET data = ?1 WHERE id = ?2");
    if (!s) return rollback("save");
    s.Blob(1, data.data(), data.size());
    s.Int(2, account.id);
    if (sqlite3_step(s.stmt) != SQLITE_DONE || sqlite3_changes(db_) != 1) return rollback("save");
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return rollback("commit");
  return true;
}

std::optional<StoredDecals> AccountStore::LoadDecals(std::int64_t userId, std::int32_t carId) {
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
  Statement s(db_, "SELECT banned FROM accounts WHERE login = ?1");
  if (!s) return false;
  s.Text(1, login);
  return sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_int(s.stmt, 0) != 0;
}

bool AccountStore::SetBanned(std::string_view login, bool banned) {
  Statement s(db_, "UPDATE accounts SET banned = ?1 WHERE login = ?2");
  if (!s) return false;
  s.Int(1, banned ? 1 : 0);
  s.Text(2, login);
  return sqlite3_step(s.stmt) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::int64_t AccountStore::Count() {
  Statement s(db_, "SELECT COUNT(*) FROM accounts");
  if (!s || sqlite3_step(s.stmt) != SQLITE_ROW) return 0;
  return sqlite3_column_int64(s.stmt, 0);
}

}  // namespace kvserver
