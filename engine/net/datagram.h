#pragma once
// UDP datagrams between the game client and the game server (layout in docs/protocol.md).
//
// Every datagram carries the session token that the server handed out with the login, so the
// server can tell which session it belongs to. A datagram is decoded on its own; a bad one is
// refused with ProtocolError and only that datagram is dropped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/net/codec.h"
#include "engine/net/typed_object.h"

namespace eng::net {

inline constexpr std::array<std::uint8_t, 2> kDatagramMagic = {'K', 'U'};
/// Magic, type and token.
inline constexpr std::size_t kDatagramHeaderBytes = 11;

enum class DatagramType : std::uint8_t {
  UdpInit = 1,            // client → server: asks to open the UDP path
  UdpInitAck = 2,         // server → client: the UDP path is open
  Extension = 3,          // client → server: an extension request
  ExtensionResponse = 4,  // server → client: a reply or a pushed event
};

const char* DatagramTypeName(DatagramType type);

struct Datagram {
  DatagramType type = DatagramType::UdpInit;
  std::uint64_t token = 0;
  /// Extension and ExtensionResponse only.
  std::string command;
  TypedObject params;
  bool operator==(const Datagram&) const = default;
};

struct DatagramLimits {
  /// Largest datagram, in bytes, header included.
  std::size_t maxDatagramBytes = 8192;
  DecodeLimits values;
};

/// Throws TypedError for content that cannot be sent, including a datagram over the size cap.
Bytes EncodeDatagram(const Datagram& datagram, const DatagramLimits& limits = {});
/// The same, written straight from `params` without copying it.
Bytes EncodeDatagram(DatagramType type, std::uint64_t token, std::string_view command,
                     const TypedObject& params, const DatagramLimits& limits = {});
/// Throws ProtocolError for a malformed or oversized datagram.
Datagram DecodeDatagram(std::span<const std::uint8_t> bytes, const DatagramLimits& limits = {});

}  // namespace eng::net
