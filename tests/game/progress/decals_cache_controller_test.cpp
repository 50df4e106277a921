// The device's two ring caches of decal designs: first run, ring wrap, update in place, version and
// user mismatches, stored holders with odd indexes and sizes, reload from the preferences, and
// entries whose text cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/data/preference_store.h"
#include "game/core/try_catch_prefs.h"
#include "game/progress/decals_cache_controller.h"
#include "tests/support/unique_temp_dir.h"

namespace game {
namespace {

using Cache = DecalsCacheController;

class DecalsCacheTest : public ::testing::Test {
 protected:
  DecalsCacheTest() {
    dir = kvtest::UniqueTempDir("kv-decals-cache-");
    prefs = std::move(eng::PreferenceStore::Open((dir / "prefs.db").string())).value();
    TryCatchPrefs::SetStore(prefs.get());
  }
  ~DecalsCacheTest() override {
    TryCatchPrefs::SetStore(nullptr);
    std::filesystem::remove_all(dir);
  }
  /// A design of one layer whose item id tells it apart.
  static DecalsData Design(int itemId, float x = 0.0f) {
    DecalsData d;
    auto layer = std::make_shared<DecalData>();
    layer->customizationItemId = itemId;
    layer->decalPosition = {x, 0};
    d.slots->emplace_back().decals->push_back(layer);
    return d;
  }
  static int ItemOf(const std::shared_ptr<DecalsData>& d) {
    return d ? d->slots->at(0).layers().at(0)->customizationItemId : -99;
  }

