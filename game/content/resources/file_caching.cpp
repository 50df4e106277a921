/*
 * Keeps byte blobs as files in one folder, with an in-memory list of keys and MD5 hashes mirrored
 * to a JSON index beside them. The constructor loads that index. A write then goes file, entry,
 * index, all under the key's write lock, while a read takes the read lock, finds the entry and
 * compares the file's hash with it. Releases take no lock of their own; they only ask whether a
 * key is locked and skip it if so. Saving, reading and deleting all derive the path through
 * PathFor, so they agree on the file.
 */
#include "game/content/resources/file_caching.h"

#include <algorithm>

#include "engine/data/digest.h"
#include "engine/data/files.h"
#include "engine/data/json.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"

namespace game::resources {

namespace {

/// Characters that may not stand in a file name on any platform the cache folder may live on.
bool ForbiddenInFileName(char c) {
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative,
  // count as below 32 and be replaced.
  return static_cast<unsigned char>(c) < 32 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

std::string CleanKey(const std::string& key) {
  std::string out = key;
  // Works byte for byte, so the length stays the same: "ui/icon:1" becomes "ui_icon_1".
  std::replace_if(out.begin(), out.end(), ForbiddenInFileName, '_');
  return out;
}

}  // namespace

// ---- CacheInfo ----------------------------------------------------------------------------

void CacheInfo::AddOrUpdate(const std::string& key, const std::string& md5) {
  // Removing first keeps the key to a single entry and moves an updated key to the end of the
  // list.
  Remove(key);
  Files.push_back({key, md5});
}

void CacheInfo::Remove(const std::string& key) {
  std::erase_if(Files, [&](const CachedFileInfo& f) { return f.Key == key; });
}

bool CacheInfo::Contains(const std::string& key) const {
  return std::any_of(Files.begin(), Files.end(), [&](const CachedFileInfo& f) { return f.Key == key; });
}

CachedFileInfo CacheInfo::Get(const std::string& key) const {
  for (const CachedFileInfo& f : Files)
    if (f.Key == key) return f;
  return {};
}

// ---- FileCaching --------------------------------------------------------------------------

FileCaching::FileCaching(std::string directory)
    : _jsonSerializer(std::make_shared<EngineJsonSerializer::Settings>(), false), _cachingDirectory(std::move(directory)) {
  if (eng::Status s = eng::Files::CreateDirectory(_cachingDirectory); !s)
    throw FileCachingException("Cannot create the cache folder " + _cachingDirectory + ": " + s.error());
  _cacheInfoPath = PathFor(kCacheInfoFileName);
  // Without an index file the cache starts empty, and the first WriteIndex creates it.
  if (!eng::Files::Exists(_cacheInfoPath)) return;
  auto bytes = eng::Files::ReadBytes(_cacheInfoPath, kMaxIndexBytes);
  if (!bytes)
    throw SerializationException(std::make_exception_ptr(std::runtime_error(bytes.error())),
                                 "Failed to deserialize " + _cacheInfoPath + " to object of type CacheInfo");
  _cacheInfo = *_jsonSerializer.Deserialize<CacheInfo>(*bytes);
}

std::vector<std::string> FileCaching::GetAllResorceNames() const {
  std::vector<std::string> keys;
  for (const CachedFileInfo& f : _cacheInfo.Files) keys.push_back(f.Key);
  return keys;
}

std::string FileCaching::PathFor(const std::string& key) const {
  const std::string clean = CleanKey(key);
  // Tested after cleaning, so it judges the real file name: "../x" has become ".._x" and passes,
  // while ".." is unchanged by cleaning and would still name the parent folder.
  if (clean.empty() || clean == "." || clean == "..")
    throw FileCachingException("The key '" + key + "' cannot name a cached file");
  return _cachingDirectory + "/" + clean;
}

std::string FileCaching::CalculateMd5(const std::vector<std::uint8_t>& bytes) { return eng::Md5Hex(std::span<const std::uint8_t>(bytes)); }

void FileCaching::InternalSave(const std::string& key, const std::vector<std::uint8_t>& bytes) {
  const std::string path = PathFor(key);
  if (eng::Status s = eng::Files::WriteAtomic(path, bytes); !s)
    throw FileCachingException("Exception while writing a key " + key + " with path " + path + ": " + s.error());
}

void FileCaching::InternalDelete(const std::string& key) {
  const std::string path = PathFor(key);
  if (eng::Status s = eng::Files::Delete(path); !s)
    throw FileCachingException("Exception while deleting a key " + key + " with path " + path + ": " + s.error());
}

void FileCaching::WriteIndex() {
  const std::vector<std::uint8_t> bytes = _jsonSerializer.Serialize(_cacheInfo);
  if (eng::Status s = eng::Files::WriteAtomic(_cacheInfoPath, bytes); !s)
    throw FileCachingException("Cannot write the cache index " + _cacheInfoPath + ": " + s.error());
}

void FileCaching::Add(const WeakObject&, const std::string& key, const Bytes& value) {
  const std::string path = PathFor(key);  // a refused key takes no lock
  // Stays outside the try: if the lock is refused because another write holds it, the catch below
  // would clear that holder's flag.
  _fileLocksManager.AddWriteLock(key);
  try {
    static const std::vector<std::uint8_t> kEmpty;
    // A null value is stored as an empty file with the MD5 of zero bytes.
    const std::vector<std::uint8_t>& bytes = value ? *value : kEmpty;
    // The file goes first: if this throws, neither the entry nor the index file has been changed.
    InternalSave(key, bytes);
    _cacheInfo.AddOrUpdate(key, CalculateMd5(bytes));
    WriteIndex();
  } catch (...) {
    // Without this a failed write would leave the key locked, so later reads and writes would be
    // refused and releases would skip it.
    _fileLocksManager.RemoveWriteLock(key);
    throw;
  }
  _fileLocksManager.RemoveWriteLock(key);
}

FileCaching::Bytes FileCaching::Get(const WeakObject&, const std::string& key) {
  const std::string path = PathFor(key);
  _fileLocksManager.AddReadLock(key);
  // Drops the read lock on every way out, including the throws below. It is built only after
  // AddReadLock has succeeded, so a refused lock is not removed here.
  struct Unlock {
    FileLocksManager& m;
    const std::string& k;
    ~Unlock() { m.RemoveReadLock(k); }
  } unlock{_fileLocksManager, key};
  if (!_cacheInfo.Contains(key)) throw CachedFileNotFoundException("Not found cached resource with key " + key);
  const CachedFileInfo entry = _cacheInfo.Get(key);
  auto bytes = eng::Files::ReadBytes(path);
  if (!bytes)
    throw FileCachingException("Exception while reading a key " + key + " with path " + path,
                               std::make_exception_ptr(std::runtime_error(bytes.error())));
  const std::string diskHash = CalculateMd5(*bytes);
  // The index hash was taken from the bytes given to Add, so a file edited since then differs
  // here. File and entry are left in place, and a new Add of the key replaces both.
  if (diskHash != entry.Hash)
    throw InvalidHashException("Cached key " + key + " with path " + path + " hash " + entry.Hash +
                               " is not equals hash from disk " + diskHash + ". Please remove or override file!");
  return std::make_shared<std::vector<std::uint8_t>>(std::move(bytes).value());
}

EnumeratorPtr FileCaching::AddAsync(const WeakObject&, const std::string&, const Bytes&) {
  throw NotImplementedException();
}

std::shared_ptr<ICacheGettingOperation<FileCaching::Bytes>> FileCaching::GetAsync(const WeakObject&,
                                                                                  const std::string&) {
  throw NotImplementedException();
}

// Returns false for an unknown or locked key; a key repeated in a batch meets this the second
// time, as its entry is gone. Writing the index is left to the caller, so a batch costs one write.
bool FileCaching::ReleaseOne(const std::string& key, Released& released) {
  if (!_cacheInfo.Contains(key) || _fileLocksManager.HasAnyLock(key)) return false;
  // The file goes before the entry: if the delete throws, the key stays indexed and can be
  // released again.
  InternalDelete(key);
  _cacheInfo.Remove(key);
  released[key] = nullptr;
  return true;
}

FileCaching::Released FileCaching::ForceReleaseResource(const std::string& uri) {
  Released released;
  if (ReleaseOne(uri, released)) WriteIndex();
  return released;
}

FileCaching::Released FileCaching::ForceReleaseResources(const std::vector<std::string>& uris) {
  Released released;
  for (const std::string& key : uris) ReleaseOne(key, released);
  WriteIndex();
  return released;
}

FileCaching::Released FileCaching::ReleaseAllResources() {
  Released released;
  // Erasing entries inside the loop would invalidate its iterators over Files, so the keys are
  // gathered here and dropped afterwards.
  std::vector<std::string> gone;
  for (const CachedFileInfo& f : _cacheInfo.Files)
    if (!_fileLocksManager.HasAnyLock(f.Key) && !released.count(f.Key)) {
      // An index loaded from disk may list a key twice; the released.count test keeps the same
      // file from being deleted again.
      InternalDelete(f.Key);
      gone.push_back(f.Key);
      released[f.Key] = nullptr;
    }
  for (const std::string& key : gone) _cacheInfo.Remove(key);
  WriteIndex();
  return released;
}

}  // namespace game::resources
