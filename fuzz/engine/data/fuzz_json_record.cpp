// The JSON readers on arbitrary bytes: both readers must either fail cleanly or give a record whose
// record text reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/data/json.h"
#include "tests/engine/data/test_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::JsonReadOptions limits = eng::TolerantJsonOptions();
  limits.limits.maxBytes = 1 << 20;
  limits.limits.maxDepth = 64;

  auto tolerant = eng::ReadJson<datatest::Probe>(text, limits);
  if (tolerant) {
    std::string written = eng::WriteRecordText(tolerant.value());
    auto back = eng::ReadRecordText<datatest::Probe>(written);
    if (!back) std::abort();  // the writer produced text its own reader refuses
    if (eng::WriteRecordText(back.value()) != written) std::abort();
    (void)eng::WriteRecordText(tolerant.value(), eng::JsonStyle::Indented);
  }
  eng::JsonReadOptions exact = eng::RecordTextOptions();
  exact.limits = limits.limits;
  (void)eng::ReadJson<std::vector<datatest::Inner>>(text, exact);
  (void)eng::ReadJson<std::map<std::string, double>>(text, exact);
  return 0;
}
