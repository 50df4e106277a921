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

void WriteKey(ByteWriter& out, std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) throw TypedError("typed object: invalid key length");
  if (!IsValidUtf8(key)) throw TypedError("typed object: key is not valid UTF-8");
  out.U8(static_cast<std::uint8_t>(key.size()));
  out.Raw({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
}

void Encode(const TypedObject& object, ByteWriter& out, std::size_t depth, std::size_t maxDepth) {
  if (depth > maxDepth)
    throw TypedError("typed object: nesting deeper than " + std::to_string(maxDepth));
  out.Varint(static_cast<std::uint32_t>(object.size()));
  for (const auto& e : object.entries()) {
    WriteKey(out, e.key);
    const TypedKind kind = TypedObject::KindOfValue(e.value);
    const auto tag = static_cast<std::uint8_t>(kind);
    switch (kind) {
      case TypedKind::Bool:
        out.U8(tag);
        out.U8(std::get<bool>(e.value) ? 1 : 0);
        break;
      case TypedKind::Int:
        out.U8(tag);
        out.U32(static_cast<std::uint32_t>(std::get<std::int32_t>(e.value)));
        break;
      case TypedKind::Long:
        out.U8(tag);
        out.U64(static_cast<std::uint64_t>(std::get<std::int64_t>(e.value)));
        break;
      case TypedKind::Float:
        out.U8(tag);
        out.U32(std::bit_cast<std::uint32_t>(std::get<float>(e.value)));
        break;
      case TypedKind::String: {
        const auto& s = std::get<std::optional<std::string>>(e.value);
        if (!s) {
          out.U8(tag | kNoneFlag);
        } else {
          out.U8(tag);
          out.Text(*s);
        }
        break;
      }
      case TypedKind::Bytes: {
        const auto& b = std::get<std::optional<Bytes>>(e.value);
        if (!b) {
          out.U8(tag | kNoneFlag);
        } else {
          if (b->size() > UINT32_MAX) throw TypedError("typed object: byte value longer than 4 GiB");
          out.U8(tag);
          out.Varint(static_cast<std::uint32_t>(b->size()));
          out.Raw(*b);
        }
        break;
      }
      case TypedKind::Object:
        out.U8(tag);
        Encode(std::get<detail::Box<TypedObject>>(e.value).get(), out, depth + 1, maxDepth);
        break;
      case TypedKind::Array: {
        const auto& a = std::get<TypedArray>(e.value);
        out.U8(tag);
        out.Varint(static_cast<std::uint32_t>(a.size()));
        for (const TypedObject& item : a) Encode(item, out, depth + 1, maxDepth);
        break;
      }
    }
  }
}

class Decoder {
 public:
  Decoder(ByteReader& in, const DecodeLimits& limits) : in_(in), limits_(limits) {}

  TypedObject Object(std::size_t depth) {
    if (depth > limits_.maxDepth)
      throw ProtocolError("typed object nested deeper than " + std::to_string(limits_.maxDepth));
    const std::uint32_t count = in_.Varint();
    if (count > in_.remaining() / kMinEntryBytes)
      throw ProtocolError("typed object entry count " + std::to_string(count) + " exceeds the input");
    TypedObject object;
    object.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t keyLength = in_.U8();
      if (keyLength == 0) throw ProtocolError("typed object key is empty");
      auto keyBytes = in_.Take(keyLength);
      std::string_view key(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size());
      if (!IsValidUtf8(key)) throw ProtocolError("typed object key is not valid UTF-8");
      CountValue();
      if (!object.Insert(key, Value(depth)))
        throw ProtocolError("typed object key \"" + std::string(key) + "\" repeated");
    }
    return object;
  }

 private:
  void CountValue() {
    if (++values_ > limits_.maxValues)
      throw ProtocolError("typed object tree holds more than " + std::to_string(limits_.maxValues) + " values");
  }

  using V = TypedObject::Value;

  V Value(std::size_t depth) {
    const std::uint8_t tag = in_.U8();
    switch (tag) {
      case static_cast<std::uint8_t>(TypedKind::Bool): {
        const std::uint8_t v = in_.U8();
        if (v > 1) throw ProtocolError("bool value " + Hex(v) + " is neither 0 nor 1");
        return V(std::in_place_index<0>, v == 1);
      }
      case static_cast<std::uint8_t>(TypedKind::Int):
        return V(std::in_place_index<1>, static_cast<std::int32_t>(in_.U32()));
      case static_cast<std::uint8_t>(TypedKind::Long):
        return V(std::in_place_index<2>, static_cast<std::int64_t>(in_.U64()));
      case static_cast<std::uint8_t>(TypedKind::Float):
        return V(std::in_place_index<3>, std::bit_cast<float>(in_.U32()));
      case static_cast<std::uint8_t>(TypedKind::String):
        return V(std::in_place_index<4>, in_.Text());
      case static_cast<std::uint8_t>(TypedKind::String) | kNoneFlag:
        return V(std::in_place_index<4>, std::nullopt);
      case static_cast<std::uint8_t>(TypedKind::Bytes): {
        const std::uint32_t length = in_.Varint();
        auto bytes = in_.Take(length);
        return V(std::in_place_index<5>, Bytes(bytes.begin(), bytes.end()));
      }
      case static_cast<std::uint8_t>(TypedKind::Bytes) | kNoneFlag:
        return V(std::in_place_index<5>, std::nullopt);
      case static_cast<std::uint8_t>(TypedKind::Object):
        return V(std::in_place_index<6>, detail::Box<TypedObject>(Object(depth + 1)));
      case static_cast<std::uint8_t>(TypedKind::Array): {
        const std::uint32_t count = in_.Varint();
        if (count > in_.remaining() / kMinElementBytes)
          throw ProtocolError("typed array element count " + std::to_string(count) + " exceeds the input");
        TypedArray array;
        array.Reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          CountValue();
          array.Add(Object(depth + 1));
        }
        return V(std::in_place_index<7>, std::move(array));
      }
      default: throw ProtocolError("unknown value kind " + Hex(tag));
    }
  }

  ByteReader& in_;
  const DecodeLimits& limits_;
  std::size_t values_ = 0;
};

}  // namespace

