/*
 * Reads the bundle container: a byte source gives bounded random access to memory or a file, and
 * ReadBundleIndex turns the header and index into a BundleIndex. The header fields are checked
 * first, because they decide how much is read and allocated; the records are then parsed from one
 * in-memory copy of the index. Entry data is not read here, so the CRC is copied into the entry
 * without being compared.
 */
#include "engine/web/bundle_format.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace eng {
namespace {

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift; shifting a plain promoted int by 24 could run into its
// sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

/// [offset, offset + count) lies within [0, size), without overflow.
bool RangeInside(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  // Subtracting avoids a sum that wraps: with offset 10, count 2^64 - 5 and size 100, offset +
  // count would come out as 5 and pass, while count <= 90 fails.
  return offset <= size && count <= size - offset;
}

class MemoryByteSource : public BundleByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) override {
    if (!RangeInside(offset, count, bytes_.size())) return false;
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes_.begin() + static_cast<std::ptrdiff_t>(offset + count));
    return true;
  }

 private:
  // Never changes after construction, so Read needs no lock.
  const std::vector<std::uint8_t> bytes_;
};

class FileByteSource : public BundleByteSource {
 public:
  FileByteSource(std::ifstream file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool Read(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& out) override {
    if (!RangeInside(offset, count, size_)) return false;
    // Seek and read share the stream's single position, so they must happen as one step between
    // threads.
    std::lock_guard<std::mutex> lock(mutex_);
    // The range check above limits this allocation to the file size seen at opening.
    out.resize(count);
    // An earlier failed read leaves error flags set, and with them the seek and every later read
    // would fail too.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    if (count > 0) file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    // Catches a file that has become shorter since size_ was measured; out is emptied so no
    // partial data is left in it.
    if (!file_ || static_cast<std::uint64_t>(file_.gcount()) != count) {
      out.clear();
      return false;
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::ifstream file_;
  const std::uint64_t size_;
};

}  // namespace

// Returns a phrase that callers append to their own message, such as "entry 3 name is empty".
const char* AssetNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > kMaxAssetNameLength) return "is too long";
  if (name.find('\0') != std::string_view::npos) return "contains a NUL";
  if (name.find('\\') != std::string_view::npos) return "contains a backslash";
  if (name.front() == '/') return "is absolute";
  // Compares whole segments, so "a..b" passes and "a/.." does not: the first pass sees "a" and
  // moves start to 2, the second finds no further '/', takes end as 4 and sees "..".
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return "contains a '..' segment";
    start = end + 1;
  }
  return nullptr;
}

std::unique_ptr<BundleByteSource> MakeMemoryByteSource(std::vector<std::uint8_t> bytes) {
  return std::make_unique<MemoryByteSource>(std::move(bytes));
}

std::unique_ptr<BundleByteSource> MakeFileByteSource(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "no bundle file at " + path.string();
    return nullptr;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path.string();
    return nullptr;
  }
  file.seekg(0, std::ios::end);
  // Opening leaves the position at the end, which does no harm because Read seeks before each
  // read.
  const std::streamoff end = file.tellg();
  if (end < 0) {
    error = "cannot read the size of " + path.string();
    return nullptr;
  }
  return std::make_unique<FileByteSource>(std::move(file), static_cast<std::uint64_t>(end));
}

