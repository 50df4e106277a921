#pragma once
// Enum value <-> name tables.
//
//   enum class RideMode { TIME_ATTACK = 0, DRIFT = 1 };
//   KV_ENUM(RideMode, TIME_ATTACK, DRIFT)            // at namespace scope, beside the enum
//
//   struct RideManager { enum class RideState { loading, riding };
//                        KV_ENUM_IN_CLASS(RideState, loading, riding) };
//
// The table is found by argument-dependent lookup, so it works in any namespace and inside classes.
// Values keep their declaration order in the table (the order of the names given).
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/core/pp.h"

namespace eng {

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

template <class E>
concept TabledEnum = std::is_enum_v<E> && requires(E e) { KvEnumTable(e); };

/// Every entry of the enum's table, in declaration order.
template <TabledEnum E>
constexpr std::span<const EnumEntry<E>> EnumEntries() {
  return KvEnumTable(E{});
}

/// The name of a value; empty when the value has no name in the table.
template <TabledEnum E>
constexpr std::string_view EnumToString(E value) {
  for (const auto& e : EnumEntries<E>())
    if (e.value == value) return e.name;
  return {};
}

/// The value with exactly this name.
template <TabledEnum E>
constexpr std::optional<E> EnumFromString(std::string_view name) {
  for (const auto& e : EnumEntries<E>())
    if (e.name == name) return e.value;
  return std::nullopt;
}

/// Whether the value is one of the named ones.
template <TabledEnum E>
constexpr bool EnumIsDefined(E value) {
  for (const auto& e : EnumEntries<E>())
    if (e.value == value) return true;
  return false;
}

template <class E>
constexpr auto EnumToInt(E value) {
  return static_cast<std::underlying_type_t<E>>(value);
}

}  // namespace eng

#define KV_ENUM_ENTRY_(E, name) ::eng::EnumEntry<E>{E::name, #name},
#define KV_ENUM(E, ...)                                                                      \
  inline constexpr ::eng::EnumEntry<E> kvEnumTable_##E[] = {KV_FOR_EACH(KV_ENUM_ENTRY_, E, __VA_ARGS__)}; \
  constexpr std::span<const ::eng::EnumEntry<E>> KvEnumTable(E) { return kvEnumTable_##E; }
#define KV_ENUM_IN_CLASS(E, ...)                                                              \
  static constexpr ::eng::EnumEntry<E> kvEnumTable_##E[] = {KV_FOR_EACH(KV_ENUM_ENTRY_, E, __VA_ARGS__)}; \
  friend constexpr std::span<const ::eng::EnumEntry<E>> KvEnumTable(E) { return kvEnumTable_##E; }
