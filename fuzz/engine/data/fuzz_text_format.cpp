// Composite and numeric formats and casing on arbitrary text: never a crash, bounded output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/data/number_format.h"
#include "engine/data/text_case.h"
#include "engine/data/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Eight bytes give the number and the ninth the selector; the rest is the format, which is empty
  // for a 9-byte input.
  if (size < 9) return 0;
  double d;
  std::memcpy(&d, data, 8);
  const std::uint8_t pick = data[8];
  std::string_view format(reinterpret_cast<const char*>(data + 9), size - 9);
  std::int64_t i;
  // The same eight bytes as above, now taken as an integer.
  std::memcpy(&i, data, 8);
  float f = float(d);

  auto r = eng::TryFormat(format, d, f, i, int(i), "text", true);
  // A 10-byte format may give at most 10 * 1200 + 4096 = 16096 bytes.
  if (r && r->size() > format.size() * 1200 + 4096) std::abort();
  switch (pick % 4) {
    case 0: (void)eng::TryFormatNumber(eng::NumberArg::Of(d), format); break;
    case 1: (void)eng::TryFormatNumber(eng::NumberArg::Of(f), format); break;
    case 2: (void)eng::TryFormatNumber(eng::NumberArg::Of(i), format); break;
    default: (void)eng::TryFormatNumber(eng::NumberArg::Of(std::uint32_t(i)), format); break;
  }
  // The low bit also takes part in pick % 4: 5 selects the float case and Turkish. There "i"
  // becomes a dotted capital of two UTF-8 bytes, so output can outgrow input.
  std::string up = eng::ToUpper(format, pick & 1 ? "tr-TR" : "en-US");
  std::string low = eng::ToLowerInvariant(format);
  if (up.size() > format.size() * 2 + 8 || low.size() > format.size() * 2 + 8) std::abort();
  return 0;
}
