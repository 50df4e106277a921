/*
 * Keeps an ordered map from text keys to values of eight kinds, and renders such trees as text.
 * The typed puts all wrap their argument as a variant and go through one routine that either
 * overwrites an existing entry in place or appends a new one. Entries stay in a contiguous list;
 * past eight keys a hash table of positions is kept beside it, so code that shifts or drops
 * entries must update both. Reads share a single lookup and differ in how they treat an absent key
 * or a wrong kind. The dump helpers call one another recursively, passing along a depth and a
 * layout style.
 */
#include "engine/net/typed_object.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace eng::net {

namespace {

constexpr std::size_t kDumpBytes = 32;  // bytes shown in a dump before "..."

// The string and bytes getters return references, so an absent key needs an object that outlives
// the call. These two shared values serve as that result.
const std::optional<std::string> kNoneString;
const std::optional<Bytes> kNoneBytes;

// The last step folds high bits into the low ones, because the table keeps only the low bits of
// the hash through its mask.
std::uint64_t HashKey(std::string_view key) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// Put and Insert call this before touching the entries, so a rejected key leaves the object
// unchanged. The length counts bytes, not characters: 255 passes, 256 throws.
void CheckKey(std::string_view key) {
  if (key.empty()) throw TypedError("typed object: empty key");
  if (key.size() > kMaxKeyBytes)
    throw TypedError("typed object: key longer than " + std::to_string(kMaxKeyBytes) + " bytes");
}

/// How a dump is laid out: the multi-line tree, or one line with long strings cut.
struct DumpStyle {
  bool oneLine = false;
  // The npos default means no cutting, since no text is longer than that.
  std::size_t maxStringBytes = std::string_view::npos;
};

// Bytes from 0x80 up pass through unchanged, which keeps multi-byte UTF-8 characters whole
// although the work is done byte by byte. A control byte such as 0x1b becomes \x1b: the high half
// gives 1, the low half 11, which is 'b'.
void AppendEscapedByte(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (c < 0x20 || c == 0x7f) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
  }
}

/// Keys come from the sender too: control characters never reach the text as they are.
void AppendKey(std::string& out, std::string_view key) {
  for (unsigned char c : key) AppendEscapedByte(out, c);
}

// The limit counts bytes of the source text, before escaping, so the quoted part can come out
// longer than maxBytes.
void AppendQuoted(std::string& out, std::string_view text, std::size_t maxBytes) {
  std::size_t shown = text.size();
  if (shown > maxBytes) {
    // Here text[shown] is the first byte left out; if it continues a character, the cut moves back
    // to that character's start. With bytes 61 c3 a9 and a limit of 2, text[2] is a9, so shown
    // drops to 1 and the result is "a"... (3 bytes).
    shown = maxBytes;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xc0) == 0x80) --shown;  // whole characters
  }
  out += '"';
  for (unsigned char c : text.substr(0, shown)) AppendEscapedByte(out, c);
  out += '"';
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
}

void AppendFloat(std::string& out, float value) {
  // to_chars writes the shortest digits that read back as the same float, whatever the locale, and
  // 32 characters hold any such result.
  std::array<char, 32> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  out.append(buf.data(), res.ptr);
}

void DumpObject(std::string& out, const TypedObject& object, int depth, const DumpStyle& style);

/// Before the next item: a new indented line, or ", " on one line.
void NextItem(std::string& out, int depth, bool first, const DumpStyle& style) {
  if (style.oneLine) {
    if (!first) out += ", ";
    return;
  }
  // The tree layout ignores `first`: even the first item starts on a new line, after the opening
  // bracket. Depth 2 indents by four spaces.
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Takes the container's own depth, one less than its items', so the bracket lines up with the line
// that opened it. Empty containers never get here.
void Close(std::string& out, int depth, char bracket, const DumpStyle& style) {
  if (!style.oneLine) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }
  out += bracket;
}

