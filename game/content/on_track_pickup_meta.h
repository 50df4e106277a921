#pragma once
// A pickup that can be dropped on a track (member "onTrackPickups").
#include <cstdint>
#include <string>

#include "engine/core/enum_table.h"

namespace game {

enum class OnTrackPickupType : std::int32_t { Unused = 0, SoftMoney = 1, HardMoney = 2, Chest = 3 };
KV_ENUM(OnTrackPickupType, Unused, SoftMoney, HardMoney, Chest)

struct OnTrackPickupMeta {
  int id = 0;
  OnTrackPickupType type = OnTrackPickupType::Unused;
  int softMoneyAmount = 0;        ///< soft currency in a SoftMoney pickup
  int hardMoneyAmount = 0;        ///< hard currency in a HardMoney pickup
  int chestDictId = 0;            ///< chest type of a Chest pickup
  int softMoneyCompensation = 0;  ///< kept as read
  std::string prefabName;         ///< resource path of the template spawned on the track

  /// The message shown when the pickup is collected; the empty text for other types and on any
  /// failure (logged as an exception), never throws.
  std::string GetInRideInfo() const;

  template <class V>
  static void Fields(V& v) {
    v("id", &OnTrackPickupMeta::id);
    v("type", &OnTrackPickupMeta::type);
    v("softMoneyAmount", &OnTrackPickupMeta::softMoneyAmount);
    v("hardMoneyAmount", &OnTrackPickupMeta::hardMoneyAmount);
    v("chestDictId", &OnTrackPickupMeta::chestDictId);
    v("softMoneyCompensation", &OnTrackPickupMeta::softMoneyCompensation);
    v("prefabName", &OnTrackPickupMeta::prefabName);
  }
};

}  // namespace game