  std::filesystem::path dir;
  std::unique_ptr<eng::PreferenceStore> prefs;
};

TEST_F(DecalsCacheTest, FirstRunWrapsTheRingAndUpdatesAKnownCarInPlace) {
  Cache cache;
  cache.Initialize(7);
  EXPECT_EQ(cache.playerDecals().cacheSize, 200);
  EXPECT_EQ(cache.usersDecals().cacheSize, 100);
  DecalsData first = Design(1);
  cache.SetDecalsData(7, 1, 3, first);
  EXPECT_EQ(cache.playerDecals().lastSavedIndex, 0);
  EXPECT_EQ(cache.playerDecals().cache.size(), 1u);
  EXPECT_EQ(ItemOf(cache.TryGetDecalsData(7, 1, 3)), 1);
  EXPECT_EQ(cache.TryGetDecalsData(7, 1, 2), nullptr);  // an older version misses
  EXPECT_EQ(cache.TryGetDecalsData(8, 1, 3), nullptr);  // another user looks in the other ring

  // A new version of the same car: in place, the ring position unchanged, written without rounding.
  DecalsData again = Design(11, 0.0625f);
  cache.SetDecalsData(7, 1, 4, again);
  EXPECT_EQ(cache.playerDecals().lastSavedIndex, 0);
  EXPECT_EQ(cache.playerDecals().cache[0].decalsVersion, 4);
  EXPECT_EQ(again.slots->at(0).layers()[0]->decalPosition.x, 0.0625f);
  EXPECT_EQ(cache.TryGetDecalsData(7, 1, 4)->slots->at(0).layers()[0]->decalPosition.x, 0.0625f);

  // 200 more distinct cars: the 201st distinct car overwrites position 0.
  for (int car = 2; car <= 201; ++car) {
    DecalsData d = Design(car, 0.0625f);
    cache.SetDecalsData(7, car, 1, d);
    if (car == 2) {
      EXPECT_EQ(d.slots->at(0).layers()[0]->decalPosition.x, 0.062f);  // a new entry rounds
    }
  }
  EXPECT_EQ(cache.playerDecals().cache.size(), 200u);
  EXPECT_EQ(cache.playerDecals().lastSavedIndex, 0);
  EXPECT_EQ(cache.TryGetDecalsData(7, 1, 4), nullptr);
  EXPECT_EQ(ItemOf(cache.TryGetDecalsData(7, 201, 1)), 201);
  EXPECT_EQ(ItemOf(cache.TryGetDecalsData(7, 2, 1)), 2);
}

TEST_F(DecalsCacheTest, OtherPlayersGoToTheirOwnRingAndCountAsMissingForThePlayer) {
  Cache cache;
  cache.Initialize(7);
  DecalsData d = Design(5);
  cache.SetDecalsData(99, 2, 1, d);
  EXPECT_TRUE(cache.playerDecals().cache.empty());
  EXPECT_EQ(cache.usersDecals().cache.size(), 1u);
  EXPECT_EQ(ItemOf(cache.TryGetDecalsData(99, 2, 1)), 5);
  EXPECT_FALSE(cache.HasCachedVersionForPlayerCar(99, 2, 1));
  cache.SetDecalsData(7, 2, 1, d);
  EXPECT_TRUE(cache.HasCachedVersionForPlayerCar(7, 2, 1));
  EXPECT_FALSE(cache.HasCachedVersionForPlayerCar(7, 2, 2));
  // A player ring entry of an earlier account on this device (another user id) is not the
  // player's: the player's own car counts as missing.
  Cache next;
  cache.SaveDecalsCache();
  next.Initialize(8);
  EXPECT_FALSE(next.HasCachedVersionForPlayerCar(8, 2, 1));
  EXPECT_EQ(next.TryGetDecalsData(8, 2, 1), nullptr);
}

TEST_F(DecalsCacheTest, ReloadsWhatWasSavedAndFixesStoredSizesAndIndexes) {
  {
    Cache cache;
    cache.Initialize(7);
    DecalsData d = Design(3);
    cache.SetDecalsData(7, 3, 9, d);
    cache.SetDecalsData(50, 3, 2, d);
    cache.SaveDecalsCache(true);  // only the player's ring
  }
  Cache reloaded;
  reloaded.Initialize(7);
  EXPECT_EQ(ItemOf(reloaded.TryGetDecalsData(7, 3, 9)), 3);
  EXPECT_EQ(reloaded.TryGetDecalsData(50, 3, 2), nullptr);
  EXPECT_NE(prefs->GetString(std::string(Cache::PlayerDecalsCacheKey)).find("\"decalsDataSrialized\""),
            std::string::npos);

  // A stored holder whose index runs ahead of its list and whose size is not the fixed one.
  Cache::DecalsDataHolder odd;
  odd.cacheSize = 5;
  odd.lastSavedIndex = 7;
  odd.cache.resize(3);
  TryCatchPrefs::SaveObject(Cache::PlayerDecalsCacheKey, odd);
  Cache cache;
  cache.Initialize(7);
  EXPECT_EQ(cache.playerDecals().cacheSize, 200);
  DecalsData d = Design(4);
  cache.SetDecalsData(7, 4, 1, d);
  EXPECT_EQ(cache.playerDecals().lastSavedIndex, 8);
  ASSERT_EQ(cache.playerDecals().cache.size(), 9u);
  EXPECT_EQ(cache.playerDecals().cache[5].carId, 0);  // empty entries fill positions 3 to 7

  // Indexes a store should never hold: below -1 starts at 0, the largest int wraps to 0.
  for (int stored : {-40, 2147483647}) {
    odd.lastSavedIndex = stored;
    odd.cache.clear();
    TryCatchPrefs::SaveObject(Cache::UsersDecalsCacheKey, odd);
    Cache c;
    c.Initialize(7);
    c.SetDecalsData(60, 1, 1, d);
    EXPECT_EQ(c.usersDecals().lastSavedIndex, 0) << stored;
    EXPECT_EQ(c.usersDecals().cache.size(), 1u);
  }
  // An unreadable stored holder gives a new one.
  prefs->SetString(std::string(Cache::UsersDecalsCacheKey), "{\"cache\":[");
  Cache broken;
  broken.Initialize(7);
  EXPECT_EQ(broken.usersDecals().lastSavedIndex, -1);
  EXPECT_TRUE(broken.usersDecals().cache.empty());
}

TEST_F(DecalsCacheTest, AnEntryWhoseTextIsEmptyOrUnreadableIsAMiss) {
  Cache::DecalsDataHolder holder;
  holder.cache = {Cache::DecalsDataCache(7, 1, 1, ""), Cache::DecalsDataCache(7, 2, 1, "null"),
                  Cache::DecalsDataCache(7, 3, 1, "{\"s\":[{\"d\":[{\"z\":"), Cache::DecalsDataCache(7, 4, 1, "{}")};
  holder.lastSavedIndex = 3;
  TryCatchPrefs::SaveObject(Cache::PlayerDecalsCacheKey, holder);
  Cache cache;
  cache.Initialize(7);
  for (int car : {1, 2, 3}) EXPECT_EQ(cache.TryGetDecalsData(7, car, 1), nullptr) << car;
  auto empty = cache.TryGetDecalsData(7, 4, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->slotCount(), 0u);
}

}  // namespace
}  // namespace game
