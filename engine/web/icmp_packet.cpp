#include "engine/web/icmp_packet.h"

namespace eng {

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  if (i < bytes.size()) sum += static_cast<std::uint32_t>(bytes[i] << 8);
  while (sum >> 16) sum = (sum & 0xFFFFu) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> BuildIcmpEchoRequest(std::uint16_t id, std::uint16_t sequence,
                                               std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> packet(kIcmpHeaderSize + payload.size(), 0);
  packet[0] = kIcmpEchoRequest;
  packet[4] = static_cast<std::uint8_t>(id >> 8);
  packet[5] = static_cast<std::uint8_t>(id);
  packet[6] = static_cast<std::uint8_t>(sequence >> 8);
  packet[7] = static_cast<std::uint8_t>(sequence);
  for (size_t i = 0; i < payload.size(); ++i) packet[kIcmpHeaderSize + i] = payload[i];
  const std::uint16_t sum = InternetChecksum(packet);
  packet[2] = static_cast<std::uint8_t>(sum >> 8);
  packet[3] = static_cast<std::uint8_t>(sum);
  return packet;
}

std::optional<IcmpEchoReply> ParseIcmpEchoReply(std::span<const std::uint8_t> packet, bool hasIpHeader) {
  if (hasIpHeader) {
    if (packet.size() < 20) return std::nullopt;
    const unsigned version = packet[0] >> 4;
    const size_t headerLength = static_cast<size_t>(packet[0] & 0x0F) * 4;
    if (version != 4 || headerLength < 20 || headerLength > packet.size() || packet[9] != 1 /* ICMP */)
      return std::nullopt;
    const size_t totalLength = static_cast<size_t>(packet[2] << 8 | packet[3]);
    if (totalLength >= headerLength && totalLength < packet.size()) packet = packet.first(totalLength);
    packet = packet.subspan(headerLength);
  }
  if (packet.size() < kIcmpHeaderSize) return std::nullopt;
  if (packet[0] != kIcmpEchoReply || packet[1] != 0) return std::nullopt;
  if (InternetChecksum(packet) != 0) return std::nullopt;
  IcmpEchoReply reply;
  reply.id = static_cast<std::uint16_t>(packet[4] << 8 | packet[5]);
  reply.sequence = static_cast<std::uint16_t>(packet[6] << 8 | packet[7]);
  reply.payload = packet.subspan(kIcmpHeaderSize);
  return reply;
}

}  // namespace eng
