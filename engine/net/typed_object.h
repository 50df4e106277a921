#pragma once
// Typed objects: the body of every message exchanged with the game server.
//
// A typed object maps text keys to values that each carry one of eight kinds. Keys keep the order in
// which they were first put (a put under an existing key replaces the value and kind in place), so
// dumps and encodings follow the order the payload code writes them. A typed array is an ordered
// list of typed objects.
//
//   TypedObject o;
//   o.PutInt("id", 4).PutString("name", "Alex").PutString("token", std::nullopt);
//   o.GetInt("id");          // 4
//   o.GetLong("id");         // throws TypedError: an int is not read as a long
//   o.GetInt("missing");     // 0: an absent scalar key reads as its kind's default
//   o.GetObject("missing");  // throws TypedError: objects and arrays have no default
//
// Getters fail with `TypedError` on a wrong kind; the `TryGet...` forms never throw.
// Objects are plain values: copying one copies the whole tree. An object keeps its first
// kInlineEntries entries inside itself, so a small one allocates nothing for them (its values may
// still own memory: texts past the string's own buffer, bytes, nested objects); moving such an object
// moves each entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/escaped_text.h"
#include "engine/net/detail/small_vector.h"

namespace eng::net {

using Bytes = std::vector<std::uint8_t>;

enum class TypedKind : std::uint8_t {
  Bool = 1,
  Int = 2,     // 32-bit signed
  Long = 3,    // 64-bit signed
  Float = 4,   // 32-bit IEEE 754
  String = 5,  // UTF-8 text, may be none
  Bytes = 6,   // byte buffer, may be none
  Object = 7,  // one nested typed object
  Array = 8,   // typed array of objects
};

/// Lower-case kind name as used in dumps and error texts ("int", "string", ...).
const char* TypedKindName(TypedKind kind);

/// Longest key, in UTF-8 bytes; keys are never empty.
inline constexpr std::size_t kMaxKeyBytes = 255;

/// A wrong-kind or missing-value read, or an invalid key or index.
class TypedError : public std::runtime_error {
 public:
  /// A read of `key` as `expected` found `actual` (none: the key is absent).
  TypedError(std::string_view key, TypedKind expected, std::optional<TypedKind> actual);
  explicit TypedError(const std::string& message) : std::runtime_error(message) {}

  const std::string& key() const { return key_; }
  std::optional<TypedKind> expected() const { return expected_; }
  std::optional<TypedKind> actual() const { return actual_; }

 private:
  std::string key_;
  std::optional<TypedKind> expected_;
  std::optional<TypedKind> actual_;
};

class TypedObject;

/// An ordered list of typed objects.
class TypedArray {
 public:
  TypedArray() = default;

  using const_iterator = std::vector<TypedObject>::const_iterator;

  std::size_t size() const;
  bool empty() const;
  /// The element at `index`; TypedError when out of range.
  const TypedObject& At(std::size_t index) const;
  TypedObject& At(std::size_t index);
  TypedArray& Add(const TypedObject& object);
  TypedArray& Add(TypedObject&& object);
  /// Appends an empty object and returns it, for the caller to fill in place.
  TypedObject& AddEmpty();
  void Reserve(std::size_t count);
  void Clear();

  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const TypedArray& other) const;

 private:
  std::vector<TypedObject> items_;
};

namespace detail {
/// A copyable owning pointer: lets a typed object hold a nested object by value.
template <class T>
class Box {
 public:
  explicit Box(T&& value);
  explicit Box(const T& value);
  Box(const Box& other);
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other);
  Box& operator=(Box&&) noexcept = default;
  ~Box();
  T& get() { return *ptr_; }
  const T& get() const { return *ptr_; }
  bool operator==(const Box& other) const { return *ptr_ == *other.ptr_; }

 private:
  std::unique_ptr<T> ptr_;
};
}  // namespace detail

