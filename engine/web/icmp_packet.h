#pragma once
// ICMP echo packets (RFC 792): building requests and reading replies. Reading is bounded and
// checks every length against the packet's size.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace eng {

inline constexpr std::uint8_t kIcmpEchoReply = 0;
inline constexpr std::uint8_t kIcmpEchoRequest = 8;
inline constexpr std::size_t kIcmpHeaderSize = 8;

/// The 16-bit ones'-complement sum of RFC 1071, as stored in the checksum field.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

/// An echo request with its checksum filled in.
std::vector<std::uint8_t> BuildIcmpEchoRequest(std::uint16_t id, std::uint16_t sequence,
                                               std::span<const std::uint8_t> payload);

struct IcmpEchoReply {
  std::uint16_t id = 0;
  std::uint16_t sequence = 0;
  std::span<const std::uint8_t> payload;
};

/// The echo reply in a received packet; none for anything else or anything malformed. With
/// `hasIpHeader` (raw sockets) the packet starts with an IPv4 header, which is checked and skipped.
std::optional<IcmpEchoReply> ParseIcmpEchoReply(std::span<const std::uint8_t> packet, bool hasIpHeader);

}  // namespace eng
