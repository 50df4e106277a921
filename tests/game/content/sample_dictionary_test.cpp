// The shipped sample dictionary: it reads under the dictionary rules and every reference in it
// points at something that exists (records of the dictionary, the shipped vehicle tuning records,
// the built-in track), so the later subsystems can run on it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content_test_support.h"
#include "engine/core/log.h"
#include "engine/data/files.h"
#include "game/core/locale_table.h"
#include "game/physics/settings/vehicle_settings.h"

namespace game {
namespace {

// Loads the sample dictionary afresh for each test and follows the ids in its records to the
// records they name. SetUp parses the text and leaves h on the loaded data, so the tests walk the
// raw lists through h and resolve ids through db(). A failed load is fatal inside SetUp, which
// makes gtest skip the test body, so no test runs on a null h. The last test differs: it gathers
// text keys from the records and looks them up in a table parsed from the English locale file.
class SampleDictionary : public test::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    // The capture has to exist before Load so that it sees what Load logs. It ends with SetUp, so
    // errors a test body provokes later are not counted here.
    eng::LogCapture log;
    ASSERT_TRUE(Load(SampleText()));
    EXPECT_EQ(log.Count("", eng::LogType::Error), 0) << "the sample parses and completes without errors";
    h = db().dataHolder();
  }
  const JSONDataHolder* h = nullptr;
};

TEST_F(SampleDictionary, CarsPointAtShippedTuningRecordsAndTheirOwnDictionaryEntries) {
  eng::Files::SetDataPath(KV_SOURCE_DIR "/assets");
  std::vector<const VehicleMeta*> cars = db().GetAllVehicles();
  ASSERT_GE(cars.size(), 5u);
  // A set, so cars that share a tuning record count once: five cars on two records give a size of
  // 2, the least the check after the loop accepts.
  std::set<std::string> tunings;
  for (const VehicleMeta* car : cars) {
    SCOPED_TRACE(car->name);
    EXPECT_TRUE(BaseSettings::LoadSettings<VehicleSettings>(car->vehicleSettingsName)) << car->vehicleSettingsName;
    tunings.insert(car->vehicleSettingsName);
    EXPECT_TRUE(db().GetCarLevelUpTypeById(car->carLevelUpTypeId));
    EXPECT_TRUE(db().GetCarSettingsLevelUpTypeById(car->carSettingsLevelUpTypeId));
    EXPECT_TRUE(car->GetSummBonusParametersForLevel(3));
    EXPECT_TRUE(db().GetLeagueById(car->minLeagueId));
    ASSERT_TRUE(car->customizationData);
    const VehicleCustomizationData& look = *car->customizationData;
    // Each id is paired with the type its item must have, so an id that exists but names the wrong
    // sort of part, such as a smoke colour used as a rim, fails too. Front and rear ids are
    // separate entries because they may differ.
    const std::pair<int, CustomizationType> parts[] = {
        {look.frontWheelRimId, CustomizationType::WHEEL},        {look.rearWheelRimId, CustomizationType::WHEEL},
        {look.bodyColorId, CustomizationType::BODY_COLOR},       {look.smokeColorId, CustomizationType::SMOKE},
        {look.frontWheelColorId, CustomizationType::WHEEL_COLOR}, {look.rearWheelColorId, CustomizationType::WHEEL_COLOR}};
    for (auto [id, type] : parts) {
      const CustomizationItem* item = db().GetCustomizationItemById(id);
      // Fatal because the next line dereferences item. It ends the whole test, so the cars after
      // this one go unchecked until the id is mended.
      ASSERT_TRUE(item) << id;
      EXPECT_EQ(item->type, type) << id;
    }
  }
  EXPECT_GE(tunings.size(), 2u) << "cars of both characters";
  EXPECT_FALSE(db().GetVehicleById(34)->isDecalsEnabled());
  for (const CardMeta& card : h->cards) EXPECT_TRUE(db().GetVehicleById(card.carId)) << card.id;
}