class TypedObject {
 public:
  /// One stored value; the alternative index + 1 is its TypedKind.
  using Value = std::variant<bool, std::int32_t, std::int64_t, float, std::optional<std::string>,
                             std::optional<Bytes>, detail::Box<TypedObject>, TypedArray>;
  struct Entry {
    Entry(std::string_view k, Value&& v) : key(KeyText(k)), value(std::move(v)) {}
    explicit Entry(std::string_view k) : key(KeyText(k)) {}
    /// The value built in place as alternative `I` from `args`.
    template <std::size_t I, class... Args>
    Entry(std::string_view k, std::in_place_index_t<I> at, Args&&... args)
        : key(KeyText(k)), value(at, std::forward<Args>(args)...) {}
    std::string key;
    Value value;
  };
  /// Entries kept inside the object before it moves them to the heap.
  static constexpr std::size_t kInlineEntries = 6;
  using Entries = detail::SmallVector<Entry, kInlineEntries>;

  TypedObject();

  // Puts. A new key is appended; an existing key keeps its place and takes the new kind and value.
  // An empty key, or one longer than kMaxKeyBytes, throws TypedError.
  TypedObject& PutBool(std::string_view key, bool value);
  TypedObject& PutInt(std::string_view key, std::int32_t value);
  TypedObject& PutLong(std::string_view key, std::int64_t value);
  TypedObject& PutFloat(std::string_view key, float value);
  /// Text must be UTF-8 (the encoder refuses anything else); std::nullopt puts none.
  TypedObject& PutString(std::string_view key, std::optional<std::string> value);
  TypedObject& PutBytes(std::string_view key, std::optional<Bytes> value);
  TypedObject& PutObject(std::string_view key, TypedObject value);
  TypedObject& PutArray(std::string_view key, TypedArray value);

