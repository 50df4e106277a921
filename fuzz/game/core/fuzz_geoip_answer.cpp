// The geo-IP answer reader on arbitrary text: it never fails and answers a text no longer than the
// answer itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/core/utils_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string code = game::UtilsCommon::GetCountryCodeFromString(text);
  if (code.size() > size) std::abort();
  return 0;
}
