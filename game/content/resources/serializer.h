#pragma once
// The byte serializer the library's file cache and JSON data creator use, and the resolver that
// decorates download addresses with anti-cache suffixes. Their implementations come with the
// library's file cache.
//
// Records are written and read as the engine's record JSON text (engine/data/json.h): Serialize
// takes the record's text, Deserialize hands the decoded text to a reader that fills the record.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/json.h"
#include "game/core/type_name.h"

namespace game::resources {

class ISerializer {
 public:
  /// Fills a record from its JSON text; false with `error` set when the text does not fit.
  using RecordReader = std::function<bool(std::string_view text, std::string& error)>;

  virtual ~ISerializer() = default;
  /// The bytes of a record given as its JSON text (`typeName` for messages).
  virtual std::vector<std::uint8_t> Serialize(std::string_view recordText, const std::string& typeName) = 0;
  /// Decodes the bytes and reads them with `reader`; throws on failure.
  virtual void Deserialize(std::span<const std::uint8_t> data, const RecordReader& reader,
                           const std::string& typeName) = 0;

  template <class T>
  std::vector<std::uint8_t> Serialize(const T& obj) {
    return Serialize(eng::WriteRecordText(obj), TypeFullName<T>());
  }
  template <class T>
  std::shared_ptr<T> Deserialize(std::span<const std::uint8_t> data) {
    auto record = std::make_shared<T>();
    Deserialize(
        data,
        [&](std::string_view text, std::string& error) {
          eng::Status s = eng::ReadRecordTextInto(text, *record);
          if (!s) error = s.error();
          return bool(s);
        },
        TypeFullName<T>());
    return record;
  }
};

class IAntiCacheUrlResolver {
 public:
  virtual ~IAntiCacheUrlResolver() = default;
  /// The address with its anti-cache suffix; an empty key asks for the default suffix.
  virtual std::string ResolveURL(const std::string& uri, const std::string& anticacheResourceKey) = 0;
};

}  // namespace game::resources
