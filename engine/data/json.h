#pragma once
// JSON <-> records through the field reflection of engine/core/reflect.h (a type's static
// `Fields(v)` list). Two readers and one writer:
//
//   Tolerant reader (tuning records, the game dictionary):  ReadTolerantJson<T>(text)
//   Record text, the engine's JSON utility (preferences, caches, saves):
//                                                          ReadRecordText<T>(text) / WriteRecordText(obj)
//
// Both readers fill a freshly constructed T (or, with the ...Into forms, a copy of the target that
// replaces it only on success), so a failed parse never leaves a half-read record behind. A failure
// is reported with the path of the offending value: "$.vehicles[3].mass: expected a number, got a
// string". Malformed JSON anywhere fails the whole parse.
//
// Rules shared by both readers:
//   * Object members are matched to listed fields by name; the tolerant reader tries the exact name
//     first and then an ASCII case-insensitive match; record text uses exact names only. Unknown
//     members are skipped; a missing member keeps the constructed default. Fields flagged
//     FieldFlags::NoSerialize are runtime state and are neither read nor written.
//   * bool: true/false; also a number (non-zero is true) or the text "true"/"false" in any case.
//   * Integers (any width, signed or unsigned): an integer in range, a number with an integral
//     value (3.0), or a text holding an integer ("42"); 3.5 or an out-of-range value fails.
//   * float/double: any number, or a text holding one, "NaN", "Infinity" or "-Infinity".
//   * std::string: a text; a number or a boolean is taken as its text ("42", "1.5", "True").
//   * Enumerations: the number, or the name (exact, then in any case) for enums with a KV_ENUM
//     table, or a text holding the number.
//   * std::vector<T> and AppendList<T>: a JSON array. The tolerant reader appends to an AppendList
//     (a list the constructor created) and replaces a std::vector; record text replaces both.
//   * std::array<T, N>: an array of at most N elements; the array is replaced (elements not given
//     are reset to T{}).
//   * std::map<K, T> with a text or integer key K: a JSON object; replaced.
//   * Nested records: an object read into the field's current value (its constructed defaults).
//   * std::optional<T>, std::unique_ptr<T>, std::shared_ptr<T>: null gives none; otherwise the
//     value is read (into a fresh copy for shared_ptr, so a shared record is never changed).
//   * Vectors, quaternions and colours (JsonComponents): objects with members x, y[, z[, w]] or
//     r, g, b, a.
//   * JSON null: empties a string, a list, an array or a map, resets a record to T{}; fails for a
//     number, a bool, an enumeration or a vector/colour.
//
// The writer writes every listed field in order with its exact name: enumerations as their numbers,
// floats as the shortest text that reads back to the same value ("NaN", "Infinity" and "-Infinity"
// as texts), none as null. Compact (no spaces) or indented by four spaces.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/reflect.h"
#include "engine/data/json_types.h"
#include "engine/data/json_value.h"
#include "engine/data/json_writer.h"
#include "engine/data/outcome.h"

