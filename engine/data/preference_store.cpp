/*
 * Keeps typed key/value preferences in one SQLite table, either as plain columns or, in a
 * protected store, as blobs encrypted with a key held in a file beside the database. Setters turn
 * a value into bytes and pass it to WriteRaw; getters go through ReadRaw, which decodes the row,
 * and hand back the caller's default when the key is missing, unreadable or of another kind. The
 * prepared statements are shared by the store's methods, so each use holds the store's mutex.
 * OpenImpl has to finish before the statements are usable; a store whose opening failed still
 * accepts calls and answers each with the opening error.
 */
#include "engine/data/preference_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/data/files.h"

namespace eng {

// One decoded row. The kind selects the field that counts: i for Int, d for Float and Double, s
// for String; the others keep their defaults.
struct PreferenceStore::Raw {
  PreferenceKind kind = PreferenceKind::Int;
  std::int64_t i = 0;
  double d = 0;
  std::string s;
};

namespace {

// The value column has no declared type, so SQLite stores what is bound to it without converting
// it: integer, real, text or blob.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelect = "SELECT kind, value FROM prefs WHERE key = ?1";
// Storing under an existing key replaces the kind together with the value. After SetString on a
// key that held an Int, GetInt on it returns its default.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
// How long SQLite waits for a lock held by another connection before a statement fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// sodium_init gives 0 the first time, 1 when the library is already set up and -1 on failure, so
// both 0 and 1 count as ready. The static runs it once and remembers the answer.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string DbError(sqlite3* db, const std::string& what) {
  return what + ": " + (db ? sqlite3_errmsg(db) : "no database");
}

// Writes the low byte first whatever the machine's byte order: 258 in 4 bytes becomes 02 01 00 00.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(char((v >> (8 * k)) & 0xff));
}
// Inverse of PutLe. There is no bounds check, so the caller must make sure that `at + bytes` lies
// within the input. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over
// the higher bytes.
std::uint64_t GetLe(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= std::uint64_t(std::uint8_t(in[at + std::size_t(k)])) << (8 * k);
  return v;
}

// Restricts an existing file to its owner; a missing file is fine.
void OwnerOnly(const std::string& path) {
  if (::chmod(path.c_str(), 0600) != 0 && errno != ENOENT)
    Log::Warning("Could not restrict " + path + " to its owner: " + std::strerror(errno));
}

/// The store's key: read from the key file, or made and written when there is none. A key file of
/// the wrong size (a crash while it was being made, before it was written through a temporary
/// file) is replaced while the store holds no values; with values it is damaged, since a new key
/// would lose them.
Status LoadOrCreateKey(const std::string& keyPath, bool storeHasValues, unsigned char (&key)[32]) {
  static_assert(sizeof key == crypto_secretbox_KEYBYTES);
  // The second round serves the case where another process creates the key file between the lstat
  // and the write: the loop then starts again and reads that file.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool replace = false;
    struct stat st {};
    if (::lstat(keyPath.c_str(), &st) == 0) {
      OwnerOnly(keyPath);
      Outcome<std::vector<std::uint8_t>> bytes = Files::ReadBytes(keyPath, 64);
      if (!bytes) return Status::Failure("could not read the key file: " + bytes.error());
      if (bytes->size() == sizeof key) {
        // Once the key is copied out, the read buffer is wiped so that no second copy of it stays
        // in freed memory.
        std::memcpy(key, bytes->data(), sizeof key);
        sodium_memzero(bytes->data(), bytes->size());
        return {};
      }
      sodium_memzero(bytes->data(), bytes->size());
      if (storeHasValues) return Status::Failure("the key file " + keyPath + " is damaged (wrong size)");
      Log::Warning("The key file " + keyPath + " is incomplete (" + std::to_string(bytes->size()) +
                   " bytes) and the store holds no values; making a new key");
      replace = true;
    } else if (errno != ENOENT) {
      return Status::Failure("could not read the key file " + keyPath + ": " + std::strerror(errno));
    }
    randombytes_buf(key, sizeof key);
    Files::AtomicWrite how;
    how.ownerOnly = true;
    // With no file seen, an existing one must not be overwritten: a key written meanwhile by
    // another process may already be in use. Only a file found to have the wrong size is replaced.
    how.keepExisting = !replace;
    const Status written = Files::WriteAtomic(keyPath, {key, sizeof key}, how);
    if (written) return {};
    // A key that did not reach the disk must not be used, as values sealed with it could not be
    // opened after a restart.
    sodium_memzero(key, sizeof key);
    // Another process made the key first: use theirs.
    if (!replace && ::lstat(keyPath.c_str(), &st) == 0) continue;
    return Status::Failure("could not write the key file: " + written.error());
  }
  // Reached only when both rounds saw no file, failed to write one and then found one in place.
  return Status::Failure("the key file " + keyPath + " keeps changing");
}

}  // namespace

