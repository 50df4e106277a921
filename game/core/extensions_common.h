#pragma once
// Never-failing formatting, list moves and unit conversions shared by the whole game.
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/text_format.h"

namespace game {

class ExtensionsCommon {
 public:
  /// The formatted text; the empty text for an empty format. When the format cannot be applied
  /// (a malformed item, an index without a parameter) logs the information "Cant format string
  /// \"<format>\" whith parameters count = <n>" and returns the format unchanged.
  template <class... A>
  static std::string TryFormat(std::string_view format, const A&... parameters) {
    const eng::FormatArg list[] = {eng::FormatArg(parameters)..., eng::FormatArg(false)};
    return TryFormatArgs(format, std::span<const eng::FormatArg>(list, sizeof...(A)));
  }
  static std::string TryFormatArgs(std::string_view format, std::span<const eng::FormatArg> parameters);

  /// The culture whose casing rules apply while the game runs in Turkish.
  static constexpr std::string_view turkishCulture = "tr-TR";
  /// Upper case by the Turkish rules ("istanbul" -> "İSTANBUL", "ı" -> "I") while the current
  /// language is Turkish, else by the culture-independent rules ("istanbul" -> "ISTANBUL").
  static std::string ToUpperLocalized(std::string_view text);

  /// Milliseconds to seconds: the value as a float times 0.001.
  static float MsToSecondsFloat(std::int64_t milliseconds);
  /// An integer percent as a factor: percent × 0.01.
  static float IntPercentToFloatCoef(int percent);

  /// Moves the item (its first occurrence) by a signed offset, clamped to 0..count (the end is
  /// allowed). Throws std::invalid_argument when the item is not in the list.
  template <class T>
  static void Move(std::vector<T>& list, const T& item, int offset);
};

template <class T>
void ExtensionsCommon::Move(std::vector<T>& list, const T& item, int offset) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) throw std::invalid_argument("Move: the item is not in the list");
  const long long index = it - list.begin();
  const long long count = static_cast<long long>(list.size());
  const long long target = std::clamp(index + static_cast<long long>(offset), 0LL, count);
  if (target == index) return;
  T moved = std::move(*it);
  list.erase(it);
  if (target < static_cast<long long>(list.size())) list.insert(list.begin() + target, std::move(moved));
  else list.push_back(std::move(moved));
}

}  // namespace game
