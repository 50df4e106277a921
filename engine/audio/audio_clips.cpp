/*
 * Gets clips by resource path or out of an asset bundle, both ending in AudioClip::FromEncoded.
 * For paths, one loader per load type is registered with the resource system, and Load picks the
 * kind and unwraps the clip from its resource. Bundle assets bypass those loaders and are decoded
 * on each call.
 */
#include "engine/audio/audio_clips.h"

#include <mutex>

#include "engine/core/log.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/text_assets.h"

namespace eng {
namespace {

// "Audio/engine_on" gives "engine_on"; a path without a slash is returned whole.
std::string LastPart(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

ResourceLoader LoaderFor(AudioClipLoadType type) {
  // The load type is captured by value because the loader outlives this call. The file's bytes are
  // moved into the clip, so they are spent afterwards.
  return [type](ResourceFile& file, std::string& error) -> std::shared_ptr<ResourceAsset> {
    auto clip = AudioClip::FromEncoded(LastPart(file.path), std::move(file.bytes), type, &error);
    return clip ? std::make_shared<AudioClipResource>(std::move(clip)) : nullptr;
  };
}

}  // namespace

void AudioClips::RegisterResourceKinds() {
  static std::once_flag once;
  // Lets every Load call this, from several threads at once, while the kinds are registered a
  // single time.
  std::call_once(once, [] {
    Resources::RegisterLoader(std::string(AudioClipResource::kResourceKind), {".ogg", ".wav"},
                              LoaderFor(AudioClipLoadType::DecompressOnLoad));
    Resources::RegisterLoader(std::string(AudioClipResource::kStreamingResourceKind), {".ogg", ".wav"},
                              LoaderFor(AudioClipLoadType::Streaming));
  });
}

std::shared_ptr<AudioClip> AudioClips::Load(std::string_view path, AudioClipLoadType loadType) {
  RegisterResourceKinds();
  auto kind = loadType == AudioClipLoadType::Streaming ? AudioClipResource::kStreamingResourceKind
                                                       : AudioClipResource::kResourceKind;
  // A failed load and a resource of another type both come out of the cast as null.
  auto res = std::dynamic_pointer_cast<AudioClipResource>(Resources::Load(path, kind));
  return res ? res->clip() : nullptr;
}

std::shared_ptr<AudioClip> AudioClips::FromBundle(AssetBundle& bundle, std::string_view assetName,
                                                  AudioClipLoadType loadType) {
  auto asset = bundle.LoadAsset<AudioClipAsset>(assetName);
  if (!asset) {
    Log::Error("AudioClips: no audio asset " + std::string(assetName) + " in the bundle");
    return nullptr;
  }
  std::span<const std::uint8_t> b = asset->bytes();
  std::string error;
  auto clip = AudioClip::FromEncoded(std::string(assetName), std::vector<std::uint8_t>(b.begin(), b.end()), loadType,
                                     &error);
  if (!clip) Log::Error("AudioClips: " + std::string(assetName) + " is not a sound: " + error);
  return clip;
}

}  // namespace eng
