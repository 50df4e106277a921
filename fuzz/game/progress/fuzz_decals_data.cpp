// Server decal data on arbitrary bytes, both as the compressed form and as plain text: a read either
// fails with an error or gives a tree whose written text reads back to the same text. The server's
// read (ReadServerDecals, with limits of 3 slots and 20 layers) gives only trees within the limits
// whose floats are all finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/core/log.h"
#include "game/content/decals_dict_settings.h"
#include "game/progress/decals_data.h"

namespace {

void CheckRoundTrip(game::DecalsData& tree) {
  const std::string text = tree.Serialize();
  auto again = game::DecalsData::Deserialize(text);
  if (!again || !again->has_value()) std::abort();
  if ((*again)->Serialize() != text) std::abort();
}

void CheckWithinLimits(const game::DecalsData& tree, const game::DecalsDictSettings& limits) {
  if (tree.slotCount() > std::size_t(limits.maxDecalsSlotsCount())) std::abort();
  if (!tree.slots) return;
  for (const auto& slot : *tree.slots) {
    if (slot.layers().size() > std::size_t(limits.GetMaxDecalsLayersCount())) std::abort();
    for (const auto& layer : slot.layers()) {
      if (!layer) std::abort();
      for (float f : {layer->decalPosition.x, layer->decalPosition.y, layer->decalRotation, layer->decalScale.x,
                      layer->decalScale.y, layer->decalMeshPointPosition.x, layer->decalMeshPointPosition.y,
                      layer->decalMeshPointPosition.z, layer->cameraRotation.x, layer->cameraRotation.y})
        if (!std::isfinite(f)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  static const game::DecalsDictSettings limits = [] {
    game::DecalsDictSettings l;
    l.additionalSlotsCosts = {0, 15, 40};
    l.defaultLayersCount = 10;
    l.softLayersPacksCosts = {2000};
    l.hardLayersPacksCosts = {30};
    return l;
  }();
  const std::span<const std::uint8_t> bytes(data, size);
  auto compressed = game::DecalsData::DeserializeCompressed(bytes);
  if (compressed) CheckRoundTrip(*compressed);
  auto server = game::DecalsData::ReadServerDecals(bytes, &limits);
  if (server) {
    if (!compressed) std::abort();  // the server's read is only ever stricter
    CheckWithinLimits(*server, limits);
    CheckRoundTrip(*server);
  }
  auto plain = game::DecalsData::Deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
  if (plain && plain->has_value()) CheckRoundTrip(**plain);
  return 0;
}
