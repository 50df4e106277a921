/*
 * Builds bundle files in the layout that ReadBundleIndex accepts. Add checks and collects assets
 * in memory, ToBytes lays out header, index and data in one buffer, and WriteFile puts that buffer
 * on disk through a temporary file. PackFolder feeds Add from a folder tree, choosing kinds by
 * file extension and noting in its report what it packed, skipped or refused. When it fails
 * midway, the assets already added stay in the writer.
 */
#include "engine/web/bundle_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/web/bundle_format.h"
#include "engine/web/crc32.h"

namespace eng {
namespace {

/// Writes little-endian fields into a buffer sized up front.
class ByteWriter {
 public:
  explicit ByteWriter(std::size_t size) : out_(size) {}
  void Bytes(const void* data, std::size_t n) {
    // An empty vector may hand over a null pointer, which memcpy must not be given even for zero
    // bytes. There is no bounds check, so the size passed to the constructor has to cover
    // everything written.
    if (n) std::memcpy(out_.data() + pos_, data, n);
    pos_ += n;
  }
  void U8(std::uint8_t v) { Bytes(&v, 1); }
  void U16(std::uint16_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  void U64(std::uint64_t v) { Le(v, 8); }
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  void Le(std::uint64_t v, int n) {
    // Lowest byte first, whatever the machine's own order: 0x1234 as two bytes becomes 34 12.
    for (int i = 0; i < n; ++i) out_[pos_++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t> out_;
  std::size_t pos_ = 0;
};

struct ExtensionKind {
  std::string_view extension;
  AssetKind kind;
};

// Extensions are listed in lower case with their dot, as the lookup expects. Keep the array size
// equal to the number of rows: a spare slot would have an empty extension and match files that
// have none.
constexpr std::array<ExtensionKind, 14> kExtensionKinds{{
    {".scene", AssetKind::SceneDescription},
    {".kvscene", AssetKind::SceneDescription},
    {".png", AssetKind::Texture},
    {".jpg", AssetKind::Texture},
    {".jpeg", AssetKind::Texture},
    {".wav", AssetKind::AudioClip},
    {".ogg", AssetKind::AudioClip},
    {".mp3", AssetKind::AudioClip},
    {".txt", AssetKind::Text},
    {".json", AssetKind::Text},
    {".csv", AssetKind::Text},
    {".xml", AssetKind::Text},
    {".yaml", AssetKind::Text},
    {".bytes", AssetKind::Text},
}};

}  // namespace

// Applies the reader's rules for names, kinds and entry count, so a bad asset is refused here and
// not on loading. On failure nothing is added.
bool BundleWriter::Add(std::string name, AssetKind kind, std::vector<std::uint8_t> bytes, std::string& error) {
  if (const char* problem = AssetNameProblem(name)) {
    error = "invalid asset name '" + name + "': " + problem;
    return false;
  }
  if (!IsKnownAssetKind(static_cast<unsigned>(kind))) {
    error = "invalid asset kind for '" + name + "'";
    return false;
  }
  if (entries_.size() >= kMaxBundleEntries) {
    error = "too many entries";
    return false;
  }
  // Names are compared exactly, so "Menu" and "menu" are two assets. The scan is linear, so the
  // cost of adding grows with the number of entries.
  for (const Entry& e : entries_)
    if (e.name == name) {
      error = "duplicate asset name '" + name + "'";
      return false;
    }
  entries_.push_back(Entry{std::move(name), kind, std::move(bytes)});
  return true;
}

std::vector<std::uint8_t> BundleWriter::ToBytes() const {
  // Cut to the longest name the reader accepts.
  const std::string name = bundleName_.substr(0, kMaxBundleNameLength);
  std::uint64_t indexSize = 0;
  std::uint64_t dataSize = 0;
  // A first pass over the sizes, because the header and the records hold offsets to parts written
  // later. With bundle name "ab" and one 3-byte asset "x", the index starts at 42, takes 24 + 1 =
  // 25 bytes, the data starts at 67 and the file is 70 bytes long.
  for (const Entry& e : entries_) {
    indexSize += kBundleEntryFixedSize + e.name.size();
    dataSize += e.bytes.size();
  }
  const std::uint64_t indexOffset = kBundleHeaderSize + name.size();
  ByteWriter w(static_cast<std::size_t>(indexOffset + indexSize + dataSize));
  w.Bytes(kBundleMagic, sizeof(kBundleMagic));
  w.U32(kBundleFormatVersion);
  w.U32(static_cast<std::uint32_t>(entries_.size()));
  w.U64(indexOffset);
  w.U64(indexSize);
  w.U32(static_cast<std::uint32_t>(name.size()));
  w.U32(0);
  w.Bytes(name.data(), name.size());
  std::uint64_t dataOffset = indexOffset + indexSize;
  for (const Entry& e : entries_) {
    w.U8(static_cast<std::uint8_t>(e.kind));
    w.U8(0);
    // Fits in 16 bits because Add limits names to kMaxAssetNameLength.
    w.U16(static_cast<std::uint16_t>(e.name.size()));
    w.U32(Crc32(e.bytes));
    w.U64(dataOffset);
    w.U64(e.bytes.size());
    w.Bytes(e.name.data(), e.name.size());
    dataOffset += e.bytes.size();
  }
  // Must follow the same order as the index loop, since the data offsets were summed up in that
  // order.
  for (const Entry& e : entries_) w.Bytes(e.bytes.data(), e.bytes.size());
  return w.Take();
}

bool BundleWriter::WriteFile(const std::filesystem::path& path, std::string& error) const {
  const std::vector<std::uint8_t> bytes = ToBytes();
  // "ui.bundle" is first written as "ui.bundle.partial" beside it, so a failed write leaves an
  // existing bundle untouched.
  std::filesystem::path temp = path;
  temp += ".partial";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot create " + temp.string();
      return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // The message is built before ec is reused by the removal below.
    error = "cannot move the bundle into place: " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// Expects the dot and ignores case: ".PNG" gives Texture, while "png" gives none.
std::optional<AssetKind> AssetKindForExtension(std::string_view extension) {
  std::string lower(extension);
  // Takes unsigned char because tolower is undefined for negative values, which plain char can
  // hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const ExtensionKind& e : kExtensionKinds)
    if (e.extension == lower) return e.kind;
  return std::nullopt;
}

bool PackFolder(const std::filesystem::path& folder, BundleWriter& writer, FolderPackReport& report,
                std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "no folder at " + folder.string();
    return false;
  }
  // Link targets are resolved to canonical paths below, so the root they are compared with must be
  // canonical too.
  const fs::path root = fs::canonical(folder, ec);
  if (ec) {
    error = "cannot read " + folder.string() + ": " + ec.message();
    return false;
  }
  // relative path -> file, sorted
  std::map<std::string, fs::path> files;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Lexically: fs::relative would resolve links and name their targets instead.
    const fs::path rel = it->path().lexically_relative(folder);
    const std::string leaf = rel.filename().string();
    if (!leaf.empty() && leaf[0] == '.') {
      // A dot folder is left out with everything below it and is not reported; a dot file is
      // listed as skipped.
      if (it->is_directory()) it.disable_recursion_pending();
      if (!it->is_directory()) report.skipped.push_back(rel.generic_string());
      continue;
    }
    if (it->is_symlink(ec)) {
      std::error_code linkError;
      const fs::path target = fs::canonical(it->path(), linkError);
      const fs::path inside = linkError ? fs::path() : target.lexically_relative(root);
      // With root /a/b, the target /a/b/img/x.png becomes "img/x.png" and stays inside, while
      // /a/c/x.png becomes "../c/x.png" and is refused. A link that cannot be resolved gives an
      // empty path and is refused as well.
      const bool staysInside = !inside.empty() && *inside.begin() != "..";
      if (!staysInside || !fs::is_regular_file(target, linkError)) {
        report.refusedLinks.push_back(rel.generic_string());
        continue;
      }
      // Keeps the link's own relative path for the asset name but the target for content and kind:
      // a link "icon" to "img/x.png" becomes the texture "icon".
      files.emplace(rel.generic_string(), target);
      continue;
    }
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    files.emplace(rel.generic_string(), it->path());
  }
  // A scan that broke off fails the whole call, so no bundle is made from part of a folder.
  if (ec) {
    error = "cannot read " + folder.string() + ": " + ec.message();
    return false;
  }
  std::map<std::string, std::string> nameToFile;
  for (const auto& [rel, path] : files) {
    const std::optional<AssetKind> kind = AssetKindForExtension(path.extension().string());
    if (!kind) {
      report.skipped.push_back(rel);
      continue;
    }
    // Drops only the last extension, so "ui/menu.png" and "ui/menu.txt" both give "ui/menu" and
    // clash. Checking here, before Add would refuse the duplicate, lets the message name both
    // files.
    std::string name = fs::path(rel).replace_extension().generic_string();
    if (auto [it, fresh] = nameToFile.emplace(name, rel); !fresh) {
      error = "'" + rel + "' and '" + it->second + "' both give the asset name '" + name + "'";
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open yields no bytes and has its fail bit set; without this test it
    // would be packed as an empty asset.
    if (!in.good() && !in.eof()) {
      error = "cannot read " + path.string();
      return false;
    }
    if (!writer.Add(name, *kind, std::move(bytes), error)) return false;
    report.packed.emplace_back(name, *kind);
  }
  return true;
}

}  // namespace eng
