#pragma once
// Where clips come from: the built-in resources by path (assets/<path>.ogg or .wav, e.g.
// "Audio/engine_on") and audio assets inside asset bundles (music travels in bundles, one track per
// bundle, named like the track).
//
// Resource kinds: "audio" decodes the whole clip on load, "audio-stream" keeps it encoded and
// streams it (music). Both try ".ogg", then ".wav". A clip is named after the last part of its path,
// or after its asset name in a bundle. Loaded resource clips are kept like other resources until
// Resources::Unload. Main thread for bundles; resource loads are thread safe.
#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/data/resources.h"

namespace eng {

class AssetBundle;

/// The resource holding a clip.
class AudioClipResource : public ResourceAsset {
 public:
  static constexpr std::string_view kResourceKind = "audio";
  static constexpr std::string_view kStreamingResourceKind = "audio-stream";
  explicit AudioClipResource(std::shared_ptr<AudioClip> clip) : clip_(std::move(clip)) {}
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }

 private:
  std::shared_ptr<AudioClip> clip_;
};

class AudioClips {
 public:
  /// Registers the two resource kinds (done by Load; idempotent).
  static void RegisterResourceKinds();
  /// The clip at a resource path; null when missing or not a sound (logged).
  static std::shared_ptr<AudioClip> Load(std::string_view path,
                                         AudioClipLoadType loadType = AudioClipLoadType::DecompressOnLoad);
  /// The audio asset `assetName` of a loaded bundle, as a clip of that name that no longer needs the
  /// bundle; null (logged) when the bundle has no such audio asset or it is not a sound.
  static std::shared_ptr<AudioClip> FromBundle(AssetBundle& bundle, std::string_view assetName,
                                               AudioClipLoadType loadType = AudioClipLoadType::Streaming);
};

}  // namespace eng
