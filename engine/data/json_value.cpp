#include "engine/data/json_value.h"

#include <simdjson.h>

#include <cstring>

namespace eng {

namespace dom = simdjson::dom;

static_assert(sizeof(dom::element) == 16, "JsonValue's storage must fit simdjson's element");
static_assert(std::is_trivially_copyable_v<dom::element>, "simdjson's element must be trivially copyable");

struct JsonValueAccess {
  static dom::element Get(const JsonValue& v) {
    dom::element e;
    std::memcpy(static_cast<void*>(&e), v.raw_, sizeof e);
    return e;
  }
  static JsonValue Make(dom::element e) {
    JsonValue v;
    std::memcpy(v.raw_, static_cast<const void*>(&e), sizeof e);
    return v;
  }
};

namespace {
using A = JsonValueAccess;

// The value of a simdjson result, or the type's zero on a mismatch (callers check types first).
template <class T, class R>
T ValueOf(R&& result) {
  T v{};
  if (std::forward<R>(result).get(v) != simdjson::SUCCESS) return T{};
  return v;
}

// Parsers keep their buffers between documents; one spare per thread saves reallocating them for
// every document. A parser that grew past this is freed instead of kept.
constexpr std::size_t kKeepParserCapacity = std::size_t(16) << 20;
thread_local std::unique_ptr<dom::parser> tSpareParser;
}  // namespace

std::string_view JsonTypeName(JsonType type) {
  switch (type) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return "a boolean";
    case JsonType::Int64:
    case JsonType::UInt64: return "an integer";
    case JsonType::Double: return "a number";
    case JsonType::String: return "a string";
    case JsonType::Array: return "an array";
    case JsonType::Object: return "an object";
  }
  return "a value";
}

JsonType JsonValue::type() const {
  switch (A::Get(*this).type()) {
    case dom::element_type::ARRAY: return JsonType::Array;
    case dom::element_type::OBJECT: return JsonType::Object;
    case dom::element_type::INT64: return JsonType::Int64;
    case dom::element_type::UINT64: return JsonType::UInt64;
    case dom::element_type::DOUBLE: return JsonType::Double;
    case dom::element_type::STRING: return JsonType::String;
    case dom::element_type::BOOL: return JsonType::Bool;
    case dom::element_type::NULL_VALUE: return JsonType::Null;
  }
  return JsonType::Null;
}

bool JsonValue::GetBool() const { return ValueOf<bool>(A::Get(*this).get_bool()); }
std::int64_t JsonValue::GetInt64() const { return ValueOf<std::int64_t>(A::Get(*this).get_int64()); }
std::uint64_t JsonValue::GetUInt64() const { return ValueOf<std::uint64_t>(A::Get(*this).get_uint64()); }

double JsonValue::GetDouble() const {
  dom::element e = A::Get(*this);
  switch (e.type()) {
    case dom::element_type::INT64: return double(ValueOf<std::int64_t>(e.get_int64()));
    case dom::element_type::UINT64: return double(ValueOf<std::uint64_t>(e.get_uint64()));
    default: return ValueOf<double>(e.get_double());
  }
}

std::string_view JsonValue::GetString() const { return ValueOf<std::string_view>(A::Get(*this).get_string()); }

std::size_t JsonValue::size() const {
  dom::element e = A::Get(*this);
  if (e.type() == dom::element_type::ARRAY) {
    dom::array a;
    if (e.get_array().get(a) == simdjson::SUCCESS) return a.size();
  } else if (e.type() == dom::element_type::OBJECT) {
    dom::object o;
    if (e.get_object().get(o) == simdjson::SUCCESS) return o.size();
  }
  return 0;
}

void JsonValue::ForEachMemberImpl(void* ctx, bool (*fn)(void*, std::string_view, JsonValue)) const {
  dom::object o;
  if (A::Get(*this).get_object().get(o) != simdjson::SUCCESS) return;
  for (dom::key_value_pair kv : o)
    if (!fn(ctx, kv.key, A::Make(kv.value))) return;
}

void JsonValue::ForEachElementImpl(void* ctx, bool (*fn)(void*, std::size_t, JsonValue)) const {
  dom::array a;
  if (A::Get(*this).get_array().get(a) != simdjson::SUCCESS) return;
  std::size_t i = 0;
  for (dom::element e : a)
    if (!fn(ctx, i++, A::Make(e))) return;
}

bool JsonValue::FindMember(std::string_view key, JsonValue& out) const {
  dom::object o;
  if (A::Get(*this).get_object().get(o) != simdjson::SUCCESS) return false;
  bool found = false;
  for (dom::key_value_pair kv : o) {
    if (kv.key == key) {
      out = A::Make(kv.value);
      found = true;
    }
  }
  return found;
}

// ---- JsonDocument ----

struct JsonDocument::Impl {
  std::unique_ptr<dom::parser> parser;
  dom::element root;
  ~Impl() {
    if (parser && parser->capacity() <= kKeepParserCapacity && !tSpareParser) tSpareParser = std::move(parser);
  }
};

JsonDocument::JsonDocument() : impl_(std::make_unique<Impl>()) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonValue JsonDocument::root() const { return A::Make(impl_->root); }

Outcome<JsonDocument> JsonDocument::Parse(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes)
    return Outcome<JsonDocument>::Failure("JSON text of " + std::to_string(text.size()) +
                                          " bytes is larger than the cap of " + std::to_string(limits.maxBytes));
  JsonDocument doc;
  doc.impl_->parser = tSpareParser ? std::move(tSpareParser) : std::make_unique<dom::parser>();
  dom::parser& p = *doc.impl_->parser;
  if (p.max_depth() != limits.maxDepth || p.capacity() < text.size()) {
    std::size_t capacity = std::max(p.capacity(), text.size());
    if (auto err = p.allocate(std::max<std::size_t>(capacity, 64), limits.maxDepth); err != simdjson::SUCCESS)
      return Outcome<JsonDocument>::Failure(std::string("could not allocate the JSON parser: ") +
                                            simdjson::error_message(err));
  }
  auto err = p.parse(text.data(), text.size(), true).get(doc.impl_->root);
  if (err != simdjson::SUCCESS) {
    if (err == simdjson::DEPTH_ERROR)
      return Outcome<JsonDocument>::Failure("JSON nesting deeper than " + std::to_string(limits.maxDepth) +
                                            " levels");
    return Outcome<JsonDocument>::Failure(std::string("malformed JSON: ") + simdjson::error_message(err));
  }
  return doc;
}

}  // namespace eng
