#pragma once
// `DecalsCacheController`: the device's two ring caches of decal designs, one for the player's own
// cars ("PlayerCarsDecalsCacheKey", 200 entries) and one for the cars of other players
// ("UsersCarsDecalsCacheKey", 100 entries), each entry naming a user, a car and the decal version
// the server gave the design, with the design as its decal JSON text. A (user, car) pair has at most
// one entry per ring: a known pair is updated where it stands, a new pair takes the next ring
// position and, once the ring is full, overwrites the oldest pair written. Entries are never
// removed. The rings live in memory between Initialize and SaveDecalsCache, which stores them
// through TryCatchPrefs (a failed store is logged there; the memory state stays).
//
// A lookup whose entry has an empty or unreadable text misses, as if there were no entry.
// HasCachedVersionForPlayerCar compares the entry's user id as well as its car and version.
//
// Main thread only. Plain object; made anew for the player at every successful login.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/decals_data.h"

namespace game {

class DecalsCacheController {
 public:
  static constexpr std::string_view PlayerDecalsCacheKey = "PlayerCarsDecalsCacheKey";
  static constexpr std::string_view UsersDecalsCacheKey = "UsersCarsDecalsCacheKey";
  static constexpr int PlayerDecalsCacheSize = 200;
  static constexpr int UsersDecalsCacheSize = 100;

  /// One ring entry (the stored record).
  struct DecalsDataCache {
    std::int64_t userId = 0;  ///< the car's owner, server user id
    int carId = 0;            ///< car dictionary id
    int decalsVersion = 0;    ///< decal version given by the server
    std::string decalsDataSrialized;  ///< the design as decal JSON text

    DecalsDataCache() = default;
    DecalsDataCache(std::int64_t userId, int carId, int decalsVersion, std::string text)
        : userId(userId), carId(carId), decalsVersion(decalsVersion), decalsDataSrialized(std::move(text)) {}

    /// The stored text read back; none when it is empty, null or unreadable.
    std::shared_ptr<DecalsData> GetDecalsData() const;
    /// Replaces the text by the design's JSON text, written without rounding.
    void SetDecalsData(const DecalsData& decals);

    template <class V>
    static void Fields(V& v) {
      v("userId", &DecalsDataCache::userId);
      v("carId", &DecalsDataCache::carId);
      v("decalsVersion", &DecalsDataCache::decalsVersion);
      v("decalsDataSrialized", &DecalsDataCache::decalsDataSrialized);
    }
  };

  /// One ring (the stored record).
  struct DecalsDataHolder {
    int cacheSize = 100;      ///< ring positions; set to the fixed size at every load
    int lastSavedIndex = -1;  ///< position of the newest entry; -1: none written yet
    std::vector<DecalsDataCache> cache;

    /// The design of the first entry matching all three; none when there is none or its text is
    /// empty or unreadable.
    std::shared_ptr<DecalsData> TryGetDecalsData(std::int64_t userId, int carId, int decalsVersion) const;
    /// Updates the pair's entry in place (new version, text written without rounding) or, for a new
    /// pair, AddNewItem.
    void SetDecalsData(std::int64_t userId, int carId, int decalsVersion, DecalsData& decals);
    /// Writes a new entry at the next ring position (Serialize: rounds the caller's layers in place).
    void AddNewItem(std::int64_t userId, int carId, int decalsVersion, DecalsData& decals);
    /// Some entry of that user and car has that version.
    bool HasVersion(std::int64_t userId, int carId, int decalsVersion) const;

    template <class V>
    static void Fields(V& v) {
      v("cacheSize", &DecalsDataHolder::cacheSize);
      v("lastSavedIndex", &DecalsDataHolder::lastSavedIndex);
      v("cache", &DecalsDataHolder::cache);
    }
  };

  /// Stores the player's id and loads both rings (new ones when absent or unreadable).
  void Initialize(std::int64_t playerUserId);
  /// The cached design of that user's car at that version: the player's ring for the player's id,
  /// the other players' ring otherwise. Null when it misses.
  std::shared_ptr<DecalsData> TryGetDecalsData(std::int64_t userId, int carId, int decalsVersion) const;
  /// Writes into the ring of that user (in memory only).
  void SetDecalsData(std::int64_t userId, int carId, int decalsVersion, DecalsData& decals);
  /// The player's ring has that car of the player at that version.
  bool HasCachedVersionForPlayerCar(std::int64_t userId, int carId, int decalsVersion) const;
  /// Stores the player's ring and, unless `onlyPlayers`, the other players' ring.
  void SaveDecalsCache(bool onlyPlayers = false) const;
  bool IsPlayerId(std::int64_t userId) const { return userId == playerUserId_; }
  void SetPlayerUserId(std::int64_t userId) { playerUserId_ = userId; }

  std::int64_t playerUserId() const { return playerUserId_; }
  const DecalsDataHolder& playerDecals() const { return playerDecals_; }
  const DecalsDataHolder& usersDecals() const { return usersDecals_; }

 private:
  DecalsDataHolder& HolderOf(std::int64_t userId) { return IsPlayerId(userId) ? playerDecals_ : usersDecals_; }
  const DecalsDataHolder& HolderOf(std::int64_t userId) const {
    return IsPlayerId(userId) ? playerDecals_ : usersDecals_;
  }

  std::int64_t playerUserId_ = 0;
  DecalsDataHolder playerDecals_;
  DecalsDataHolder usersDecals_;
};

}  // namespace game
