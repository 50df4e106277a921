#pragma once
// The byte-holding assets of asset bundles: texts, scene descriptions and encoded audio clips.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset_object.h"

namespace eng {

/// A text or a block of raw bytes.
class BundleTextAsset : public AssetObject {
 public:
  explicit BundleTextAsset(std::vector<std::uint8_t> bytes, AssetKind kind = AssetKind::Text)
      : AssetObject(kind), bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  /// The bytes as UTF-8 text (DecodeOutsideText: no byte-order mark, U+FFFD for bytes that are
  /// not UTF-8); decoded on the first call. Any thread; valid until the data is released.
  std::string_view text() const;

 protected:
  void ReleaseData() override;

 private:
  std::vector<std::uint8_t> bytes_;
  mutable std::mutex textMutex_;
  mutable std::string decoded_;  // the text when the bytes needed decoding
  mutable std::string_view text_;
  mutable bool textReady_ = false;
};

/// The description of a scene (its object tree as text); the scene manager builds the scene from it.
class SceneAsset : public BundleTextAsset {
 public:
  explicit SceneAsset(std::vector<std::uint8_t> bytes) : BundleTextAsset(std::move(bytes), AssetKind::SceneDescription) {}
};

/// Encoded audio (the file's bytes as packed); the audio engine decodes it.
class AudioClipAsset : public AssetObject {
 public:
  explicit AudioClipAsset(std::vector<std::uint8_t> bytes) : AssetObject(AssetKind::AudioClip), bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }

 protected:
  void ReleaseData() override { std::vector<std::uint8_t>().swap(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace eng
