// Downloaded tyre preset lists: a list that is taken holds only finite tyre coefficients within the
// bound, and every preset has both wheel records.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "game/devtools/tuning/tires_holder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    eng::Log::SetEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto holder = game::ParseTiresHolder(text)) {
    for (const auto& preset : holder->carTires) {
      if (!preset.wheelFront || !preset.wheelRear) __builtin_trap();
      if (game::CheckTyreRecords(*preset.wheelFront, "f") || game::CheckTyreRecords(*preset.wheelRear, "r")) __builtin_trap();
      if (!std::isfinite(preset.wheelFront->simpleSettings.f_Cy1)) __builtin_trap();
    }
  }
  return 0;
}
