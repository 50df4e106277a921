// The readers of bytes that arrive from the network outside the HTTP library: ICMP echo replies
// (with and without an IPv4 header) and HTTP response header lines.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/web/http_headers.h"
#include "engine/web/icmp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
    case 1:
      if (auto reply = eng::ParseIcmpEchoReply(rest, data[0] % 3 == 1)) {
        if (reply->payload.data() < rest.data() || reply->payload.data() + reply->payload.size() > rest.data() + rest.size())
          __builtin_trap();
      }
      break;
    default: {
      // Header lines, split at line feeds as the transfer library hands them over.
      eng::ResponseHeaderReader reader;
      std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
      while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t n = end == std::string_view::npos ? text.size() : end + 1;
        reader.AddLine(text.substr(0, n));
        text.remove_prefix(n);
      }
      eng::FindHeader(reader.headers(), "Content-Type");
      if (reader.headers().size() > eng::ResponseHeaderReader::kMaxHeaderCount) __builtin_trap();
      break;
    }
  }
  return 0;
}
