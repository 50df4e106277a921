#include "engine/net/codec.h"

#include <bit>
#include <cstring>

namespace eng::net {

namespace {

// Value tags: the kind number; string and bytes set kNoneFlag for a none value (no payload).
constexpr std::uint8_t kNoneFlag = 0x80;
// Smallest encoded entry: key length, one key byte, a tag (a none string).
constexpr std::size_t kMinEntryBytes = 3;
// Smallest encoded array element: an empty object (its zero count).
constexpr std::size_t kMinElementBytes = 1;

std::string Hex(std::uint8_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  return std::string("0x") + kHex[v >> 4] + kHex[v & 15];
}

std::size_t VarintBytes(std::uint32_t v) {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Objects are encoded in two passes: the first sizes the whole tree (and checks its depth and
// lengths), the buffer grows once, and the second writes straight into it.

std::size_t EncodedSize(const TypedObject& object, std::size_t depth, std::size_t maxDepth) {
  if (depth > maxDepth)
    throw TypedError("typed object: nesting deeper than " + std::to_string(maxDepth));
  std::size_t n = VarintBytes(static_cast<std::uint32_t>(object.size()));
  for (const auto& e : object.entries()) {
    n += 2 + e.key.size();  // key length, key, tag
    switch (TypedObject::KindOfValue(e.value)) {
      case TypedKind::Bool: n += 1; break;
      case TypedKind::Int:
      case TypedKind::Float: n += 4; break;
      case TypedKind::Long: n += 8; break;
      case TypedKind::String:
        if (const auto& s = *std::get_if<std::optional<std::string>>(&e.value)) {
          if (s->size() > UINT32_MAX) throw TypedError("text longer than 4 GiB");
          n += VarintBytes(static_cast<std::uint32_t>(s->size())) + s->size();
        }
        break;
      case TypedKind::Bytes:
        if (const auto& b = *std::get_if<std::optional<Bytes>>(&e.value)) {
          if (b->size() > UINT32_MAX) throw TypedError("typed object: byte value longer than 4 GiB");
          n += VarintBytes(static_cast<std::uint32_t>(b->size())) + b->size();
        }
        break;
      case TypedKind::Object:
        n += EncodedSize(std::get_if<detail::Box<TypedObject>>(&e.value)->get(), depth + 1, maxDepth);
        break;
      case TypedKind::Array: {
        const auto& a = *std::get_if<TypedArray>(&e.value);
        n += VarintBytes(static_cast<std::uint32_t>(a.size()));
        for (const TypedObject& item : a) n += EncodedSize(item, depth + 1, maxDepth);
        break;
      }
    }
  }
  return n;
}

// The writer below works on a local pointer passed by value and returned advanced: a cursor kept
// in memory would be reloaded after every byte, since byte stores may alias it.

inline std::uint8_t* PutU8(std::uint8_t* p, std::uint8_t v) {
  *p = v;
  return p + 1;
}
template <class T>
inline std::uint8_t* PutLittle(std::uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (std::size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  return p + sizeof v;
}
inline std::uint8_t* PutVarint(std::uint8_t* p, std::uint32_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<std::uint8_t>(v);
  return p;
}
inline std::uint8_t* PutRaw(std::uint8_t* p, const void* data, std::size_t n) {
  const auto* d = static_cast<const std::uint8_t*>(data);
  // Keys and short texts: two overlapping fixed-size copies, inline, instead of a library call.
  if (n >= 8 && n <= 16) {
    std::memcpy(p, d, 8);
    std::memcpy(p + n - 8, d + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(p, d, 4);
    std::memcpy(p + n - 4, d + n - 4, 4);
  } else if (n > 0 && n < 4) {
    p[0] = d[0];
    p[n / 2] = d[n / 2];
    p[n - 1] = d[n - 1];
  } else if (n != 0) {
    std::memcpy(p, d, n);
  }
  return p + n;
}

// Writes into room already made; the sizing pass guarantees it is exactly enough. Keys reach an
// object only through its puts and inserts, which refuse empty and overlong keys, so only their
// UTF-8 form is left to check here.
std::uint8_t* Write(const TypedObject& object, std::uint8_t* p) {
  p = PutVarint(p, static_cast<std::uint32_t>(object.size()));
  for (const auto& e : object.entries()) {
    if (!IsValidUtf8(e.key)) throw TypedError("typed object: key is not valid UTF-8");
    p = PutU8(p, static_cast<std::uint8_t>(e.key.size()));
    p = PutRaw(p, e.key.data(), e.key.size());
    const TypedKind kind = TypedObject::KindOfValue(e.value);
    const auto tag = static_cast<std::uint8_t>(kind);
    switch (kind) {
      case TypedKind::Bool:
        p = PutU8(p, tag);
        p = PutU8(p, *std::get_if<bool>(&e.value) ? 1 : 0);
        break;
      case TypedKind::Int:
        p = PutU8(p, tag);
        p = PutLittle(p, static_cast<std::uint32_t>(*std::get_if<std::int32_t>(&e.value)));
        break;
      case TypedKind::Long:
        p = PutU8(p, tag);
        p = PutLittle(p, static_cast<std::uint64_t>(*std::get_if<std::int64_t>(&e.value)));
        break;
      case TypedKind::Float:
        p = PutU8(p, tag);
        p = PutLittle(p, std::bit_cast<std::uint32_t>(*std::get_if<float>(&e.value)));
        break;
      case TypedKind::String: {
        const auto& s = *std::get_if<std::optional<std::string>>(&e.value);
        if (!s) {
          p = PutU8(p, tag | kNoneFlag);
        } else {
          if (!IsValidUtf8(*s)) throw TypedError("text is not valid UTF-8");
          p = PutU8(p, tag);
          p = PutVarint(p, static_cast<std::uint32_t>(s->size()));
          p = PutRaw(p, s->data(), s->size());
        }
        break;
      }
      case TypedKind::Bytes: {
        const auto& b = *std::get_if<std::optional<Bytes>>(&e.value);
        if (!b) {
          p = PutU8(p, tag | kNoneFlag);
        } else {
          p = PutU8(p, tag);
          p = PutVarint(p, static_cast<std::uint32_t>(b->size()));
          p = PutRaw(p, b->data(), b->size());
        }
        break;
      }
      case TypedKind::Object:
        p = PutU8(p, tag);
        p = Write(std::get_if<detail::Box<TypedObject>>(&e.value)->get(), p);
        break;
      case TypedKind::Array: {
        const auto& a = *std::get_if<TypedArray>(&e.value);
        p = PutU8(p, tag);
        p = PutVarint(p, static_cast<std::uint32_t>(a.size()));
        for (const TypedObject& item : a) p = Write(item, p);
        break;
      }
    }
  }
  return p;
}

class Decoder {
 public:
  // The reader is copied in and handed back: kept here by value, its position need not be
  // reloaded through a reference after every store into the tree.
  Decoder(const ByteReader& in, const DecodeLimits& limits) : in_(in), limits_(limits) {}
  const ByteReader& reader() const { return in_; }

  /// Decodes one object into `object` (empty on entry). Each value is built in its entry's place.
  void Object(TypedObject& object, std::size_t depth) {
    if (depth > limits_.maxDepth)
      throw ProtocolError("typed object nested deeper than " + std::to_string(limits_.maxDepth));
    const std::uint32_t count = in_.Varint();
    if (count > in_.remaining() / kMinEntryBytes)
      throw ProtocolError("typed object entry count " + std::to_string(count) + " exceeds the input");
    object.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t keyLength = in_.U8();
      if (keyLength == 0) throw ProtocolError("typed object key is empty");
      auto keyBytes = in_.Take(keyLength);
      std::string_view key(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size());
      if (!IsValidUtf8(key)) throw ProtocolError("typed object key is not valid UTF-8");
      CountValue();
      if (object.Contains(key)) throw ProtocolError("typed object key \"" + std::string(key) + "\" repeated");
      Entry(object, key, depth);  // 1 to 255 bytes and absent: checked above
    }
  }

 private:
  void CountValue() {
    if (++values_ > limits_.maxValues)
      throw ProtocolError("typed object tree holds more than " + std::to_string(limits_.maxValues) + " values");
  }

  // Reads one value and appends it to `object` under `key`.
  void Entry(TypedObject& object, std::string_view key, std::size_t depth) {
    const std::uint8_t tag = in_.U8();
    switch (tag) {
      case static_cast<std::uint8_t>(TypedKind::Bool): {
        const std::uint8_t v = in_.U8();
        if (v > 1) throw ProtocolError("bool value " + Hex(v) + " is neither 0 nor 1");
        object.AppendAbsentKey<0>(key, v == 1);
        return;
      }
      case static_cast<std::uint8_t>(TypedKind::Int):
        object.AppendAbsentKey<1>(key, static_cast<std::int32_t>(in_.U32()));
        return;
      case static_cast<std::uint8_t>(TypedKind::Long):
        object.AppendAbsentKey<2>(key, static_cast<std::int64_t>(in_.U64()));
        return;
      case static_cast<std::uint8_t>(TypedKind::Float):
        object.AppendAbsentKey<3>(key, std::bit_cast<float>(in_.U32()));
        return;
      case static_cast<std::uint8_t>(TypedKind::String):
        object.AppendAbsentKey<4>(key, std::in_place, in_.TextView());
        return;
      case static_cast<std::uint8_t>(TypedKind::String) | kNoneFlag:
        object.AppendAbsentKey<4>(key, std::nullopt);
        return;
      case static_cast<std::uint8_t>(TypedKind::Bytes): {
        const std::uint32_t length = in_.Varint();
        auto bytes = in_.Take(length);
        object.AppendAbsentKey<5>(key, std::in_place, bytes.begin(), bytes.end());
        return;
      }
      case static_cast<std::uint8_t>(TypedKind::Bytes) | kNoneFlag:
        object.AppendAbsentKey<5>(key, std::nullopt);
        return;
      case static_cast<std::uint8_t>(TypedKind::Object): {
        auto& value = object.AppendAbsentKey<6>(key, TypedObject());
        Object(std::get_if<6>(&value)->get(), depth + 1);
        return;
      }
      case static_cast<std::uint8_t>(TypedKind::Array): {
        const std::uint32_t count = in_.Varint();
        if (count > in_.remaining() / kMinElementBytes)
          throw ProtocolError("typed array element count " + std::to_string(count) + " exceeds the input");
        auto& array = *std::get_if<7>(&object.AppendAbsentKey<7>(key));
        array.Reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          CountValue();
          Object(array.AddEmpty(), depth + 1);
        }
        return;
      }
      default: throw ProtocolError("unknown value kind " + Hex(tag));
    }
  }

  ByteReader in_;
  const DecodeLimits limits_;  // a copy: a reference would be reloaded after every store
  std::size_t values_ = 0;
};

}  // namespace

// ---- ByteWriter ----

void ByteWriter::Text(std::string_view text) {
  if (!IsValidUtf8(text)) throw TypedError("text is not valid UTF-8");
  if (text.size() > UINT32_MAX) throw TypedError("text longer than 4 GiB");
  Varint(static_cast<std::uint32_t>(text.size()));
  Raw({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// ---- ByteReader ----

void ByteReader::Truncated(std::size_t wanted) const {
  throw ProtocolError("truncated input: " + std::to_string(wanted) + " bytes wanted, " +
                      std::to_string(remaining()) + " left");
}

std::uint32_t ByteReader::Varint() {
  std::uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t b = U8();
    if (i == 4 && b > 0x0f) throw ProtocolError("varint exceeds 32 bits");
    v |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
    if ((b & 0x80) == 0) {
      if (b == 0 && i > 0) throw ProtocolError("varint not in its shortest form");
      return v;
    }
  }
  throw ProtocolError("varint exceeds 32 bits");
}

std::string_view ByteReader::TextView() {
  const std::uint32_t length = Varint();
  auto bytes = Take(length);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!IsValidUtf8(text)) throw ProtocolError("text is not valid UTF-8");
  return text;
}

std::string ByteReader::Text() { return std::string(TextView()); }

void ByteReader::ExpectEnd(const char* what) const {
  if (remaining() != 0)
    throw ProtocolError(std::string(what) + " followed by " + std::to_string(remaining()) + " stray bytes");
}

// ---- UTF-8 ----

namespace detail {

bool IsValidUtf8From(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    // ASCII runs eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    std::uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;  // continuation byte, overlong lead (c0, c1) or past U+10FFFF
    }
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3f);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;  // overlong
    if (cp >= 0xd800 && cp <= 0xdfff) return false;                               // surrogate
    if (cp > 0x10ffff) return false;
    p += extra + 1;
  }
  return true;
}

}  // namespace detail

// ---- objects ----

void EncodeObject(const TypedObject& object, ByteWriter& out, std::size_t maxDepth) {
  const std::size_t size = EncodedSize(object, 1, maxDepth);
  Bytes& buffer = out.buffer();
  const std::size_t at = buffer.size();
  buffer.resize(at + size);
  try {
    Write(object, buffer.data() + at);
  } catch (...) {
    buffer.resize(at);  // nothing of a refused object stays in the buffer
    throw;
  }
}

Bytes EncodeObject(const TypedObject& object) {
  Bytes out;
  ByteWriter w(out);
  EncodeObject(object, w);
  return out;
}

TypedObject DecodeObject(ByteReader& in, const DecodeLimits& limits) {
  Decoder d(in, limits);
  TypedObject object;
  d.Object(object, 1);
  in = d.reader();
  return object;
}

TypedObject DecodeObject(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  ByteReader in(bytes);
  TypedObject object = DecodeObject(in, limits);
  in.ExpectEnd("typed object");
  return object;
}

}  // namespace eng::net
