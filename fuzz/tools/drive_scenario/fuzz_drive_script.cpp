// Fuzz target: drive scripts from arbitrary text. A script that parses must hold what the parser
// promises (bounded sizes, finite values in range, times in order within the duration), and
// sampling its inputs anywhere must stay in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/drive_scenario/drive_script.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckInputs(const game::DriveInputs& in) {
  Check(std::isfinite(in.throttle) && in.throttle >= -1 && in.throttle <= 1);
  Check(std::isfinite(in.steer) && in.steer >= -1 && in.steer <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::Outcome<game::DriveScript> script = game::ParseDriveScript(text);
  if (!script) {
    Check(!script.error().empty());
    return 0;
  }
  const game::DriveScript& s = *script;
  Check(s.duration > 0 && s.duration <= game::DriveScript::kMaxDuration);
  Check(!s.keyframes.empty() && s.keyframes.size() <= game::DriveScript::kMaxKeyframes);
  Check(game::IsValidVehicleName(s.vehicle));
  Check(std::fabs(s.startX) <= game::DriveScript::kMaxStartDistance);
  Check(std::fabs(s.startZ) <= game::DriveScript::kMaxStartDistance);
  Check(s.startSpeed >= 0 && s.startSpeed <= game::DriveScript::kMaxStartSpeed);
  float previous = 0;
  for (const game::DriveKeyframe& k : s.keyframes) {
    Check(k.time >= previous && k.time <= s.duration);
    previous = k.time;
    CheckInputs(k.inputs);
  }
  for (int i = 0; i <= 16; ++i) CheckInputs(s.InputsAt(s.duration * float(i) / 16));
  CheckInputs(s.InputsAt(-1));
  CheckInputs(s.InputsAt(s.duration + 1));
  return 0;
}
