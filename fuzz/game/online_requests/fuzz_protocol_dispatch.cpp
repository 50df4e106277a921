// Fuzzes the dispatch of received extension responses: a command and one encoded typed object go
// through the connection manager's listener into Protocol::HandleExtResponse. The first input byte
// picks the command: below 0x80 the received command of a row of the command table (modulo their
// number); otherwise the next (byte & 0x7f) bytes are the command as raw text. The rest is the
// encoded object. Nothing may crash, and the only failure that may be logged for a known command is
// a payload that cannot be read (Protocol::PayloadError).
//
// Seeds in fuzz/corpus/protocol_dispatch/: one file per received command with a readable object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/client_events.h"
#include "engine/net/codec.h"
#include "game/online/protocol/protocol.h"
#include "game/online/requests/extension_response.h"

namespace {

using game::Protocol;

std::vector<std::string> ReceivedCommands() {
  std::vector<std::string> commands;
  for (const Protocol::CommandRow& row : Protocol::commandTable())
    if (!row.commandReceived.empty()) commands.emplace_back(row.commandReceived);
  return commands;
}

struct Harness {
  Harness() : commands(ReceivedCommands()) {
    eng::Log::SetEchoToStderr(false);
    eng::Log::Subscribe([](const eng::LogEntry& entry) {
      const std::string& m = entry.message;
      if (m.rfind("Exception handling response: ", 0) == 0 && m.find("PayloadError") == std::string::npos)
        std::abort();  // anything but an unreadable payload is a fault
      if (entry.type == eng::LogType::Exception) std::abort();  // no subscriber may be reached broken
    });
  }
  Protocol protocol;
  std::vector<std::string> commands;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  if (size < 1) return 0;
  std::size_t offset = 1;
  eng::net::ExtensionResponseEvent response;
  if (data[0] < 0x80) {
    response.command = harness.commands[data[0] % harness.commands.size()];
  } else {
    const std::size_t length = data[0] & 0x7f;
    if (size < 1 + length) return 0;
    response.command.assign(reinterpret_cast<const char*>(data + 1), length);
    offset += length;
  }
  eng::net::DecodeLimits limits;
  limits.maxDepth = 16;
  limits.maxValues = 4096;
  try {
    response.params = eng::net::DecodeObject(std::span<const std::uint8_t>(data + offset, size - offset), limits);
  } catch (const eng::net::ProtocolError&) {
    return 0;
  }
  game::HandleExtensionResponse(harness.protocol, response);
  return 0;
}
