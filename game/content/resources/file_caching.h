#pragma once
// The disk cache of byte files keyed by resource name. Each key is one file in the cache folder
// (the key with every character that may not stand in a file name replaced by "_"); the index
// "cacheinfo.txt" in the same folder lists every key with the MD5 of its file and is rewritten
// whole after every change, so files and index survive restarts. A read checks the file against
// the index. Owners are accepted and ignored: nothing is counted, a release deletes.
//
// Keys are guarded by FileLocksManager: a read or write of a key in use, and a release of a key
// that holds any lock, are refused or skipped. A key that would name the folder itself or its
// parent ("", "." or ".." once cleaned) is refused with a FileCachingException. The key
// "cacheinfo.txt" is the index's own and must not be used for a resource.
//
// The asynchronous read and write are not offered (NotImplementedException). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/content/resources/cache.h"
#include "game/content/resources/engine_json_serializer.h"
#include "game/content/resources/file_locks_manager.h"

namespace game::resources {

struct CachedFileInfo {
  std::string Key;
  /// Lower-case hex MD5 of the file.
  std::string Hash;
  template <class V>
  static void Fields(V& v) {
    v("Key", &CachedFileInfo::Key);
    v("Hash", &CachedFileInfo::Hash);
  }
};

struct CacheInfo {
  std::vector<CachedFileInfo> Files;
  template <class V>
  static void Fields(V& v) {
    v("Files", &CacheInfo::Files);
  }
  /// Removes every entry of the key, then appends (key, md5).
  void AddOrUpdate(const std::string& key, const std::string& md5);
  void Remove(const std::string& key);
  bool Contains(const std::string& key) const;
  /// The first entry of the key, or an empty entry.
  CachedFileInfo Get(const std::string& key) const;
};

class FileCaching final : public ICache<std::shared_ptr<std::vector<std::uint8_t>>> {
 public:
  using Bytes = std::shared_ptr<std::vector<std::uint8_t>>;
  static constexpr const char* kCacheInfoFileName = "cacheinfo.txt";
  /// Largest index file read, bytes.
  static constexpr std::size_t kMaxIndexBytes = std::size_t(16) << 20;

  /// Creates the folder when missing and reads the index when there is one (a damaged index:
  /// SerializationException; an unusable folder: FileCachingException).
  explicit FileCaching(std::string directory);

  bool Contains(const std::string& key) const override { return _cacheInfo.Contains(key); }
  std::vector<std::string> GetAllResorceNames() const override;
  std::vector<std::string> CachedKeys() const { return GetAllResorceNames(); }
  /// Writes the file and its index entry under a write lock (a lock conflict writes nothing).
  void Add(const WeakObject& owner, const std::string& key, const Bytes& value) override;
  /// The bytes under a read lock: CachedFileNotFoundException, FileCachingException (unreadable)
  /// or InvalidHashException (changed on disk).
  Bytes Get(const WeakObject& owner, const std::string& key) override;
  EnumeratorPtr AddAsync(const WeakObject& owner, const std::string& key, const Bytes& value) override;
  std::shared_ptr<ICacheGettingOperation<Bytes>> GetAsync(const WeakObject& owner, const std::string& key) override;
  std::vector<std::string> GetUnusedResourceNames() override { return {}; }
  std::vector<std::string> GetOwnerResourcesNames(const WeakObject&) const override { return {}; }
  Released ReleaseAllResources() override;
  Released ReleaseResource(const WeakObject&, const std::string& uri) override { return ForceReleaseResource(uri); }
  Released ReleaseResources(const WeakObject&, const std::vector<std::string>& uris) override {
    return ForceReleaseResources(uris);
  }
  /// Deletes an indexed key without any lock; the index is written only when it was released.
  Released ForceReleaseResource(const std::string& uri) override;
  /// The same per key; the index is written once at the end.
  Released ForceReleaseResources(const std::vector<std::string>& uris) override;
  Released ReleaseAllOwnerResources(const WeakObject&) override { return {}; }
  Released ReleaseUnusedResources() override { return {}; }

  /// 32 lower-case hex digits.
  static std::string CalculateMd5(const std::vector<std::uint8_t>& bytes);
  /// The key's file (FileCachingException for a key that names the folder or its parent).
  std::string PathFor(const std::string& key) const;
  /// The file only; the index is not touched.
  void InternalSave(const std::string& key, const std::vector<std::uint8_t>& bytes);
  void InternalDelete(const std::string& key);

  FileLocksManager& fileLocksManager() { return _fileLocksManager; }
  const std::string& cachingDirectory() const { return _cachingDirectory; }

 private:
  bool ReleaseOne(const std::string& key, Released& released);
  void WriteIndex();

  CacheInfo _cacheInfo;
  EngineJsonSerializer _jsonSerializer;
  FileLocksManager _fileLocksManager;
  std::string _cachingDirectory;
  std::string _cacheInfoPath;
};

}  // namespace game::resources
