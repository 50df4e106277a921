#pragma once
// The connection manager's listener for extension responses: every reply or pushed event of the
// server goes to Protocol::HandleExtResponse. Whatever that throws (a payload that cannot be read,
// mostly) is logged as the error
//   "Exception handling response: " + message + " >>> " + trace
// and goes no further, so the next response is handled normally. C++ exceptions carry no stack, so
// the trace names the exception's type and the command being handled.
#include "engine/net/client_events.h"
#include "game/online/protocol/protocol.h"

namespace game {

void HandleExtensionResponse(Protocol& protocol, const eng::net::ExtensionResponseEvent& response);

}  // namespace game
