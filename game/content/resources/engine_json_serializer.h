#pragma once
// The byte serializer over the engine's record JSON text (engine/data/json.h): a record becomes its
// text encoded in the settings' encoding, and bytes are decoded and read back into a record. Only
// UTF-8 is offered as an encoding. Every failure is a SerializationException; a reader's failure
// becomes its inner error. Stateless apart from its settings; usable from any one thread at a time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <stdexcept>
#include <vector>

#include "game/content/resources/any_resource.h"
#include "game/content/resources/serializer.h"

namespace game::resources {

class SerializationException : public std::runtime_error {
 public:
  explicit SerializationException(const std::string& message) : std::runtime_error(message) {}
  SerializationException(Error inner, const std::string& message)
      : std::runtime_error(message), InnerException(std::move(inner)) {}
  /// The error that caused this one; none when there is none.
  Error InnerException;
};

class EngineJsonSerializer final : public ISerializer {
 public:
  struct Settings {
    /// The text encoding of the bytes; only "utf-8" is offered.
    std::string Encoding = "utf-8";
  };

  explicit EngineJsonSerializer(std::shared_ptr<Settings> settings = nullptr, bool prettyPrint = false);

  using ISerializer::Deserialize;
  using ISerializer::Serialize;
  std::vector<std::uint8_t> Serialize(std::string_view recordText, const std::string& typeName) override;
  /// SerializationException "Failed to deserialize {0} to object of type {1}" (the text, the type).
  void Deserialize(std::span<const std::uint8_t> data, const RecordReader& reader,
                   const std::string& typeName) override;

  /// A record held by pointer: none fails with "Object to serialize is NULL".
  template <class T>
  std::vector<std::uint8_t> Serialize(const std::shared_ptr<T>& obj) {
    if (!obj) throw SerializationException("Object to serialize is NULL");
    return Serialize(*obj);
  }

  bool prettyPrint() const { return _prettyPrint; }
  const Settings& settings() const { return *_settings; }

 private:
  std::shared_ptr<Settings> _settings;
  bool _prettyPrint;
};

}  // namespace game::resources