// ---- opening ----

Outcome<std::unique_ptr<PreferenceStore>> PreferenceStore::Open(const std::string& path) {
  return OpenImpl(path, false);
}

Outcome<std::unique_ptr<PreferenceStore>> PreferenceStore::OpenProtected(const std::string& path) {
  return OpenImpl(path, true);
}

Outcome<std::unique_ptr<PreferenceStore>> PreferenceStore::OpenImpl(const std::string& path, bool sealed) {
  using Result = Outcome<std::unique_ptr<PreferenceStore>>;
  // The store owns its handles from the start, so every early return below releases whatever has
  // been opened so far through the destructor.
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = path;
  store->sealed_ = sealed;
  if (std::string dir = Files::DirectoryOf(path); !dir.empty()) {
    if (Status s = Files::CreateDirectory(dir); !s) return Result::Failure(s.error());
  }
  if (sealed) {
    // Must come before the random bytes and the encryption used for the key and the values.
    if (!SodiumReady()) return Result::Failure("libsodium could not be initialised");
    // Create the database file owner-only before SQLite opens it; SQLite gives its journal files the
    // database file's permissions.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failure("could not create " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
    // These two may be left over from an earlier run with wider permissions. They are restricted
    // again further down, once the schema step may have created them.
    OwnerOnly(path + "-wal");
    OwnerOnly(path + "-shm");
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  store->db_ = db;  // closed by the destructor whatever happens next
  if (rc != SQLITE_OK) return Result::Failure(DbError(db, "could not open " + path));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);

  // journal_mode answers with the mode in force; anything but "wal" means the file system refused it.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) != SQLITE_OK)
    return Result::Failure(DbError(db, "could not set the journal mode of " + path));
  std::string mode;
  if (sqlite3_step(st) == SQLITE_ROW) mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (mode != "wal") return Result::Failure("could not switch " + path + " to write-ahead logging (" + mode + ")");
  // With synchronous=FULL the write-ahead log is synced at each commit, so a stored value survives
  // a power loss. The schema must exist before the statements below are prepared, since preparing
  // checks the table.
  for (const char* sql : {"PRAGMA synchronous=FULL", kSchema}) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      return Result::Failure("could not prepare " + path + ": " + msg);
    }
  }
  // The out pointers lead straight into the store, so if a later statement fails to prepare, the
  // destructor still finalizes the earlier ones.
  struct {
    const char* sql;
    sqlite3_stmt** out;
  } statements[] = {{kSelect, &store->select_},
                    {kUpsert, &store->upsert_},
                    {kDelete, &store->delete_},
                    {kDeleteAll, &store->deleteAll_}};
  for (auto& s : statements)
    if (sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr) != SQLITE_OK)
      return Result::Failure(DbError(db, "could not prepare a statement on " + path));
  if (sealed) {
    OwnerOnly(path + "-wal");
    OwnerOnly(path + "-shm");
    bool hasValues = true;  // unknown counts as values: never replace a key that may be in use
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM prefs LIMIT 1", -1, &st, nullptr) == SQLITE_OK) {
      const int step = sqlite3_step(st);
      // Only SQLITE_DONE proves the table empty; a row or an error such as a busy database leaves
      // this true.
      hasValues = step != SQLITE_DONE;
      sqlite3_finalize(st);
    }
    if (Status s = LoadOrCreateKey(path + ".key", hasValues, store->secret_); !s) return Result::Failure(s.error());
  }
  return Result(std::move(store));
}

