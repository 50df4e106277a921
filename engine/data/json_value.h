#pragma once
// A parsed JSON document (simdjson's DOM, fully validated, UTF-8 checked) and a small read-only view
// of its values, used by the record mapping in json.h and by code that walks JSON by hand.
//
//   auto doc = eng::JsonDocument::Parse(text);
//   if (!doc) { Log::Error(doc.error()); return; }
//   doc->root().ForEachMember([](std::string_view key, eng::JsonValue v) { ...; return true; });
//
// A JsonValue stays valid while its document lives. Parsing is bounded by a size and a nesting cap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/data/outcome.h"

namespace eng {

enum class JsonType { Null, Bool, Int64, UInt64, Double, String, Array, Object };

/// Name of a JSON type for messages ("a number", "an object", ...).
std::string_view JsonTypeName(JsonType type);

class JsonValue {
 public:
  JsonType type() const;
  bool isNull() const { return type() == JsonType::Null; }
  bool isNumber() const {
    JsonType t = type();
    return t == JsonType::Int64 || t == JsonType::UInt64 || t == JsonType::Double;
  }

  // Each getter is valid only for its own type (check type() first).
  bool GetBool() const;
  std::int64_t GetInt64() const;
  std::uint64_t GetUInt64() const;
  /// Any number as a double.
  double GetDouble() const;
  std::string_view GetString() const;

  /// Number of elements of an array or members of an object.
  std::size_t size() const;

  /// Calls f(key, value) for every member of an object in document order, until f returns false.
  template <class F>
  void ForEachMember(F&& f) const {
    ForEachMemberImpl(&f, [](void* ctx, std::string_view key, JsonValue v) { return (*static_cast<F*>(ctx))(key, v); });
  }
  /// Calls f(index, value) for every element of an array, until f returns false.
  template <class F>
  void ForEachElement(F&& f) const {
    ForEachElementImpl(&f, [](void* ctx, std::size_t i, JsonValue v) { return (*static_cast<F*>(ctx))(i, v); });
  }
  /// The member with exactly this key (the last one when repeated); a null value when absent.
  bool FindMember(std::string_view key, JsonValue& out) const;

 private:
  friend class JsonDocument;
  friend struct JsonValueAccess;
  void ForEachMemberImpl(void* ctx, bool (*fn)(void*, std::string_view, JsonValue)) const;
  void ForEachElementImpl(void* ctx, bool (*fn)(void*, std::size_t, JsonValue)) const;

  alignas(8) unsigned char raw_[16] = {};
};

struct JsonLimits {
  /// Largest accepted document, bytes.
  std::size_t maxBytes = std::size_t(256) << 20;
  /// Deepest accepted nesting of arrays and objects.
  std::size_t maxDepth = 256;
};

class JsonDocument {
 public:
  /// Parses and validates the whole text; an error text for malformed JSON or a broken limit.
  static Outcome<JsonDocument> Parse(std::string_view text, const JsonLimits& limits = {});

  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  JsonValue root() const;

 private:
  struct Impl;
  JsonDocument();
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
