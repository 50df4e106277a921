#pragma once
// A parsed JSON document (simdjson's DOM, fully validated, UTF-8 checked) and a small read-only view
// of its values, used by the record mapping in json.h and by code that walks JSON by hand.
//
//   auto doc = eng::JsonDocument::Parse(text);
//   if (!doc) { Log::Error(doc.error()); return; }
//   doc->root().ForEachMember([](std::string_view key, eng::JsonValue v) { ...; return true; });
//
// A JsonValue stays valid while its document lives (moving the document keeps it valid). Parsing is bounded by a size and a nesting cap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/data/outcome.h"

// Forces the small reads of a walk inline: at -O2 the compiler keeps several of them out of line,
// and a call per value costs more than the read.
#define KV_JSON_INLINE [[gnu::always_inline]]

namespace eng {

enum class JsonType { Null, Bool, Int64, UInt64, Double, String, Array, Object };

/// Name of a JSON type for messages ("a number", "an object", ...).
std::string_view JsonTypeName(JsonType type);

namespace json_tape {
/// A parsed document in its flat form: one 64-bit word per value (its kind character in the top
/// byte, a payload below; numbers take a second word, containers point past their end) and the
/// texts, each a 32-bit length, the bytes and a NUL. Filled by JsonDocument::Parse.
struct Tape {
  const std::uint64_t* words = nullptr;
  const std::uint8_t* strings = nullptr;
};
inline constexpr std::uint64_t kPayloadMask = 0x00FFFFFFFFFFFFFFull;
inline constexpr std::uint32_t kCountSaturated = 0xFFFFFF;
/// A one-word document holding null: what a default JsonValue reads.
inline constexpr std::uint64_t kNullWord = std::uint64_t('n') << 56;
inline constexpr Tape kNullTape{&kNullWord, nullptr};
}  // namespace json_tape

/// One value of a parsed document: a position on its tape. Every read is inline and allocation-free.
class JsonValue {
 public:
  /// A null value.
  JsonValue() = default;

  KV_JSON_INLINE JsonType type() const {
    switch (Tag()) {
      case '[': return JsonType::Array;
      case '{': return JsonType::Object;
      case 'l': return JsonType::Int64;
      case 'u': return JsonType::UInt64;
      case 'd': return JsonType::Double;
      case '"': return JsonType::String;
      case 't':
      case 'f': return JsonType::Bool;
      default: return JsonType::Null;
    }
  }
  KV_JSON_INLINE bool isNull() const { return Tag() == 'n'; }
  KV_JSON_INLINE bool isNumber() const {
    const char t = Tag();
    return t == 'l' || t == 'u' || t == 'd';
  }

  // Each getter is valid only for its own type (check type() first); another type reads as zero,
  // except that an integer in range reads through both integer getters.
  KV_JSON_INLINE bool GetBool() const { return Tag() == 't'; }
  KV_JSON_INLINE std::int64_t GetInt64() const {
    const char t = Tag();
    if (t == 'l') return Next<std::int64_t>();
    if (t == 'u') {
      const std::uint64_t u = Next<std::uint64_t>();
      return u <= std::uint64_t(INT64_MAX) ? std::int64_t(u) : 0;
    }
    return 0;
  }
  KV_JSON_INLINE std::uint64_t GetUInt64() const {
    const char t = Tag();
    if (t == 'u') return Next<std::uint64_t>();
    if (t == 'l') {
      const std::int64_t i = Next<std::int64_t>();
      return i >= 0 ? std::uint64_t(i) : 0;
    }
    return 0;
  }
  /// Any number as a double.
  KV_JSON_INLINE double GetDouble() const {
    switch (Tag()) {
      case 'd': return Next<double>();
      case 'l': return double(Next<std::int64_t>());
      case 'u': return double(Next<std::uint64_t>());
      default: return 0.0;
    }
  }
  KV_JSON_INLINE std::string_view GetString() const {
    if (Tag() != '"') return {};
    const std::uint8_t* at = tape_->strings + (Word() & json_tape::kPayloadMask);
    std::uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }

  /// Number of elements of an array or members of an object; 0 for any other value.
  std::size_t size() const {
    const char t = Tag();
    if (t != '[' && t != '{') return 0;
    const auto count = std::uint32_t((Word() >> 32) & json_tape::kCountSaturated);
    if (count < json_tape::kCountSaturated) return count;
    std::size_t n = 0;  // too many to be stored: count them
    if (t == '[') ForEachElement([&](std::size_t, JsonValue) { return ++n, true; });
    else ForEachMember([&](std::string_view, JsonValue) { return ++n, true; });
    return n;
  }

