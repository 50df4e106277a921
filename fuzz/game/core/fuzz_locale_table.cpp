// The localisation table reader on arbitrary text: it never fails, keys come out in lower case and
// not empty, and reading the same text twice gives the same table.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/data/text_case.h"
#include "game/core/locale_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (eng::Log::SetEchoToStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> table;
  game::LocaleTable::Parse(text, table);
  for (const auto& [key, value] : table) {
    if (key.empty() || key != eng::ToLowerInvariant(key)) std::abort();
  }
  std::map<std::string, std::string> again;
  game::LocaleTable::Parse(text, again);
  if (again != table) std::abort();
  return 0;
}
