// The dictionary service: the not-loaded guard, lookups by id and by type, own versus new lists,
// completion after a parse (mission owners, chest slot types, the event), a failed parse keeping
// the dictionary in force, and the best drift points on the device.
#include <gtest/gtest.h>

#include "content_test_support.h"
#include "engine/core/log.h"
#include "game/content/dictionary_loader.h"
#include "game/content/ride_selection.h"
#include "game/core/try_catch_prefs.h"

namespace game {
namespace {

using test::ContentTest;

// Holds deliberate clashes: vehicle 5 twice, product ids that differ only in case, mission 51
// under two cars, two rewards for league 2 and a group with an empty id. Many expectations below
// depend on the order of these records, so append new ones with care.
const char* kSmall = R"({
  "vehicles": [{"id": 5, "name": "first", "enabled": true, "cardIconPath": "GUI/Cards/car_5"},
               {"id": 5, "name": "duplicate", "enabled": true},
               {"id": 6, "name": "off", "enabled": false},
               {"id": 7, "name": "third", "enabled": true}],
  "tracks": [{"id": 1, "enabled": false}, {"id": 2, "enabled": true}, {"id": 3, "enabled": true}],
  "userIcons": [{"id": 2, "path": "GUI/UserIcons/userIcon_2"}],
  "seasons": [{"id": 1, "rewards": [{"leagueId": 1, "softMoneyReward": 10}, {"leagueId": 2, "softMoneyReward": 20},
                                     {"leagueId": 2, "softMoneyReward": 30}]},
              {"id": 2}],
  "slotTypes": [{"id": 10, "chestTypes": [3, 4]}, {"id": 11, "chestTypes": [1]}, {"id": 12, "chestTypes": [2, 3]}],
  "iapsProducts": [{"id": "Gems.Small", "enabled": true}, {"id": "gems.small", "enabled": false},
                   {"id": "gems.big", "enabled": true}],
  "customizations": [{"id": 1, "type": "WHEEL"}, {"id": 401, "type": "DECAL", "groupId": "g2"},
                     {"id": 402, "type": "DECAL", "groupId": "g1"}, {"id": 403, "type": "DECAL", "groupId": ""},
                     {"id": 101, "type": "BODY_COLOR", "groupId": "g3"}],
  "customizationGroups": [{"id": "g1"}, {"id": "g2"}, {"id": "g3"}, {"id": ""}],
  "carMissions": [{"carId": 5, "missions": [{"id": 50}, {"id": 51}]}, {"carId": 7, "missions": [{"id": 70}, {"id": 51}]}],
  "gameModes": [{"battleModeType": "LeagueDuel", "adBonusSoft": 1}, {"battleModeType": "Grind", "adBonusSoft": 2}],
  "dailyBonuses": [{"softMoneyReward": 1}, {"softMoneyReward": 2}, {"softMoneyReward": 3}, {"softMoneyReward": 4},
                   {"softMoneyReward": 5}, {"softMoneyReward": 6}, {"carDictId": 7}],
  "commonSettings": {"imagesBaseURL": "https://img.example/base/"}
})";

// Nine lookups run before the first count and each logs one error. dataHolder() and initialized()
// are plain queries and log nothing, so they may be used to ask whether a dictionary is there.
TEST_F(ContentTest, BeforeAnyParseEveryLookupLogsAndAnswersNone) {
  eng::LogCapture log;
  EXPECT_EQ(db().dataHolder(), nullptr);
  EXPECT_FALSE(db().initialized());
  EXPECT_EQ(db().GetVehicleById(1), nullptr);
  EXPECT_TRUE(db().GetAllVehicles().empty());
  EXPECT_EQ(db().GetTrackById(1), nullptr);
  EXPECT_EQ(db().GetAllLeagues(), nullptr);
  EXPECT_EQ(db().GetCommonSettings(), nullptr);
  EXPECT_EQ(db().GetCarMissionById(1), nullptr);
  EXPECT_EQ(db().GetSeasonLeagueReward(1, 1), nullptr);
  EXPECT_EQ(db().GetDailyBonusByDayNum(0).softMoneyReward, 0);
  EXPECT_EQ(db().GetImageFullUrl("a.png"), "");
  EXPECT_EQ(log.Count("DB.dataHolder == null!", eng::LogType::Error), 9) << "once per call";
  // The icon lookup answers a default path instead of an empty one, yet still logs, which brings
  // the count to 10.
  EXPECT_EQ(db().GetUserIconPath(3), "GUI/UserIcons/userIcon_1");
  EXPECT_EQ(log.Count("DB.dataHolder == null!", eng::LogType::Error), 10);

  // The key is spelled exactly as the DB reads it. Changing the spelling on one side would leave
  // points already stored on a device unread.
  TryCatchPrefs::SetInt("best_local_drift_point_for_tack_id_4", 1234);
  EXPECT_EQ(db().GetBestLocalDPForTrack(4), 1234) << "the best drift points need no dictionary";
  EXPECT_EQ(log.Count("DB.dataHolder == null!"), 10);
}