void DumpArray(std::string& out, const TypedArray& array, int depth, const DumpStyle& style) {
  // Returning early keeps an empty array as "[]" in the tree layout too, instead of two brackets
  // on separate lines.
  if (array.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  bool first = true;
  for (const TypedObject& item : array) {
    NextItem(out, depth + 1, first, style);
    first = false;
    DumpObject(out, item, depth + 1, style);
  }
  Close(out, depth, ']', style);
}

// `depth` is that of the entry holding the value. Nested objects and arrays receive it unchanged
// and indent their own items one step further.
void DumpValue(std::string& out, const TypedObject::Value& value, int depth, const DumpStyle& style) {
  switch (TypedObject::KindOfValue(value)) {
    case TypedKind::Bool: out += std::get<bool>(value) ? "true" : "false"; break;
    case TypedKind::Int: out += std::to_string(std::get<std::int32_t>(value)); break;
    case TypedKind::Long: out += std::to_string(std::get<std::int64_t>(value)); break;
    case TypedKind::Float: AppendFloat(out, std::get<float>(value)); break;
    case TypedKind::String: {
      const auto& s = std::get<std::optional<std::string>>(value);
      if (s) AppendQuoted(out, *s, style.maxStringBytes);
      else out += "none";
      break;
    }
    case TypedKind::Bytes: {
      const auto& b = std::get<std::optional<Bytes>>(value);
      if (!b) {
        out += "none";
        break;
      }
      // The size is the full one even when the bytes are cut. Two bytes 0a ff print as "2 bytes:
      // 0a ff", an empty buffer as "0 bytes". The cap on shown bytes applies in both layouts.
      out += std::to_string(b->size());
      out += " bytes";
      static constexpr char kHex[] = "0123456789abcdef";
      for (std::size_t i = 0; i < b->size() && i < kDumpBytes; ++i) {
        out += i == 0 ? ": " : " ";
        out += kHex[(*b)[i] >> 4];
        out += kHex[(*b)[i] & 15];
      }
      if (b->size() > kDumpBytes) out += " ...";
      break;
    }
    case TypedKind::Object:
      DumpObject(out, std::get<detail::Box<TypedObject>>(value).get(), depth, style);
      break;
    case TypedKind::Array: DumpArray(out, std::get<TypedArray>(value), depth, style); break;
  }
}

void DumpObject(std::string& out, const TypedObject& object, int depth, const DumpStyle& style) {
  if (object.empty()) {
    out += "{}";
    return;
  }
  out += '{';
  bool first = true;
  for (const auto& e : object.entries()) {
    NextItem(out, depth + 1, first, style);
    first = false;
    out += '(';
    out += TypedKindName(TypedObject::KindOfValue(e.value));
    out += ") ";
    AppendKey(out, e.key);
    out += ": ";
    DumpValue(out, e.value, depth + 1, style);
  }
  Close(out, depth, '}', style);
}

}  // namespace

const char* TypedKindName(TypedKind kind) {
  switch (kind) {
    case TypedKind::Bool: return "bool";
    case TypedKind::Int: return "int";
    case TypedKind::Long: return "long";
    case TypedKind::Float: return "float";
    case TypedKind::String: return "string";
    case TypedKind::Bytes: return "bytes";
    case TypedKind::Object: return "object";
    case TypedKind::Array: return "array";
  }
  // Reached for a number outside the enum, so a bad cast still yields printable text.
  return "unknown";
}

// Reading an int under "id" as a long gives: typed object: key "id" read as long but holds int.
// The message-only constructor leaves both kinds unset.
TypedError::TypedError(std::string_view key, TypedKind expected, std::optional<TypedKind> actual)
    : std::runtime_error("typed object: key \"" + std::string(key) + "\" read as " +
                         TypedKindName(expected) + " but " +
                         (actual ? std::string("holds ") + TypedKindName(*actual) : std::string("is absent"))),
      key_(key),
      expected_(expected),
      actual_(actual) {}

// ---- TypedArray ----

const TypedObject& TypedArray::At(std::size_t index) const {
  if (index >= items_.size())
    throw TypedError("typed array: index " + std::to_string(index) + " out of range (size " +
                     std::to_string(items_.size()) + ")");
  return items_[index];
}