namespace eng {

struct JsonReadOptions {
  /// Exact name first, then an ASCII case-insensitive match.
  bool caseInsensitiveNames = false;
  /// AppendList fields are appended to instead of replaced.
  bool appendLists = false;
  JsonLimits limits{};
  /// float and double fields refuse a value that is not finite once converted: "NaN",
  /// "Infinity", and numbers beyond the field's range (1e39 for a float). For documents from
  /// outside whose numbers feed scoring and physics.
  bool finiteNumbers = false;
};

/// The tolerant reader's options.
inline JsonReadOptions TolerantJsonOptions() { return JsonReadOptions{true, true, {}}; }
/// The record-text reader's options.
inline JsonReadOptions RecordTextOptions() { return JsonReadOptions{false, false, {}}; }
/// The tolerant reader refusing non-finite numbers (the game dictionary, tuning records).
inline JsonReadOptions FiniteTolerantJsonOptions() {
  JsonReadOptions o = TolerantJsonOptions();
  o.finiteNumbers = true;
  return o;
}

/// Parses text into a new T.
template <class T>
Outcome<T> ReadJson(std::string_view text, const JsonReadOptions& options);
/// ReadJson of a string the parser may read where it lies (JsonDocument::ParseString).
template <class T>
Outcome<T> ReadJsonString(const std::string& text, const JsonReadOptions& options);
/// Parses text into a copy of target and replaces target with it on success (T must be copyable).
template <class T>
Status ReadJsonInto(std::string_view text, T& target, const JsonReadOptions& options);
/// Reads an already parsed value into target (no copy: target may be partly filled on failure).
template <class T>
Status ReadJsonValue(JsonValue value, T& target, const JsonReadOptions& options);

template <class T>
Outcome<T> ReadTolerantJson(std::string_view text) {
  return ReadJson<T>(text, TolerantJsonOptions());
}
template <class T>
Status ReadTolerantJsonInto(std::string_view text, T& target) {
  return ReadJsonInto(text, target, TolerantJsonOptions());
}
template <class T>
Outcome<T> ReadRecordText(std::string_view text) {
  return ReadJson<T>(text, RecordTextOptions());
}
template <class T>
Status ReadRecordTextInto(std::string_view text, T& target) {
  return ReadJsonInto(text, target, RecordTextOptions());
}

/// The record as JSON text.
template <class T>
std::string WriteRecordText(const T& value, JsonStyle style = JsonStyle::Compact);
/// Writes a value into an open writer (for hand-built documents that embed records).
template <class T>
void WriteJsonValue(JsonWriter& w, const T& value);

// ===================================================================================================
// Implementation.

namespace json_detail {

struct ReadCtx {
  const JsonReadOptions& opt;
  std::string error;
  std::vector<std::string> path;  // innermost segment first, collected while unwinding

  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }
  std::string Message() const {
    std::string p = "$";
    for (auto it = path.rbegin(); it != path.rend(); ++it) p += *it;
    return p + ": " + error;
  }
};

std::string Describe(JsonValue v);  // "a string \"abc\"", "the number 3.5", ...
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
std::string_view TrimSpaces(std::string_view s);
bool ParseDoubleText(std::string_view s, double& out);
std::string NumberText(JsonValue v);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsAppendList : std::false_type {};
template <class T>
struct IsAppendList<AppendList<T>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T, class D>
struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
concept HasComponents = requires(NullFieldVisitor& v) { JsonComponents<T>::Fields(v); };

// Where a type's field list comes from: its own Fields, or JsonComponents.
struct OwnFields {
  template <class T, class V>
  static void Visit(V& v) {
    T::Fields(v);
  }
};
struct ComponentFields {
  template <class T, class V>
  static void Visit(V& v) {
    JsonComponents<T>::Fields(v);
  }
};

template <class T>
inline bool ReadValue(T& out, JsonValue v, ReadCtx& c);
template <class T>
void WriteValue(JsonWriter& w, const T& value);

template <class T>
struct FieldEntry {
  std::string_view name;
  FieldFlags flags = FieldFlags::None;
  bool (*read)(T&, const FieldEntry&, JsonValue, ReadCtx&) = nullptr;
  void (*write)(const T&, const FieldEntry&, JsonWriter&) = nullptr;
  alignas(8) unsigned char member[16] = {};
};

template <class T, class C, class M>
bool ReadMember(T& obj, const FieldEntry<T>& e, JsonValue v, ReadCtx& c) {
  M C::*mp;
  std::memcpy(&mp, e.member, sizeof mp);
  return ReadValue(static_cast<C&>(obj).*mp, v, c);
}
template <class T, class C, class M>
void WriteMember(const T& obj, const FieldEntry<T>& e, JsonWriter& w) {
  M C::*mp;
  std::memcpy(&mp, e.member, sizeof mp);
  WriteValue(w, static_cast<const C&>(obj).*mp);
}

// Equality of two member names without a library call: they are short, and most comparisons are
// the expected next field, which matches. Words, the last one overlapping, so that with a listed
// name's length known at compile time the whole comparison is a few loads.
KV_JSON_INLINE inline bool SameName(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  const auto load8 = [](const char* at) {
    std::uint64_t x;
    std::memcpy(&x, at, 8);
    return x;
  };
  const auto load4 = [](const char* at) {
    std::uint32_t x;
    std::memcpy(&x, at, 4);
    return x;
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (load8(p + i) != load8(q + i)) return false;
    return load8(p + n - 8) == load8(q + n - 8);
  }
  if (n >= 4) return load4(p) == load4(q) && load4(p + n - 4) == load4(q + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

// The field list of T, built once: entries in listed order and an index by exact name.
template <class T, class Source>
class FieldTable {
 public:
  static const FieldTable& Get() {
    static const FieldTable table;
    return table;
  }
  const std::vector<FieldEntry<T>>& fields() const { return fields_; }
  /// No name is listed twice (so the in-order reader maps every member as the look-up does).
  bool namesUnique() const { return namesUnique_; }

  int FindExact(std::string_view key, std::size_t hint) const {
    if (hint < fields_.size() && SameName(fields_[hint].name, key)) return int(hint);
    if (!index_.empty()) {
      auto it = index_.find(key);
      return it == index_.end() ? -1 : int(it->second);
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (SameName(fields_[i].name, key)) return int(i);
    return -1;
  }
  int FindIgnoreCase(std::string_view key) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (EqualsIgnoreAsciiCase(fields_[i].name, key)) return int(i);
    return -1;
  }

 private:
  struct Builder {
    std::vector<FieldEntry<T>>& out;
    template <class C, class M>
    void operator()(std::string_view name, M C::*member, FieldFlags flags = FieldFlags::None) {
      static_assert(sizeof(M C::*) <= sizeof(FieldEntry<T>::member));
      static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
      FieldEntry<T> e;
      e.name = name;
      e.flags = flags;
      e.read = &ReadMember<T, C, M>;
      e.write = &WriteMember<T, C, M>;
      std::memcpy(e.member, &member, sizeof member);
      out.push_back(e);
    }
  };
  FieldTable() {
    Builder b{fields_};
    Source::template Visit<T>(b);
    if (fields_.size() > 8) {
      // The first listing of a name wins, as with the linear search.
      for (std::size_t i = fields_.size(); i-- > 0;) index_[fields_[i].name] = std::uint32_t(i);
    }
    for (std::size_t i = 0; i < fields_.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (fields_[i].name == fields_[j].name) namesUnique_ = false;
  }
  std::vector<FieldEntry<T>> fields_;
  bool namesUnique_ = true;
  std::unordered_map<std::string_view, std::uint32_t> index_;
};

// Reads the members that come in listed order (as written by the writers and the server), each
// with its field's reader called directly; stops at the first member that is not the next listed
// field by exact name, where the look-up by name takes over for the rest.
template <class T>
struct InOrderReader {
  T& obj;
  JsonValue::MemberCursor& at;
  ReadCtx& c;
  std::size_t fields = 0;  // listed fields passed
  bool stopped = false;
  bool failed = false;

  template <class C, class M>
  KV_JSON_INLINE void operator()(std::string_view name, M C::*member, FieldFlags flags = FieldFlags::None) {
    if (stopped) return;
    if (at.done() || !SameName(at.key(), name)) {
      stopped = true;
      return;
    }
    if (!HasFlag(flags, FieldFlags::NoSerialize) && !ReadValue(static_cast<C&>(obj).*member, at.value(), c)) {
      c.path.push_back("." + std::string(name));
      stopped = failed = true;
      return;
    }
    at.Next();
    ++fields;
  }
};

template <class T, class Source>
bool ReadFields(T& obj, JsonValue v, ReadCtx& c) {
  if (v.type() != JsonType::Object) return c.Fail("expected an object, got " + Describe(v));
  const auto& table = FieldTable<T, Source>::Get();
  JsonValue::MemberCursor at = v.Members();
  std::size_t hint = 0;
  if (table.namesUnique()) {
    InOrderReader<T> inOrder{obj, at, c};
    Source::template Visit<T>(inOrder);
    if (inOrder.failed) return false;
    hint = inOrder.fields;
  }
  for (; !at.done(); at.Next()) {
    const std::string_view key = at.key();
    int idx = table.FindExact(key, hint);
    if (idx < 0 && c.opt.caseInsensitiveNames) idx = table.FindIgnoreCase(key);
    if (idx < 0) continue;  // unknown member
    const FieldEntry<T>& f = table.fields()[std::size_t(idx)];
    hint = std::size_t(idx) + 1;
    if (HasFlag(f.flags, FieldFlags::NoSerialize)) continue;
    if (!f.read(obj, f, at.value(), c)) {
      c.path.push_back("." + std::string(key));
      return false;
    }
  }
  return true;
}

template <class T, class Source>
void WriteFields(JsonWriter& w, const T& obj) {
  w.BeginObject();
  for (const FieldEntry<T>& f : FieldTable<T, Source>::Get().fields()) {
    if (HasFlag(f.flags, FieldFlags::NoSerialize)) continue;
    w.Key(f.name);
    f.write(obj, f, w);
  }
  w.EndObject();
}

// ---- scalars ----

constexpr double Pow2(int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= 2.0;
  return r;
}

template <class I>
bool IntegerFromDouble(double d, I& out) {
  if (!std::isfinite(d) || d != std::trunc(d)) return false;
  constexpr double hi = Pow2(std::numeric_limits<I>::digits);
  constexpr double lo = std::is_signed_v<I> ? -hi : 0.0;
  if (!(d >= lo && d < hi)) return false;
  out = I(d);
  return true;
}

template <class I>
bool IntegerFromText(std::string_view s, I& out) {
  s = TrimSpaces(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

template <class I>
KV_JSON_INLINE inline bool ReadInteger(I& out, JsonValue v, ReadCtx& c) {
  switch (v.type()) {
    case JsonType::Int64: {
      std::int64_t x = v.GetInt64();
      bool fits;
      if constexpr (std::is_signed_v<I>)
        fits = x >= std::int64_t(std::numeric_limits<I>::min()) && x <= std::int64_t(std::numeric_limits<I>::max());
      else
        fits = x >= 0 && std::uint64_t(x) <= std::uint64_t(std::numeric_limits<I>::max());
      if (!fits) return c.Fail(Describe(v) + " is out of range");
      out = I(x);
      return true;
    }
    case JsonType::UInt64: {
      std::uint64_t x = v.GetUInt64();
      if (x > std::uint64_t(std::numeric_limits<I>::max())) return c.Fail(Describe(v) + " is out of range");
      out = I(x);
      return true;
    }
    case JsonType::Double:
      if (!IntegerFromDouble(v.GetDouble(), out)) return c.Fail("expected an integer, got " + Describe(v));
      return true;
    case JsonType::String:
      if (!IntegerFromText(v.GetString(), out)) return c.Fail("expected an integer, got " + Describe(v));
      return true;
    default:
      return c.Fail("expected an integer, got " + Describe(v));
  }
}

template <class F>
KV_JSON_INLINE inline bool ReadFloating(F& out, JsonValue v, ReadCtx& c) {
  double d = 0;
  if (v.isNumber()) {
    d = v.GetDouble();
  } else if (v.type() != JsonType::String || !ParseDoubleText(v.GetString(), d)) {
    return c.Fail("expected a number, got " + Describe(v));
  }
  const F f = F(d);
  if (c.opt.finiteNumbers && !std::isfinite(f)) return c.Fail("expected a finite number, got " + Describe(v));
  out = f;
  return true;
}

KV_JSON_INLINE inline bool ReadBool(bool& out, JsonValue v, ReadCtx& c) {
  switch (v.type()) {
    case JsonType::Bool:
      out = v.GetBool();
      return true;
    case JsonType::Int64:
    case JsonType::UInt64:
    case JsonType::Double:
      out = v.GetDouble() != 0.0;
      return true;
    case JsonType::String: {
      std::string_view s = TrimSpaces(v.GetString());
      if (EqualsIgnoreAsciiCase(s, "true")) {
        out = true;
        return true;
      }
      if (EqualsIgnoreAsciiCase(s, "false")) {
        out = false;
        return true;
      }
      return c.Fail("expected a boolean, got " + Describe(v));
    }
    default:
      return c.Fail("expected a boolean, got " + Describe(v));
  }
}

KV_JSON_INLINE inline bool ReadString(std::string& out, JsonValue v, ReadCtx& c) {
  switch (v.type()) {
    case JsonType::String:
      out.assign(v.GetString());
      return true;
    case JsonType::Null:
      out.clear();
      return true;
    case JsonType::Bool:
      out = v.GetBool() ? "True" : "False";
      return true;
    case JsonType::Int64:
    case JsonType::UInt64:
    case JsonType::Double:
      out = NumberText(v);
      return true;
    default:
      return c.Fail("expected a string, got " + Describe(v));
  }
}

template <class E>
KV_JSON_INLINE inline bool ReadEnum(E& out, JsonValue v, ReadCtx& c) {
  using U = std::underlying_type_t<E>;
  if (v.type() == JsonType::String) {
    std::string_view s = TrimSpaces(v.GetString());
    if constexpr (TabledEnum<E>) {
      if (auto e = EnumFromString<E>(s)) {
        out = *e;
        return true;
      }
      for (const auto& entry : EnumEntries<E>()) {
        if (EqualsIgnoreAsciiCase(entry.name, s)) {
          out = entry.value;
          return true;
        }
      }
    }
    U u{};
    if (IntegerFromText(s, u)) {
      out = E(u);
      return true;
    }
    return c.Fail("unknown enumeration value " + Describe(v));
  }
  if (!v.isNumber())
    return c.Fail("expected an enumeration value, got " + Describe(v));
  U u{};
  if (!ReadInteger(u, v, c)) return false;
  out = E(u);
  return true;
}

// ---- containers ----

template <class L>
bool ReadList(L& out, JsonValue v, ReadCtx& c, bool append) {
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (v.type() != JsonType::Array) return c.Fail("expected an array, got " + Describe(v));
  if (!append) out.clear();
  out.reserve(out.size() + v.size());
  bool ok = true;
  using E = typename L::value_type;
  v.ForEachElement([&](std::size_t i, JsonValue e) {
    bool elementOk;
    if constexpr (std::is_same_v<E, bool>) {
      bool b = false;
      elementOk = ReadValue(b, e, c);
      out.push_back(b);
    } else {
      out.emplace_back();
      elementOk = ReadValue(out.back(), e, c);
    }
    if (!elementOk) {
      c.path.push_back("[" + std::to_string(i) + "]");
      ok = false;
    }
    return elementOk;
  });
  return ok;
}

template <class E, std::size_t N>
bool ReadArray(std::array<E, N>& out, JsonValue v, ReadCtx& c) {
  if (v.isNull()) {
    out.fill(E{});
    return true;
  }
  if (v.type() != JsonType::Array) return c.Fail("expected an array, got " + Describe(v));
  if (v.size() > N) return c.Fail("expected at most " + std::to_string(N) + " elements, got " + std::to_string(v.size()));
  out.fill(E{});
  bool ok = true;
  v.ForEachElement([&](std::size_t i, JsonValue e) {
    if (!ReadValue(out[i], e, c)) {
      c.path.push_back("[" + std::to_string(i) + "]");
      ok = false;
      return false;
    }
    return true;
  });
  return ok;
}

template <class M>
bool ReadMap(M& out, JsonValue v, ReadCtx& c) {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (v.type() != JsonType::Object) return c.Fail("expected an object, got " + Describe(v));
  out.clear();
  bool ok = true;
  v.ForEachMember([&](std::string_view key, JsonValue e) {
    K k{};
    if constexpr (std::is_same_v<K, std::string>) {
      k = std::string(key);
    } else {
      static_assert(std::is_integral_v<K>, "map keys must be texts or integers");
      if (!IntegerFromText(key, k)) {
        c.path.push_back("." + std::string(key));
        ok = c.Fail("expected an integer key");
        return false;
      }
    }
    V value{};
    if (!ReadValue(value, e, c)) {
      c.path.push_back("." + std::string(key));
      ok = false;
      return false;
    }
    out.insert_or_assign(std::move(k), std::move(value));
    return true;
  });
  return ok;
}

template <class T>
KV_JSON_INLINE inline bool ReadValue(T& out, JsonValue v, ReadCtx& c) {
  if constexpr (std::is_same_v<T, bool>) {
    return ReadBool(out, v, c);
  } else if constexpr (std::is_enum_v<T>) {
    return ReadEnum(out, v, c);
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(out, v, c);
  } else if constexpr (std::is_floating_point_v<T>) {
    return ReadFloating(out, v, c);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ReadString(out, v, c);
  } else if constexpr (IsAppendList<T>::value) {
    return ReadList(out, v, c, c.opt.appendLists);
  } else if constexpr (IsVector<T>::value) {
    return ReadList(out, v, c, false);
  } else if constexpr (IsStdArray<T>::value) {
    return ReadArray(out, v, c);
  } else if constexpr (IsMap<T>::value) {
    return ReadMap(out, v, c);
  } else if constexpr (IsOptional<T>::value) {
    if (v.isNull()) {
      out.reset();
      return true;
    }
    if (!out) out.emplace();
    return ReadValue(*out, v, c);
  } else if constexpr (IsUniquePtr<T>::value) {
    if (v.isNull()) {
      out.reset();
      return true;
    }
    if (!out) out = std::make_unique<typename T::element_type>();
    return ReadValue(*out, v, c);
  } else if constexpr (IsSharedPtr<T>::value) {
    using E = std::remove_const_t<typename T::element_type>;
    if (v.isNull()) {
      out.reset();
      return true;
    }
    std::shared_ptr<E> fresh;
    if constexpr (std::is_copy_constructible_v<E>)
      fresh = out ? std::make_shared<E>(*out) : std::make_shared<E>();
    else
      fresh = std::make_shared<E>();
    if (!ReadValue(*fresh, v, c)) return false;
    out = std::move(fresh);
    return true;
  } else if constexpr (HasComponents<T>) {
    return ReadFields<T, ComponentFields>(out, v, c);
  } else if constexpr (Reflected<T>) {
    if (v.isNull()) {
      out = T{};
      return true;
    }
    return ReadFields<T, OwnFields>(out, v, c);
  } else {
    static_assert(sizeof(T) == 0, "this field type has no JSON mapping");
    return false;
  }
}

template <class T>
void WriteValue(JsonWriter& w, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    w.Bool(value);
  } else if constexpr (std::is_enum_v<T>) {
    WriteValue(w, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>)
      w.Int(std::int64_t(value));
    else
      w.UInt(std::uint64_t(value));
  } else if constexpr (std::is_same_v<T, float>) {
    w.Float(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    w.Double(double(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.String(value);
  } else if constexpr (IsVector<T>::value || IsAppendList<T>::value || IsStdArray<T>::value) {
    w.BeginArray();
    for (const auto& e : value) WriteValue(w, static_cast<const typename T::value_type&>(e));
    w.EndArray();
  } else if constexpr (IsMap<T>::value) {
    w.BeginObject();
    for (const auto& [k, e] : value) {
      if constexpr (std::is_same_v<typename T::key_type, std::string>)
        w.Key(k);
      else
        w.Key(std::to_string(k));
      WriteValue(w, e);
    }
    w.EndObject();
  } else if constexpr (IsOptional<T>::value || IsUniquePtr<T>::value || IsSharedPtr<T>::value) {
    if (value)
      WriteValue(w, *value);
    else
      w.Null();
  } else if constexpr (HasComponents<T>) {
    WriteFields<T, ComponentFields>(w, value);
  } else if constexpr (Reflected<T>) {
    WriteFields<T, OwnFields>(w, value);
  } else {
    static_assert(sizeof(T) == 0, "this field type has no JSON mapping");
  }
}

template <class T>
bool ReadTop(T& out, JsonValue root, ReadCtx& c) {
  if constexpr (Reflected<T>) {
    if (root.isNull()) return c.Fail("the document is null");
  }
  return ReadValue(out, root, c);
}

}  // namespace json_detail

namespace json_detail {
template <class T>
Outcome<T> ReadJsonDocument(const Outcome<JsonDocument>& doc, const JsonReadOptions& options) {
  if (!doc) return Outcome<T>::Failure(doc.error());
  T value{};
  json_detail::ReadCtx c{options, {}, {}};
  if (!json_detail::ReadTop(value, doc->root(), c)) return Outcome<T>::Failure(c.Message());
  return Outcome<T>(std::move(value));
}
}  // namespace json_detail

template <class T>
Outcome<T> ReadJson(std::string_view text, const JsonReadOptions& options) {
  return json_detail::ReadJsonDocument<T>(JsonDocument::Parse(text, options.limits), options);
}

template <class T>
Outcome<T> ReadJsonString(const std::string& text, const JsonReadOptions& options) {
  return json_detail::ReadJsonDocument<T>(JsonDocument::ParseString(text, options.limits), options);
}

template <class T>
Status ReadJsonInto(std::string_view text, T& target, const JsonReadOptions& options) {
  Outcome<JsonDocument> doc = JsonDocument::Parse(text, options.limits);
  if (!doc) return Status::Failure(doc.error());
  T copy = target;
  json_detail::ReadCtx c{options, {}, {}};
  if (!json_detail::ReadTop(copy, doc->root(), c)) return Status::Failure(c.Message());
  target = std::move(copy);
  return {};
}

template <class T>
Status ReadJsonValue(JsonValue value, T& target, const JsonReadOptions& options) {
  json_detail::ReadCtx c{options, {}, {}};
  if (!json_detail::ReadValue(target, value, c)) return Status::Failure(c.Message());
  return {};
}

template <class T>
void WriteJsonValue(JsonWriter& w, const T& value) {
  json_detail::WriteValue(w, value);
}

template <class T>
std::string WriteRecordText(const T& value, JsonStyle style) {
  JsonWriter w(style);
  json_detail::WriteValue(w, value);
  return w.Take();
}

}  // namespace eng
