/*
 * Keeps decal designs as text in two rings and turns them back into objects on lookup. The
 * controller picks the ring by comparing the user id with the player's, and the ring then searches
 * its entries from the front. Initialize has to come first, since it replaces both rings with the
 * stored ones, and changes last beyond the session only after SaveDecalsCache.
 */
#include "game/progress/decals_cache_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/extensions_common.h"
#include "game/core/try_catch_prefs.h"

namespace game {

std::shared_ptr<DecalsData> DecalsCacheController::DecalsDataCache::GetDecalsData() const {
  // Two tests are needed: the read can fail, or succeed with nothing for blank or null text. Each
  // call parses anew, so changing the returned design does not change the cache.
  auto read = DecalsData::Deserialize(decalsDataSrialized);
  if (!read || !read->has_value()) return nullptr;
  return std::make_shared<DecalsData>(std::move(**read));
}

void DecalsCacheController::DecalsDataCache::SetDecalsData(const DecalsData& decals) {
  decalsDataSrialized = decals.SerializeWithoutRounding();
}

std::shared_ptr<DecalsData> DecalsCacheController::DecalsDataHolder::TryGetDecalsData(std::int64_t userId, int carId,
                                                                                      int decalsVersion) const {
  for (const DecalsDataCache& entry : cache)
    if (entry.userId == userId && entry.carId == carId && entry.decalsVersion == decalsVersion)
      return entry.GetDecalsData();
  return nullptr;
}

// Compares the keys only and does not parse the text, so it can be true where TryGetDecalsData
// returns null.
bool DecalsCacheController::DecalsDataHolder::HasVersion(std::int64_t userId, int carId, int decalsVersion) const {
  return std::any_of(cache.begin(), cache.end(), [&](const DecalsDataCache& e) {
    return e.userId == userId && e.carId == carId && e.decalsVersion == decalsVersion;
  });
}

void DecalsCacheController::DecalsDataHolder::SetDecalsData(std::int64_t userId, int carId, int decalsVersion,
                                                            DecalsData& decals) {
  for (DecalsDataCache& entry : cache) {
    // The version is left out of the comparison, so a new version replaces the old one.
    // lastSavedIndex stays put: an update does not make the entry newer in the ring's order.
    if (entry.userId != userId || entry.carId != carId) continue;
    entry.decalsVersion = decalsVersion;
    entry.SetDecalsData(decals);
    return;
  }
  AddNewItem(userId, carId, decalsVersion, decals);
}

void DecalsCacheController::DecalsDataHolder::AddNewItem(std::int64_t userId, int carId, int decalsVersion,
                                                         DecalsData& decals) {
  // A stored index below -1 counts as -1 (nothing written); 64-bit so a stored maximum cannot overflow.
  const std::int64_t next = std::int64_t(std::max(lastSavedIndex, -1)) + 1;
  // With 200 positions, 41 is followed by 42, and 199 gives 200, which is out of range and wraps
  // to 0. The list is then grown with blank entries if it is too short for that position.
  lastSavedIndex = next < std::int64_t(cacheSize) ? int(next) : 0;
  while (std::size_t(lastSavedIndex) >= cache.size()) cache.emplace_back();
  cache[std::size_t(lastSavedIndex)] = DecalsDataCache(userId, carId, decalsVersion, decals.Serialize());
  eng::Log::Info(ExtensionsCommon::TryFormat("AddNewItem userId={0} carId={1} decalsVersion={2} lastSavedIndex={3}",
                                             userId, carId, decalsVersion, lastSavedIndex));
}

void DecalsCacheController::Initialize(std::int64_t playerUserId) {
  playerUserId_ = playerUserId;
  playerDecals_ = TryCatchPrefs::LoadObjectOrCreateDefault<DecalsDataHolder>(PlayerDecalsCacheKey);
  // Set after the load because cacheSize is itself a stored field and the loaded value would
  // otherwise decide where the ring wraps.
  playerDecals_.cacheSize = PlayerDecalsCacheSize;
  usersDecals_ = TryCatchPrefs::LoadObjectOrCreateDefault<DecalsDataHolder>(UsersDecalsCacheKey);
  usersDecals_.cacheSize = UsersDecalsCacheSize;
}

std::shared_ptr<DecalsData> DecalsCacheController::TryGetDecalsData(std::int64_t userId, int carId,
                                                                    int decalsVersion) const {
  return HolderOf(userId).TryGetDecalsData(userId, carId, decalsVersion);
}

void DecalsCacheController::SetDecalsData(std::int64_t userId, int carId, int decalsVersion, DecalsData& decals) {
  // The ring is chosen by the player id at the time of the call; entries written earlier do not
  // move when that id changes.
  HolderOf(userId).SetDecalsData(userId, carId, decalsVersion, decals);
}

bool DecalsCacheController::HasCachedVersionForPlayerCar(std::int64_t userId, int carId, int decalsVersion) const {
  return IsPlayerId(userId) && playerDecals_.HasVersion(userId, carId, decalsVersion);
}

void DecalsCacheController::SaveDecalsCache(bool onlyPlayers) const {
  TryCatchPrefs::SaveObject(PlayerDecalsCacheKey, playerDecals_);
  // When skipped, changes to the other players' ring stay in memory until a full save.
  if (!onlyPlayers) TryCatchPrefs::SaveObject(UsersDecalsCacheKey, usersDecals_);
}

}  // namespace game