// Shares the bounds check of the const form. Casting const away is valid because this overload
// runs on a non-const array.
TypedObject& TypedArray::At(std::size_t index) {
  return const_cast<TypedObject&>(static_cast<const TypedArray&>(*this).At(index));
}

// Growing the list may move its elements, so references obtained earlier from At or AddEmpty must
// not be used after an Add.
TypedArray& TypedArray::Add(const TypedObject& object) {
  items_.push_back(object);
  return *this;
}

TypedArray& TypedArray::Add(TypedObject&& object) {
  items_.push_back(std::move(object));
  return *this;
}

bool TypedArray::operator==(const TypedArray& other) const { return items_ == other.items_; }

// ---- TypedObject ----

bool ValuesEqual(const TypedObject::Value& a, const TypedObject::Value& b) {
  // Kinds are compared first: an int 1 and a long 1 are unequal.
  if (a.index() != b.index()) return false;
  switch (TypedObject::KindOfValue(a)) {
    case TypedKind::Float:
      // Comparing bits makes a NaN equal to an identical NaN and keeps 0.0 apart from -0.0, unlike
      // float ==.
      return std::bit_cast<std::uint32_t>(std::get<float>(a)) ==
             std::bit_cast<std::uint32_t>(std::get<float>(b));
    case TypedKind::Object:
      return std::get<detail::Box<TypedObject>>(a).get() == std::get<detail::Box<TypedObject>>(b).get();
    default: return a == b;  // the other alternatives compare by value
  }
}

// Entries are compared by position, so {a, b} and {b, a} differ. The index is derived from the
// entries and takes no part.
bool TypedObject::operator==(const TypedObject& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key != other.entries_[i].key) return false;
    if (!ValuesEqual(entries_[i].value, other.entries_[i].value)) return false;
  }
  return true;
}

// Needs a non-empty table whose size is a power of two, so that the mask wraps the probe from the
// last slot to the first. The loop ends because at least half the slots stay free, and a free slot
// proves the key absent.
const TypedObject::Entry* TypedObject::FindIndexed(std::string_view key) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = HashKey(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t pos = index_[slot];
    if (pos == 0) return nullptr;
    if (entries_[pos - 1].key == key) return &entries_[pos - 1];
  }
}

void TypedObject::IndexInsert(std::uint32_t position) {
  // The new entry is already counted here. With 64 slots, 32 entries still fit; the 33rd gives 66
  // > 64 and triggers a rebuild.
  if ((entries_.size()) * 2 > index_.size()) {
    RebuildIndex();  // also places `position`
    return;
  }
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = HashKey(entries_[position].key) & mask;
  while (index_[slot] != 0) slot = (slot + 1) & mask;
  index_[slot] = position + 1;
}

// Recomputes the table from the entries alone. At eight keys or fewer it stays empty, which sends
// lookups back to the linear scan.
void TypedObject::RebuildIndex() {
  index_.clear();
  if (entries_.size() <= kIndexFrom) return;
  std::size_t capacity = 16;
  while (capacity < entries_.size() * 4) capacity *= 2;
  index_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = HashKey(entries_[i].key) & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    // Stored one higher than the position, because 0 marks a free slot. Keys are unique, so no
    // comparison is needed while placing them.
    index_[slot] = i + 1;
  }
}

TypedObject& TypedObject::Put(std::string_view key, Value&& value) {
  CheckKey(key);
  if (const Entry* found = Find(key)) {
    // Overwriting leaves the key and its position alone, so the index remains valid.
    const_cast<Entry*>(found)->value = std::move(value);
    return *this;
  }
  Append(key, std::move(value));
  return *this;
}

bool TypedObject::Insert(std::string_view key, Value&& value) {
  CheckKey(key);
  // A refused value has not been moved from; the caller still owns its contents.
  if (Find(key)) return false;
  Append(key, std::move(value));
  return true;
}