TEST_F(SampleDictionary, TracksLeaguesAndMissionsReferToEachOther) {
  std::set<RideMode> modes;
  bool builtIn = false;
  for (const TrackMeta& t : h->tracks) {
    modes.insert(t.rideMode);
    // Once true, builtIn stays true, so one track with this scene is enough wherever it stands in
    // the list.
    builtIn = builtIn || t.sceneName == "track_port";
    EXPECT_FALSE(t.sceneName.empty());
    EXPECT_FALSE(t.configPrefabName.empty());
  }
  EXPECT_TRUE(builtIn);
  // The modes were collected from all tracks above; each mode listed here needs at least one
  // track, and a mode outside the list is not an error.
  for (RideMode m : {RideMode::TIME_ATTACK, RideMode::DRIFT, RideMode::DRIFT_KING, RideMode::MULTIPLAYER_DRIFT_KING,
                     RideMode::TUTORIAL, RideMode::CAR_MISSION, RideMode::MULTIPLAYER_FREEROAM, RideMode::GRIND})
    EXPECT_TRUE(modes.count(m)) << eng::EnumToString(m);
  ASSERT_GE(h->leagues.size(), 3u);
  for (const LeagueMeta& l : h->leagues) {
    // Without this check a league with no tracks would pass, since the loop below would have
    // nothing to test.
    ASSERT_FALSE(l.tracks.empty()) << l.id;
    for (int id : l.tracks) {
      ASSERT_TRUE(db().GetTrackById(id)) << id;
      EXPECT_EQ(db().GetTrackById(id)->rideMode, RideMode::MULTIPLAYER_DRIFT_KING);
    }
    EXPECT_TRUE(db().GetSeasonLeagueReward(1, l.id)) << l.id;
  }
  ASSERT_FALSE(h->carMissions.empty());
  for (const CarMissionsListMeta& list : h->carMissions) {
    EXPECT_TRUE(db().GetVehicleById(list.carId));
    for (const CarMissionMeta& m : list.missions) {
      ASSERT_TRUE(db().GetTrackById(m.trackId)) << m.id;
      EXPECT_EQ(db().GetTrackById(m.trackId)->rideMode, RideMode::CAR_MISSION);
      // The car is reachable both from the mission and from the list that holds it, and the two
      // must agree.
      EXPECT_EQ(m.carId(), list.carId);
      EXPECT_FALSE(m.tasks.empty());
    }
  }
}

TEST_F(SampleDictionary, EconomyRecordsReferToExistingChestsCarsAndOffers) {
  EXPECT_EQ(db().chestsDBHelper()->FreeSlotTypeId(), 1);
  EXPECT_EQ(db().chestsDBHelper()->ComboSlotTypeId(), 2);
  EXPECT_EQ(db().chestsDBHelper()->CenterSlotTypeId(), 3);
  // Types are compared as integers, so the range 1 to 7 must follow the enum's values. Several
  // chests may share a type; a type without a chest fails and is named in the message.
  for (int type = 1; type <= 7; ++type) {
    bool found = false;
    for (const ChestTypeMeta& c : h->chestTypes) found = found || int(c.type) == type;
    EXPECT_TRUE(found) << "chest type " << type;
  }
  for (const SeasonMeta& s : h->seasons)
    for (const SeasonRewardForLeague& r : s.rewards) EXPECT_TRUE(db().GetChestTypeById(r.chestDictId));
  for (const ShopItem& item : h->shopItems)
    if (item.type == PurchaseType::CHEST) {
      EXPECT_TRUE(db().GetChestTypeById(item.purchasedChestId));
    }
  for (const SpecialOfferMeta& o : h->specialOffers) {
    // Zero means the offer names no chest, so only a nonzero id is looked up. The car id below
    // follows the same rule.
    if (o.chestTypeId) {
      EXPECT_TRUE(db().GetChestTypeById(o.chestTypeId));
    }
    if (o.carTypeId) {
      EXPECT_TRUE(db().GetVehicleById(o.carTypeId));
    }
  }
  for (const IAPProductMeta& p : h->iapsProducts)
    if (p.iapType == InappType::SpecialOffer) {
      EXPECT_TRUE(db().GetSpecialOfferById(p.purchasedSpecialOfferDictId));
    }
  for (const OnTrackPickupMeta& p : h->onTrackPickups) EXPECT_NE(p.GetInRideInfo(), "");
  EXPECT_EQ(h->dailyBonuses.size(), 7u);
  EXPECT_TRUE(db().GetVehicleById(db().GetDailyBonusByDayNum(6).carDictId));
  EXPECT_EQ(db().GetDecalGroups().size(), 2u);
  EXPECT_EQ(h->decals->GetMaxDecalsLayersCount(), 25);
  // The loop takes addresses to avoid copying the holders. The check is fatal because both are
  // dereferenced just after it.
  for (const auto* raw : {&h->subscriptionInfoPanelData->leftRaw, &h->subscriptionInfoPanelData->centerRaw})
    ASSERT_TRUE(*raw);
  // The whole string is compared, which fixes the order of the lines and the single line break
  // between them, with none at the end. The centre column must give no text at all, which is not
  // the same as an empty string.
  EXPECT_EQ(*h->subscriptionInfoPanelData->leftRaw->GetComposedBodyText(db()), "CLUB CARS\nCORVANE Z\nBRAKK HAULER");
  EXPECT_FALSE(h->subscriptionInfoPanelData->centerRaw->GetComposedBodyText(db()));
  EXPECT_TRUE(db().GetVehicleById(h->subscriptionInfoPanelData->carId));
}

