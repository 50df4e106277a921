#include "game/progress/decals_manager.h"

namespace game {

void DecalsManager::SaveDecalsDataForCarLocal(std::int64_t userId, int carDictId, int decalVersion,
                                              std::shared_ptr<DecalsData> decals) {
  cache_[{userId, carDictId}] = CachedDecals{decalVersion, std::move(decals)};
}

const DecalsManager::CachedDecals* DecalsManager::GetDecalsDataForCarLocal(std::int64_t userId, int carDictId) const {
  const auto it = cache_.find({userId, carDictId});
  return it == cache_.end() ? nullptr : &it->second;
}

}  // namespace game
