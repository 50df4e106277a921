#pragma once
// Editor slider ranges of tuning fields: metadata for the tuning panels only. Neither loading nor the
// simulation clamps a value to its range.
//
// A record lists its ranged fields in a table beside its Fields list:
//   static constexpr FieldSliderLimits kSliderLimits[] = {{"mass", {1, 3000}}, ...};
#include <optional>
#include <span>
#include <string_view>

namespace game {

struct SliderLimitsAttribute {
  float minValue = 0;
  float maxValue = 0;
  constexpr SliderLimitsAttribute() = default;
  constexpr SliderLimitsAttribute(float min, float max) : minValue(min), maxValue(max) {}
};

struct FieldSliderLimits {
  std::string_view field;
  SliderLimitsAttribute limits;
};

/// Every ranged field of the record T (empty for a record without ranges).
template <class T>
constexpr std::span<const FieldSliderLimits> SliderLimitsOf() {
  if constexpr (requires { T::kSliderLimits; }) return std::span<const FieldSliderLimits>(T::kSliderLimits);
  else return {};
}

/// The slider range of one field of T, by its JSON name; none for a field without a range.
template <class T>
constexpr std::optional<SliderLimitsAttribute> GetSliderLimits(std::string_view field) {
  for (const auto& f : SliderLimitsOf<T>())
    if (f.field == field) return f.limits;
  return std::nullopt;
}

}  // namespace game