// Fills a local result and moves it into index only at the very end, so a failure leaves the
// caller's index as it was.
bool ReadBundleIndex(BundleByteSource& source, BundleIndex& index, std::string& error) {
  const std::uint64_t fileSize = source.size();
  std::vector<std::uint8_t> header;
  if (!source.Read(0, kBundleHeaderSize, header)) {
    error = "file too short for a bundle header";
    return false;
  }
  if (std::memcmp(header.data(), kBundleMagic, sizeof(kBundleMagic)) != 0) {
    error = "not a bundle file (bad magic)";
    return false;
  }
  const std::uint32_t version = Le32(&header[8]);
  if (version != kBundleFormatVersion) {
    error = "unsupported bundle format version " + std::to_string(version);
    return false;
  }
  const std::uint32_t entryCount = Le32(&header[12]);
  const std::uint64_t indexOffset = Le64(&header[16]);
  const std::uint64_t indexSize = Le64(&header[24]);
  const std::uint32_t nameLength = Le32(&header[32]);
  if (Le32(&header[36]) != 0) {
    error = "reserved header field is not zero";
    return false;
  }
  if (nameLength > kMaxBundleNameLength) {
    error = "bundle name too long";
    return false;
  }
  if (entryCount > kMaxBundleEntries) {
    error = "too many entries (" + std::to_string(entryCount) + ")";
    return false;
  }
  // The index may not overlap the header or bundle name: with a 5-byte name it starts at 45 or
  // later. The name length was capped above, so the sum stays small.
  if (indexOffset < kBundleHeaderSize + nameLength || !RangeInside(indexOffset, indexSize, fileSize)) {
    error = "index lies outside the file";
    return false;
  }
  // Caps the memory for the index, and ties the count to it before entries are reserved: 2 entries
  // need at least 48 bytes.
  if (indexSize > kMaxBundleIndexSize || indexSize < static_cast<std::uint64_t>(entryCount) * kBundleEntryFixedSize) {
    error = "index size does not fit the entry count";
    return false;
  }
  BundleIndex result;
  std::vector<std::uint8_t> nameBytes;
  if (!source.Read(kBundleHeaderSize, nameLength, nameBytes)) {
    error = "bundle name lies outside the file";
    return false;
  }
  result.bundleName.assign(nameBytes.begin(), nameBytes.end());
  if (result.bundleName.find('\0') != std::string::npos) {
    error = "bundle name contains a NUL";
    return false;
  }

  std::vector<std::uint8_t> raw;
  if (!source.Read(indexOffset, indexSize, raw)) {
    error = "cannot read the index";
    return false;
  }
  std::unordered_set<std::string> names;
  result.entries.reserve(entryCount);
  std::size_t pos = 0;
  for (std::uint32_t i = 0; i < entryCount; ++i) {
    // pos never passes raw.size(), because each advance is checked beforehand, so this subtraction
    // cannot wrap.
    if (raw.size() - pos < kBundleEntryFixedSize) {
      error = "entry " + std::to_string(i) + " runs past the index";
      return false;
    }
    const std::uint8_t* p = raw.data() + pos;
    BundleEntry entry;
    if (!IsKnownAssetKind(p[0])) {
      error = "entry " + std::to_string(i) + " has unknown kind " + std::to_string(p[0]);
      return false;
    }
    entry.kind = static_cast<AssetKind>(p[0]);
    if (p[1] != 0) {
      error = "entry " + std::to_string(i) + " has a non-zero reserved byte";
      return false;
    }
    const std::uint16_t entryNameLength = Le16(p + 2);
    entry.crc32 = Le32(p + 4);
    entry.offset = Le64(p + 8);
    entry.size = Le64(p + 16);
    pos += kBundleEntryFixedSize;
    // The name must fit in what is left of the index, not merely within the length limit.
    if (entryNameLength == 0 || entryNameLength > kMaxAssetNameLength || raw.size() - pos < entryNameLength) {
      error = "entry " + std::to_string(i) + " has a bad name length";
      return false;
    }
    entry.name.assign(reinterpret_cast<const char*>(raw.data() + pos), entryNameLength);
    pos += entryNameLength;
    if (const char* problem = AssetNameProblem(entry.name)) {
      error = "entry " + std::to_string(i) + " name " + problem;
      return false;
    }
    // Data starts at or after the end of the index, whose sum cannot overflow since it was found
    // to lie inside the file. Entries are not compared with each other, so their ranges may
    // overlap, and an empty entry may sit exactly at the end of the file.
    if (!RangeInside(entry.offset, entry.size, fileSize) || entry.offset < indexOffset + indexSize) {
      error = "entry '" + entry.name + "' data lies outside the data area";
      return false;
    }
    // Must come before the move below, which would leave entry.name without its value.
    if (!names.insert(entry.name).second) {
      error = "duplicate entry name '" + entry.name + "'";
      return false;
    }
    result.entries.push_back(std::move(entry));
  }
  // The records have to fill the index exactly, so an entry count that is too low is refused as
  // well.
  if (pos != raw.size()) {
    error = "index has trailing bytes";
    return false;
  }
  index = std::move(result);
  return true;
}

}  // namespace eng
