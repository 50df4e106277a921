#pragma once
// Which registered loader serves an address, and the address handed to it.
//   SimpleListLoaderChoiceResolver: the first loader whose mask is a text prefix of the address
//     (a plain prefix test: a loader with mask "http" also takes https addresses); the address
//     unchanged.
//   BundleManifestBasedLoaderChoiceResolver: the first bundles loader whose manifest lists the
//     address, else the first other loader by mask prefix; the address becomes mask + "://" + address.
//   VersionedDIskCachedManifestBasedLoaderChoiceResolver: the same with the versioned file loaders'
//     file manifests in the first pass.
// Resolve throws LoaderNotRegisteredException "Loader not resolved for uri:" + address.
#include <memory>
#include <string>
#include <vector>

#include "game/content/resources/resource_loader.h"

namespace game::resources {

class ILoaderChoiceResolver {
 public:
  virtual ~ILoaderChoiceResolver() = default;
  /// Keeps the storage's own list (later registrations are seen).
  virtual void Init(const std::vector<ResourceLoaderPtr>* loadersList) = 0;
  virtual void NewLoaderRegistered(const ResourceLoaderPtr& newLoader) = 0;
  virtual ResourceLoaderPtr Resolve(const std::string& uri, std::string& resolvedUri) = 0;
};

/// mask + "://" + name.
std::string GetUriWithPrefix(const std::string& mask, const std::string& uri);

class SimpleListLoaderChoiceResolver : public ILoaderChoiceResolver {
 public:
  void Init(const std::vector<ResourceLoaderPtr>* loadersList) override { loaders_ = loadersList; }
  void NewLoaderRegistered(const ResourceLoaderPtr&) override {}
  ResourceLoaderPtr Resolve(const std::string& uri, std::string& resolvedUri) override;

 protected:
  const std::vector<ResourceLoaderPtr>* loaders_ = nullptr;
};

class BundleManifestBasedLoaderChoiceResolver : public SimpleListLoaderChoiceResolver {
 public:
  ResourceLoaderPtr Resolve(const std::string& uri, std::string& resolvedUri) override;
};

class VersionedDIskCachedManifestBasedLoaderChoiceResolver : public SimpleListLoaderChoiceResolver {
 public:
  ResourceLoaderPtr Resolve(const std::string& uri, std::string& resolvedUri) override;
};

}  // namespace game::resources
