/*
 * Picks the loader for an address by walking the registered list in order, so the earlier of two
 * matching loaders wins. The two manifest resolvers first ask loaders whether they know the
 * address and only then share a fallback by mask. Init must supply the list first; with none,
 * Resolve throws as for an unmatched address.
 */
#include "game/content/resources/loader_choice_resolvers.h"

#include "game/content/resources/resource_exceptions.h"

namespace game::resources {

namespace {

[[noreturn]] void NotResolved(const std::string& uri) {
  throw LoaderNotRegisteredException("Loader not resolved for uri:" + uri);
}

/// Second pass of the manifest resolvers: the first loader that is not a bundles loader, by mask.
ResourceLoaderPtr ByMaskSkippingBundles(const std::vector<ResourceLoaderPtr>* loaders, const std::string& uri,
                                        std::string& resolvedUri) {
  if (loaders)
    for (const ResourceLoaderPtr& l : *loaders)
      if (!dynamic_cast<const IBundlesLoader*>(l.get()) && uri.starts_with(l->SupportsMask())) {
        // resolvedUri is written only on a match, so it keeps the caller's value when NotResolved
        // throws.
        resolvedUri = GetUriWithPrefix(l->SupportsMask(), uri);
        return l;
      }
  NotResolved(uri);
}

}  // namespace

std::string GetUriWithPrefix(const std::string& mask, const std::string& uri) { return mask + "://" + uri; }

ResourceLoaderPtr SimpleListLoaderChoiceResolver::Resolve(const std::string& uri, std::string& resolvedUri) {
  if (loaders_)
    for (const ResourceLoaderPtr& l : *loaders_)
      if (uri.starts_with(l->SupportsMask())) {
        resolvedUri = uri;
        return l;
      }
  NotResolved(uri);
}

ResourceLoaderPtr BundleManifestBasedLoaderChoiceResolver::Resolve(const std::string& uri, std::string& resolvedUri) {
  if (loaders_)
    for (const ResourceLoaderPtr& l : *loaders_)
      if (auto* b = dynamic_cast<const IBundlesLoader*>(l.get()); b && b->IsResourceExistInBundles(uri)) {
        resolvedUri = GetUriWithPrefix(l->SupportsMask(), uri);
        return l;
      }
  // A bundles loader is not chosen by its mask alone, so an address that no manifest lists needs
  // another loader or ends in the exception.
  return ByMaskSkippingBundles(loaders_, uri, resolvedUri);
}

ResourceLoaderPtr VersionedDIskCachedManifestBasedLoaderChoiceResolver::Resolve(const std::string& uri,
                                                                                std::string& resolvedUri) {
  if (loaders_)
    for (const ResourceLoaderPtr& l : *loaders_)
      if (auto* v = dynamic_cast<const IFileManifestLoader*>(l.get()); v && v->HasResource(uri)) {
        resolvedUri = GetUriWithPrefix(l->SupportsMask(), uri);
        return l;
      }
  // This fallback leaves out bundles loaders, not file manifest loaders, so one whose manifest
  // lacks the address can still be chosen by its mask.
  return ByMaskSkippingBundles(loaders_, uri, resolvedUri);
}

}  // namespace game::resources