// The pointer is for immediate use: a later append or removal may move the entries. Changing the
// value's kind through it is fine, since the index depends on keys alone.
TypedObject::Value* TypedObject::AppendNewKey(std::string_view key) {
  if (Find(key)) return nullptr;
  return &AppendAbsentKey<0>(key, false);
}

// The key must be absent; callers look it up first, and a duplicate would break the
// one-entry-per-key rule.
void TypedObject::Append(std::string_view key, Value&& value) {
  entries_.emplace_back(key, std::move(value));
  if (entries_.size() > kIndexFrom) IndexAppended();
}

void TypedObject::IndexAppended() {
  // An empty table means the object has just passed the threshold, so all nine entries are placed
  // at once; later appends place just the new one.
  if (index_.empty()) RebuildIndex();
  else IndexInsert(static_cast<std::uint32_t>(entries_.size() - 1));
}

// In this and the following puts the explicit alternative index fixes the kind, with no overload
// resolution involved. Index plus one is the TypedKind, so these numbers must follow the order of
// the variant.
TypedObject& TypedObject::PutBool(std::string_view key, bool value) {
  return Put(key, Value(std::in_place_index<0>, value));
}
TypedObject& TypedObject::PutInt(std::string_view key, std::int32_t value) {
  return Put(key, Value(std::in_place_index<1>, value));
}
TypedObject& TypedObject::PutLong(std::string_view key, std::int64_t value) {
  return Put(key, Value(std::in_place_index<2>, value));
}
TypedObject& TypedObject::PutFloat(std::string_view key, float value) {
  return Put(key, Value(std::in_place_index<3>, value));
}
// std::nullopt still creates an entry: Contains and KindOf see the key, although GetString returns
// none both for it and for an absent key.
TypedObject& TypedObject::PutString(std::string_view key, std::optional<std::string> value) {
  return Put(key, Value(std::in_place_index<4>, std::move(value)));
}
TypedObject& TypedObject::PutBytes(std::string_view key, std::optional<Bytes> value) {
  return Put(key, Value(std::in_place_index<5>, std::move(value)));
}
TypedObject& TypedObject::PutObject(std::string_view key, TypedObject value) {
  return Put(key, Value(std::in_place_index<6>, detail::Box<TypedObject>(std::move(value))));
}
TypedObject& TypedObject::PutArray(std::string_view key, TypedArray value) {
  return Put(key, Value(std::in_place_index<7>, std::move(value)));
}

// T and `kind` must name the same alternative, as `kind` serves just the error text. The result is
// nullptr for an absent key when that is allowed; a wrong kind throws either way.
template <class T>
const T* TypedObject::Typed(std::string_view key, TypedKind kind, bool throwIfAbsent) const {
  const Entry* e = Find(key);
  if (!e) {
    if (throwIfAbsent) throw TypedError(key, kind, std::nullopt);
    return nullptr;
  }
  if (const T* v = std::get_if<T>(&e->value)) return v;
  throw TypedError(key, kind, KindOfValue(e->value));
}

bool TypedObject::GetBool(std::string_view key) const {
  const bool* v = Typed<bool>(key, TypedKind::Bool, false);
  return v ? *v : false;
}
std::int32_t TypedObject::GetInt(std::string_view key) const {
  const std::int32_t* v = Typed<std::int32_t>(key, TypedKind::Int, false);
  return v ? *v : 0;
}
std::int64_t TypedObject::GetLong(std::string_view key) const {
  const std::int64_t* v = Typed<std::int64_t>(key, TypedKind::Long, false);
  return v ? *v : 0;
}
float TypedObject::GetFloat(std::string_view key) const {
  const float* v = Typed<float>(key, TypedKind::Float, false);
  return v ? *v : 0.0f;
}
const std::optional<std::string>& TypedObject::GetString(std::string_view key) const {
  const auto* v = Typed<std::optional<std::string>>(key, TypedKind::String, false);
  // Both branches are const lvalues of one type, so the reference binds to the stored value or the
  // shared none and not to a temporary.
  return v ? *v : kNoneString;
}
const std::optional<Bytes>& TypedObject::GetBytes(std::string_view key) const {
  const auto* v = Typed<std::optional<Bytes>>(key, TypedKind::Bytes, false);
  return v ? *v : kNoneBytes;
}
const TypedObject& TypedObject::GetObject(std::string_view key) const {
  // No null check is needed: with `true`, Typed throws for an absent key.
  return Typed<detail::Box<TypedObject>>(key, TypedKind::Object, true)->get();
}
const TypedArray& TypedObject::GetArray(std::string_view key) const {
  return *Typed<TypedArray>(key, TypedKind::Array, true);
}

