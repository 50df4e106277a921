#pragma once
// A car card (member "cards"); the list is held as read.
#include <string>

#include "game/content/dictionary_enums.h"

namespace game {

struct CardMeta {
  int id = 0;
  int carId = 0;
  std::string iconPath;
  RarityType rarity = RarityType::COMMON;

  template <class V>
  static void Fields(V& v) {
    v("id", &CardMeta::id);
    v("carId", &CardMeta::carId);
    v("iconPath", &CardMeta::iconPath);
    v("rarity", &CardMeta::rarity);
  }
};

}  // namespace game
