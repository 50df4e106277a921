#pragma once
// Writing asset bundle files (format: bundle_format.h), and packing a folder into one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset_object.h"

namespace eng {

class BundleWriter {
 public:
  explicit BundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {}

  /// Adds an entry; false (with `error`) for a repeated name or one that AssetNameProblem refuses.
  bool Add(std::string name, AssetKind kind, std::vector<std::uint8_t> bytes, std::string& error);
  std::size_t entryCount() const { return entries_.size(); }

  /// The whole bundle file.
  std::vector<std::uint8_t> ToBytes() const;
  /// Writes the file through a temporary file and a rename, so a reader never sees half a bundle.
  bool WriteFile(const std::filesystem::path& path, std::string& error) const;

 private:
  struct Entry {
    std::string name;
    AssetKind kind;
    std::vector<std::uint8_t> bytes;
  };
  std::string bundleName_;
  std::vector<Entry> entries_;
};

/// The kind a file of this extension (with the dot, any case) is packed as; none for other files.
///   .scene .kvscene -> scene description; .png .jpg .jpeg -> texture;
///   .wav .ogg .mp3 -> audio clip; .txt .json .csv .xml .yaml .bytes -> text.
std::optional<AssetKind> AssetKindForExtension(std::string_view extension);

struct FolderPackReport {
  /// Asset name and kind of every packed file, in bundle order.
  std::vector<std::pair<std::string, AssetKind>> packed;
  /// Relative paths of the files left out (hidden files, unknown extensions).
  std::vector<std::string> skipped;
  /// Relative paths of the symbolic links left out: links that lead out of the folder, to
  /// something that is not a regular file, or nowhere.
  std::vector<std::string> refusedLinks;
};

/// Packs every regular file under `folder` whose extension has a kind; a symbolic link is packed
/// as the file it leads to only when that file lies inside the folder. An asset's name is its path
/// relative to the folder, with "/" separators and without the extension ("Textures/road").
/// Files go in name order, so the same folder gives the same bundle. False (with `error`) when
/// the folder cannot be read or two files give the same asset name.
bool PackFolder(const std::filesystem::path& folder, BundleWriter& writer, FolderPackReport& report,
                std::string& error);

}  // namespace eng
