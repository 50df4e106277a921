#pragma once
// Data creators turn the bytes a worker downloaded into a resource of the requested type, and
// destroy such a resource when a memory cache releases it with destruction. A loader uses the first
// registered creator that supports the requested type. Type tests are equality tests: a creator of
// eng::Texture2D does not support a type derived from it.
//
//   TextureDataCreator  eng::Texture2D from PNG or JPEG bytes (a 2 × 2 texture resized by the
//                       decode); bytes that do not decode fail the load. Destroy destroys it.
//   StringDataCreator   std::string, the bytes as UTF-8 text.
//   ByteArrayDataCreator std::vector<std::uint8_t>, the bytes themselves (not copied).
//   JsonDataCreator     the record types registered on it, each marked as a JSON resource by
//                       deriving from IJsonResource, read by the serializer.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "game/content/resources/any_resource.h"
#include "game/content/resources/serializer.h"

namespace game::resources {

using ByteArray = std::vector<std::uint8_t>;

class IResourceDataCreator {
 public:
  virtual ~IResourceDataCreator() = default;
  virtual bool Supports(std::type_index requestedResourceType) const = 0;
  /// The resource built from the bytes, seen as the requested type (none when it is not of it).
  virtual AnyResource Create(std::type_index requestedResourceType, const std::shared_ptr<ByteArray>& data) = 0;
  virtual void Destroy(const AnyResource& resource) = 0;
};

class TextureDataCreator final : public IResourceDataCreator {
 public:
  bool Supports(std::type_index requested) const override;
  /// Throws ResourceSystemException when the bytes are not a decodable PNG or JPEG.
  AnyResource Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) override;
  void Destroy(const AnyResource& resource) override;
};

class StringDataCreator final : public IResourceDataCreator {
 public:
  bool Supports(std::type_index requested) const override;
  AnyResource Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) override;
  void Destroy(const AnyResource&) override {}
};

class ByteArrayDataCreator final : public IResourceDataCreator {
 public:
  bool Supports(std::type_index requested) const override;
  AnyResource Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) override;
  void Destroy(const AnyResource&) override {}
};

/// The marker of records meant to be built by JsonDataCreator.
class IJsonResource {
 public:
  virtual ~IJsonResource() = default;
};

class JsonDataCreator final : public IResourceDataCreator {
 public:
  explicit JsonDataCreator(std::shared_ptr<ISerializer> serializer) : _serializer(std::move(serializer)) {}

  /// Accepts requests for T, a record type marked as a JSON resource.
  template <class T>
  JsonDataCreator& Register() {
    static_assert(std::is_base_of_v<IJsonResource, T>, "register only types marked with IJsonResource");
    readers_[typeid(T)] = [](ISerializer& s, const ByteArray& data) {
      return AnyResource::Of<T>(s.template Deserialize<T>(data));
    };
    return *this;
  }
  bool Supports(std::type_index requested) const override { return readers_.count(requested) > 0; }
  /// The serializer's error goes to the caller (it fails the load).
  AnyResource Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) override;
  void Destroy(const AnyResource&) override {}

 private:
  std::shared_ptr<ISerializer> _serializer;
  std::unordered_map<std::type_index, std::function<AnyResource(ISerializer&, const ByteArray&)>> readers_;
};

}  // namespace game::resources
