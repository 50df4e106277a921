// How the dictionary document is read into its records: defaults of missing members, lists made
// by the holder, nulls, enumerations by number or name, names in any case, and what fails the
// whole document.
#include <gtest/gtest.h>

#include <string>

#include "game/content/json_data_holder.h"

namespace game {
namespace {

// A fatal assertion cannot be used in a function that returns a value, so a failed read is
// recorded with its error and the document, and the caller goes on with a default holder.
JSONDataHolder ReadOk(const std::string& json) {
  eng::Outcome<JSONDataHolder> r = JSONDataHolder::ReadDocument(json);
  EXPECT_TRUE(r) << r.error() << "\n" << json;
  return r ? std::move(r).value() : JSONDataHolder{};
}

TEST(DictionaryReading, AnEmptyDocumentHasEveryListEmptyAndEverySingleRecordWithItsDefaults) {
  JSONDataHolder h = ReadOk("{}");
  EXPECT_TRUE(h.vehicles.empty());
  EXPECT_TRUE(h.tracks.empty());
  EXPECT_TRUE(h.dailyBonuses.empty());
  EXPECT_TRUE(h.quests.empty());
  // Single records exist even though the document names none of them, unlike after an explicit
  // null. The assertion guards the dereferences that follow.
  ASSERT_TRUE(h.commonSettings);
  EXPECT_EQ(h.commonSettings->commonRideDurationSeconds, 300.0f);
  EXPECT_EQ(h.commonSettings->maxSimultaneouslyOpenedChests, 1);
  EXPECT_EQ(h.commonSettings->minDailyBonusIntervalS, 72000);
  EXPECT_TRUE(h.commonSettings->iapsEnabled);
  EXPECT_EQ(h.commonSettings->subscriptionRaceRewardPercent, 200);
  EXPECT_EQ(h.commonSettings->subscriptionChestOpenTimePercent, 50);
  EXPECT_EQ(h.commonSettings->assetBundlesVersion, 1);
  EXPECT_EQ(h.commonSettings->adTahometrMaxSpeedCoef, 6.0f);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  // Together with the next check it pins the scheme and part of the path but leaves the host open.
  EXPECT_EQ(h.commonSettings->imagesBaseURL.rfind("http://", 0), 0u);
  EXPECT_NE(h.commonSettings->imagesBaseURL.find("pelloravine/images/"), std::string::npos);
  ASSERT_TRUE(h.decals);
  EXPECT_EQ(h.decals->defaultLayersCount, 10);
  EXPECT_EQ(h.decals->softLayersPackSize, 5);
  ASSERT_TRUE(h.battlePass);
  EXPECT_EQ(h.battlePass->levelToStartInevitablyWatchAd, 5);
  EXPECT_EQ(h.battlePass->levelToStartShowWatchAd, 5);
  // An optional record inside a default record is not created: the battle pass exists, its reward
  // does not. The same goes for privacyPolicyData below.
  EXPECT_FALSE(h.battlePass->newLevelAdReward);
  ASSERT_TRUE(h.subscriptionInfoPanelData);
  EXPECT_EQ(h.subscriptionInfoPanelData->freePeriodDays, 3);
  EXPECT_FALSE(h.subscriptionInfoPanelData->privacyPolicyData);
}

// Most objects here give little more than an id, so the values checked below come from the record
// types and not from the document.
TEST(DictionaryReading, MissingMembersKeepTheRecordsOwnDefaults) {
  JSONDataHolder h = ReadOk(R"({
    "vehicles": [{"id": 7}],
    "tracks": [{"id": 3}],
    "seasons": [{"id": 1, "rewards": [{"leagueId": 2}]}, {"id": 2}],
    "carMissions": [{"carId": 7, "missions": [{"id": 70}]}],
    "iapsProducts": [{"id": "p"}],
    "chestTypes": [{"id": 1}],
    "slotTypes": [{"id": 4}],
    "battlePass": {"newLevelAdReward": {"type": 1, "amount": 5}}
  })");
  ASSERT_EQ(h.vehicles.size(), 1u);
  const VehicleMeta& car = h.vehicles[0];
  EXPECT_EQ(car.driftPointsCoef, 1.0f);
  EXPECT_EQ(car.customizationMaxWheelCamber, 15.0f);
  EXPECT_EQ(car.customizationMinWheelCamber, 0.0f);
  EXPECT_EQ(car.customizationMinSuspensionRange, 0.1f);
  EXPECT_EQ(car.customizationMaxSuspensionRange, 0.3f);
  EXPECT_FALSE(car.enabled);
  EXPECT_EQ(car.rarity, RarityType::COMMON);
  EXPECT_TRUE(car.disabledCustomizationSections.empty());
  EXPECT_FALSE(car.customizationData);
  EXPECT_EQ(h.tracks[0].lapsCount, 1);
  EXPECT_EQ(h.tracks[0].rideMode, RideMode::TIME_ATTACK);
  // Using at() makes an unexpectedly empty list throw, which the test reports, where plain
  // indexing would be undefined behaviour.
  const SeasonRewardForLeague& reward = h.seasons[0].rewards.at(0);
  // Missing ids in a season reward default to -1, whereas a prize without dictId gets 0, as the
  // last check of this test shows.
  EXPECT_EQ(reward.chestDictId, -1);
  EXPECT_EQ(reward.carDictId, -1);
  EXPECT_TRUE(h.seasons[1].rewards.empty()) << "a season without rewards has none";
  const CarMissionMeta& mission = h.carMissions[0].missions.at(0);
  EXPECT_EQ(mission.minCarLevel, 1);
  EXPECT_FALSE(mission.firstCompletedReward);
  EXPECT_TRUE(mission.tasks.empty());
  EXPECT_TRUE(h.iapsProducts[0].price.empty()) << "the price stays empty until the store reports it";
  // The value is compared as an int because no enumerator stands for 0. Code that switches on the
  // type must expect such a value.
  EXPECT_EQ(int(h.chestTypes[0].type), 0) << "a chest type without type names no ChestType";
  EXPECT_TRUE(h.slotTypes[0].chestTypes.empty());
  ASSERT_TRUE(h.battlePass->newLevelAdReward);
  // Type 1 reads as HardMoney, the amount is the given 5, and the absent dictId becomes 0.
  EXPECT_EQ(*h.battlePass->newLevelAdReward, Prize(PrizeType::HardMoney, 5, 0));
}

// Null and missing differ for single records: a missing commonSettings yields a record with
// defaults, a null one yields no record at all. For lists both end up empty.
TEST(DictionaryReading, NullLeavesListsEmptyAndSingleRecordsNone) {
  JSONDataHolder h = ReadOk(R"({
    "vehicles": [{"id": 1, "name": null, "customizationData": null, "disabledCustomizationSections": null}],
    "tracks": null,
    "commonSettings": null,
    "battlePass": {"levels": [null, {"repeatTimes": 2, "substeps": []}]},
    "subscriptionInfoPanelData": {"leftRaw": null, "carId": 6}
  })");
  EXPECT_TRUE(h.tracks.empty());
  EXPECT_FALSE(h.commonSettings);
  ASSERT_EQ(h.vehicles.size(), 1u);
  // A null string is accepted and reads as empty, while a null number, flag or enumeration fails
  // the document.
  EXPECT_TRUE(h.vehicles[0].name.empty());
  EXPECT_FALSE(h.vehicles[0].customizationData);
  EXPECT_TRUE(h.vehicles[0].disabledCustomizationSections.empty());
  // A null element keeps its place in the list, so the size is 2 and the first entry is empty.
  // Readers of levels must check each entry before using it.
  ASSERT_EQ(h.battlePass->levels.size(), 2u);
  EXPECT_FALSE(h.battlePass->levels[0]);
  EXPECT_FALSE(h.subscriptionInfoPanelData->leftRaw);
  // A null member does not disturb its neighbours: carId comes after leftRaw and is still read.
  EXPECT_EQ(h.subscriptionInfoPanelData->carId, 6);
}