// The TryGet forms test the variant directly rather than through Typed, which would throw on a
// wrong kind. An absent key and a wrong kind look the same here; KindOf tells them apart.
std::optional<bool> TypedObject::TryGetBool(std::string_view key) const {
  const Entry* e = Find(key);
  if (const bool* v = e ? std::get_if<bool>(&e->value) : nullptr) return *v;
  return std::nullopt;
}
std::optional<std::int32_t> TypedObject::TryGetInt(std::string_view key) const {
  const Entry* e = Find(key);
  if (const auto* v = e ? std::get_if<std::int32_t>(&e->value) : nullptr) return *v;
  return std::nullopt;
}
std::optional<std::int64_t> TypedObject::TryGetLong(std::string_view key) const {
  const Entry* e = Find(key);
  if (const auto* v = e ? std::get_if<std::int64_t>(&e->value) : nullptr) return *v;
  return std::nullopt;
}
std::optional<float> TypedObject::TryGetFloat(std::string_view key) const {
  const Entry* e = Find(key);
  if (const auto* v = e ? std::get_if<float>(&e->value) : nullptr) return *v;
  return std::nullopt;
}
// nullptr means absent or another kind, while a pointer to an empty optional means a stored none.
// The pointer lasts until the entries change.
const std::optional<std::string>* TypedObject::TryGetString(std::string_view key) const {
  const Entry* e = Find(key);
  return e ? std::get_if<std::optional<std::string>>(&e->value) : nullptr;
}
const std::optional<Bytes>* TypedObject::TryGetBytes(std::string_view key) const {
  const Entry* e = Find(key);
  return e ? std::get_if<std::optional<Bytes>>(&e->value) : nullptr;
}
const TypedObject* TypedObject::TryGetObject(std::string_view key) const {
  const Entry* e = Find(key);
  const auto* box = e ? std::get_if<detail::Box<TypedObject>>(&e->value) : nullptr;
  return box ? &box->get() : nullptr;
}
const TypedArray* TypedObject::TryGetArray(std::string_view key) const {
  const Entry* e = Find(key);
  return e ? std::get_if<TypedArray>(&e->value) : nullptr;
}

std::optional<TypedKind> TypedObject::KindOf(std::string_view key) const {
  const Entry* e = Find(key);
  if (!e) return std::nullopt;
  return KindOfValue(e->value);
}

bool TypedObject::Remove(std::string_view key) {
  const Entry* e = Find(key);
  if (!e) return false;
  entries_.erase(entries_.begin() + (e - entries_.data()));
  // Erasing shifts each later entry down by one, making stored positions stale, so the whole table
  // is rebuilt. Removal therefore costs time in proportion to the number of keys.
  RebuildIndex();
  return true;
}

void TypedObject::Clear() {
  entries_.clear();
  // Find trusts a non-empty index, so leftover positions would point at entries that are gone.
  index_.clear();
}

// Strings appear in full here, but long byte buffers are still cut.
std::string TypedObject::Dump() const {
  std::string out;
  DumpObject(out, *this, 0, DumpStyle{});
  return out;
}

// The limit applies to each string value at any depth, not to keys or to the line as a whole.
std::string TypedObject::DumpLine(std::size_t maxStringBytes) const {
  std::string out;
  DumpObject(out, *this, 0, DumpStyle{true, maxStringBytes});
  return out;
}

}  // namespace eng::net
