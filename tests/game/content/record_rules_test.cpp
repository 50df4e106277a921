// What the dictionary records work out: cups and their requirement texts, list orders, upgrade
// bonus sums, prices, chest opening times with the membership, pickup messages, mission texts and
// navigation, reward texts and the player's item holder.
#include <gtest/gtest.h>

#include <algorithm>

#include "content_test_support.h"
#include "engine/core/log.h"
#include "game/content/membership_status.h"
#include "game/content/reward.h"
#include "game/content/user_items_data_holder.h"

namespace game {
namespace {

using test::ContentTest;

// Drift points must reach a cup's threshold, while a time must not exceed it, so both kinds of
// threshold include the exact value. One point below gold, 59999, still clears the silver limit of
// 35000, and one second over gold, 76, still lies within the silver limit of 90.
TEST(TrackCups, DriftAndTimeCupsIncludeTheirThresholds) {
  TrackMeta t;
  t.goldDrifPoints = 60000;
  t.silverDrifPoints = 35000;
  t.bronzeDriftPoints = 15000;
  t.goldTATime = 75;
  t.silverTATime = 90;
  t.bronzeTATime = 110;
  struct Case {
    int value;
    RewardType drift;
    RewardType time;
  };
  // Each value goes through both methods, so a row also checks the scale it was not written for:
  // 60000 as a time lies far beyond the bronze limit of 110, and 75 as drift points is far below
  // 15000. The last row shows that a time of 0 counts as gold and is not taken as "no result".
  const Case cases[] = {
      {60000, RewardType::GOLD, RewardType::NONE},   {59999, RewardType::SILVER, RewardType::NONE},
      {15000, RewardType::BRONZE, RewardType::NONE}, {14999, RewardType::NONE, RewardType::NONE},
      {75, RewardType::NONE, RewardType::GOLD},      {76, RewardType::NONE, RewardType::SILVER},
      {110, RewardType::NONE, RewardType::BRONZE},   {111, RewardType::NONE, RewardType::NONE},
      {0, RewardType::NONE, RewardType::GOLD},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.GetDriftReward(c.value), c.drift) << c.value;
    EXPECT_EQ(t.GetTimeAttackReward(c.value), c.time) << c.value;
  }
}

// The mode picks the format and the cup picks the threshold: 75 seconds become one minute and 15
// seconds, "01:15", while drift thresholds are printed as plain numbers followed by "DP".
TEST(TrackCups, RequirementTextsByModeAndCup) {
  TrackMeta t;
  t.goldTATime = 75;
  t.silverTATime = 600;
  // 99 * 60 + 59 = 5999, the longest time that still fits two digits of minutes.
  t.bronzeTATime = 5999;
  t.goldDrifPoints = 60000;
  t.bronzeDriftPoints = 1500;
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::TIME_ATTACK, RewardType::GOLD), "01:15");
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::TIME_ATTACK, RewardType::SILVER), "10:00");
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::TIME_ATTACK, RewardType::BRONZE), "99:59");
  // With no cup there is no threshold to show, so the text is a zero in the format of the mode
  // rather than an empty string.
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::TIME_ATTACK, RewardType::NONE), "00:00");
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::DRIFT, RewardType::GOLD), "60000 DP");
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::DRIFT, RewardType::BRONZE), "1500 DP");
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::DRIFT, RewardType::NONE), "0 DP");
  // The two drift king modes give an empty text even though this track has gold limits for both
  // time and drift.
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::DRIFT_KING, RewardType::GOLD), "");
  EXPECT_EQ(t.GetRequirementStringForCup(RideMode::MULTIPLAYER_DRIFT_KING, RewardType::GOLD), "");
}

// The comparers must accept null on either side, because the sorted lists hold pointers that may
// be missing. A null sorts before any record, and records follow by ascending guiSort, here 10,
// 20, 30.
TEST(ListOrders, GuiSortAscendingWithMissingRecordsFirst) {
  VehicleMeta a, b, c;
  a.guiSort = 30;
  b.guiSort = 10;
  c.guiSort = 20;
  std::vector<const VehicleMeta*> cars{&a, nullptr, &b, &c, nullptr};
  std::stable_sort(cars.begin(), cars.end(), VehicleMetaGUISortComparer{});
  EXPECT_EQ(cars, (std::vector<const VehicleMeta*>{nullptr, nullptr, &b, &c, &a}));
  // Two nulls have to compare as equal: a sort needs a consistent order, and the list above holds
  // two of them.
  EXPECT_EQ(VehicleMetaGUISortComparer{}.Compare(nullptr, nullptr), 0);

  TrackMeta x, y;
  x.guiSort = 5;
  y.guiSort = 5;
  // Different records with the same guiSort compare as 0, so a stable sort keeps them in the order
  // they came in.
  EXPECT_EQ(TrackMeta::TrackGIUComparer{}.Compare(&x, &y), 0);
  EXPECT_LT(TrackMeta::TrackGIUComparer{}.Compare(nullptr, &y), 0);
  EXPECT_GT(TrackMeta::TrackGIUComparer{}.Compare(&x, nullptr), 0);
}