TEST(DictionaryReading, EnumerationsReadTheSameFromTheirNumberAndTheirName) {
  struct Case {
    const char* json;
    RideMode mode;
  };
  // Besides a plain number and the exact name, the reader takes the name in another case and a
  // number written as a string: "10" gives GRIND.
  const Case cases[] = {
      {R"({"tracks":[{"rideMode":1}]})", RideMode::DRIFT},
      {R"({"tracks":[{"rideMode":"DRIFT"}]})", RideMode::DRIFT},
      {R"({"tracks":[{"rideMode":"drift"}]})", RideMode::DRIFT},
      {R"({"tracks":[{"rideMode":"10"}]})", RideMode::GRIND},
      {R"({"tracks":[{"rideMode":"MULTIPLAYER_FREEROAM"}]})", RideMode::MULTIPLAYER_FREEROAM},
  };
  for (const Case& c : cases) {
    JSONDataHolder h = ReadOk(c.json);
    ASSERT_EQ(h.tracks.size(), 1u) << c.json;
    EXPECT_EQ(h.tracks[0].rideMode, c.mode) << c.json;
  }
  // Numbers and names may be mixed within one list: "DECALS" and 3 become DECALS and SUSPENSION,
  // in document order.
  JSONDataHolder h = ReadOk(R"({
    "vehicles": [{"subscriptionType": "GrantedOnSub", "rarity": 2,
                  "disabledCustomizationSections": ["DECALS", 3]}],
    "leagues": [{"leagueType": "PRO"}],
    "gameModes": [{"battleModeType": "Grind"}, {"battleModeType": 1}],
    "iapsProducts": [{"type": "Subscription", "iapType": "BattlePassVIP"}],
    "quests": [{"counterType": "Gain15kDPTimes", "dependencyType": "Track"}]
  })");
  EXPECT_EQ(h.vehicles[0].subscriptionType, SubscriptionType::GrantedOnSub);
  // This is derived, not read: the document gives only subscriptionType, and GrantedOnSub makes
  // the car subscription only.
  EXPECT_TRUE(h.vehicles[0].subscriptionOnly());
  EXPECT_EQ(h.vehicles[0].rarity, RarityType::EPIC);
  EXPECT_EQ(h.vehicles[0].disabledCustomizationSections,
            (eng::AppendList<CustomizationGUISection>{CustomizationGUISection::DECALS, CustomizationGUISection::SUSPENSION}));
  EXPECT_EQ(h.leagues[0].leagueType, LeagueMeta::LeagueType::PRO);
  EXPECT_EQ(h.gameModes[0].battleModeType, BattleModeType::Grind);
  EXPECT_EQ(h.gameModes[1].battleModeType, BattleModeType::LeagueDuel);
  EXPECT_EQ(h.iapsProducts[0].type, ProductType::Subscription);
  EXPECT_EQ(h.iapsProducts[0].iapType, InappType::BattlePassVIP);
  EXPECT_EQ(h.quests[0].counterType, QuestCounterType::Gain15kDPTimes);
  EXPECT_EQ(h.quests[0].dependencyType, QuestDependencyType::Track);
}