TEST_F(ContentTest, LookupsByIdAnswerTheFirstRecordInDocumentOrder) {
  ASSERT_TRUE(Load(kSmall));
  eng::LogCapture log;
  EXPECT_EQ(db().GetVehicleById(5)->name, "first");
  EXPECT_EQ(db().GetVehicleById(6)->name, "off") << "lookups by id see disabled records too";
  EXPECT_EQ(db().GetVehicleById(99), nullptr);
  EXPECT_EQ(db().GetVehicleIconPathByVehicleId(5), "GUI/Cards/car_5");
  EXPECT_EQ(db().GetVehicleIconPathByVehicleId(99), "");
  EXPECT_EQ(db().GetUserIconPath(2), "GUI/UserIcons/userIcon_2");
  EXPECT_EQ(db().GetUserIconPath(9), "GUI/UserIcons/userIcon_1");
  // The match is the second record, which is disabled. The first differs in case and is passed
  // over, and an id in capitals finds nothing.
  EXPECT_EQ(db().GetIAPProductById("gems.small"), &db().dataHolder()->iapsProducts[1]) << "case-sensitive ids";
  EXPECT_EQ(db().GetIAPProductById("GEMS.SMALL"), nullptr);
  EXPECT_EQ(db().GetDictionaryGameModeMetaByType(BattleModeType::Grind)->adBonusSoft, 2);
  // A mode the document does not list answers null, without the not-loaded error counted below.
  EXPECT_EQ(db().GetDictionaryGameModeMetaByType(BattleModeType::Freeride), nullptr);
  EXPECT_EQ(log.Count("DB.dataHolder == null!"), 0);
}

TEST_F(ContentTest, ListLookupsGiveNewFilteredListsOrTheDictionarysOwn) {
  ASSERT_TRUE(Load(kSmall));
  std::vector<const VehicleMeta*> cars = db().GetAllVehicles();
  // Four vehicles less the disabled one leave three. The filter does not remove duplicates, so
  // both records with id 5 are in the list and id 7 comes last.
  ASSERT_EQ(cars.size(), 3u);
  EXPECT_EQ(cars[0]->name, "first");
  EXPECT_EQ(cars[2]->id, 7);
  cars.clear();
  EXPECT_EQ(db().GetAllVehicles().size(), 3u) << "changing the answer leaves the dictionary alone";
  std::vector<const TrackMeta*> tracks = db().GetAllTracks();
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0]->id, 2);

  // Without a type the answer is a pointer to the dictionary's own vector. With a type it is a new
  // list of the matching records.
  EXPECT_EQ(db().GetCustomizationItemsByType(), db().GetCustomizationItemsByType()) << "the same own list";
  EXPECT_EQ(db().GetCustomizationItemsByType(), &db().dataHolder()->customizations);
  EXPECT_EQ(db().GetCustomizationItemsByType(CustomizationType::DECAL).size(), 3u);
  // False means no filter, so the disabled product is included; true leaves it out, and "gems.big"
  // moves up to index 1.
  EXPECT_EQ(db().GetAllIAPProducts(false).size(), 3u);
  std::vector<const IAPProductMeta*> enabled = db().GetAllIAPProducts(true);
  ASSERT_EQ(enabled.size(), 2u);
  EXPECT_EQ(enabled[1]->id, "gems.big");

  std::vector<const CustomizationGroupMeta*> groups = db().GetDecalGroups();
  // g3 is named by a body colour alone and drops out. The group with the empty id is skipped too,
  // although decal 403 has an empty groupId. The decals name g2 before g1, but the order of the
  // group list decides.
  ASSERT_EQ(groups.size(), 2u) << "only groups named by a decal, in the groups' order";
  EXPECT_EQ(groups[0]->id, "g1");
  EXPECT_EQ(groups[1]->id, "g2");
  // The base and the relative path are simply joined, so the slash between them has to come from
  // the base in the document.
  EXPECT_EQ(db().GetImageFullUrl("decals/a.png"), "https://img.example/base/decals/a.png");
}