// An entry holds what is gained by going up one level, so level 1 has no bonus and level n adds up
// the first n - 1 entries.
TEST(UpgradeBonuses, SumsTheFirstLevelMinusOneEntriesAndReportsAShortList) {
  CarSettingsLevelUpType type;
  type.id = 4;
  // These fractions and their sums have exact binary forms, which is why the float results below
  // can be compared with EXPECT_EQ.
  type.settingsForLevels = {{0.5f, 1.0f, 2.0f}, {0.25f, 2.0f, 3.0f}, {1.0f, 4.0f, 5.0f}};
  struct Case {
    int level;
    CarAddSettingsForLevel sum;
    bool logged;
  };
  // Level 3 adds two entries: 0.5 + 0.25 = 0.75, 1 + 2 = 3 and 2 + 3 = 5. Level 4 uses up all
  // three. Level 9 would need eight, so it gets the sum of the three that exist and one logged
  // error. A level below 1 gives zeros without an error.
  const Case cases[] = {
      {-3, {0, 0, 0}, false},
      {1, {0, 0, 0}, false},
      {2, {0.5f, 1.0f, 2.0f}, false},
      {3, {0.75f, 3.0f, 5.0f}, false},
      {4, {1.75f, 7.0f, 10.0f}, false},
      {9, {1.75f, 7.0f, 10.0f}, true},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the error count of one level out of the next.
    eng::LogCapture log;
    CarAddSettingsForLevel s = type.GetSummForLevel(c.level);
    EXPECT_EQ(s.maxCheatDABonus, c.sum.maxCheatDABonus) << c.level;
    EXPECT_EQ(s.maxCheatSpeedForwardBonus, c.sum.maxCheatSpeedForwardBonus) << c.level;
    EXPECT_EQ(s.driftPointsCoefPercent, c.sum.driftPointsCoefPercent) << c.level;
    EXPECT_EQ(log.Count("Cant find settings for level=" + std::to_string(c.level) + " inside settingsTypeId=4",
                        eng::LogType::Error),
              c.logged ? 1 : 0)
        << c.level;
  }
}

TEST(Prices, CustomisationCostsAndDecalLayerCounts) {
  CustomizationItem item;
  item.costSoftCurrency = 500;
  EXPECT_EQ(item.anyCurrencyCost(), 500);
  EXPECT_FALSE(item.isHardCurrencyCost());
  // The soft price of 500 is still set here, so the checks below show that a hard price takes
  // precedence when an item has both.
  item.costHardCurrency = 3;
  EXPECT_EQ(item.anyCurrencyCost(), 3);
  EXPECT_TRUE(item.isHardCurrencyCost());

  DecalsDictSettings decals;
  // With no packs configured a car still has 10 decal layers, but no additional slots.
  EXPECT_EQ(decals.GetMaxDecalsLayersCount(), 10);
  EXPECT_EQ(decals.maxDecalsSlotsCount(), 0);
  decals.softLayersPacksCosts = {2000, 5000};
  decals.hardLayersPacksCosts = {20};
  decals.additionalSlotsCosts = {0, 15, 40};
  // The two soft packs and the one hard pack together add 15 layers to the basic 10. Slots are
  // counted by the entries of their cost list, so the one that costs 0 counts as well.
  EXPECT_EQ(decals.GetMaxDecalsLayersCount(), 25);
  EXPECT_EQ(decals.maxDecalsSlotsCount(), 3);
}

