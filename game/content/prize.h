#pragma once
// One reward item of the battle pass and of quests.
#include "game/content/dictionary_enums.h"

namespace game {

struct Prize {
  PrizeType type = PrizeType::SoftMoney;
  int amount = 0;
  /// The chest type of a Chest prize, the car of a Car prize. A prize read without the member has
  /// 0: the reader builds every prize from its three members, passing 0 for a missing one.
  int dictId = 0;

  Prize() = default;
  Prize(PrizeType type_, int amount_, int dictId_) : type(type_), amount(amount_), dictId(dictId_) {}
  bool operator==(const Prize&) const = default;

  template <class V>
  static void Fields(V& v) {
    v("type", &Prize::type);
    v("amount", &Prize::amount);
    v("dictId", &Prize::dictId);
  }
};

}  // namespace game
