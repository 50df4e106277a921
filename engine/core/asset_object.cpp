/*
 * Turns asset kinds into their message names and checks raw numbers against the enum's range; a
 * new kind needs both.
 */
#include "engine/core/asset_object.h"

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

}  // namespace eng
