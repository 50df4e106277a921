/*
 * Turns frames into length-prefixed bytes and back. Encoding reserves the header, writes the type
 * byte and fields behind it, then fills in the length once the body size is known. On the
 * receiving side, Append collects bytes and Next cuts out one complete body at a time for
 * DecodeFrameBody. Writer and decoder each spell out the field order, so a layout change must be
 * made in both, and for extension frames in EncodeExtensionFrame too.
 */
#include "engine/net/frame.h"

#include <algorithm>
#include <cstring>

namespace eng::net {

namespace {

// Writes the type byte, then the fields in the order DecodeFrameBody reads them. A type added to
// Frame needs its own branch here: without one the code still compiles and only the type byte goes
// out.
void WriteBody(const Frame& frame, ByteWriter& w, const FrameLimits& limits) {
  w.U8(static_cast<std::uint8_t>(TypeOf(frame)));
  const std::size_t depth = limits.values.maxDepth;
  std::visit(
      [&](const auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, HelloFrame>) {
          w.Raw(kHelloMagic);
          w.U16(f.version);
        } else if constexpr (std::is_same_v<T, WelcomeFrame>) {
          w.U16(f.version);
        } else if constexpr (std::is_same_v<T, LoginFrame>) {
          w.Text(f.zone);
          w.Text(f.userName);
          w.Text(f.password);
          EncodeObject(f.params, w, depth);
        } else if constexpr (std::is_same_v<T, LoginOkFrame>) {
          w.U8(f.user ? 1 : 0);
          if (f.user) {
            // The cast keeps the bit pattern, so an id of -1 travels as 0xFFFFFFFF and the
            // decoder's cast back gives -1 again.
            w.U32(static_cast<std::uint32_t>(f.user->id));
            w.Text(f.user->name);
          }
          EncodeObject(f.data, w, depth);
          w.U64(f.udpToken);
        } else if constexpr (std::is_same_v<T, LoginErrorFrame>) {
          w.U32(static_cast<std::uint32_t>(f.code));
          w.Text(f.message);
        } else if constexpr (std::is_same_v<T, ExtensionFrame> || std::is_same_v<T, ExtensionResponseFrame>) {
          w.Text(f.command);
          EncodeObject(f.params, w, depth);
        } else if constexpr (std::is_same_v<T, DisconnectFrame>) {
          w.Text(f.reason);
        }
      },
      frame);
}

}  // namespace

const char* FrameTypeName(FrameType type) {
  switch (type) {
    case FrameType::Hello: return "hello";
    case FrameType::Welcome: return "welcome";
    case FrameType::Login: return "login";
    case FrameType::LoginOk: return "login-ok";
    case FrameType::LoginError: return "login-error";
    case FrameType::Extension: return "extension";
    case FrameType::ExtensionResponse: return "extension-response";
    case FrameType::Disconnect: return "disconnect";
  }
  return "unknown";
}

void EncodeFrame(const Frame& frame, Bytes& out, const FrameLimits& limits) {
  // An offset rather than a pointer, since writing the body can reallocate `out`. It also marks
  // where to cut back, so a failed call leaves the caller's earlier bytes in place.
  const std::size_t headerAt = out.size();
  out.resize(headerAt + kFrameHeaderBytes);
  ByteWriter w(out);
  try {
    WriteBody(frame, w, limits);
  } catch (...) {
    out.resize(headerAt);
    throw;
  }
  const std::size_t body = out.size() - headerAt - kFrameHeaderBytes;
  if (body > limits.maxFrameBytes) {
    out.resize(headerAt);
    throw TypedError("frame body of " + std::to_string(body) + " bytes exceeds the " +
                     std::to_string(limits.maxFrameBytes) + "-byte cap");
  }
  // Lowest byte first: a hello body is 1 type byte, 4 magic bytes and 2 version bytes, so its
  // header is 07 00 00 00; a body of 300 bytes gives 2C 01 00 00.
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) out[headerAt + i] = static_cast<std::uint8_t>(body >> (8 * i));
}

Bytes EncodeFrame(const Frame& frame, const FrameLimits& limits) {
  Bytes out;
  EncodeFrame(frame, out, limits);
  return out;
}

