/*
 * Names the asset kinds, checks that a raw number is one of them, and gives a text asset's bytes
 * as a view without a leading UTF-8 byte order mark.
 */
#include "engine/web/asset_object.h"

#include "engine/web/text_assets.h"

namespace eng {

const char* AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text: return "text";
    case AssetKind::SceneDescription: return "scene";
    case AssetKind::AudioClip: return "audio";
    case AssetKind::Texture: return "texture";
  }
  return "";
}

bool IsKnownAssetKind(unsigned value) { return value >= 1 && value <= 4; }

// The view points into bytes_, so it must not outlive them.
std::string_view BundleTextAsset::text() const {
  std::string_view s(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

}  // namespace eng
