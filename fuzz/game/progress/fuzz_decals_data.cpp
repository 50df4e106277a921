// Server decal data on arbitrary bytes, both as the compressed form and as plain text: a read either
// fails with an error or gives a tree whose written text reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/core/log.h"
#include "game/progress/decals_data.h"

namespace {

void CheckRoundTrip(game::DecalsData& tree) {
  const std::string text = tree.Serialize();
  auto again = game::DecalsData::Deserialize(text);
  if (!again || !again->has_value()) std::abort();
  if ((*again)->Serialize() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  auto compressed = game::DecalsData::DeserializeCompressed(std::span<const std::uint8_t>(data, size));
  if (compressed) CheckRoundTrip(*compressed);
  auto plain = game::DecalsData::Deserialize(std::string_view(reinterpret_cast<const char*>(data), size));
  if (plain && plain->has_value()) CheckRoundTrip(**plain);
  return 0;
}
