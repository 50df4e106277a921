#pragma once
// The base of the objects that asset bundles hand out (textures, texts, scene descriptions,
// audio clips). An asset is shared: whoever loaded it holds it. Destroying it releases its data
// at once, whoever still holds it; holders see destroyed() and an emptied object.
#include <atomic>
#include <string>

namespace eng {

/// What an entry of an asset bundle holds. The values are stored in bundle files: never renumber.
enum class AssetKind : unsigned char {
  Text = 1,              ///< text or raw bytes (BundleTextAsset)
  SceneDescription = 2,  ///< a scene's description text (SceneAsset)
  AudioClip = 3,         ///< encoded audio bytes (AudioClipAsset)
  Texture = 4,           ///< PNG or JPEG bytes, decoded into a Texture2D
};

/// The name used in messages and by the bundle builder; empty for an unknown value.
const char* AssetKindName(AssetKind kind);
bool IsKnownAssetKind(unsigned value);

class AssetObject {
 public:
  explicit AssetObject(AssetKind kind) : kind_(kind) {}
  AssetObject(const AssetObject& other) : kind_(other.kind_), name_(other.name_), destroyed_(other.destroyed()) {}
  AssetObject& operator=(const AssetObject&) = delete;
  virtual ~AssetObject() = default;

  AssetKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  /// Releases the asset's data; the object stays, empty, and reports destroyed().
  void Destroy() {
    if (destroyed_.exchange(true)) return;
    ReleaseData();
  }
  /// May be read from any thread; the asset itself belongs to the main thread.
  bool destroyed() const { return destroyed_.load(); }

 protected:
  virtual void ReleaseData() = 0;

 private:
  AssetKind kind_;
  std::string name_;
  std::atomic<bool> destroyed_{false};
};

}  // namespace eng
