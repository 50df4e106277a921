#pragma once
// The download cache of asset bundles, versioned per bundle name: at most one file per name,
// holding the version last stored; storing another version replaces it. Cache file names are
// derived from bundle names safely (a cleaned-up readable part plus a digest of the full name),
// so no name can reach outside the cache folder or collide with another.
// Thread-safe: the HTTP client's worker stores into it while the main thread reads.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {

class AssetBundleCache {
 public:
  /// Opens (creating when needed) the cache folder. ready() tells whether that worked.
  explicit AssetBundleCache(std::filesystem::path folder);

  /// True once the folder is usable; a cache that is not ready caches nothing.
  bool ready() const { return ready_; }
  const std::filesystem::path& folder() const { return folder_; }

  /// The version cached under that name, if any.
  std::optional<int> CachedVersion(std::string_view bundleName) const;
  bool IsCached(std::string_view bundleName, int version) const;
  /// Where that version of the bundle is (or would be) kept.
  std::filesystem::path PathFor(std::string_view bundleName, int version) const;

  /// Stores the bytes as that version (0 or more), replacing any other version of the name.
  /// The file appears whole or not at all.
  bool Store(std::string_view bundleName, int version, std::span<const std::uint8_t> bytes, std::string& error);
  /// Removes every version of one bundle; false when a file could not be removed.
  bool Remove(std::string_view bundleName);
  /// Removes every cached bundle; false when a file could not be removed.
  bool ClearAll();

  /// The file-name stem of a bundle name: up to 48 characters of [A-Za-z0-9_-] (others become
  /// '_'), '-', then 16 hex digits of the SHA-256 of the full name.
  static std::string FileStemFor(std::string_view bundleName);

 private:
  std::optional<int> CachedVersionLocked(const std::string& stem) const;
  bool RemoveStemLocked(const std::string& stem, std::optional<int> keepVersion) const;

  std::filesystem::path folder_;
  bool ready_ = false;
  mutable std::mutex mutex_;
};

}  // namespace eng