// Leaves the database handle unset, which is what the other methods test before they touch a
// statement.
std::unique_ptr<PreferenceStore> PreferenceStore::Broken(std::string path, std::string error, bool sealed) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = std::move(path);
  store->openError_ = std::move(error);
  store->sealed_ = sealed;
  return store;
}

// Never fails: an opening error is logged here once and then kept in the store, so callers always
// get an object to work with.
std::unique_ptr<PreferenceStore> PreferenceStore::OpenOrFallback(const std::string& path, bool protectedStore) {
  auto r = OpenImpl(path, protectedStore);
  if (r) return std::move(r).value();
  Log::Error(std::string("Could not open the ") + (protectedStore ? "protected " : "") + "preferences: " + r.error());
  return Broken(path, r.error(), protectedStore);
}

// Opened on first use, once even if several threads arrive together. A failed opening is kept too
// and is not retried while the process runs.
PreferenceStore& PreferenceStore::Default() {
  static std::unique_ptr<PreferenceStore> store =
      OpenOrFallback(Files::Join(Files::persistentDataPath(), "prefs.db"), false);
  return *store;
}

PreferenceStore& PreferenceStore::DefaultProtected() {
  static std::unique_ptr<PreferenceStore> store =
      OpenOrFallback(Files::Join(Files::persistentDataPath(), "protected_prefs.db"), true);
  return *store;
}

// Statements are finalized before the connection is closed; finalizing a null one does nothing, so
// a partly opened store is fine here.
PreferenceStore::~PreferenceStore() {
  for (sqlite3_stmt* s : {select_, upsert_, delete_, deleteAll_}) sqlite3_finalize(s);
  if (db_) sqlite3_close_v2(db_);
  sodium_memzero(secret_, sizeof secret_);
}

// ---- sealing ----

std::string PreferenceStore::Seal(std::string_view key, PreferenceKind kind, std::string_view plain) const {
  // The sealed message is kind (1 byte), key length (4 bytes), key, value. Having kind and key
  // inside ties the blob to its row: copied under another key it no longer unseals. The length
  // marks where the key ends, so "ab" with "c" differs from "a" with "bc".
  std::string msg;
  msg.reserve(1 + 4 + key.size() + plain.size());
  msg.push_back(char(kind));
  PutLe(msg, key.size(), 4);
  msg.append(key);
  msg.append(plain);
  // Layout is nonce (24 bytes), authentication tag (16), then the encrypted message. An Int under
  // the key "hp" has a message of 1 + 4 + 2 + 8 = 15 bytes and a blob of 55.
  std::string blob(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(blob.data());
  // Each sealing needs a fresh nonce, because reusing one with the same key breaks the encryption.
  // It is not secret and travels in front of the blob for Unseal.
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(msg.data()),
                        msg.size(), out, secret_);
  sodium_memzero(msg.data(), msg.size());
  return blob;
}

// Checks length, authentication tag and key in that order, and sets `kind` and `plain` only when
// all three hold.
bool PreferenceStore::Unseal(std::string_view key, const std::string& blob, PreferenceKind& kind,
                             std::string& plain) const {
  // The shortest valid blob is 24 + 16 + 5 = 45 bytes, an empty key with an empty value. This also
  // keeps the subtraction below from wrapping and the 5 header bytes readable.
  if (blob.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + 5) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
  std::string msg(blob.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(msg.data()), in + crypto_secretbox_NONCEBYTES,
                                 blob.size() - crypto_secretbox_NONCEBYTES, in, secret_) != 0)
    return false;
  std::size_t keyLen = std::size_t(GetLe(msg, 1, 4));
  // The length test comes first so that the comparison and the later substr stay inside the
  // message.
  if (5 + keyLen > msg.size() || std::string_view(msg).substr(5, keyLen) != key) return false;
  kind = PreferenceKind(std::uint8_t(msg[0]));
  plain = msg.substr(5 + keyLen);
  sodium_memzero(msg.data(), msg.size());
  return true;
}

// ---- raw access ----