  /// Calls f(key, value) for every member of an object in document order, until f returns false.
  template <class F>
  void ForEachMember(F&& f) const {
    if (Tag() != '{') return;
    const std::size_t end = EndIndex();
    for (std::size_t i = index_ + 1; i < end;) {
      const JsonValue key(tape_, i), value(tape_, i + 1);
      i = value.After();
      if (!f(key.GetString(), value)) return;
    }
  }
  /// Calls f(index, value) for every element of an array, until f returns false.
  template <class F>
  void ForEachElement(F&& f) const {
    if (Tag() != '[') return;
    const std::size_t end = EndIndex();
    std::size_t n = 0;
    for (std::size_t i = index_ + 1; i < end;) {
      const JsonValue value(tape_, i);
      i = value.After();
      if (!f(n++, value)) return;
    }
  }
  /// An object's members one by one, for walks that take them in an expected order:
  ///   for (auto m = v.Members(); !m.done(); m.Next()) Use(m.key(), m.value());
  /// A value that is not an object has no members.
  class MemberCursor {
   public:
    KV_JSON_INLINE bool done() const { return at_ >= end_; }
    KV_JSON_INLINE std::string_view key() const { return JsonValue(tape_, at_).GetString(); }
    KV_JSON_INLINE JsonValue value() const { return JsonValue(tape_, at_ + 1); }
    KV_JSON_INLINE void Next() { at_ = JsonValue(tape_, at_ + 1).After(); }

   private:
    friend class JsonValue;
    MemberCursor(const json_tape::Tape* tape, std::size_t at, std::size_t end) : tape_(tape), at_(at), end_(end) {}
    const json_tape::Tape* tape_;
    std::size_t at_, end_;
  };
  KV_JSON_INLINE MemberCursor Members() const {
    if (Tag() != '{') return MemberCursor(tape_, 0, 0);
    return MemberCursor(tape_, index_ + 1, EndIndex());
  }

  /// The member with exactly this key (the last one when repeated); false and `out` unchanged when
  /// absent.
  bool FindMember(std::string_view key, JsonValue& out) const {
    bool found = false;
    ForEachMember([&](std::string_view k, JsonValue v) {
      if (k == key) {
        out = v;
        found = true;
      }
      return true;
    });
    return found;
  }

 private:
  friend class JsonDocument;
  JsonValue(const json_tape::Tape* tape, std::size_t index) : tape_(tape), index_(index) {}

  KV_JSON_INLINE std::uint64_t Word() const { return tape_->words[index_]; }
  KV_JSON_INLINE char Tag() const { return char(Word() >> 56); }
  template <class T>
  KV_JSON_INLINE T Next() const {
    T v;
    std::memcpy(&v, &tape_->words[index_ + 1], sizeof v);
    return v;
  }
  /// Index of the closing word of an array or object.
  KV_JSON_INLINE std::size_t EndIndex() const { return std::uint32_t(Word()) - 1; }
  /// Index of the value after this one.
  KV_JSON_INLINE std::size_t After() const {
    switch (Tag()) {
      case '[':
      case '{': return std::uint32_t(Word());
      case 'l':
      case 'u':
      case 'd': return index_ + 2;
      default: return index_ + 1;
    }
  }

  const json_tape::Tape* tape_ = &json_tape::kNullTape;
  std::size_t index_ = 0;
};

/// Spare bytes past a text's end that the parser reads in blocks; a std::string with at least this
/// much spare capacity is parsed where it lies (JsonDocument::ParseString), without a copy.
inline constexpr std::size_t kJsonPadding = 64;

struct JsonLimits {
  /// Largest accepted document, bytes.
  std::size_t maxBytes = std::size_t(256) << 20;
  /// Deepest accepted nesting of arrays and objects.
  std::size_t maxDepth = 256;
};

class JsonDocument {
 public:
  /// Parses and validates the whole text; an error text for malformed JSON or a broken limit. A
  /// lone surrogate escape (half of a UTF-16 pair, without its other half) reads as U+FFFD, with a
  /// warning.
  static Outcome<JsonDocument> Parse(std::string_view text, const JsonLimits& limits = {});
  /// Parse, reading the text where it lies when the string has kJsonPadding bytes of spare
  /// capacity past its end (their contents do not matter); otherwise through a padded copy. For
  /// large texts the caller can size: the copy of a 10 MB text costs about as much as its parse.
  static Outcome<JsonDocument> ParseString(const std::string& text, const JsonLimits& limits = {});

  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  JsonValue root() const;

 private:
  struct Impl;
  JsonDocument();
  /// `padded`: kJsonPadding readable bytes follow the text.
  static Outcome<JsonDocument> ParseText(const char* data, std::size_t size, bool padded, const JsonLimits& limits);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
