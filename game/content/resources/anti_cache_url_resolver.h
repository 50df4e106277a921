#pragma once
// The resolver that appends anti-cache suffixes to download addresses: one suffix per resource
// key, and a default one for requests without a key. Main thread only.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "game/content/resources/serializer.h"

namespace game::resources {

/// "URI:" + uri + " ResorceKey:" + key: a key without a suffix.
class AnticacheNotFoundException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DefaultAntiCacheUrlResolver final : public IAntiCacheUrlResolver {
 public:
  void UpdateDefault(std::string anticache) { _defaultAnticache = std::move(anticache); }
  /// Sets the key's suffix, adding the key when it is new.
  void AddOrUpdateKey(const std::string& key, std::string anticache) { _perResourceAntiCache[key] = std::move(anticache); }
  void AddOrUpdateKeys(const std::map<std::string, std::string>& keys) {
    for (const auto& [k, v] : keys) AddOrUpdateKey(k, v);
  }
  /// An empty key: uri + the default suffix (uri alone while there is none); a known key: uri + its
  /// suffix; an unknown key: AnticacheNotFoundException.
  std::string ResolveURL(const std::string& uri, const std::string& anticacheResourceKey) override {
    if (anticacheResourceKey.empty()) return uri + _defaultAnticache.value_or("");
    auto it = _perResourceAntiCache.find(anticacheResourceKey);
    if (it == _perResourceAntiCache.end())
      throw AnticacheNotFoundException("URI:" + uri + " ResorceKey:" + anticacheResourceKey);
    return uri + it->second;
  }

 private:
  std::map<std::string, std::string> _perResourceAntiCache;
  std::optional<std::string> _defaultAnticache;
};

}  // namespace game::resources