bool PreferenceStore::ReadRaw(std::string_view key, Raw& out) const {
  // Errors are logged after the lock is released, so a log listener may use the store.
  std::string error;
  // The result is true as soon as a row exists, even if it could not be decoded, so the error text
  // has to be checked as well. A damaged entry therefore looks like a missing key to the getters
  // and to HasKey, apart from the log line.
  bool found = ReadRawLocked(key, out, error);
  if (!error.empty()) Log::Error(error);
  return found && error.empty();
}

bool PreferenceStore::ReadRawLocked(std::string_view key, Raw& out, std::string& error) const {
  // One prepared statement holds one set of bindings and one cursor, so two threads must not step
  // it at the same time.
  std::lock_guard lock(mutex_);
  if (!db_) {
    error = "Preference store " + path_ + " is not open: " + openError_;
    return false;
  }
  sqlite3_reset(select_);
  sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(select_);
  if (rc != SQLITE_ROW) {
    // SQLITE_DONE here just means that there is no such key, which is not an error.
    if (rc != SQLITE_DONE)
      error = DbError(db_, "Could not read preference \"" + std::string(key) + "\" from " + path_);
    sqlite3_reset(select_);
    return false;
  }
  auto kind = PreferenceKind(sqlite3_column_int(select_, 0));
  out.kind = kind;
  if (sealed_) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(select_, 1));
    // SQLite returns null for an empty blob; it becomes an empty string, which Unseal rejects as
    // too short. The bytes are copied because the column pointer is valid only until the statement
    // is reset.
    std::string blob = p ? std::string(p, std::size_t(sqlite3_column_bytes(select_, 1))) : std::string();
    std::string plain;
    PreferenceKind sealedKind{};
    // The kind column is stored in the open, so it must match the kind sealed inside the blob
    // before it may choose how the value is decoded.
    if (!Unseal(key, blob, sealedKind, plain) || sealedKind != kind) {
      error = "Could not decrypt preference \"" + std::string(key) + "\" in " + path_;
    } else {
      bool ok = true;
      switch (kind) {
        case PreferenceKind::Int:
          ok = plain.size() == 8;
          if (ok) out.i = std::int64_t(GetLe(plain, 0, 8));
          break;
        case PreferenceKind::Float:
        case PreferenceKind::Double:
          ok = plain.size() == 8;
          if (ok) {
            std::uint64_t bits = GetLe(plain, 0, 8);
            std::memcpy(&out.d, &bits, 8);
          }
          break;
        case PreferenceKind::String:
          out.s = std::move(plain);
          break;
        default:
          ok = false;
      }
      if (!ok) error = "Damaged preference \"" + std::string(key) + "\" in " + path_;
    }
  } else {
    switch (kind) {
      case PreferenceKind::Int:
        out.i = sqlite3_column_int64(select_, 1);
        break;
      case PreferenceKind::Float:
      case PreferenceKind::Double:
        out.d = sqlite3_column_double(select_, 1);
        break;
      case PreferenceKind::String: {
        const unsigned char* t = sqlite3_column_text(select_, 1);
        // The byte count is used instead of a terminator, so text with embedded zero characters
        // comes back whole.
        if (t) out.s.assign(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(select_, 1)));
        break;
      }
      default:
        error = "Preference \"" + std::string(key) + "\" in " + path_ + " has an unknown kind";
    }
  }
  // Ends the read. A statement left on its row would keep a read transaction open and hold back
  // checkpoints of the write-ahead log.
  sqlite3_reset(select_);
  return true;
}