// ---- ByteWriter ----

void ByteWriter::U16(std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  out_.insert(out_.end(), b, b + 2);
}

void ByteWriter::U32(std::uint32_t v) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  out_.insert(out_.end(), b, b + 4);
}

void ByteWriter::U64(std::uint64_t v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  out_.insert(out_.end(), b, b + 8);
}

void ByteWriter::Varint(std::uint32_t v) {
  while (v >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::Raw(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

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

std::uint16_t ByteReader::U16() {
  auto b = Take(2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ByteReader::U32() {
  auto b = Take(4);
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[static_cast<std::size_t>(i)];
  return v;
}

std::uint64_t ByteReader::U64() {
  auto b = Take(8);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[static_cast<std::size_t>(i)];
  return v;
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

std::string ByteReader::Text() {
  const std::uint32_t length = Varint();
  auto bytes = Take(length);
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!IsValidUtf8(text)) throw ProtocolError("text is not valid UTF-8");
  return text;
}

void ByteReader::ExpectEnd(const char* what) const {
  if (remaining() != 0)
    throw ProtocolError(std::string(what) + " followed by " + std::to_string(remaining()) + " stray bytes");
}

// ---- UTF-8 ----

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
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

// ---- objects ----

void EncodeObject(const TypedObject& object, ByteWriter& out, std::size_t maxDepth) {
  Encode(object, out, 1, maxDepth);
}

Bytes EncodeObject(const TypedObject& object) {
  Bytes out;
  ByteWriter w(out);
  EncodeObject(object, w);
  return out;
}

TypedObject DecodeObject(ByteReader& in, const DecodeLimits& limits) {
  Decoder d(in, limits);
  return d.Object(1);
}

TypedObject DecodeObject(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  ByteReader in(bytes);
  TypedObject object = DecodeObject(in, limits);
  in.ExpectEnd("typed object");
  return object;
}

}  // namespace eng::net
