#pragma once
// The ride cameras' per-layer cull distances by graphics quality, read from the JSON text resource
// "Settings/camerasCullDistances" (record text, exact member names):
//
//   { "cullDistances": [
//       { "qualitySettings": 0,                  // GraphicsQualitySettings: LOW 0, HIGH 1, ULTRA 2
//         "cullDistances": [ 32 floats ],        // m per render layer 0..31; 0 = the far clip plane
//         "farObjectsDistances": [ { "sceneName": "track_port", "farObjectsDistance": 450 } ] } ] }
//
// Layer 9 holds the far scenery: a track scene's entry overrides that layer's distance, and the
// quality entry's own layer-9 value is the camera's far clip plane. When two entries share a
// quality or a scene name the first counts. An entry whose list is not exactly 32 floats is
// skipped (logged when read). Plain records; main thread.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/layers.h"
#include "game/core/graphics_quality_settings.h"

namespace game {

/// The layer of the far scenery.
inline constexpr int kFarObjectsLayer = 9;

struct FarObjectDistanceHolder {
  std::string sceneName;
  float farObjectsDistance = 0;  ///< m
  template <class V>
  static void Fields(V& v) {
    v("sceneName", &FarObjectDistanceHolder::sceneName);
    v("farObjectsDistance", &FarObjectDistanceHolder::farObjectsDistance);
  }
};

struct CullDistanceHolder {
  GraphicsQualitySettings qualitySettings = GraphicsQualitySettings::LOW;
  std::vector<float> cullDistances;  ///< m, exactly 32
  std::vector<FarObjectDistanceHolder> farObjectsDistances;
  template <class V>
  static void Fields(V& v) {
    v("qualitySettings", &CullDistanceHolder::qualitySettings);
    v("cullDistances", &CullDistanceHolder::cullDistances);
    v("farObjectsDistances", &CullDistanceHolder::farObjectsDistances);
  }
};

struct CameraCullDistancesHolder {
  std::vector<CullDistanceHolder> cullDistances;
  template <class V>
  static void Fields(V& v) {
    v("cullDistances", &CameraCullDistancesHolder::cullDistances);
  }

  /// What a camera gets for a quality on a track scene.
  struct Applied {
    std::array<float, eng::Layers::kCount> layerCullDistances{};
    float farClipPlane = 0;  ///< m
  };
  /// The first well-formed entry of the quality, with the scene's layer-9 override; none without one.
  std::optional<Applied> Resolve(GraphicsQualitySettings quality, std::string_view sceneName) const;

  /// Parses the resource's text; none (the parse error logged) when it is not such a record.
  /// Entries without exactly 32 distances are dropped with a log naming their quality.
  static std::optional<CameraCullDistancesHolder> Parse(std::string_view text);
  /// Loads and parses the resource; logs "Can not load textAsset at path <path>" when missing.
  static std::optional<CameraCullDistancesHolder> Load(std::string_view path = "Settings/camerasCullDistances");
};

}  // namespace game