// Loads a small dictionary for the tests that follow links between records. Two links lead nowhere
// on purpose: chest 9 names league 8 and vehicle 2 names settings type 5, and neither exists,
// which gives the tests their missing-record cases.
class RecordsWithDictionary : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on these
    // records being there.
    ASSERT_TRUE(Load(R"({
      "leagues": [{"id": 1, "name": "league_name_beginner"}, {"id": 3, "name": "league_name_pro", "leagueType": 2}],
      "chestTypes": [{"id": 3, "name": "chest_name_silver", "lootCardsLeague": 3, "unlockTimeSec": 3600},
                     {"id": 9, "name": "chest_unknown_league", "lootCardsLeague": 8}],
      "carSettingsLevelUpTypes": [{"id": 2, "settingsForLevels": [{"maxCheatDABonus": 1.5}]}],
      "vehicles": [{"id": 1, "carSettingsLevelUpTypeId": 2}, {"id": 2, "carSettingsLevelUpTypeId": 5}],
      "commonSettings": {"subscriptionChestOpenTimePercent": 50}
    })"));
  }
};

// The name of a league comes from its locale key, while the name by id is built from the number
// alone. The type key is made from leagueType: 2 gives "league_type_2", which is then translated
// to "PRO".
TEST_F(RecordsWithDictionary, LocalisedNamesOfLeaguesChestsAndProducts) {
  const LeagueMeta* pro = db().GetLeagueById(3);
  ASSERT_TRUE(pro);
  EXPECT_EQ(pro->GetLocalizedName(), "Pro League");
  EXPECT_EQ(pro->GetLocalizedNameById(), "LEAGUE 3");
  EXPECT_EQ(pro->GetLeagueTypeLocaleKey(), "league_type_2");
  EXPECT_EQ(pro->GetLeagueTypeLocalized(), "PRO");
  // This lookup goes the other way, from the translated text back to the record, so its result
  // depends on the loaded locale.
  EXPECT_EQ(db().GetLeagueByLocalizedName("Beginner League"), db().GetLeagueById(1));
  EXPECT_EQ(db().GetLeagueByName("league_name_pro"), pro);

  EXPECT_EQ(db().GetChestTypeById(3)->GetLocalizedName(), "Silver Chest");
  EXPECT_EQ(db().GetChestTypeById(3)->GetChestLeagueName(), "Pro League");
  // League 8 is not in the dictionary, and the chest answers with an empty name instead of
  // failing.
  EXPECT_EQ(db().GetChestTypeById(9)->GetChestLeagueName(), "");
  IAPProductMeta product;
  product.name = "iap_name_gems_small";
  EXPECT_EQ(product.GetLocaleName(), "Handful of Gems");
}

TEST_F(RecordsWithDictionary, ChestOpeningTimeShortensOnlyWhileTheMembershipIsActive) {
  ChestTypeMeta chest;
  struct Case {
    int seconds;
    int percent;
    int shortened;
  };
  // Single-precision product rounded half to even: 2.5 -> 2, 1.5 -> 2.
  const Case cases[] = {{3600, 50, 1800}, {5, 50, 2}, {3, 50, 2}, {7, 50, 4}, {1000, 0, 0}, {10, 33, 3}, {100, 200, 200}};
  // The chest reads the percentage from the loaded common settings, so each case writes its value
  // into the dictionary's own record; a changed copy would have no effect.
  auto* settings = const_cast<CommonSettings*>(db().GetCommonSettings());
  for (const Case& c : cases) {
    chest.unlockTimeSec = c.seconds;
    settings->subscriptionChestOpenTimePercent = c.percent;
    // The query is static state shared by all callers, so each expectation sets the one it needs
    // just before the call.
    MembershipStatus::SetQuery({});
    EXPECT_EQ(chest.GetUnlockTimeSecSuscriptionDepends(), c.seconds) << "without a game director";
    MembershipStatus::SetQuery([] { return false; });
    EXPECT_EQ(chest.GetUnlockTimeSecSuscriptionDepends(), c.seconds) << "membership not active";
    MembershipStatus::SetQuery([] { return true; });
    // The percentage is the part of the time that remains, not the part taken off: 10 seconds at
    // 33% give 3.3, rounded to 3, and not 7. So 0% opens the chest at once and 200% doubles the
    // wait.
    EXPECT_EQ(chest.GetUnlockTimeSecSuscriptionDepends(), c.shortened) << c.seconds << " at " << c.percent << "%";
  }
}