Bytes EncodeExtensionFrame(FrameType type, std::string_view command, const TypedObject& params,
                           const FrameLimits& limits) {
  // Both types share the layout of command, then params; another type byte would announce fields
  // that are not written here.
  if (type != FrameType::Extension && type != FrameType::ExtensionResponse)
    throw TypedError("EncodeExtensionFrame: not an extension frame type");
  Bytes out;
  out.reserve(64);
  out.resize(kFrameHeaderBytes);
  ByteWriter w(out);
  w.U8(static_cast<std::uint8_t>(type));
  w.Text(command);
  EncodeObject(params, w, limits.values.maxDepth);
  const std::size_t body = out.size() - kFrameHeaderBytes;
  if (body > limits.maxFrameBytes)
    throw TypedError("frame body of " + std::to_string(body) + " bytes exceeds the " +
                     std::to_string(limits.maxFrameBytes) + "-byte cap");
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) out[i] = static_cast<std::uint8_t>(body >> (8 * i));
  return out;
}

Frame DecodeFrameBody(std::span<const std::uint8_t> body, const FrameLimits& limits) {
  ByteReader r(body);
  const std::uint8_t type = r.U8();
  Frame frame;
  // Any byte may be cast to FrameType because its underlying type is fixed; values without a case,
  // such as 0 or 9, reach the default and throw.
  switch (static_cast<FrameType>(type)) {
    case FrameType::Hello: {
      auto magic = r.Take(kHelloMagic.size());
      if (!std::equal(magic.begin(), magic.end(), kHelloMagic.begin())) throw ProtocolError("hello without the protocol magic");
      frame = HelloFrame{r.U16()};
      break;
    }
    case FrameType::Welcome: frame = WelcomeFrame{r.U16()}; break;
    case FrameType::Login: {
      LoginFrame f;
      f.zone = r.Text();
      f.userName = r.Text();
      f.password = r.Text();
      f.params = DecodeObject(r, limits.values);
      frame = std::move(f);
      break;
    }
    case FrameType::LoginOk: {
      LoginOkFrame f;
      const std::uint8_t hasUser = r.U8();
      if (hasUser > 1) throw ProtocolError("login-ok user flag is neither 0 nor 1");
      if (hasUser == 1) {
        ServerUser user;
        user.id = static_cast<std::int32_t>(r.U32());
        user.name = r.Text();
        f.user = std::move(user);
      }
      f.data = DecodeObject(r, limits.values);
      f.udpToken = r.U64();
      frame = std::move(f);
      break;
    }
    case FrameType::LoginError: {
      LoginErrorFrame f;
      f.code = static_cast<std::int32_t>(r.U32());
      f.message = r.Text();
      frame = std::move(f);
      break;
    }
    case FrameType::Extension: {
      ExtensionFrame f;
      f.command = r.Text();
      f.params = DecodeObject(r, limits.values);
      frame = std::move(f);
      break;
    }
    case FrameType::ExtensionResponse: {
      ExtensionResponseFrame f;
      f.command = r.Text();
      f.params = DecodeObject(r, limits.values);
      frame = std::move(f);
      break;
    }
    case FrameType::Disconnect: frame = DisconnectFrame{r.Text()}; break;
    default: throw ProtocolError("unknown frame type " + std::to_string(type));
  }
  r.ExpectEnd(FrameTypeName(TypeOf(frame)));
  return frame;
}

void FrameReader::Append(std::span<const std::uint8_t> bytes) {
  // Drops the consumed front once it makes up at least half the buffer, so an erase never moves
  // more bytes than were already read. With 100 bytes and start_ at 60, 40 move to the front; with
  // start_ at 10 the new bytes are simply added behind.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

namespace {
/// Room an empty reader keeps for the next frames; more (after a large frame) is given back.
constexpr std::size_t kKeptBufferBytes = 256 * 1024;
}  // namespace

std::optional<Frame> FrameReader::Next() {
  if (buffered() < kFrameHeaderBytes) return std::nullopt;
  std::size_t length = 0;
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) length |= static_cast<std::size_t>(buffer_[start_ + i]) << (8 * i);
  if (length == 0) throw ProtocolError("empty frame");
  if (length > limits_.maxFrameBytes)
    throw ProtocolError("frame of " + std::to_string(length) + " bytes exceeds the " +
                        std::to_string(limits_.maxFrameBytes) + "-byte cap");
  // Until the body is complete nothing is consumed, so the next call reads the same header again.
  // With length 7 and 9 bytes buffered there is no frame yet; at 11 there is.
  if (buffered() < kFrameHeaderBytes + length) return std::nullopt;
  std::span<const std::uint8_t> body(buffer_.data() + start_ + kFrameHeaderBytes, length);
  start_ += kFrameHeaderBytes + length;
  Frame frame = DecodeFrameBody(body, limits_);
  // `body` points into buffer_, so the buffer may be emptied only after decoding. clear() keeps
  // the capacity for the next frames, while swapping with an empty buffer releases it.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
    if (buffer_.capacity() > kKeptBufferBytes) Bytes().swap(buffer_);
  }
  return frame;
}

}  // namespace eng::net