TEST_F(ContentTest, DailyBonusesSeasonRewardsAndMissions) {
  ASSERT_TRUE(Load(kSmall));
  // Days count from 0, so 6 is the last of the seven entries. Day 7 gets a default record by value
  // and no null, so callers need no check but cannot tell it from an empty bonus.
  EXPECT_EQ(db().GetDailyBonusByDayNum(6).carDictId, 7);
  DailyBonusMeta beyond = db().GetDailyBonusByDayNum(7);
  EXPECT_EQ(beyond.softMoneyReward, 0);
  EXPECT_EQ(beyond.carDictId, 0);

  eng::LogCapture log;
  // Season 1 has two rewards for league 2, and the first one, 20, is taken.
  EXPECT_EQ(db().GetSeasonLeagueReward(1, 2)->softMoneyReward, 20);
  EXPECT_EQ(db().GetSeasonLeagueReward(1, 3), nullptr);
  EXPECT_EQ(db().GetSeasonLeagueReward(2, 1), nullptr);
  EXPECT_EQ(log.entries().size(), 0u) << "a season without rewards answers none without logging";
  // An unknown season is logged as an error, whereas a known season lacking the league is a normal
  // answer.
  EXPECT_EQ(db().GetSeasonLeagueReward(8, 1), nullptr);
  EXPECT_EQ(log.Count("Cant find season with id=8", eng::LogType::Error), 1);

  const CarMissionsListMeta* list = nullptr;
  // The second argument is set to the list in which the mission was found, so one search gives
  // both the mission and its owner.
  const CarMissionMeta* mission = db().GetCarMissionById(51, list);
  ASSERT_TRUE(mission);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->carId, 5) << "the first list holding the id wins";
  EXPECT_EQ(mission->carId(), 5);
  // The missions in the document carry no car id of their own. It is filled in from the enclosing
  // list once the parse has succeeded.
  EXPECT_EQ(db().GetCarMissionById(70)->carId(), 7) << "every mission knows its owner car after the parse";
  EXPECT_EQ(db().GetCarMissionsListByMissionId(70), &db().dataHolder()->carMissions[1]);
  EXPECT_EQ(db().GetCarMissionsListByCarId(7), &db().dataHolder()->carMissions[1]);
  // A miss also resets the out argument, so a list left from an earlier call cannot be mistaken
  // for the owner.
  EXPECT_EQ(db().GetCarMissionById(99, list), nullptr);
  EXPECT_EQ(list, nullptr);
}

TEST_F(ContentTest, EachParseDerivesTheChestSlotTypesAndRaisesTheEventOnce) {
  int raised = 0;
  // The checks run inside the handler, which fixes the order: the new dictionary and the chest
  // helper must both be in place before the event is raised.
  db().onLoadDictionaries.Add(eng::HandlerKey::Of("count"), [&] {
    ++raised;
    EXPECT_TRUE(db().initialized()) << "subscribers see the completed dictionary";
    EXPECT_TRUE(db().chestsDBHelper());
  });
  ASSERT_TRUE(Load(kSmall));
  EXPECT_EQ(raised, 1);
  // Chest type 1 occurs in slot type 11 alone and chest type 2 in 12 alone. Chest type 3 is in
  // both 10 and 12, so the center slot depends on document order.
  EXPECT_EQ(db().chestsDBHelper()->FreeSlotTypeId(), 11);
  EXPECT_EQ(db().chestsDBHelper()->ComboSlotTypeId(), 12);
  EXPECT_EQ(db().chestsDBHelper()->CenterSlotTypeId(), 10) << "the first slot type holding chest type 3";

  eng::LogCapture log;
  // None of chest types 1, 2 and 3 occurs here, so the ids fall back to 1, 2 and 3 with one error
  // each. The load still succeeds, and the results of the earlier document are not carried over.
  ASSERT_TRUE(Load(R"({"slotTypes": [{"id": 4, "chestTypes": [5]}]})"));
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(db().chestsDBHelper()->FreeSlotTypeId(), 1);
  EXPECT_EQ(db().chestsDBHelper()->ComboSlotTypeId(), 2);
  EXPECT_EQ(db().chestsDBHelper()->CenterSlotTypeId(), 3);
  EXPECT_EQ(log.Count("Cant find FreeSlotType!11", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Cant find ComboSlotType!11", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Cant find CenterSlotType!11", eng::LogType::Error), 1);
}

