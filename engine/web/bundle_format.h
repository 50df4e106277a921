#pragma once
// The asset bundle file: a container of named assets.
//
// Layout (all integers little-endian; offsets are from the start of the file):
//
//   header, 40 bytes
//     0   8  magic "KVBUNDLE"
//     8   4  format version (kBundleFormatVersion)
//    12   4  entry count
//    16   8  index offset
//    24   8  index size, bytes
//    32   4  bundle name length L (at most kMaxBundleNameLength)
//    36   4  reserved, 0
//    40   L  bundle name, UTF-8
//   index: entry count records, packed, filling exactly the index size
//     0   1  asset kind (AssetKind)
//     1   1  reserved, 0
//     2   2  name length N (1..kMaxAssetNameLength)
//     4   4  CRC-32 of the entry's data
//     8   8  data offset
//    16   8  data size, bytes
//    24   N  asset name, UTF-8, unique within the bundle (see AssetNameProblem)
//   data: the entries' bytes, anywhere after the index
//
// Reading is bounded: every offset and length is checked against the file size before use.
#include <cstdint>
#include <memory>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset_object.h"

namespace eng {

inline constexpr char kBundleMagic[8] = {'K', 'V', 'B', 'U', 'N', 'D', 'L', 'E'};
inline constexpr std::uint32_t kBundleFormatVersion = 1;
inline constexpr std::size_t kBundleHeaderSize = 40;
inline constexpr std::size_t kBundleEntryFixedSize = 24;
inline constexpr std::uint32_t kMaxBundleEntries = 65536;
inline constexpr std::uint32_t kMaxBundleNameLength = 256;
inline constexpr std::uint32_t kMaxAssetNameLength = 1024;
/// Largest index read into memory, bytes.
inline constexpr std::uint64_t kMaxBundleIndexSize = 64ull * 1024 * 1024;

struct BundleEntry {
  std::string name;
  AssetKind kind = AssetKind::Text;
  std::uint32_t crc32 = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct BundleIndex {
  std::string bundleName;
  std::vector<BundleEntry> entries;
};

/// Random access to the bytes of a bundle; thread-safe.
class BundleByteSource {
 public:
  virtual ~BundleByteSource() = default;
  virtual std::uint64_t size() const = 0;
  /// Reads exactly `count` bytes at `offset`; false when they are not all there.
  virtual bool Read(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) = 0;
};

std::unique_ptr<BundleByteSource> MakeMemoryByteSource(std::vector<std::uint8_t> bytes);
/// Null when the file cannot be opened (`error` says why).
std::unique_ptr<BundleByteSource> MakeFileByteSource(const std::filesystem::path& path, std::string& error);

/// Why `name` cannot be an asset name, or null when it can. Names are relative paths with "/"
/// separators that a reader may map onto folders, so besides an empty or too long name, a NUL,
/// a backslash, a leading "/" and a ".." segment are refused.
const char* AssetNameProblem(std::string_view name);

/// Reads and validates the header and the index. False with `error` set for anything malformed.
bool ReadBundleIndex(BundleByteSource& source, BundleIndex& index, std::string& error);

}  // namespace eng
