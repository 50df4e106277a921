/*
 * Keeps bundle files in one folder and uses the folder itself as the record: versions are found by
 * parsing file names, with no index in memory. Store writes under a temporary name, renames the
 * file into place and only then deletes the other versions of that bundle. The methods ending in
 * Locked expect the caller to hold mutex_. If the constructor could not set ready_, lookups find
 * nothing, Store fails and removals report success.
 */
#include "engine/web/bundle_cache.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <openssl/evp.h>

#include "engine/core/log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kVersionMark = ".v";
constexpr std::string_view kExtension = ".bundle";
constexpr std::string_view kPartialMark = ".partial-";
constexpr size_t kReadablePartMax = 48;

/// The version encoded in a cache file name of this stem; none for other files.
std::optional<int> VersionOf(const std::string& fileName, const std::string& stem) {
  // With stem "S", "S.v12.bundle" gives 12, while "S.v12.bundle.partial-0" gives none because it
  // does not end in the extension.
  const std::string prefix = stem + std::string(kVersionMark);
  // Requires at least one character between prefix and extension, and keeps the subtraction below
  // from wrapping on short names.
  if (fileName.size() <= prefix.size() + kExtension.size()) return std::nullopt;
  if (fileName.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  if (fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) != 0) return std::nullopt;
  const char* first = fileName.data() + prefix.size();
  const char* last = fileName.data() + fileName.size() - kExtension.size();
  int version = -1;
  auto [ptr, ec] = std::from_chars(first, last, version);
  // Refuses numbers too large for an int, characters after the digits as in "12x", and negatives,
  // which from_chars would accept.
  if (ec != std::errc() || ptr != last || version < 0) return std::nullopt;
  return version;
}

bool IsCacheFile(const std::string& fileName) {
  return fileName.find(kPartialMark) != std::string::npos ||
         (fileName.size() > kExtension.size() &&
          fileName.compare(fileName.size() - kExtension.size(), kExtension.size(), kExtension) == 0);
}

}  // namespace

AssetBundleCache::AssetBundleCache(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  ready_ = !ec && fs::is_directory(folder_, ec);
  if (!ready_) {
    Log::Error("Asset bundle cache: cannot use the folder " + folder_.string() + ": " + ec.message());
    return;
  }
  // Leftovers of stores interrupted by a crash.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().find(kPartialMark) != std::string::npos) fs::remove(it->path(), ec);
}

std::string AssetBundleCache::FileStemFor(std::string_view bundleName) {
  std::string readable;
  // Works byte by byte, so a non-ASCII character becomes one '_' for each of its UTF-8 bytes.
  for (char c : bundleName) {
    if (readable.size() == kReadablePartMax) break;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    readable.push_back(ok ? c : '_');
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bundleName.data(), bundleName.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < 8 && i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  // "a/b" and "a_b" share the readable part "a_b"; the digest, taken over the uncut name, tells
  // them apart. The longest stem is 48 + 1 + 16 = 65 characters.
  return readable + "-" + hex;
}

fs::path AssetBundleCache::PathFor(std::string_view bundleName, int version) const {
  return folder_ / (FileStemFor(bundleName) + std::string(kVersionMark) + std::to_string(version) +
                    std::string(kExtension));
}

// When several versions are present, for example after a removal failed, the highest wins: files
// for 3 and 5 give 5.
std::optional<int> AssetBundleCache::CachedVersionLocked(const std::string& stem) const {
  std::optional<int> best;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (auto v = VersionOf(it->path().filename().string(), stem); v && (!best || *v > *best)) best = v;
  }
  return best;
}

std::optional<int> AssetBundleCache::CachedVersion(std::string_view bundleName) const {
  if (!ready_) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return CachedVersionLocked(FileStemFor(bundleName));
}

bool AssetBundleCache::IsCached(std::string_view bundleName, int version) const {
  if (!ready_ || version < 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  return fs::is_regular_file(PathFor(bundleName, version), ec);
}

// Deletes the versions of one stem except keepVersion; with nullopt there is no version to keep,
// so all of them go. Temporary files are left alone because VersionOf does not recognise them.
bool AssetBundleCache::RemoveStemLocked(const std::string& stem, std::optional<int> keepVersion) const {
  bool ok = true;
  std::error_code ec;
  // Paths are collected first and deleted afterwards, so the folder does not change under the
  // iterator.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    auto v = VersionOf(it->path().filename().string(), stem);
    if (v && v != keepVersion) doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) {
    std::error_code rec;
    fs::remove(p, rec);
    if (rec) {
      Log::Warning("Asset bundle cache: cannot remove " + p.string() + ": " + rec.message());
      ok = false;
    }
  }
  // A scan that broke off counts as failure too, since files it did not reach may remain.
  return ok && !ec;
}

bool AssetBundleCache::Store(std::string_view bundleName, int version, std::span<const std::uint8_t> bytes,
                             std::string& error) {
  if (!ready_) {
    error = "the bundle cache is not ready";
    return false;
  }
  if (version < 0) {
    error = "negative bundle version";
    return false;
  }
  // Shared by all cache objects in the process, so two threads storing the same version at once
  // write to different temporary files.
  static std::atomic<unsigned> counter{0};
  const std::string stem = FileStemFor(bundleName);
  const fs::path target = PathFor(bundleName, version);
  // The temporary file sits in the same folder as the target, which keeps the rename within one
  // file system.
  fs::path temp = target;
  temp += std::string(kPartialMark) + std::to_string(counter.fetch_add(1));
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors, such as a full disk, before the file can take its
    // final name.
    if (!file || !file.flush()) {
      error = "cannot write " + temp.string();
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  // Taken only now, so a slow write does not hold up lookups; the stream has already been closed
  // by the end of its scope.
  std::lock_guard<std::mutex> lock(mutex_);
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    error = "cannot move the bundle into the cache: " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  RemoveStemLocked(stem, version);
  return true;
}

bool AssetBundleCache::Remove(std::string_view bundleName) {
  if (!ready_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  return RemoveStemLocked(FileStemFor(bundleName), std::nullopt);
}

// Removes regular files that look like cache files, whatever their stem, and leaves other files
// and subfolders in place.
bool AssetBundleCache::ClearAll() {
  if (!ready_) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  bool ok = true;
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (std::error_code fec; it->is_regular_file(fec) && IsCacheFile(it->path().filename().string()))
      doomed.push_back(it->path());
  for (const fs::path& p : doomed) {
    std::error_code rec;
    fs::remove(p, rec);
    if (rec) ok = false;
  }
  return ok && !ec;
}

}  // namespace eng
