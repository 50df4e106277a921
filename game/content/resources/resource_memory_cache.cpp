/*
 * Keeps resources in one map and lets owners decide how long each entry stays. Add and Get attach
 * owners, and the releases funnel into ReleaseKeys, which detaches them and moves out what nobody
 * holds; only ReleaseAllResources bypasses it. Released resources are handed back to the caller,
 * and nothing here destroys them explicitly.
 */
#include "game/content/resources/resource_memory_cache.h"

#include <algorithm>

#include "game/content/resources/resource_exceptions.h"

namespace game::resources {

bool ResourceReferenceInfo::ContainsOwner(const WeakObject& owner) const {
  // The alive() test comes first so that a reference to a gone object never counts as a match,
  // whatever the comparison would say.
  return std::any_of(Owners.begin(), Owners.end(), [&](const WeakObject& w) { return w.alive() && w == owner; });
}

void ResourceReferenceInfo::RemoveOwner(const WeakObject& owner) {
  auto it = std::find_if(Owners.begin(), Owners.end(), [&](const WeakObject& w) { return w.alive() && w == owner; });
  if (it != Owners.end()) Owners.erase(it);
}

std::vector<std::string> ResourceMemoryCache::GetAllResorceNames() const {
  std::vector<std::string> keys;
  keys.reserve(_assets.size());
  for (const auto& [k, v] : _assets) keys.push_back(k);
  return keys;
}

void ResourceMemoryCache::Add(const WeakObject& owner, const std::string& key, const AnyResource& value) {
  auto it = _assets.find(key);
  if (it == _assets.end()) {
    ResourceReferenceInfo info(value);
    info.AddOwner(owner);
    _assets.emplace(key, std::move(info));
    return;
  }
  // Ownership is a set, not a count: an owner that adds or gets the same key three times is
  // recorded once, and a single release by it gives up its hold.
  if (!it->second.ContainsOwner(owner)) it->second.AddOwner(owner);
}

AnyResource ResourceMemoryCache::Get(const WeakObject& owner, const std::string& key) {
  auto it = _assets.find(key);
  if (it == _assets.end()) throw ResourceMemoryCacheException("Missing resource in cach. Resource name: " + key);
  if (!it->second.ContainsOwner(owner)) it->second.AddOwner(owner);
  return it->second.Resource;
}

EnumeratorPtr ResourceMemoryCache::AddAsync(const WeakObject&, const std::string&, const AnyResource&) {
  throw ResourceSystemNotSupportedException();
}

std::shared_ptr<ICacheGettingOperation<AnyResource>> ResourceMemoryCache::GetAsync(const WeakObject&,
                                                                                   const std::string&) {
  throw ResourceSystemNotSupportedException();
}

std::vector<std::string> ResourceMemoryCache::GetUnusedResourceNames() {
  std::vector<std::string> unused;
  for (auto& [key, info] : _assets) {
    // Entries are pruned but stay in the map, so this scan releases nothing by itself;
    // ReleaseUnusedResources passes the resulting keys on.
    std::erase_if(info.Owners, [](const WeakObject& w) { return !w.alive(); });
    if (info.Owners.empty()) unused.push_back(key);
  }
  return unused;
}

std::vector<std::string> ResourceMemoryCache::GetOwnerResourcesNames(const WeakObject& owner) const {
  std::vector<std::string> keys;
  for (const auto& [key, info] : _assets)
    if (info.ContainsOwner(owner)) keys.push_back(key);
  return keys;
}

ResourceMemoryCache::Released ResourceMemoryCache::ReleaseKeys(const WeakObject& owner,
                                                                const std::vector<std::string>& keys, bool forced) {
  Released released;
  for (const std::string& key : keys) {
    auto it = _assets.find(key);
    // Unknown keys are skipped without an error, and so is a key listed twice, because its first
    // pass may already have erased the entry.
    if (it == _assets.end()) continue;
    ResourceReferenceInfo& info = it->second;
    if (!forced) {
      // Gone owners are dropped along with the releasing one. With owners A (live) and B (gone), a
      // release by A empties the list and the entry leaves; with A and C both live, C remains, so
      // the entry stays and is not reported.
      std::erase_if(info.Owners, [&](const WeakObject& w) { return !w.alive() || w == owner; });
      if (!info.Owners.empty()) continue;
    }
    // The resource must be moved out before the erase, because info refers into the entry that the
    // erase destroys.
    AnyResource resource = std::move(info.Resource);
    _assets.erase(it);
    // An entry holding no resource is still removed, but its key does not appear in the result.
    if (resource) released[key] = std::move(resource);
  }
  return released;
}

ResourceMemoryCache::Released ResourceMemoryCache::ReleaseAllResources() {
  Released released;
  // Unlike ReleaseKeys, this reports each key, even one whose resource is none, and ignores
  // owners.
  for (auto& [key, info] : _assets) released[key] = std::move(info.Resource);
  _assets.clear();
  return released;
}

ResourceMemoryCache::Released ResourceMemoryCache::ReleaseResource(const WeakObject& owner, const std::string& uri) {
  return ReleaseKeys(owner, {uri}, false);
}
ResourceMemoryCache::Released ResourceMemoryCache::ReleaseResources(const WeakObject& owner,
                                                                     const std::vector<std::string>& uris) {
  return ReleaseKeys(owner, uris, false);
}
ResourceMemoryCache::Released ResourceMemoryCache::ForceReleaseResource(const std::string& uri) {
  // The empty owner is only a placeholder, since a forced release never reads it.
  return ReleaseKeys({}, {uri}, true);
}
ResourceMemoryCache::Released ResourceMemoryCache::ForceReleaseResources(const std::vector<std::string>& uris) {
  return ReleaseKeys({}, uris, true);
}
ResourceMemoryCache::Released ResourceMemoryCache::ReleaseAllOwnerResources(const WeakObject& owner) {
  return ReleaseKeys(owner, GetOwnerResourcesNames(owner), false);
}
ResourceMemoryCache::Released ResourceMemoryCache::ReleaseUnusedResources() {
  // The scan has already emptied the owner list of each key it returns, so the non-forced check
  // lets them all go.
  return ReleaseKeys({}, GetUnusedResourceNames(), false);
}

std::vector<WeakObject> ResourceMemoryCache::OwnersOf(const std::string& key) const {
  auto it = _assets.find(key);
  return it == _assets.end() ? std::vector<WeakObject>{} : it->second.Owners;
}

}  // namespace game::resources
