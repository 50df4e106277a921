/*
 * Builds resources from raw bytes, with one creator for each kind of result. A type the creator
 * does not support gives an empty resource, while image bytes that fail to decode raise an
 * exception. Null data is treated as an empty buffer.
 */
#include "game/content/resources/data_creators.h"

#include <string>

#include "engine/image/texture2d.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_exceptions.h"

namespace game::resources {

namespace {
const ByteArray kEmpty;
const ByteArray& Bytes(const std::shared_ptr<ByteArray>& data) { return data ? *data : kEmpty; }
}  // namespace

bool TextureDataCreator::Supports(std::type_index requested) const { return requested == typeid(eng::Texture2D); }

AnyResource TextureDataCreator::Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) {
  // The image is decoded before the requested type is looked at, so bad bytes throw even when the
  // type is not supported.
  auto texture = std::make_shared<eng::Texture2D>(2, 2);
  if (!texture->LoadImage(Bytes(data)))
    throw ResourceSystemException("The data is not a PNG or JPEG image: " + texture->lastLoadError());
  return requested == typeid(eng::Texture2D) ? AnyResource::Of(texture) : AnyResource();
}

void TextureDataCreator::Destroy(const AnyResource& resource) {
  if (auto texture = resource.As<eng::Texture2D>()) texture->Destroy();
}

bool StringDataCreator::Supports(std::type_index requested) const { return requested == typeid(std::string); }

AnyResource StringDataCreator::Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) {
  if (requested != typeid(std::string)) return {};
  const ByteArray& b = Bytes(data);
  return AnyResource::Of(std::make_shared<std::string>(b.begin(), b.end()));
}

bool ByteArrayDataCreator::Supports(std::type_index requested) const { return requested == typeid(ByteArray); }

AnyResource ByteArrayDataCreator::Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) {
  if (requested != typeid(ByteArray)) return {};
  // The resource shares the caller's buffer, so later writes to that buffer show through; null
  // data gets a fresh one.
  return AnyResource::Of(data ? data : std::make_shared<ByteArray>());
}

AnyResource JsonDataCreator::Create(std::type_index requested, const std::shared_ptr<ByteArray>& data) {
  // Unknown types return before the serializer is needed, so a missing serializer is an error just
  // for registered types.
  auto it = readers_.find(requested);
  if (it == readers_.end()) return {};
  if (!_serializer) throw NullReferenceException("JsonDataCreator has no serializer");
  return it->second(*_serializer, Bytes(data));
}

}  // namespace game::resources