TEST(DictionaryReading, ListsMadeByTheHolderAreAppendedToAndOtherListsReplaced) {
  // A member given twice: the holder's own lists gather both, a record's plain list keeps the last.
  JSONDataHolder h = ReadOk(R"({
    "vehicles": [{"id": 1}],
    "vehicles": [{"id": 2}, {"id": 3}],
    "leagues": [{"id": 1, "tracks": [1, 2], "tracks": [3]}]
  })");
  // The first vehicles member adds one record and the second adds two more behind it, so the ids
  // run 1, 2, 3 and index 2 holds 3.
  ASSERT_EQ(h.vehicles.size(), 3u);
  EXPECT_EQ(h.vehicles[2].id, 3);
  // Here the second member wins: [1, 2] is dropped and only 3 is left. The list is a plain
  // std::vector, while disabledCustomizationSections above is an eng::AppendList.
  EXPECT_EQ(h.leagues[0].tracks, (std::vector<int>{3}));
}

// Unknown members are skipped whole, including nested content such as extra, and do not fail the
// document.
TEST(DictionaryReading, NamesMatchInAnyCaseAndUnknownOrComputedMembersAreSkipped) {
  JSONDataHolder h = ReadOk(R"({
    "VEHICLES": [{"Id": 34, "NAME": "Hauler", "isDecalsEnabled": true, "subscriptionOnly": true, "extra": {"a": [1]}}],
    "leagues": [{"id": 1, "betSoftCurrency": 100, "winSoftCurrency": 999}],
    "carMissions": [{"carId": 7, "missions": [{"id": 70, "carId": 99}]}],
    "somethingNew": [1, 2, 3]
  })");
  ASSERT_EQ(h.vehicles.size(), 1u);
  EXPECT_EQ(h.vehicles[0].id, 34);
  EXPECT_EQ(h.vehicles[0].name, "Hauler");
  EXPECT_FALSE(h.vehicles[0].isDecalsEnabled()) << "car 34 has no decals whatever the document says";
  // The document's true is ignored because the answer is computed, and no subscriptionType is
  // given here.
  EXPECT_FALSE(h.vehicles[0].subscriptionOnly());
  // The win is computed as twice the bet, 2 * 100 = 200, so the 999 in the document has no effect.
  EXPECT_EQ(h.leagues[0].winSoftCurrency(), 200);
  EXPECT_EQ(h.carMissions[0].missions[0].carId(), 0) << "the owner car is never read from the document";
}