// Handlers run in the order they were added. The exception ends the round, so the third is not
// called, but it is caught and does not reach the caller of Load.
TEST_F(ContentTest, AThrowingSubscriberIsLoggedAndStopsOnlyTheSubscribersAfterIt) {
  std::vector<int> calls;
  db().onLoadDictionaries.Add(eng::HandlerKey::Of("a"), [&] { calls.push_back(1); });
  db().onLoadDictionaries.Add(eng::HandlerKey::Of("b"), [&] {
    calls.push_back(2);
    throw std::runtime_error("handler failed");
  });
  db().onLoadDictionaries.Add(eng::HandlerKey::Of("c"), [&] { calls.push_back(3); });
  eng::LogCapture log;
  // An empty object is a valid dictionary: the sections are optional.
  EXPECT_TRUE(Load("{}")) << "the dictionary is in force whatever the subscribers do";
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(log.Count("handler failed", eng::LogType::Exception), 1);
  EXPECT_TRUE(db().initialized());
}

TEST_F(ContentTest, ATextThatFailsToParseKeepsThePreviousDictionaryAndRaisesNothing) {
  ASSERT_TRUE(Load(kSmall));
  // Kept as raw pointers, so the comparisons below can tell the same dictionary from an equal one
  // parsed again.
  const JSONDataHolder* first = db().dataHolder();
  const VehicleMeta* car = db().GetVehicleById(7);
  int raised = 0;
  db().onLoadDictionaries.Add(eng::HandlerKey::Of("count"), [&] { ++raised; });
  eng::LogCapture log;
  // The two texts fail at different stages: the first is valid JSON with a null where a number is
  // required, the second is not JSON at all. Both leave the dictionary and its records untouched.
  EXPECT_FALSE(Load(R"({"vehicles": [{"id": null}]})"));
  EXPECT_FALSE(Load("not json"));
  EXPECT_EQ(log.Count("Cant finish load dictionaries msg = ", eng::LogType::Error), 2);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(db().dataHolder(), first);
  EXPECT_TRUE(db().initialized());
  EXPECT_EQ(db().GetVehicleById(7), car);

  ASSERT_TRUE(Load(R"({"vehicles": [{"id": 7, "name": "new"}]})"));
  EXPECT_EQ(db().GetVehicleById(7)->name, "new");
  // The record belongs to the dictionary that was just replaced. That dictionary must stay alive
  // after the swap, or this read would go through a dangling pointer.
  EXPECT_EQ(car->name, "third") << "records handed out before stay valid";
}

// 1e39 is finite as a double but above the largest float, about 3.4e38, so the check has to hold
// for the float that is stored. The quoted forms show that a number written as text is held to the
// same rule.
TEST_F(ContentTest, ANumberThatIsNotFiniteRefusesTheDocumentByItsPath) {
  ASSERT_TRUE(Load(kSmall));
  const JSONDataHolder* first = db().dataHolder();
  const char* texts[] = {
      R"({"commonSettings": {"commonRideDurationSeconds": 1e39}})",
      R"({"commonSettings": {"commonRideDurationSeconds": "Infinity"}})",
      R"({"commonSettings": {"commonRideDurationSeconds": "NaN"}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    eng::LogCapture log;
    EXPECT_FALSE(Load(text));
    // One error per text, naming the place in the document, so a bad value can be found without
    // searching the whole dictionary.
    EXPECT_EQ(log.Count("$.commonSettings.commonRideDurationSeconds: expected a finite number", eng::LogType::Error), 1);
    EXPECT_EQ(db().dataHolder(), first) << "the old dictionary stays in force";
  }
}

