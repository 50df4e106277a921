#pragma once
// The JSON form of tuning records: the engine's tolerant reader (exact names first, then any case;
// unknown keys skipped; missing keys keep the constructed defaults; numbers that are not finite as
// their field's type refuse the record) and its indented record writer.
#include <string>
#include <string_view>

#include "engine/data/json.h"
#include "engine/data/outcome.h"

namespace game {

template <class T>
eng::Outcome<T> ParseSettingsJson(std::string_view text) {
  return eng::ReadJson<T>(text, eng::FiniteTolerantJsonOptions());
}

template <class T>
std::string WriteSettingsJson(const T& record) {
  return eng::WriteRecordText(record, eng::JsonStyle::Indented);
}

}  // namespace game