TEST_F(SampleDictionary, BattlePassAndQuestsUnrollAndPayExistingThings) {
  // The unrolled tables are read only after this call. The cumulative table is one entry longer
  // than the list of levels, 11 against 10.
  h->battlePass->initialize();
  EXPECT_EQ(h->battlePass->unrolledLevels.size(), 10u);
  EXPECT_EQ(h->battlePass->cumulativeBPVipRewardPerLevel.size(), 11u);
  for (const auto& level : h->battlePass->levels) {
    ASSERT_TRUE(level);
    EXPECT_EQ(level->substeps.size(), std::size_t(BattlePassDictEntity::SubstepsPerLevel));
    for (const auto& step : level->substeps) {
      ASSERT_TRUE(step.common);
      // The common prize is required and the VIP one optional, so a missing VIP prize becomes a
      // null pointer that the checks inside skip. The assertion before the loop keeps the first
      // dereference valid.
      for (const auto* prize : {&*step.common, step.vipOnly ? &*step.vipOnly : nullptr}) {
        // What dictId refers to depends on the prize type: a chest record here, a vehicle record
        // below. Prizes of other types are not looked up.
        if (prize && prize->type == PrizeType::Chest) {
          EXPECT_TRUE(db().GetChestTypeById(prize->dictId));
        }
        if (prize && prize->type == PrizeType::Car) {
          EXPECT_TRUE(db().GetVehicleById(prize->dictId));
        }
      }
    }
  }
  ASSERT_GE(h->quests.size(), 5u);
  bool daily = false;
  for (const QuestDictEntity& q : h->quests) {
    daily = daily || q.type == QuestType::Daily;
    EXPECT_FALSE(q.displayName.empty());
    EXPECT_FALSE(q.steps.empty());
  }
  EXPECT_TRUE(daily);
  EXPECT_EQ(h->androidLeaderboards.size(), 2u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the address begins with the scheme.
  EXPECT_EQ(db().GetCommonSettings()->imagesBaseURL.rfind("https://", 0), 0u);
}

TEST_F(SampleDictionary, EveryLocalisationKeyItNamesHasAnEnglishText) {
  // Binary mode keeps the line endings as they are in the file. If the file cannot be opened the
  // text stays empty, and the lookups at the end report the missing keys.
  std::ifstream in(KV_SOURCE_DIR "/assets/Locales/locales - english.csv", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::map<std::string, std::string> table;
  eng::LogCapture log;
  LocaleTable::Parse(text.str(), table);
  EXPECT_EQ(log.Count("", eng::LogType::Error), 0);

  std::vector<std::string> keys;
  for (const LeagueMeta& l : h->leagues) {
    keys.push_back(l.name);
    keys.push_back(l.GetLeagueTypeLocaleKey());
  }
  for (const ChestTypeMeta& c : h->chestTypes) keys.push_back(c.name);
  for (const IAPProductMeta& p : h->iapsProducts) keys.push_back(p.name);
  for (const ShopItem& item : h->shopItems) {
    // Only soft money items have their names checked as text keys; the other shop items are left
    // out.
    if (item.type == PurchaseType::SOFT_MONEY) keys.push_back(item.name);
  }
  for (const CarMissionsListMeta& list : h->carMissions) {
    for (const CarMissionMeta& m : list.missions) keys.push_back(m.tasksDescription);
  }
  for (const QuestDictEntity& q : h->quests) keys.push_back(q.displayName);
  const SubscriptionInfoPanelData& club = *h->subscriptionInfoPanelData;
  keys.insert(keys.end(), {club.supportTextKey, club.plusTextKey, club.noteTextAndroidKey});
  for (const auto* column : {&club.leftRaw, &club.centerRaw, &club.rightRaw}) {
    keys.push_back((*column)->headerTextKey);
    keys.push_back((*column)->bodyTextKey);
  }
  // The check is not fatal, so one run lists all the missing keys. count() looks a key up without
  // adding it to the table, as operator[] would.
  for (const std::string& key : keys) EXPECT_TRUE(table.count(key)) << key;
}

}  // namespace
}  // namespace game