TEST_F(RecordsWithDictionary, CarBonusesComeFromItsSettingsTypeOrReportTheMissingType) {
  // Vehicle 1 points to settings type 2, and level 2 takes the first entry of that type, hence
  // 1.5.
  std::optional<CarAddSettingsForLevel> bonus = db().GetVehicleById(1)->GetSummBonusParametersForLevel(2);
  ASSERT_TRUE(bonus);
  EXPECT_EQ(bonus->maxCheatDABonus, 1.5f);
  eng::LogCapture log;
  // Vehicle 2 names settings type 5, which is missing. The answer is an empty optional, which
  // callers can tell apart from a bonus of zeros, and the error names the id that was looked for.
  EXPECT_FALSE(db().GetVehicleById(2)->GetSummBonusParametersForLevel(2));
  EXPECT_EQ(log.Count("cant find carLevelUpSettings with id = 5", eng::LogType::Error), 1);
}

TEST_F(RecordsWithDictionary, PickupMessagesByTypeAndAnUnknownChestGivesNothing) {
  OnTrackPickupMeta p;
  struct Case {
    OnTrackPickupType type;
    int soft, hard, chest;
    const char* text;
  };
  // The type alone chooses the message: the Unused row has amounts and a valid chest but still
  // gives no text. One gem takes the singular form. The chest text joins the chest's name with the
  // name of its league.
  const Case cases[] = {
      {OnTrackPickupType::SoftMoney, 250, 0, 0, "250 coins were picked up!"},
      {OnTrackPickupType::HardMoney, 0, 1, 0, "1 gem was picked up!"},
      {OnTrackPickupType::HardMoney, 0, 5, 0, "5 gems were picked up!"},
      {OnTrackPickupType::Chest, 0, 0, 3, "Silver Chest Pro League was picked up!"},
      {OnTrackPickupType::Unused, 10, 10, 3, ""},
  };
  for (const Case& c : cases) {
    p.type = c.type;
    p.softMoneyAmount = c.soft;
    p.hardMoneyAmount = c.hard;
    p.chestDictId = c.chest;
    EXPECT_EQ(p.GetInRideInfo(), c.text);
  }
  // An unknown chest id must not stop the ride: the message is empty, and the problem is logged as
  // an exception that contains the id.
  eng::LogCapture log;
  p.type = OnTrackPickupType::Chest;
  p.chestDictId = 77;
  EXPECT_EQ(p.GetInRideInfo(), "");
  EXPECT_EQ(log.Count("77", eng::LogType::Exception), 1);
}

// Each placeholder stands for a task type. Its value comes from the first task of that type, so
// both combo placeholders show 3 and the 9 of the second combo task never appears.
TEST_F(RecordsWithDictionary, MissionDescriptionsFillEachPlaceholderWithTheFirstTaskOfItsType) {
  CarMissionMeta m;
  m.tasksDescription = "mission_desc";
  MissionTask combo{MissionTaskType::ReachComboMultiplayer, 3};
  MissionTask combo2{MissionTaskType::ReachComboMultiplayer, 9};
  MissionTask points;
  points.type = MissionTaskType::ReachDriftPoints;
  points.minDriftPoints = 45000;
  m.tasks = {combo, points, combo2, MissionTask{MissionTaskType::ReachFinish}};
  EXPECT_EQ(m.GetTasksDescriptionFinal(),
            "Combo x<color=#fab921ff>3</color>, then <color=#fab921ff>45000</color> DP, again "
            "<color=#fab921ff>3</color>");

  m.tasksDescription = "mission_desc_speed";
  MissionTask speed;
  speed.type = MissionTaskType::KeepSpeedMoreThan;
  // Fractions are kept but not padded: 72.5 prints as "72.5" and 4.0 as "4".
  speed.minSpeedKmPH = 72.5f;
  MissionTask drift;
  drift.type = MissionTaskType::ReachDriftTimeInARow;
  drift.minDriftTime = 4.0f;
  m.tasks = {speed, drift};
  EXPECT_EQ(m.GetTasksDescriptionFinal(), "Keep <color=#fab921ff>72.5</color> km/h for <color=#fab921ff>4</color> s");
  EXPECT_EQ(CarMissionMeta::Replace("a#x#b#x#", "#x#", "1"), "a<color=#fab921ff>1</color>b<color=#fab921ff>1</color>");
  // An empty search text would match at every position, so Replace has to hand the text back
  // unchanged.
  EXPECT_EQ(CarMissionMeta::Replace("abc", "", "1"), "abc");
}

