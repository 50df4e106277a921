#pragma once
// The cache interface of the resource library, shared by the memory caches and the disk file
// cache. Every release returns a new map of what actually left the cache (key → value); a value
// that stays because another owner still holds it is not in the map.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/enumerator.h"
#include "game/content/resources/weak_object.h"

namespace game::resources {

/// The handle of an asynchronous cache read; StartProcess is a routine that performs it.
template <class V>
class ICacheGettingOperation {
 public:
  virtual ~ICacheGettingOperation() = default;
  virtual const V& Result() const = 0;
  virtual bool IsCompleted() const = 0;
  virtual EnumeratorPtr StartProcess() = 0;
};

template <class V>
class ICache {
 public:
  using Released = std::map<std::string, V>;
  virtual ~ICache() = default;
  virtual bool Contains(const std::string& key) const = 0;
  virtual std::vector<std::string> GetAllResorceNames() const = 0;
  virtual void Add(const WeakObject& owner, const std::string& key, const V& value) = 0;
  virtual V Get(const WeakObject& owner, const std::string& key) = 0;
  virtual EnumeratorPtr AddAsync(const WeakObject& owner, const std::string& key, const V& value) = 0;
  virtual std::shared_ptr<ICacheGettingOperation<V>> GetAsync(const WeakObject& owner, const std::string& key) = 0;
  virtual std::vector<std::string> GetUnusedResourceNames() = 0;
  virtual std::vector<std::string> GetOwnerResourcesNames(const WeakObject& owner) const = 0;
  virtual Released ReleaseAllResources() = 0;
  virtual Released ReleaseResource(const WeakObject& owner, const std::string& uri) = 0;
  virtual Released ReleaseResources(const WeakObject& owner, const std::vector<std::string>& uris) = 0;
  virtual Released ForceReleaseResource(const std::string& uri) = 0;
  virtual Released ForceReleaseResources(const std::vector<std::string>& uris) = 0;
  virtual Released ReleaseAllOwnerResources(const WeakObject& owner) = 0;
  virtual Released ReleaseUnusedResources() = 0;
};

}  // namespace game::resources