  // Gets. A key holding another kind throws TypedError. An absent key reads as the kind's default
  // (false, 0, 0, 0.0f, none, none); an absent object or array key throws TypedError.
  bool GetBool(std::string_view key) const;
  std::int32_t GetInt(std::string_view key) const;
  std::int64_t GetLong(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  const std::optional<std::string>& GetString(std::string_view key) const;
  const std::optional<Bytes>& GetBytes(std::string_view key) const;
  const TypedObject& GetObject(std::string_view key) const;
  const TypedArray& GetArray(std::string_view key) const;

  // Non-throwing reads: empty (or nullptr) when the key is absent or holds another kind.
  std::optional<bool> TryGetBool(std::string_view key) const;
  std::optional<std::int32_t> TryGetInt(std::string_view key) const;
  std::optional<std::int64_t> TryGetLong(std::string_view key) const;
  std::optional<float> TryGetFloat(std::string_view key) const;
  const std::optional<std::string>* TryGetString(std::string_view key) const;
  const std::optional<Bytes>* TryGetBytes(std::string_view key) const;
  const TypedObject* TryGetObject(std::string_view key) const;
  const TypedArray* TryGetArray(std::string_view key) const;

  /// Adds `key` with `value` unless the key is present; false (and no change) when it is.
  bool Insert(std::string_view key, Value&& value);
  /// Appends `key` with a placeholder value (false) and returns that value for the caller to set;
  /// nullptr (and no change) when the key is present. For a decoder that has checked the key
  /// itself: it must be 1 to kMaxKeyBytes bytes long.
  Value* AppendNewKey(std::string_view key);
  /// Appends `key` with its value built in place as alternative `I` of Value from `args`. For a
  /// decoder that has checked the key itself: it must be absent and 1 to kMaxKeyBytes bytes long.
  template <std::size_t I, class... Args>
  Value& AppendAbsentKey(std::string_view key, Args&&... args) {
    Entry& e = entries_.emplace_back(key, std::in_place_index<I>, std::forward<Args>(args)...);
    if (entries_.size() > kIndexFrom) IndexAppended();
    return e.value;
  }
  /// Room for `count` keys without reallocation.
  void Reserve(std::size_t count) { entries_.reserve(count); }

  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  /// The kind stored under `key`, or none when absent.
  std::optional<TypedKind> KindOf(std::string_view key) const;
  /// Removes `key`; false when it was absent.
  bool Remove(std::string_view key);
  void Clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  /// Entries in key order of first put.
  const Entries& entries() const { return entries_; }

  /// Multi-line debug text of the whole tree: one "(kind) key: value" line per entry.
  std::string Dump() const;
  /// The same on one line ("{(int) id: 4, (string) name: \"A\"}") for log lines: strings longer
  /// than `maxStringBytes` are cut and followed by "... (N bytes)", N their whole size.
  std::string DumpLine(std::size_t maxStringBytes = kLogTextBytes) const;

  /// Same keys in the same order with the same kinds and values (floats compared bit for bit).
  bool operator==(const TypedObject& other) const;

  static TypedKind KindOfValue(const Value& value) {
    return static_cast<TypedKind>(value.index() + 1);
  }

 private:
  /// Objects with more keys than this keep a hash index.
  static constexpr std::size_t kIndexFrom = 8;

  const Entry* Find(std::string_view key) const {
    if (!index_.empty()) return FindIndexed(key);
    for (const Entry& e : entries_)
      if (SameKey(e.key, key)) return &e;
    return nullptr;
  }
  const Entry* FindIndexed(std::string_view key) const;
  // Key equality without a library call for the short keys objects hold.
  static bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  /// Indexes the entry just appended, once the object is past kIndexFrom keys.
  void IndexAppended();
  TypedObject& Put(std::string_view key, Value&& value);
  void Append(std::string_view key, Value&& value);
  template <class T>
  const T* Typed(std::string_view key, TypedKind kind, bool throwIfAbsent) const;
  void IndexInsert(std::uint32_t position);
  void RebuildIndex();
  /// `key` as a string; a short one is copied with a fixed-size copy rather than a library call.
  static std::string KeyText(std::string_view key);

  Entries entries_;
  // Open-addressing table of entry positions + 1 (0 = free), kept once an object grows past a few
  // keys so that lookups stay constant-time in large decoded objects.
  std::vector<std::uint32_t> index_;
};

/// Same kind and value (floats bit for bit).
bool ValuesEqual(const TypedObject::Value& a, const TypedObject::Value& b);

// ---- inline definitions that need the complete types ----

// Defined apart from its declaration so that it is user-provided: a value-initialised object (an
// array's new element) is then not zero-filled first, which would clear the inline entry storage.
inline TypedObject::TypedObject() = default;

#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline std::string TypedObject::KeyText(std::string_view key) {
  // Each case copies a length known here, which the compiler turns into a few moves.
  switch (key.size()) {
    case 1: return std::string(key.data(), 1);
    case 2: return std::string(key.data(), 2);
    case 3: return std::string(key.data(), 3);
    case 4: return std::string(key.data(), 4);
    case 5: return std::string(key.data(), 5);
    case 6: return std::string(key.data(), 6);
    case 7: return std::string(key.data(), 7);
    case 8: return std::string(key.data(), 8);
    case 9: return std::string(key.data(), 9);
    case 10: return std::string(key.data(), 10);
    case 11: return std::string(key.data(), 11);
    case 12: return std::string(key.data(), 12);
    case 13: return std::string(key.data(), 13);
    case 14: return std::string(key.data(), 14);
    case 15: return std::string(key.data(), 15);
    default: return std::string(key);
  }
}

inline std::size_t TypedArray::size() const { return items_.size(); }
inline bool TypedArray::empty() const { return items_.empty(); }
inline void TypedArray::Reserve(std::size_t count) { items_.reserve(count); }
inline TypedObject& TypedArray::AddEmpty() { return items_.emplace_back(); }
inline void TypedArray::Clear() { items_.clear(); }
inline TypedArray::const_iterator TypedArray::begin() const { return items_.begin(); }
inline TypedArray::const_iterator TypedArray::end() const { return items_.end(); }

namespace detail {
template <class T>
Box<T>::Box(T&& value) : ptr_(std::make_unique<T>(std::move(value))) {}
template <class T>
Box<T>::Box(const T& value) : ptr_(std::make_unique<T>(value)) {}
template <class T>
Box<T>::Box(const Box& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
template <class T>
Box<T>& Box<T>::operator=(const Box& other) {
  if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
  return *this;
}
template <class T>
Box<T>::~Box() = default;
}  // namespace detail

}  // namespace eng::net
