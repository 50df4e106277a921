// Parse constructors and writers of the common payloads, all over the generic reader and writer.
#include "game/online/protocol/common_payloads.h"

#include "game/core/payload_io.h"
#include "game/online/protocol/protocol.h"

namespace game {

KV_PROTOCOL_PAYLOAD_IO(PingProxy)
KV_PROTOCOL_PAYLOAD_IO(ForceReconnectProxy)
KV_PROTOCOL_PAYLOAD_IO(CanContinueBattleProxy)
KV_PROTOCOL_PAYLOAD_IO(IdProxy)
KV_PROTOCOL_PAYLOAD_IO(LongIdProxy)
KV_PROTOCOL_PAYLOAD_IO(DoubleIdProxy)
KV_PROTOCOL_PAYLOAD_IO(IdArrayProxy)
KV_PROTOCOL_PAYLOAD_IO(StringProxy)
KV_PROTOCOL_PAYLOAD_IO(StringArrayProxy)
KV_PROTOCOL_PAYLOAD_IO(SuccessProxy)
KV_PROTOCOL_PAYLOAD_IO(ErrorProxy)
KV_PROTOCOL_PAYLOAD_IO(NewNameProxy)
KV_PROTOCOL_PAYLOAD_IO(LeagueProxy)
KV_PROTOCOL_PAYLOAD_IO(Vector3Proxy)

}  // namespace game
