#pragma once
// Decal slot and layer limits and prices (member "decals").
#include "engine/data/json_types.h"

namespace game {

struct DecalsDictSettings {
  int defaultSlotsCount = 1;  ///< kept as read
  /// Entry n: price of the slot that takes a car from n decal slots to n + 1.
  eng::AppendList<int> additionalSlotsCosts;
  int defaultLayersCount = 10;  ///< decal layers every car has
  int softLayersPackSize = 5;   ///< layers in each pack bought with soft currency
  eng::AppendList<int> softLayersPacksCosts;  ///< price of each soft-currency pack, in buying order
  int hardLayersPackSize = 5;   ///< layers in each pack bought with hard currency
  eng::AppendList<int> hardLayersPacksCosts;  ///< price of each hard-currency pack

  /// The entries of additionalSlotsCosts: the most slots a car can have.
  int maxDecalsSlotsCount() const { return int(additionalSlotsCosts.size()); }
  /// defaultLayersCount plus every soft and every hard pack.
  int GetMaxDecalsLayersCount() const {
    return defaultLayersCount + softLayersPackSize * int(softLayersPacksCosts.size()) +
           hardLayersPackSize * int(hardLayersPacksCosts.size());
  }

  template <class V>
  static void Fields(V& v) {
    v("defaultSlotsCount", &DecalsDictSettings::defaultSlotsCount);
    v("additionalSlotsCosts", &DecalsDictSettings::additionalSlotsCosts);
    v("defaultLayersCount", &DecalsDictSettings::defaultLayersCount);
    v("softLayersPackSize", &DecalsDictSettings::softLayersPackSize);
    v("softLayersPacksCosts", &DecalsDictSettings::softLayersPacksCosts);
    v("hardLayersPackSize", &DecalsDictSettings::hardLayersPackSize);
    v("hardLayersPacksCosts", &DecalsDictSettings::hardLayersPacksCosts);
  }
};

}  // namespace game
