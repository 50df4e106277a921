/*
 * Converts between record text and bytes. Both directions check the encoding setting first and
 * then copy characters to bytes, or back, one for one. Writing can re-indent the text by parsing
 * it and replaying the tree into a writer. Reading hands the text to the caller's reader, which
 * may fail by throwing or by returning false; both become the same exception type.
 */
#include "game/content/resources/engine_json_serializer.h"

#include "engine/data/json_value.h"
#include "engine/data/json_writer.h"
#include <cctype>

namespace game::resources {

namespace {

// Walks the tree depth first, calling itself for each element and member. Integers have their own
// branches because a double is exact for whole numbers just up to 2^53: 9007199254740993 would
// come out as 9007199254740992.
void Rewrite(eng::JsonWriter& w, eng::JsonValue v) {
  switch (v.type()) {
    case eng::JsonType::Null: w.Null(); break;
    case eng::JsonType::Bool: w.Bool(v.GetBool()); break;
    case eng::JsonType::Int64: w.Int(v.GetInt64()); break;
    case eng::JsonType::UInt64: w.UInt(v.GetUInt64()); break;
    case eng::JsonType::Double: w.Double(v.GetDouble()); break;
    case eng::JsonType::String: w.String(v.GetString()); break;
    case eng::JsonType::Array:
      w.BeginArray();
      v.ForEachElement([&](std::size_t, eng::JsonValue e) {
        Rewrite(w, e);
        return true;
      });
      w.EndArray();
      break;
    case eng::JsonType::Object:
      w.BeginObject();
      v.ForEachMember([&](std::string_view key, eng::JsonValue e) {
        w.Key(key);
        Rewrite(w, e);
        return true;
      });
      w.EndObject();
      break;
  }
}

// Lower-cases a copy, so "UTF-8" and "Utf8" pass while the message quotes the setting as given.
// The cast to unsigned char is needed because tolower must not be given a negative char.
void CheckEncoding(const EngineJsonSerializer::Settings& s) {
  std::string e = s.Encoding;
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (e != "utf-8" && e != "utf8") throw SerializationException("Unsupported text encoding " + s.Encoding);
}

}  // namespace

EngineJsonSerializer::EngineJsonSerializer(std::shared_ptr<Settings> settings, bool prettyPrint)
    : _settings(settings ? std::move(settings) : std::make_shared<Settings>()), _prettyPrint(prettyPrint) {}

std::vector<std::uint8_t> EngineJsonSerializer::Serialize(std::string_view recordText, const std::string& typeName) {
  CheckEncoding(*_settings);
  std::string text(recordText);
  if (_prettyPrint) {
    // Text is parsed in this branch only; without pretty printing, malformed text is encoded as it
    // stands.
    auto doc = eng::JsonDocument::Parse(recordText);
    if (!doc)
      throw SerializationException(std::make_exception_ptr(std::runtime_error(doc.error())),
                                   "Failed to Serialize " + typeName);
    eng::JsonWriter w(eng::JsonStyle::Indented);
    Rewrite(w, doc->root());
    text = w.Take();
  }
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

void EngineJsonSerializer::Deserialize(std::span<const std::uint8_t> data, const RecordReader& reader,
                                       const std::string& typeName) {
  CheckEncoding(*_settings);
  const std::string text(data.begin(), data.end());
  std::string error;
  bool ok = false;
  try {
    ok = reader(text, error);
  } catch (...) {
    throw SerializationException(std::current_exception(),
                                 "Failed to deserialize " + text + " to object of type " + typeName);
  }
  if (!ok)
    throw SerializationException(std::make_exception_ptr(std::runtime_error(error)),
                                 "Failed to deserialize " + text + " to object of type " + typeName);
}

}  // namespace game::resources