// `bytes` must be exactly what the setters build: 8 little-endian bytes for Int, Float and Double,
// the text itself for String. The length is not checked here, and a wrong one would be read out of
// bounds in a plain store.
Status PreferenceStore::WriteRaw(std::string_view key, PreferenceKind kind, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (!db_) return Status::Failure("preference store " + path_ + " is not open: " + openError_);
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, int(kind));
  std::string sealedBlob;
  if (sealed_) {
    sealedBlob = Seal(key, kind, bytes);
    sqlite3_bind_blob(upsert_, 3, sealedBlob.data(), int(sealedBlob.size()), SQLITE_TRANSIENT);
  } else {
    switch (kind) {
      case PreferenceKind::Int:
        // A plain store turns the bytes back into a native SQLite value, while a sealed one
        // encrypts them as they are.
        sqlite3_bind_int64(upsert_, 3, std::int64_t(GetLe(bytes, 0, 8)));
        break;
      case PreferenceKind::Float:
      case PreferenceKind::Double: {
        std::uint64_t bits = GetLe(bytes, 0, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        sqlite3_bind_double(upsert_, 3, d);
        break;
      }
      case PreferenceKind::String:
        sqlite3_bind_text(upsert_, 3, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
  }
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  // A reset keeps the bindings, so they are cleared to let SQLite drop its copies of the key and
  // value.
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE)
    return Status::Failure(DbError(db_, "could not store preference \"" + std::string(key) + "\" in " + path_));
  return {};
}

// ---- typed interface ----

bool PreferenceStore::HasKey(std::string_view key) const { return KindOf(key).has_value(); }

std::optional<PreferenceKind> PreferenceStore::KindOf(std::string_view key) const {
  // Reads and, in a protected store, decrypts the whole value, so a kind is reported only for an
  // entry that can really be read.
  Raw r;
  if (!ReadRaw(key, r)) return std::nullopt;
  return r.kind;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  Raw r;
  // Kinds are not converted into one another: a value stored with SetInt gives the default through
  // GetFloat, and Float and Double are kept apart as well.
  if (!ReadRaw(key, r) || r.kind != PreferenceKind::Int) return defaultValue;
  return int(r.i);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  Raw r;
  if (!ReadRaw(key, r) || r.kind != PreferenceKind::Float) return defaultValue;
  // SetFloat widened the value to double, which is exact, so narrowing it returns the same float.
  return float(r.d);
}

double PreferenceStore::GetDouble(std::string_view key, double defaultValue) const {
  Raw r;
  if (!ReadRaw(key, r) || r.kind != PreferenceKind::Double) return defaultValue;
  return r.d;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  Raw r;
  if (!ReadRaw(key, r) || r.kind != PreferenceKind::String) return std::string(defaultValue);
  return std::move(r.s);
}

namespace {
std::string Bits8(std::uint64_t v) {
  std::string s;
  PutLe(s, v, 8);
  return s;
}
// Takes the bit pattern, not the numeric value, so the number comes back from a sealed blob bit
// for bit.
std::string DoubleBits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return Bits8(bits);
}
}  // namespace

Status PreferenceStore::SetInt(std::string_view key, int value) {
  // Widening through int64 carries the sign: -1 becomes eight 0xff bytes and reads back as -1.
  return WriteRaw(key, PreferenceKind::Int, Bits8(std::uint64_t(std::int64_t(value))));
}
Status PreferenceStore::SetFloat(std::string_view key, float value) {
  return WriteRaw(key, PreferenceKind::Float, DoubleBits(double(value)));
}
Status PreferenceStore::SetDouble(std::string_view key, double value) {
  return WriteRaw(key, PreferenceKind::Double, DoubleBits(value));
}
Status PreferenceStore::SetString(std::string_view key, std::string_view value) {
  return WriteRaw(key, PreferenceKind::String, value);
}

Status PreferenceStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (!db_) return Status::Failure("preference store " + path_ + " is not open: " + openError_);
  sqlite3_reset(delete_);
  sqlite3_bind_text(delete_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(delete_);
  sqlite3_reset(delete_);
  // Deleting a key that does not exist also ends in SQLITE_DONE and counts as success.
  if (rc != SQLITE_DONE) return Status::Failure(DbError(db_, "could not delete preference in " + path_));
  return {};
}

// Empties the table only; a protected store keeps its key and goes on using it for later values.
Status PreferenceStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (!db_) return Status::Failure("preference store " + path_ + " is not open: " + openError_);
  sqlite3_reset(deleteAll_);
  int rc = sqlite3_step(deleteAll_);
  sqlite3_reset(deleteAll_);
  if (rc != SQLITE_DONE) return Status::Failure(DbError(db_, "could not clear " + path_));
  return {};
}

// Nothing is left to flush, because each write runs outside an explicit transaction and is
// committed by the time its setter returns. The call only reports whether the store is open.
Status PreferenceStore::Save() {
  std::lock_guard lock(mutex_);
  if (!db_) return Status::Failure("preference store " + path_ + " is not open: " + openError_);
  return {};
}

}  // namespace eng
