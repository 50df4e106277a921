#pragma once
// Binary encoding of typed objects (layout in docs/protocol.md), and the bounded byte reader and
// writer that the frame and datagram codecs share.
//
// Decoding is strict: an unknown kind tag, a truncated value, a length or count larger than the
// bytes left, a non-canonical number form, a duplicate key, invalid UTF-8, or a tree deeper or
// larger than the limits throws ProtocolError. Nothing is allocated for a length or count before it
// has been checked against the bytes that remain, so a decoded tree is bounded by its input size.
// A value that decodes re-encodes to exactly the same bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/net/typed_object.h"

namespace eng::net {

/// Malformed or oversized input from the other side; the connection that carried it is ended.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Bounds on one decoded typed-object tree.
struct DecodeLimits {
  /// Deepest nesting of objects and arrays; the outermost object is depth 1.
  std::size_t maxDepth = 32;
  /// Most values of any kind in one tree (array elements included).
  std::size_t maxValues = 1u << 18;
};

/// Appends little-endian numbers, varints and length-prefixed texts to a byte buffer.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) { PutLittle(v); }
  void U32(std::uint32_t v) { PutLittle(v); }
  void U64(std::uint64_t v) { PutLittle(v); }
  /// Unsigned LEB128 varint, 1 to 5 bytes.
  void Varint(std::uint32_t v) {
    std::uint8_t b[5];
    std::size_t n = 0;
    while (v >= 0x80) {
      b[n++] = static_cast<std::uint8_t>(v | 0x80);
      v >>= 7;
    }
    b[n++] = static_cast<std::uint8_t>(v);
    std::memcpy(Grow(n), b, n);
  }
  void Raw(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
  }
  /// Varint byte length, then the bytes. Throws TypedError when `text` is not valid UTF-8.
  void Text(std::string_view text);

  std::size_t size() const { return out_.size(); }
  Bytes& buffer() { return out_; }

 private:
  /// Makes room for `n` more bytes at the end and returns where they start.
  std::uint8_t* Grow(std::size_t n) {
    const std::size_t at = out_.size();
    out_.resize(at + n);
    return out_.data() + at;
  }
  template <class T>
  void PutLittle(T v) {
    if constexpr (std::endian::native != std::endian::little) v = ByteSwap(v);
    std::memcpy(Grow(sizeof v), &v, sizeof v);
  }
  template <class T>
  static T ByteSwap(T v) {
    T r = 0;
    for (std::size_t i = 0; i < sizeof v; ++i) r = static_cast<T>((r << 8) | ((v >> (8 * i)) & 0xff));
    return r;
  }

  Bytes& out_;
};

/// Reads from a fixed byte span; every read past the end throws ProtocolError.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}

  std::uint8_t U8() {
    if (pos_ >= in_.size()) Truncated(1);
    return in_[pos_++];
  }
  std::uint16_t U16() { return GetLittle<std::uint16_t>(); }
  std::uint32_t U32() { return GetLittle<std::uint32_t>(); }
  std::uint64_t U64() { return GetLittle<std::uint64_t>(); }
  /// Canonical (shortest-form) unsigned LEB128 of at most 32 bits.
  std::uint32_t Varint();
  /// `count` bytes, checked against what remains.
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (count > remaining()) Truncated(count);
    auto out = in_.subspan(pos_, count);
    pos_ += count;
    return out;
  }
  /// A varint-length UTF-8 text.
  std::string Text();
  /// The bytes of a varint-length UTF-8 text, still in the input.
  std::string_view TextView();
  /// Throws unless every byte has been read.
  void ExpectEnd(const char* what) const;

  std::size_t remaining() const { return in_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  [[noreturn]] void Truncated(std::size_t wanted) const;
  template <class T>
  T GetLittle() {
    auto b = Take(sizeof(T));
    T v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, b.data(), sizeof v);
    } else {
      for (std::size_t i = sizeof v; i-- > 0;) v = static_cast<T>((v << 8) | b[i]);
    }
    return v;
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
};

namespace detail {
/// The full check, from the first byte with its high bit set.
bool IsValidUtf8From(const unsigned char* p, const unsigned char* end);
}  // namespace detail

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
/// ASCII, the common case for keys and most texts, is checked inline a word at a time; a short text
/// is read as two overlapping words (or three bytes), never past its end.
inline bool IsValidUtf8(std::string_view text) {
  constexpr std::uint64_t kHigh8 = 0x8080808080808080ull;
  constexpr std::uint32_t kHigh4 = 0x80808080u;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n >= 8) {
    std::uint64_t word;
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
      std::memcpy(&word, p + i, 8);
      if (word & kHigh8) return detail::IsValidUtf8From(p + i, p + n);
    }
    if (i == n) return true;
    std::memcpy(&word, p + n - 8, 8);  // the rest, overlapping bytes already known to be ASCII
    return (word & kHigh8) == 0 || detail::IsValidUtf8From(p + i, p + n);
  }
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    return ((head | tail) & kHigh4) == 0 || detail::IsValidUtf8From(p, p + n);
  }
  if (n == 0) return true;
  return ((p[0] | p[n / 2] | p[n - 1]) & 0x80) == 0 || detail::IsValidUtf8From(p, p + n);
}

/// Appends the encoding of `object` (its entry count, then each entry). Throws TypedError when a
/// string value or key is not UTF-8, or when the tree is deeper than `maxDepth` (the other side
/// would refuse it).
void EncodeObject(const TypedObject& object, ByteWriter& out, std::size_t maxDepth = DecodeLimits{}.maxDepth);
Bytes EncodeObject(const TypedObject& object);

/// Reads one encoded object from `in` (which may hold more after it).
TypedObject DecodeObject(ByteReader& in, const DecodeLimits& limits = {});
/// Decodes a buffer that holds exactly one encoded object.
TypedObject DecodeObject(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

}  // namespace eng::net
