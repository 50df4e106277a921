#pragma once
// A time-limited offer (member "specialOffers").
#include <cstdint>
#include <string>

#include "engine/core/enum_table.h"

namespace game {

enum class SpecialOfferActivationType : std::int32_t { LeaguePromotion = 0, OnEveryLogin = 1 };
KV_ENUM(SpecialOfferActivationType, LeaguePromotion, OnEveryLogin)

struct SpecialOfferMeta {
  int id = 0;
  std::string name;  ///< kept as read
  SpecialOfferActivationType activationType = SpecialOfferActivationType::LeaguePromotion;  ///< kept as read
  bool enabledToActivate = false;  ///< kept as read
  bool enabledToUse = false;       ///< an offer instance is active only while this is true
  int durationS = 0;               ///< kept as read (the server sends each offer's time left), s
  int activateOnEnterLeagueId = 0;  ///< kept as read
  int chestTypeId = 0;    ///< chest type in the offer; 0: none
  int carTypeId = 0;      ///< car in the offer; 0: none
  int softCurrency = 0;   ///< soft currency the offer adds
  int hardCurrency = 0;   ///< hard currency the offer adds
  std::string promoPanelBigImagePath;  ///< path of the large promotion picture

  template <class V>
  static void Fields(V& v) {
    v("id", &SpecialOfferMeta::id);
    v("name", &SpecialOfferMeta::name);
    v("activationType", &SpecialOfferMeta::activationType);
    v("enabledToActivate", &SpecialOfferMeta::enabledToActivate);
    v("enabledToUse", &SpecialOfferMeta::enabledToUse);
    v("durationS", &SpecialOfferMeta::durationS);
    v("activateOnEnterLeagueId", &SpecialOfferMeta::activateOnEnterLeagueId);
    v("chestTypeId", &SpecialOfferMeta::chestTypeId);
    v("carTypeId", &SpecialOfferMeta::carTypeId);
    v("softCurrency", &SpecialOfferMeta::softCurrency);
    v("hardCurrency", &SpecialOfferMeta::hardCurrency);
    v("promoPanelBigImagePath", &SpecialOfferMeta::promoPanelBigImagePath);
  }
};

}  // namespace game
