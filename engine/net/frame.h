#pragma once
// TCP frames between the game client and the game server (layout in docs/protocol.md).
//
// A frame is a 4-byte little-endian body length followed by the body: a frame type byte and the
// type's fields. `EncodeFrame` writes whole frames; `FrameReader` reassembles them from a byte
// stream and refuses a bad one with ProtocolError, after which the stream is unusable and the
// connection must end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/net/client_events.h"
#include "engine/net/codec.h"
#include "engine/net/typed_object.h"

namespace eng::net {

/// Version of the wire form; client and server must agree.
inline constexpr std::uint16_t kProtocolVersion = 1;
/// First bytes of the client's hello.
inline constexpr std::array<std::uint8_t, 4> kHelloMagic = {'K', 'V', 'G', 'S'};
/// Length of the body-length prefix.
inline constexpr std::size_t kFrameHeaderBytes = 4;

enum class FrameType : std::uint8_t {
  Hello = 1,              // client → server: magic and protocol version
  Welcome = 2,            // server → client: protocol version; the connection is established
  Login = 3,              // client → server
  LoginOk = 4,            // server → client
  LoginError = 5,         // server → client
  Extension = 6,          // client → server: an extension request
  ExtensionResponse = 7,  // server → client: a reply or a pushed event
  Disconnect = 8,         // server → client: the server is closing the connection, with a reason
};

const char* FrameTypeName(FrameType type);

struct HelloFrame {
  std::uint16_t version = kProtocolVersion;
  bool operator==(const HelloFrame&) const = default;
};
struct WelcomeFrame {
  std::uint16_t version = kProtocolVersion;
  bool operator==(const WelcomeFrame&) const = default;
};
struct LoginFrame {
  std::string zone;
  std::string userName;
  std::string password;
  TypedObject params;
  bool operator==(const LoginFrame&) const = default;
};
struct LoginOkFrame {
  std::optional<ServerUser> user;
  TypedObject data;
  /// Token that this session's datagrams carry.
  std::uint64_t udpToken = 0;
  bool operator==(const LoginOkFrame&) const = default;
};
struct LoginErrorFrame {
  std::int32_t code = 0;
  std::string message;
  bool operator==(const LoginErrorFrame&) const = default;
};
struct ExtensionFrame {
  std::string command;
  TypedObject params;
  bool operator==(const ExtensionFrame&) const = default;
};
struct ExtensionResponseFrame {
  std::string command;
  TypedObject params;
  bool operator==(const ExtensionResponseFrame&) const = default;
};
struct DisconnectFrame {
  std::string reason;
  bool operator==(const DisconnectFrame&) const = default;
};

/// Alternative index + 1 is the FrameType.
using Frame = std::variant<HelloFrame, WelcomeFrame, LoginFrame, LoginOkFrame, LoginErrorFrame,
                           ExtensionFrame, ExtensionResponseFrame, DisconnectFrame>;

inline FrameType TypeOf(const Frame& frame) { return static_cast<FrameType>(frame.index() + 1); }

struct FrameLimits {
  /// Largest frame body, in bytes.
  std::size_t maxFrameBytes = 1u << 20;
  DecodeLimits values;
};

/// The whole frame, header included. Throws TypedError for content that cannot be sent: invalid
/// UTF-8, a tree too deep, or a body over `maxFrameBytes` (the other side would refuse it).
Bytes EncodeFrame(const Frame& frame, const FrameLimits& limits = {});
/// Appends the whole frame to `out`.
void EncodeFrame(const Frame& frame, Bytes& out, const FrameLimits& limits = {});

/// An Extension or ExtensionResponse frame, written straight from `params` without copying it.
Bytes EncodeExtensionFrame(FrameType type, std::string_view command, const TypedObject& params,
                           const FrameLimits& limits = {});

/// Decodes one frame body (type byte and fields, no header).
Frame DecodeFrameBody(std::span<const std::uint8_t> body, const FrameLimits& limits = {});

/// Reassembles frames from a TCP byte stream.
class FrameReader {
 public:
  explicit FrameReader(FrameLimits limits = {}) : limits_(limits) {}

  /// Buffers received bytes.
  void Append(std::span<const std::uint8_t> bytes);
  /// The next whole frame, or none while it is incomplete. Throws ProtocolError for a zero or
  /// over-cap length (as soon as the header is in, before the body is buffered) or a bad body.
  std::optional<Frame> Next();
  /// Bytes buffered and not yet returned as frames.
  std::size_t buffered() const { return buffer_.size() - start_; }
  /// Bytes the buffer holds allocated (a large frame's room is given back once it has been read).
  std::size_t capacity() const { return buffer_.capacity(); }
  /// Limits for the frames from now on (say, larger ones once a peer has logged in).
  void SetLimits(const FrameLimits& limits) { limits_ = limits; }

 private:
  FrameLimits limits_;
  Bytes buffer_;
  std::size_t start_ = 0;
};

}  // namespace eng::net
