#pragma once
// The two data folders and whole-file operations on them.
//
// Persistent data folder (per user, kept between runs: preferences, caches, saved files):
//   SetPersistentDataPath(...) when set (tests), else $KV_PERSISTENT_DIR, else
//   $XDG_DATA_HOME/korvessa, else ~/.local/share/korvessa. Created (mode 0700) on first use.
// Application data folder (the shipped assets/ folder, read-only for the game):
//   SetDataPath(...) when set, else $KV_ASSETS_DIR, else <executable folder>/../assets, else
//   <executable folder>/assets, else the source tree's assets/ folder.
//
// Paths are plain UTF-8 file-system paths; nothing here throws. Reads are capped (default 1 GiB) so a
// stray device file or a runaway cache cannot exhaust memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/outcome.h"

namespace eng {

class Files {
 public:
  static constexpr std::size_t kDefaultMaxRead = std::size_t(1) << 30;

  /// The persistent data folder, without a trailing slash; created if missing.
  static std::string persistentDataPath();
  /// Overrides the persistent data folder (tests); the empty text returns to the default.
  static void SetPersistentDataPath(std::string path);
  /// The application data folder (assets/), without a trailing slash.
  static std::string dataPath();
  static void SetDataPath(std::string path);

  /// a + "/" + b, without doubling the slash.
  static std::string Join(std::string_view a, std::string_view b);
  /// The folder part of a path ("a/b/c.txt" -> "a/b"; "c.txt" -> "").
  static std::string DirectoryOf(std::string_view path);

  static Outcome<std::vector<std::uint8_t>> ReadBytes(const std::string& path,
                                                      std::size_t maxBytes = kDefaultMaxRead);
  /// The file as UTF-8 text (DecodeOutsideText: no byte-order mark, U+FFFD for bytes that are not UTF-8).
  static Outcome<std::string> ReadText(const std::string& path, std::size_t maxBytes = kDefaultMaxRead);

  /// How WriteAtomic treats the target.
  struct AtomicWrite {
    /// A new file is readable by its owner only (0600); otherwise it gets the mode the umask
    /// gives. A file that exists keeps its mode either way.
    bool ownerOnly = false;
    /// Fails (with the text "already exists") instead of replacing a file that exists; two
    /// writers racing to create the file never replace each other's contents.
    bool keepExisting = false;
  };

  /// Replaces the file's contents (creating it with the mode the umask gives). Not atomic: a crash
  /// mid-write can leave a short file.
  static Status WriteBytes(const std::string& path, std::span<const std::uint8_t> data);
  static Status WriteText(const std::string& path, std::string_view text);
  /// Replaces the file atomically: writes a temporary file beside it ("<name>.tmp-XXXXXX"), flushes
  /// it to disk, renames it over the target and flushes the folder. Readers see the old or the new
  /// contents, never a mix. Temporary files of that pattern left in the folder by a writer that
  /// died (a killed process) are deleted first; a live writer's are not (each holds a lock on
  /// its own while it writes).
  static Status WriteAtomic(const std::string& path, std::span<const std::uint8_t> data);
  static Status WriteAtomic(const std::string& path, std::span<const std::uint8_t> data, AtomicWrite how);
  static Status WriteTextAtomic(const std::string& path, std::string_view text);

  /// Whether a regular file (or a link to one) exists at the path.
  static bool Exists(const std::string& path);
  static bool DirectoryExists(const std::string& path);
  /// Deletes a file; a missing file is not an error.
  static Status Delete(const std::string& path);
  /// Creates the folder and its missing parents; an existing folder is not an error.
  static Status CreateDirectory(const std::string& path);
  /// Deletes a folder with everything in it; a missing folder is not an error.
  static Status DeleteDirectory(const std::string& path);
};

}  // namespace eng
