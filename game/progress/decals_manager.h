#pragma once
// `DecalsManager`, the part the cars controller uses: the decals of each (user, car) pair as last
// received, with their version. Kept in memory for the run (the device caches on disk come with the
// decal editor). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "game/progress/decals_data.h"

namespace game {

class DecalsManager {
 public:
  struct CachedDecals {
    int decalVersion = 0;
    std::shared_ptr<DecalsData> decals;
  };

  /// Caches the decals of that user's car under that version (replacing what was cached for the car).
  void SaveDecalsDataForCarLocal(std::int64_t userId, int carDictId, int decalVersion,
                                 std::shared_ptr<DecalsData> decals);
  /// The cached decals of that user's car; none when nothing is cached.
  const CachedDecals* GetDecalsDataForCarLocal(std::int64_t userId, int carDictId) const;

 private:
  std::map<std::pair<std::int64_t, int>, CachedDecals> cache_;
};

}  // namespace game