TEST(CarMissionLists, NumbersAndNeighboursOfMissions) {
  CarMissionsListMeta list;
  // The list gets its final size before any addresses are taken, because growing a vector may move
  // its elements.
  list.missions.resize(3);
  CarMissionMeta stranger;
  // Starts as non-null, so the null check after the first call proves that the call wrote to it.
  const CarMissionMeta* other = &stranger;
  EXPECT_EQ(list.GetMissionNumber(&list.missions[0]), 1);
  EXPECT_EQ(list.GetMissionNumber(&list.missions[2]), 3);
  // Missions are recognised by address and not by content: this one is default-built like those in
  // the list, yet it gets 0. Numbers start at 1, which leaves 0 free for "not in the list".
  EXPECT_EQ(list.GetMissionNumber(&stranger), 0);

  // The return value says whether the mission belongs to the list, not whether it has a neighbour.
  // The first mission therefore answers true with a null neighbour, while a stranger answers false
  // and also clears the output.
  EXPECT_TRUE(list.GetPreviousMission(&list.missions[0], other));
  EXPECT_EQ(other, nullptr);
  EXPECT_TRUE(list.GetPreviousMission(&list.missions[2], other));
  EXPECT_EQ(other, &list.missions[1]);
  EXPECT_FALSE(list.GetPreviousMission(&stranger, other));
  EXPECT_EQ(other, nullptr);

  EXPECT_TRUE(list.GetNextMission(&list.missions[0], other));
  EXPECT_EQ(other, &list.missions[1]);
  EXPECT_TRUE(list.GetNextMission(&list.missions[2], other)) << "the last mission answers true with none";
  EXPECT_EQ(other, nullptr);
  EXPECT_FALSE(list.GetNextMission(nullptr, other));
}

TEST(RewardTexts, PositivePartsOnlyAndTheRideRewardForms) {
  // The arguments are money, vm and exp in that order. Parts that are zero or negative are left
  // out, so a reward without positive parts gives an empty text.
  EXPECT_EQ(Reward(5, 0, 20).ToString(), "5 m, 20 exp");
  EXPECT_EQ(Reward(0, 7, 0).ToString(), "7 vm");
  EXPECT_EQ(Reward(-1, 0, 0).ToString(), "");
  RideReward r;
  r.id = 4;
  r.trackId = 9;
  r.rewardType = RewardType::SILVER;
  r.rideMode = RideMode::DRIFT;
  r.reward = Reward(100, 50, 0);
  EXPECT_EQ(r.ToString(), "id=4, trackConfigId=9, rewardType=SILVER, rideMode=DRIFT, reward=100 m, 50 vm");
  // Unlike the readable text, the CSV form writes all three amounts, including the zero, so that
  // the columns stay in place.
  EXPECT_EQ(r.ToCSVString(";"), "4;9;SILVER;DRIFT;100;50;0");
  UserLevelSettings level;
  level.exp = 1000;
  level.reward = Reward(1, 2, 3);
  EXPECT_EQ(level.ToCSVString(","), "1000,1,2,3");
  VehicleCustomizationData d{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(d.ToString(),
            "VehicleCustomizationDatafrontWheelRimId=1, rearWheelRimId=2, bodyColorId=3, smokeColorId=4, "
            "frontWheelColorId=5, rearWheelColorId=6");
}

TEST(UserItems, CarsAndTracksAreHeldOnceAndUpdatesNeedAHeldCar) {
  UserItemsDataHolder items;
  VehicleMeta car;
  car.id = 3;
  car.customizationData = VehicleCustomizationData{1, 1, 104, 201, 301, 301};
  TrackMeta track;
  track.id = 8;
  eng::LogCapture log;
  items.AddItem(car);
  items.AddItem(car);
  items.AddItem(track);
  items.AddItem(track);
  // Only the first copy of the car is kept, and adding it again logs one error. The repeated track
  // leaves a single id in the list as well.
  EXPECT_EQ(log.Count("Already contains vehicleId=3", eng::LogType::Error), 1);
  ASSERT_EQ(items.vehicles.size(), 1u);
  // The held entry takes over the customisation of the dictionary record as its starting state.
  EXPECT_EQ(items.vehicles[0].customizationData.bodyColorId, 104);
  EXPECT_EQ(items.tracks, (std::vector<int>{8}));
  EXPECT_TRUE(items.ContainsVehicle(3));
  EXPECT_TRUE(items.containsTrack(8));

  items.UpdateVehicle(3, VehicleCustomizationData{2, 2, 105, 202, 302, 302});
  EXPECT_EQ(items.vehicles[0].customizationData.rearWheelRimId, 2);
  // Updating a car that is not held logs an error.
  items.UpdateVehicle(4, VehicleCustomizationData{});
  EXPECT_EQ(log.Count("Cant find vehicleId=4", eng::LogType::Error), 1);
}

}  // namespace
}  // namespace game