TEST_F(ContentTest, BestDriftPointsAreOnlyRaised) {
  EXPECT_EQ(db().GetBestLocalDPForTrack(3), 0);
  // An unset track reads as 0, and a save needs a strictly greater value. Neither 0 nor -5 passes,
  // so no key is created.
  db().TrySaveBestDPForTrack(3, 0);
  db().TrySaveBestDPForTrack(3, -5);
  EXPECT_FALSE(TryCatchPrefs::HasKey("best_local_drift_point_for_tack_id_3")) << "no points, no write";
  db().TrySaveBestDPForTrack(3, 500);
  db().TrySaveBestDPForTrack(3, 500);
  EXPECT_EQ(db().GetBestLocalDPForTrack(3), 500);
  // 499 is below the stored 500 and is dropped, while 501 replaces it.
  db().TrySaveBestDPForTrack(3, 499);
  EXPECT_EQ(db().GetBestLocalDPForTrack(3), 500);
  db().TrySaveBestDPForTrack(3, 501);
  EXPECT_EQ(TryCatchPrefs::GetInt("best_local_drift_point_for_tack_id_3"), 501);
  // Unlike the Try variant, the setter can lower the value, so callers that report a ride's result
  // should not use it.
  db().SetBestLocalDPForTrack(3, 10);
  EXPECT_EQ(db().GetBestLocalDPForTrack(3), 10) << "the setter stores whatever it is given";
  EXPECT_EQ(db().GetBestLocalDPForTrack(13), 0) << "keys are per track";
}

TEST_F(ContentTest, RideSelectionDefaultsToTheFirstEnabledRecordsWithoutStoringThem) {
  RideSelection selection(db());
  // The -1 must not be remembered: the same object answers 5 as soon as a dictionary is loaded.
  EXPECT_EQ(selection.lastSelectedCarId(), -1) << "no dictionary yet: nothing to default to";
  ASSERT_TRUE(Load(kSmall));
  EXPECT_EQ(selection.lastSelectedCarId(), 5);
  EXPECT_EQ(selection.lastSelectedTrackId(), 2) << "track 1 is disabled";
  EXPECT_EQ(selection.lastSelectedRideMode(), RideMode::TIME_ATTACK);
  // Reading a default writes nothing, so a player who has not chosen yet follows the first enabled
  // record of whichever dictionary is loaded.
  EXPECT_FALSE(TryCatchPrefs::HasKey("lastSelectedCarId"));
  EXPECT_FALSE(TryCatchPrefs::HasKey("lastSelectedTrackId"));

  std::vector<int> changes;
  selection.onLastSelectedCarIdChanged.Add(eng::HandlerKey::Of("c"), [&](int id) { changes.push_back(id); });
  // Car 5 is already current by default, so setting it neither raises the event nor writes a key.
  // Car 7 differs and does both.
  selection.SetLastSelectedCarId(5);
  EXPECT_TRUE(changes.empty()) << "the current car is ignored";
  EXPECT_FALSE(TryCatchPrefs::HasKey("lastSelectedCarId"));
  selection.SetLastSelectedCarId(7);
  EXPECT_EQ(changes, (std::vector<int>{7}));
  EXPECT_EQ(TryCatchPrefs::GetInt("lastSelectedCarId"), 7);
  // Track 2 is also the current default, yet it is written, so the track setter has no such check
  // for an unchanged value.
  selection.SetLastSelectedTrackId(2);
  EXPECT_EQ(TryCatchPrefs::GetInt("lastSelectedTrackId"), 2) << "the track is always stored";
  selection.SetLastSelectedRideMode(RideMode::GRIND);
  // The mode is stored by its number, so renumbering the enum would change the meaning of stored
  // choices.
  EXPECT_EQ(TryCatchPrefs::GetInt("lastSelectedRideMode"), 10);

  // A second object has nothing cached and takes its values from the preferences, as after a
  // restart.
  RideSelection nextRun(db());
  EXPECT_EQ(nextRun.lastSelectedCarId(), 7);
  EXPECT_EQ(nextRun.lastSelectedRideMode(), RideMode::GRIND);
  RideSelection fresh(db());
  // This object has not read its car yet, and its empty cache is marked by -1. The new value
  // therefore looks unchanged and the stored 7 survives.
  fresh.SetLastSelectedCarId(-1);
  EXPECT_EQ(TryCatchPrefs::GetInt("lastSelectedCarId"), 7) << "-1 while nothing is cached is ignored";
}

}  // namespace
}  // namespace game
