/*
 * Builds a large, made-up game dictionary from a few size options and a seed, then writes it out
 * as record text. One generator is threaded through all the sections in a fixed order, so equal
 * options give equal content, while an added, removed or moved draw changes the random values
 * after it. Random or cyclic ids are drawn from the same counts that size the target tables, which
 * keeps references between records resolvable. Values that need no variety are computed from the
 * loop index instead.
 */
#include "tools/dict_generator/large_dictionary.h"

#include "engine/data/json.h"

namespace game::tools {
namespace {

/// A small deterministic generator (the same numbers on every platform).
class Rng {
 public:
  // Zero would be a fixed point of the shift and xor steps and yield only zeros, so it is replaced
  // by 1.
  explicit Rng(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Both ends are included: Int(0, 4) takes Next() modulo 5. Needs hi >= lo, because hi = lo - 1
  // would make the divisor zero.
  int Int(int lo, int hi) { return lo + int(Next() % std::uint32_t(hi - lo + 1)); }
  // Yields one of 10001 evenly spaced values, with both 0 and 1 possible.
  float Unit() { return float(Next() % 10001u) / 10000.0f; }
  // Uses one draw whatever the outcome; Chance(10) is true for 0 to 9 out of 0 to 99.
  bool Chance(int percent) { return Int(0, 99) < percent; }

 private:
  std::uint32_t state_;
};

constexpr RideMode kModes[] = {RideMode::TIME_ATTACK,  RideMode::DRIFT,       RideMode::DRIFT_KING,
                               RideMode::CAR_MISSION,  RideMode::MULTIPLAYER_DRIFT_KING,
                               RideMode::MULTIPLAYER_FREEROAM, RideMode::GRIND};
constexpr const char* kTunings[] = {"drift_coupe", "grip_sedan"};
// These counts both size their tables and bound the ids drawn elsewhere, so changing one keeps the
// two in step.
constexpr int kLeagues = 8;
constexpr int kChestTypes = 7;
constexpr int kLevelUpTypes = 6;

// Takes exactly two draws in each case, one for the kind and one for the amount or id. The last
// argument is an id for chests and cars and 0 for the rest; cars must be at least 1.
Prize RandomPrize(Rng& r, int cars) {
  switch (r.Int(0, 4)) {
    case 0: return Prize(PrizeType::SoftMoney, r.Int(1, 100) * 50, 0);
    case 1: return Prize(PrizeType::HardMoney, r.Int(1, 20), 0);
    case 2: return Prize(PrizeType::Chest, 1, r.Int(1, kChestTypes));
    case 3: return Prize(PrizeType::Car, 1, r.Int(1, cars));
    default: return Prize(PrizeType::BattlePassExp, r.Int(1, 40) * 10, 0);
  }
}

}  // namespace

JSONDataHolder MakeLargeDictionary(const LargeDictionaryOptions& o) {
  Rng r(o.seed);
  JSONDataHolder h;
  // At least one car and one track are made even when the options ask for none, because Int(1,
  // cars) and Int(1, tracks) need a non-empty range.
  const int cars = std::max(o.cars, 1);
  const int tracks = std::max(o.tracks, 1);

  for (int t = 1; t <= kLevelUpTypes; ++t) {
    CarLevelUpType up;
    up.id = t;
    CarSettingsLevelUpType bonus;
    bonus.id = t;
    for (int level = 1; level <= 12; ++level) {
      // Cards grow with the square of the level and money linearly: type 3 at level 2 costs 8
      // cards and 6000.
      up.cardsCountPerLevel.push_back(level * level * 2);
      up.softMoneyPerLevel.push_back(level * 1000 * t);
      bonus.settingsForLevels.push_back({0.25f * float(t), 0.5f * float(t), float(t)});
    }
    h.levelUpTypes.push_back(std::move(up));
    h.carSettingsLevelUpTypes.push_back(std::move(bonus));
  }

  for (int i = 1; i <= o.customizationItems; ++i) {
    CustomizationItem c;
    c.id = i;
    c.type = CustomizationType(i % 5);
    c.name = "Item " + std::to_string(i);
    c.prefabName = c.type == CustomizationType::WHEEL ? "Rims/rim_" + std::to_string(i) : std::string();
    c.iconPath = "GUI/Customization/item_" + std::to_string(i);
    if (c.type == CustomizationType::DECAL) {
      c.fullImagePath = "decals/full/decal_" + std::to_string(i) + ".png";
      // Stays within grp_0 to grp_39, the groups added right after this loop.
      c.groupId = "grp_" + std::to_string(i % 40);
    }
    c.enabled = true;
    c.costSoftCurrency = r.Int(0, 50) * 100;
    c.costHardCurrency = r.Chance(10) ? r.Int(5, 80) : 0;
    c.guiSort = i;
    // Braces evaluate their elements left to right, so the draws land in a fixed order; function
    // call arguments would not guarantee that.
    c.mainColor = {r.Unit(), r.Unit(), r.Unit(), 1.0f};
    c.highlightColor = {r.Unit(), r.Unit(), r.Unit(), 1.0f};
    c.shadowColor = {r.Unit(), r.Unit(), r.Unit(), 1.0f};
    c.customizeColor = {1.0f, 1.0f, 1.0f, 1.0f};
    h.customizations.push_back(std::move(c));
  }
  for (int g = 0; g < 40; ++g) h.customizationGroups.push_back({"grp_" + std::to_string(g), "Group " + std::to_string(g), "GUI/Decals/group_" + std::to_string(g)});

  for (int i = 1; i <= cars; ++i) {
    VehicleMeta v;
    v.id = i;
    v.name = "Car " + std::to_string(i);
    v.enabled = i % 50 != 0;
    v.prefabName = "Vehicles/car_" + std::to_string(i);
    v.costSoft = r.Int(0, 200) * 500;
    v.costHard = r.Chance(20) ? r.Int(100, 900) : 0;
    v.costCup = r.Chance(10) ? r.Int(100, 3000) : 0;
    v.subscriptionType = r.Chance(5) ? SubscriptionType::GrantedOnSub : SubscriptionType::None;
    v.minLeagueId = r.Int(1, kLeagues);
    v.rarity = RarityType(r.Int(0, 2));
    v.carLevelUpTypeId = r.Int(1, kLevelUpTypes);
    // One id serves both level-up tables because they were filled side by side with the same ids.
    v.carSettingsLevelUpTypeId = v.carLevelUpTypeId;
    v.cardIconPath = "GUI/Cards/car_" + std::to_string(i);
    v.guiSort = r.Int(0, 100000);
    v.driftPointsCoef = 1.0f + 0.5f * r.Unit();
    v.maxCheatDAModificator = 5.0f * r.Unit();
    v.maxCheatSpeedForwardModificator = 10.0f * r.Unit();
    // Even ids get the first tuning and odd ids the second; the engine sound name below is built
    // from it.
    v.vehicleSettingsName = kTunings[i % 2];
    v.soundPrefabName = "Sounds/engine_" + v.vehicleSettingsName;
    v.skidAndSmokePrefabName = "Effects/skid_and_smoke";
    if (r.Chance(10)) v.disabledCustomizationSections.push_back(CustomizationGUISection::DECALS);
    v.customizationData = VehicleCustomizationData{1, 1, 2, 3, 4, 4};
    h.vehicles.push_back(std::move(v));

    CardMeta card;
    // The offset sets card ids apart from car ids: car 1 has card 100001.
    card.id = 100000 + i;
    card.carId = i;
    card.iconPath = "GUI/Cards/card_" + std::to_string(i);
    // Read back from the stored vehicle because v has already been moved from.
    card.rarity = h.vehicles.back().rarity;
    h.cards.push_back(std::move(card));

    CarMissionsListMeta list;
    list.carId = i;
    for (int m = 0; m < o.missionsPerCar; ++m) {
      CarMissionMeta mission;
      // Car 3's mission at index 4 gets id 304. Ids stay unique only up to 100 missions per car,
      // since index 100 of car 1 would equal index 0 of car 2.
      mission.id = i * 100 + m;
      mission.name = "Mission " + std::to_string(m + 1);
      mission.tasksDescription = "mission_desc_" + std::to_string(m % 6);
      mission.minCarLevel = m + 1;
      mission.trackId = r.Int(1, tracks);
      mission.lapsCount = r.Int(1, 3);
      mission.timeLimit = float(r.Int(60, 240));
      mission.firstCompletedReward = MissionReward{r.Int(10, 60) * 100, r.Int(0, 20), r.Chance(20) ? r.Int(1, kChestTypes) : 0, 0};
      mission.secondPlusCompletedReward = MissionReward{r.Int(1, 10) * 100, 0, 0, 0};
      mission.adBonus = MissionReward{r.Int(1, 20) * 100, 0, 0, 0};
      MissionTask task;
      // The limits below are all filled in whichever task type is drawn, so the number of draws
      // does not depend on the type.
      task.type = MissionTaskType(r.Int(1, 9));
      task.minComboMultiplier = r.Int(2, 8);
      task.minDriftTime = float(r.Int(2, 12));
      task.minSpeedKmPH = float(r.Int(40, 140));
      task.minDriftPoints = r.Int(5, 80) * 1000;
      task.minConesToHit = r.Int(5, 30);
      task.minZonesToReach = r.Int(2, 10);
      mission.tasks.push_back(task);
      mission.tasks.push_back(MissionTask{MissionTaskType::ReachFinish});
      mission.missionPrefabs.push_back("Missions/layout_" + std::to_string(r.Int(1, 50)));
      list.missions.push_back(std::move(mission));
    }
    h.carMissions.push_back(std::move(list));
  }

  for (int i = 1; i <= tracks; ++i) {
    TrackMeta t;
    t.id = i;
    t.enabled = i % 20 != 0;
    t.name = "Track " + std::to_string(i);
    // Every third track shares one scene and the others reuse numbered names: track 41 gets
    // track_1.
    t.sceneName = i % 3 == 0 ? "track_port" : "track_" + std::to_string(i % 40);
    t.configPrefabName = "cfg_" + std::to_string(i);
    t.guiSort = i;
    t.rideMode = kModes[std::size_t(i) % std::size(kModes)];
    t.rideDurationSeconds = float(r.Int(0, 6) * 60);
    t.lapsCount = r.Int(1, 4);
    t.goldDrifPoints = r.Int(40, 90) * 1000;
    // Gold is a multiple of 1000, so the integer division is exact: 50000 gives 30000 for silver
    // and 15000 for bronze.
    t.silverDrifPoints = t.goldDrifPoints * 6 / 10;
    t.bronzeDriftPoints = t.goldDrifPoints * 3 / 10;
    t.goldTATime = r.Int(60, 120);
    // For times lower is better, so silver and bronze add seconds to gold.
    t.silverTATime = t.goldTATime + 15;
    t.bronzeTATime = t.goldTATime + 35;
    t.minimapTexturePath = "tracks/minimap_" + std::to_string(i) + ".png";
    t.backTexturePath = "tracks/back_" + std::to_string(i) + ".png";
    t.rideModePrefabPath = "RideModes/mode_" + std::to_string(int(t.rideMode));
    t.dropSpawnPoints.push_back({float(r.Int(-100, 100)), 0.2f, float(r.Int(-100, 100))});
    h.tracks.push_back(std::move(t));
  }

  for (int i = 1; i <= 64; ++i) h.userIcons.push_back({i, "GUI/UserIcons/userIcon_" + std::to_string(i)});
  for (int i = 1; i <= kLeagues; ++i) {
    LeagueMeta l;
    l.id = i;
    l.name = "league_name_" + std::to_string(i);
    // Capped at 3, so leagues 4 to 8 share the last type used.
    l.leagueType = LeagueMeta::LeagueType(std::min(i - 1, 3));
    l.maxRaceDurationSec = 300;
    for (int k = 0; k < 6; ++k) l.tracks.push_back(r.Int(1, tracks));
    l.unlockRatingPoints = (i - 1) * 500;
    l.betSoftCurrency = i * 150;
    h.leagues.push_back(std::move(l));
  }
  for (int s = 1; s <= 60; ++s) {
    SeasonMeta season;
    season.id = s;
    // Links the seasons in a ring: 59 leads to 60, and 60 back to 1.
    season.nextSeasonTypeDictId = s % 60 + 1;
    season.durationS = 1209600.0f;
    for (int l = 1; l <= kLeagues; ++l) {
      SeasonRewardForLeague reward;
      reward.leagueId = l;
      reward.softMoneyReward = l * 1000;
      reward.hardMoneyReward = l * 5;
      // There are more leagues than chest types, so leagues 7 and 8 both give chest 7.
      reward.chestDictId = std::min(l, kChestTypes);
      season.rewards.push_back(reward);
    }
    h.seasons.push_back(std::move(season));
  }
  for (int i = 1; i <= kChestTypes; ++i) {
    ChestTypeMeta c;
    c.id = i;
    c.name = "chest_name_" + std::to_string(i);
    c.type = ChestType(i);
    c.lootCards = i * 3;
    c.unlockTimeSec = i * 3600;
    c.instantUnlockHardCost = i * 12;
    c.lootCardsLeague = std::min(i, kLeagues);
    c.iconPath = "GUI/Chests/chest_" + std::to_string(i);
    h.chestTypes.push_back(std::move(c));
  }
  for (int i = 1; i <= 3; ++i) {
    SlotTypeMeta slot;
    slot.id = i;
    slot.count = i == 3 ? 4 : 1;
    // The three lists together name each chest type from 1 to 7 once; a change to kChestTypes has
    // to be carried over here by hand.
    slot.chestTypes = i == 3 ? eng::AppendList<int>{3, 4, 5, 6, 7} : eng::AppendList<int>{i};
    h.slotTypes.push_back(std::move(slot));
  }
  for (int i = 1; i <= 300; ++i) {
    IAPProductMeta p;
    p.id = "korvessa.product." + std::to_string(i);
    p.type = ProductType(i % 3);
    p.iapType = InappType(i % 4);
    p.name = "iap_name_" + std::to_string(i);
    p.purchasedHardMoney = i * 10;
    // The modulo keeps the id within the 200 special offers made below: product 201 points to
    // offer 2. Zero stands for no offer.
    p.purchasedSpecialOfferDictId = i % 4 == 1 ? (i % 200) + 1 : 0;
    p.enabled = i % 7 != 0;
    h.iapsProducts.push_back(std::move(p));

    ShopItem item;
    item.id = i;
    item.type = i % 2 ? PurchaseType::SOFT_MONEY : PurchaseType::CHEST;
    item.name = "shop_item_" + std::to_string(i);
    item.costHard = i * 3;
    item.purchasedSoftCurrency = i * 1000;
    // Wraps into 1 to 7, so item 7 gets chest 1 and item 6 chest 7.
    item.purchasedChestId = (i % kChestTypes) + 1;
    h.shopItems.push_back(std::move(item));
  }
  for (int i = 1; i <= 200; ++i) {
    SpecialOfferMeta offer;
    offer.id = i;
    offer.name = "Offer " + std::to_string(i);
    offer.enabledToUse = true;
    // The second draw happens only when the chance succeeds, so the number of draws varies from
    // offer to offer.
    offer.chestTypeId = r.Chance(50) ? r.Int(1, kChestTypes) : 0;
    offer.carTypeId = r.Chance(30) ? r.Int(1, cars) : 0;
    offer.softCurrency = r.Int(0, 50) * 1000;
    offer.hardCurrency = r.Int(0, 20) * 10;
    h.specialOffers.push_back(std::move(offer));
  }
  for (int i = 1; i <= 12; ++i)
    h.onTrackPickups.push_back({i, OnTrackPickupType(i % 4), i * 50, i, (i % kChestTypes) + 1, 0, "Pickups/pickup_" + std::to_string(i)});
  h.gameModes.push_back({BattleModeType::LeagueDuel, 10.0f, false, 0, 0, 0, 0, 0, 300, 0});
  h.gameModes.push_back({BattleModeType::Freeride, 10.0f, true, 0, 2, 30.0f, 60.0f, 2.5f, 0, 0});
  h.gameModes.push_back({BattleModeType::Grind, 10.0f, false, 12, 0, 0, 0, 0, 500, 1});
  // d counts from 0, so hard currency falls on days 5, 10, 15, 20 and 25, and a car on days 7, 14,
  // 21 and 28.
  for (int d = 0; d < 28; ++d) h.dailyBonuses.push_back({(d + 1) * 250, d % 5 == 4 ? 10 : 0, d % 7 == 6 ? r.Int(1, cars) : 0, 5000, 20});
  h.decals->additionalSlotsCosts = {0, 15, 40, 80};
  h.decals->softLayersPacksCosts = {2000, 5000, 9000};
  h.decals->hardLayersPacksCosts = {20, 40};

  // A reference into h, so the writes below fill the returned dictionary; the holder must already
  // own a battle pass object here.
  BattlePassDictEntity& pass = *h.battlePass;
  pass.expPerLevel = 1000;
  pass.vipBonusSoftMoneyPercent = 50;
  pass.vipBonusHardMoneyPercent = 25;
  pass.vipBonusExpPercent = 20;
  pass.newLevelAdReward = Prize(PrizeType::SoftMoney, 300, 0);
  for (int l = 0; l < o.battlePassLevels; ++l) {
    auto level = std::make_shared<BattlePassDictEntity::Level>();
    level->repeatTimes = r.Int(0, 2);
    for (int s = 0; s < BattlePassDictEntity::SubstepsPerLevel; ++s) {
      BattlePassDictEntity::RewardStep step;
      step.common = RandomPrize(r, cars);
      // About half of the steps keep the default vipOnly prize.
      if (r.Chance(50)) step.vipOnly = RandomPrize(r, cars);
      level->substeps.push_back(step);
    }
    pass.levels.push_back(std::move(level));
  }
  for (int q = 1; q <= o.quests; ++q) {
    QuestDictEntity quest;
    quest.id = q;
    quest.type = q % 3 == 0 ? QuestType::Daily : QuestType::Regular;
    // The cycles of 3 and 15 spread the types evenly over the quests without using draws.
    quest.counterType = QuestCounterType(q % 15);
    quest.dependencyType = QuestDependencyType(q % 3);
    quest.innerName = "quest_" + std::to_string(q);
    quest.displayName = "quest_display_" + std::to_string(q % 30);
    for (int s = 1; s <= 3; ++s) {
      QuestDictEntity::QuestStep step;
      step.requiredCounterValue = s * r.Int(1, 100);
      step.reward.push_back(RandomPrize(r, cars));
      quest.steps.push_back(std::move(step));
    }
    h.quests.push_back(std::move(quest));
  }
  // One leaderboard for each of the 60 season ids made above; the two loop limits must agree.
  for (int s = 1; s <= 60; ++s) h.androidLeaderboards.push_back({"lb_season_" + std::to_string(s), s});
  h.commonSettings->androidAssetBundlesURL = "https://content.korvessa.example/bundles/android/";
  h.commonSettings->imagesBaseURL = "https://content.korvessa.example/pelloravine/images/";
  return h;
}

std::string GenerateLargeDictionaryText(const LargeDictionaryOptions& options) {
  return eng::WriteRecordText(MakeLargeDictionary(options));
}

}  // namespace game::tools
