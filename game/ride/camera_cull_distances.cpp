/*
 * Reads the cull-distance table from a JSON text resource and picks the values for one quality and
 * scene. Load fetches the text and hands it to Parse, which drops malformed entries; Resolve then
 * answers from the records without touching the resource again.
 */
#include "game/ride/camera_cull_distances.h"

#include "engine/core/enum_table.h"
#include "engine/core/log.h"
#include "engine/data/json.h"
#include "engine/data/resources.h"

namespace game {

std::optional<CameraCullDistancesHolder::Applied> CameraCullDistancesHolder::Resolve(GraphicsQualitySettings quality,
                                                                                     std::string_view sceneName) const {
  for (const CullDistanceHolder& entry : cullDistances) {
    // The length is tested here as well as in Parse, because the copy below fills a fixed array
    // and the records can be filled by other means.
    if (entry.qualitySettings != quality || entry.cullDistances.size() != size_t(eng::Layers::kCount)) continue;
    Applied out;
    std::copy(entry.cullDistances.begin(), entry.cullDistances.end(), out.layerCullDistances.begin());
    // Taken before the scene override, which changes just the layer distance: with 800 in the list
    // and 450 for the scene, layer 9 culls at 450 while the far plane stays at 800.
    out.farClipPlane = entry.cullDistances[kFarObjectsLayer];
    for (const FarObjectDistanceHolder& far : entry.farObjectsDistances) {
      if (far.sceneName == sceneName) {
        out.layerCullDistances[kFarObjectsLayer] = far.farObjectsDistance;
        break;
      }
    }
    return out;
  }
  return std::nullopt;
}

std::optional<CameraCullDistancesHolder> CameraCullDistancesHolder::Parse(std::string_view text) {
  eng::Outcome<CameraCullDistancesHolder> read = eng::ReadRecordText<CameraCullDistancesHolder>(text);
  if (!read) {
    eng::Log::Error("CameraCullDistancesHolder: " + read.error());
    return std::nullopt;
  }
  CameraCullDistancesHolder holder = std::move(read.value());
  std::erase_if(holder.cullDistances, [](const CullDistanceHolder& e) {
    if (e.cullDistances.size() == size_t(eng::Layers::kCount)) return false;
    eng::Log::Error("Cull distances of quality " + std::to_string(int(e.qualitySettings)) + " have " +
                    std::to_string(e.cullDistances.size()) + " values instead of 32; entry skipped");
    return true;
  });
  return holder;
}

std::optional<CameraCullDistancesHolder> CameraCullDistancesHolder::Load(std::string_view path) {
  std::shared_ptr<eng::TextAsset> asset = eng::Resources::LoadText(path);
  if (!asset) {
    eng::Log::Error("Can not load textAsset at path " + std::string(path));
    return std::nullopt;
  }
  std::optional<CameraCullDistancesHolder> holder = Parse(asset->text());
  // The holder owns its strings and lists, so the asset can go once parsing is done.
  eng::Resources::Unload(asset);
  return holder;
}

}  // namespace game
