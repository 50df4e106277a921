#pragma once
// Built-in resources: assets shipped in the application data folder (Files::dataPath(), assets/),
// loaded by a path without extension, e.g. "Settings/Vehicle/drift_car" or "Locales/locales - english".
//
// Each kind of resource has a loader and a list of file extensions tried in order. Built in:
//   kind "text" (TextAsset): ".json", ".txt", ".bytes", ".csv", ".xml", then the path as given.
// Other engine parts register their kinds (textures, object templates) with RegisterLoader.
//
// A loaded asset is kept (the same object is handed out again) until Unload; Load of a missing
// resource gives null. Paths that name anything outside the folder are refused (IsSafeResourcePath)
// and give null with a warning.
//
// Asynchronous loads return a ResourceRequest at once; the file is read on a background thread and
// the request completes with the asset or an error. A request is a Waitable: a routine can
// `co_await` it, and the frame loop can poll isDone()/progress(). Loaders registered as not thread
// safe run on the thread that first sees the request complete (the main thread when the frame loop
// or a routine polls it).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

/// Base of every loaded resource.
class ResourceAsset {
 public:
  virtual ~ResourceAsset() = default;
  /// The resource path it was loaded by (without extension).
  const std::string& path() const { return path_; }
  /// The file it came from.
  const std::string& filePath() const { return filePath_; }

 private:
  friend class Resources;
  friend class ResourceRequest;
  std::string path_;
  std::string filePath_;
};

/// A text or binary resource.
class TextAsset : public ResourceAsset {
 public:
  static constexpr std::string_view kResourceKind = "text";
  explicit TextAsset(std::vector<std::uint8_t> bytes);
  TextAsset(const TextAsset&) = delete;  // text() may view its own storage
  TextAsset& operator=(const TextAsset&) = delete;
  /// The contents as UTF-8 text (DecodeOutsideText: no byte-order mark, U+FFFD for bytes that
  /// are not UTF-8).
  std::string_view text() const;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::string decoded_;    // the text when the bytes needed decoding
  std::string_view text_;  // of bytes_ or decoded_
};

/// The file handed to a loader.
struct ResourceFile {
  std::string path;      ///< resource path as requested
  std::string filePath;  ///< the file found for it
  std::vector<std::uint8_t> bytes;
};

/// Turns a file's bytes into an asset; null with `error` set on failure.
using ResourceLoader = std::function<std::shared_ptr<ResourceAsset>(ResourceFile& file, std::string& error)>;

/// An asynchronous load in progress.
class ResourceRequest : public Waitable {
 public:
  bool keepWaiting() const override { return !isDone(); }
  /// True once the request has finished, with an asset or an error.
  bool isDone() const;
  /// 0 until the file is read, 1 when done.
  float progress() const;
  /// The asset (null while loading, for a missing resource, or on error).
  std::shared_ptr<ResourceAsset> asset() const;
  template <class T>
  std::shared_ptr<T> assetAs() const {
    return std::dynamic_pointer_cast<T>(asset());
  }
  /// Why the load failed; empty on success or while loading.
  std::string error() const;
  const std::string& path() const { return path_; }

 private:
  friend class Resources;
  void Finish() const;

  std::string path_;
  std::string kind_;
  mutable std::mutex mutex_;
  mutable bool read_ = false;
  mutable bool done_ = false;
  mutable ResourceFile file_;
  mutable std::shared_ptr<ResourceAsset> asset_;
  mutable std::string error_;
};

class Resources {
 public:
  /// Whether a resource path from outside (for example a name in the server's dictionary) stays
  /// inside the assets folder: refused when it is empty, holds "..", starts with '/', holds a
  /// backslash or a NUL character.
  static bool IsSafeResourcePath(std::string_view path);

  /// Registers (or replaces) the loader of a kind with the extensions tried in order ("" = the path
  /// as given). `threadSafe` loaders run on the background thread for asynchronous loads.
  static void RegisterLoader(std::string kind, std::vector<std::string> extensions, ResourceLoader loader,
                             bool threadSafe = true);

  /// The asset of that kind at the path, loaded now or already loaded; null when missing.
  static std::shared_ptr<ResourceAsset> Load(std::string_view path, std::string_view kind);
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(Load(path, T::kResourceKind));
  }
  static std::shared_ptr<TextAsset> LoadText(std::string_view path) { return Load<TextAsset>(path); }
  /// The bytes of a text-kind resource; empty when missing.
  static std::vector<std::uint8_t> LoadBytes(std::string_view path);

  /// Starts an asynchronous load; a request that is already done when the asset is loaded.
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path, std::string_view kind);
  static std::shared_ptr<ResourceRequest> LoadTextAsync(std::string_view path) {
    return LoadAsync(path, TextAsset::kResourceKind);
  }

  /// The file that a path of that kind resolves to, or empty when there is none.
  static std::string FindFile(std::string_view path, std::string_view kind);

  /// Drops a loaded asset from the cache (holders keep their reference).
  static void Unload(const std::shared_ptr<ResourceAsset>& asset);
  /// Drops every loaded kind of the path.
  static void Unload(std::string_view path);
  static void UnloadAll();
  /// Number of cached assets.
  static std::size_t loadedCount();
};

}  // namespace eng