TEST(DictionaryReading, PrizesTakeZeroForAMissingDictIdAndVectorsAndColoursTheirComponents) {
  JSONDataHolder h = ReadOk(R"({
    "quests": [{"steps": [{"requiredCounterValue": 3,
                           "reward": [{"type": "Chest", "amount": 1}, {"type": 3, "amount": 1, "dictId": -1}, {}]}]}],
    "tracks": [{"dropSpawnPoints": [{"x": 1.5, "y": 2, "z": -3.25}]}],
    "customizations": [{"mainColor": {"r": 1, "g": 0.5, "b": 0.25, "a": 1}}]
  })");
  // The three rewards cover a missing dictId, an explicit -1 that must survive as -1, and an empty
  // object that reads as SoftMoney with amount 0.
  const auto& reward = h.quests.at(0).steps.at(0).reward;
  ASSERT_EQ(reward.size(), 3u);
  EXPECT_EQ(reward[0], Prize(PrizeType::Chest, 1, 0));
  EXPECT_EQ(reward[1], Prize(PrizeType::Car, 1, -1));
  EXPECT_EQ(reward[2], Prize(PrizeType::SoftMoney, 0, 0));
  ASSERT_EQ(h.tracks[0].dropSpawnPoints.size(), 1u);
  // Fractions such as -3.25 and 0.5 are exact in binary, so comparing floats for equality is
  // reliable here.
  EXPECT_EQ(h.tracks[0].dropSpawnPoints[0].z, -3.25f);
  EXPECT_EQ(h.customizations[0].mainColor.g, 0.5f);
  // The highlight colour is absent from the document and its alpha is 0, so a colour left out is
  // fully transparent, not opaque.
  EXPECT_EQ(h.customizations[0].highlightColor.a, 0.0f);
}

TEST(DictionaryReading, AnyUnreadableValueFailsTheWholeDocumentNamingWhere) {
  struct Case {
    const char* json;
    const char* where;  // part of the error
  };
  // The cases cover null where a value is required, unknown names, text or a fraction for an
  // integer, an object in place of a list, a cut-off document and a root that is not an object.
  // The first expects the full path: index 1 is the second vehicle, so the valid first one does
  // not rescue the document.
  const Case cases[] = {
      {R"({"vehicles":[{"id":1},{"id":null}]})", "$.vehicles[1].id"},
      {R"({"vehicles":[{"enabled":null}]})", "enabled"},
      {R"({"tracks":[{"rideMode":null}]})", "rideMode"},
      {R"({"tracks":[{"rideMode":"FLYING"}]})", "rideMode"},
      {R"({"vehicles":[{"id":"abc"}]})", "id"},
      {R"({"vehicles":[{"id":1.5}]})", "id"},
      {R"({"vehicles":{"id":1}})", "vehicles"},
      {R"({"customizations":[{"mainColor":null}]})", "mainColor"},
      {R"({"commonSettings":{"iapsEnabled":"maybe"}})", "iapsEnabled"},
      {R"({"vehicles":[{"id":1}])", ""},
      {R"([])", ""},
      {R"(null)", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    eng::Outcome<JSONDataHolder> r = JSONDataHolder::ReadDocument(c.json);
    EXPECT_FALSE(r) << c.json;
    // The error is looked at only when the read failed, so a document accepted by mistake is
    // reported by the check above and the loop goes on to the next case.
    if (!r) {
      EXPECT_NE(r.error().find(c.where), std::string::npos) << c.json << " -> " << r.error();
    }
  }
}

}  // namespace
}  // namespace game
