#pragma once
// The resource library's exception family.
#include <exception>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace game::resources {

/// Base of the library's typed errors.
class ResourceSystemException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// No data creator of a loader supports the requested resource type.
class DataCreatorResourceSystemException : public ResourceSystemException {
 public:
  DataCreatorResourceSystemException(const std::string& message, std::type_index requestedType)
      : ResourceSystemException(message), RequestedType(requestedType) {}
  std::type_index RequestedType;
};

class URIResourceSystemException : public ResourceSystemException {
 public:
  URIResourceSystemException(const std::string& message, std::string uri)
      : ResourceSystemException(message), URI(std::move(uri)) {}
  std::string URI;
};

class WebRequestLoaderException : public ResourceSystemException {
 public:
  using ResourceSystemException::ResourceSystemException;
};
class EngineResourceFolderLoaderException : public ResourceSystemException {
 public:
  using ResourceSystemException::ResourceSystemException;
};
class EngineResourceFromBundleLoaderException : public ResourceSystemException {
 public:
  using ResourceSystemException::ResourceSystemException;
};

/// "ResourceType:{0} Owner:{1} Url:{2}": a load with callbacks for which no operation could be made.
class ImpossibleToLoadResourceException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// "Loader not resolved for uri:" + address, or "Loader type not found type:" + type name.
class LoaderNotRegisteredException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ResourceNameException : public std::runtime_error {
 public:
  ResourceNameException() : std::runtime_error("Resource name can not be null or empty") {}
  using std::runtime_error::runtime_error;
};

class ResourceOwnerException : public std::runtime_error {
 public:
  ResourceOwnerException() : std::runtime_error("Owner can not be null") {}
  using std::runtime_error::runtime_error;
};

class ResourceMemoryCacheException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An operation a memory cache does not offer.
class ResourceSystemNotSupportedException : public std::runtime_error {
 public:
  ResourceSystemNotSupportedException() : std::runtime_error("") {}
  using std::runtime_error::runtime_error;
};

class BundleManifestInfoDuplicationException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetInFileManifestMissingException : public std::runtime_error {
 public:
  explicit AssetInFileManifestMissingException(std::string name)
      : std::runtime_error("Exception of type 'AssetInFileManifestMissingException' was thrown."),
        resourceName(std::move(name)) {}
  std::string resourceName;
};

/// Base of the file cache's errors; InnerException is the error that caused it, when there is one.
class FileCachingException : public std::runtime_error {
 public:
  explicit FileCachingException(const std::string& message) : std::runtime_error(message) {}
  FileCachingException(const std::string& message, std::exception_ptr inner)
      : std::runtime_error(message), InnerException(std::move(inner)) {}
  std::exception_ptr InnerException;
};

/// A cached file whose bytes no longer match the hash in the index.
class InvalidHashException : public FileCachingException {
 public:
  using FileCachingException::FileCachingException;
};

/// A key the index does not hold.
class CachedFileNotFoundException : public FileCachingException {
 public:
  using FileCachingException::FileCachingException;
};

}  // namespace game::resources
