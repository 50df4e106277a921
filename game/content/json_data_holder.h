#pragma once
// The game dictionary document: one JSON object whose members are these fields, in this order.
//
// Reading (ReadDocument, the engine's tolerant JSON reader): members match fields by exact name,
// then ignoring case; unknown members are skipped; a missing member keeps the constructed value
// (every list empty, every single record with its own defaults). The lists made here are read by
// appending; JSON null leaves a list empty and a single record none. A null for a number, flag or
// enumeration, a value of the wrong kind, a number that is not finite as its field (NaN, Infinity,
// 1e39 for a float), or malformed JSON anywhere fails the whole document.
// Lists that the dictionary may leave out ("none") are held as empty lists throughout.
#include <optional>
#include <string_view>

#include "engine/data/json_types.h"
#include "engine/data/outcome.h"
#include "game/content/battle_pass_dict_entity.h"
#include "game/content/car_level_up.h"
#include "game/content/car_mission_meta.h"
#include "game/content/card_meta.h"
#include "game/content/chest_type_meta.h"
#include "game/content/common_settings.h"
#include "game/content/customization_item.h"
#include "game/content/daily_bonus_meta.h"
#include "game/content/decals_dict_settings.h"
#include "game/content/dictionary_game_mode_meta.h"
#include "game/content/iap_product_meta.h"
#include "game/content/leaderboard_data.h"
#include "game/content/league_meta.h"
#include "game/content/on_track_pickup_meta.h"
#include "game/content/quest_dict_entity.h"
#include "game/content/season_meta.h"
#include "game/content/shop_item.h"
#include "game/content/special_offer_meta.h"
#include "game/content/subscription_info_panel_data.h"
#include "game/content/track_meta.h"
#include "game/content/user_icon.h"
#include "game/content/vehicle_meta.h"

namespace game {

struct JSONDataHolder {
  eng::AppendList<VehicleMeta> vehicles;
  eng::AppendList<TrackMeta> tracks;
  eng::AppendList<UserIcon> userIcons;
  eng::AppendList<LeagueMeta> leagues;
  eng::AppendList<SeasonMeta> seasons;
  eng::AppendList<CarLevelUpType> levelUpTypes;
  eng::AppendList<CarSettingsLevelUpType> carSettingsLevelUpTypes;
  eng::AppendList<CardMeta> cards;
  eng::AppendList<SlotTypeMeta> slotTypes;
  eng::AppendList<ChestTypeMeta> chestTypes;
  eng::AppendList<IAPProductMeta> iapsProducts;
  eng::AppendList<CustomizationItem> customizations;
  eng::AppendList<CustomizationGroupMeta> customizationGroups;
  eng::AppendList<ShopItem> shopItems;
  eng::AppendList<SpecialOfferMeta> specialOffers;
  eng::AppendList<CarMissionsListMeta> carMissions;
  eng::AppendList<OnTrackPickupMeta> onTrackPickups;
  eng::AppendList<DictionaryGameModeMeta> gameModes;
  /// Index = day number, from 0.
  eng::AppendList<DailyBonusMeta> dailyBonuses;
  std::optional<DecalsDictSettings> decals{std::in_place};
  std::optional<BattlePassDictEntity> battlePass{std::in_place};
  eng::AppendList<QuestDictEntity> quests;
  eng::AppendList<LeaderboardData> androidLeaderboards;
  std::optional<CommonSettings> commonSettings{std::in_place};
  std::optional<SubscriptionInfoPanelData> subscriptionInfoPanelData{std::in_place};

  /// Reads a whole document into a new holder; the error names the offending value's path.
  static eng::Outcome<JSONDataHolder> ReadDocument(std::string_view text);
  /// ReadDocument of a text the parser may read where it lies, without a copy, when the string
  /// has spare capacity past its end (as an unpacked download has).
  static eng::Outcome<JSONDataHolder> ReadDocumentInPlace(const std::string& text);

  template <class V>
  static void Fields(V& v) {
    v("vehicles", &JSONDataHolder::vehicles);
    v("tracks", &JSONDataHolder::tracks);
    v("userIcons", &JSONDataHolder::userIcons);
    v("leagues", &JSONDataHolder::leagues);
    v("seasons", &JSONDataHolder::seasons);
    v("levelUpTypes", &JSONDataHolder::levelUpTypes);
    v("carSettingsLevelUpTypes", &JSONDataHolder::carSettingsLevelUpTypes);
    v("cards", &JSONDataHolder::cards);
    v("slotTypes", &JSONDataHolder::slotTypes);
    v("chestTypes", &JSONDataHolder::chestTypes);
    v("iapsProducts", &JSONDataHolder::iapsProducts);
    v("customizations", &JSONDataHolder::customizations);
    v("customizationGroups", &JSONDataHolder::customizationGroups);
    v("shopItems", &JSONDataHolder::shopItems);
    v("specialOffers", &JSONDataHolder::specialOffers);
    v("carMissions", &JSONDataHolder::carMissions);
    v("onTrackPickups", &JSONDataHolder::onTrackPickups);
    v("gameModes", &JSONDataHolder::gameModes);
    v("dailyBonuses", &JSONDataHolder::dailyBonuses);
    v("decals", &JSONDataHolder::decals);
    v("battlePass", &JSONDataHolder::battlePass);
    v("quests", &JSONDataHolder::quests);
    v("androidLeaderboards", &JSONDataHolder::androidLeaderboards);
    v("commonSettings", &JSONDataHolder::commonSettings);
    v("subscriptionInfoPanelData", &JSONDataHolder::subscriptionInfoPanelData);
  }
};

}  // namespace game
