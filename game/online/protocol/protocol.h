#pragma once
// `Protocol`: the game-server protocol's names in one place. Every payload class, the list helpers and
// the payload error are reached as `Protocol::Name` (they are declared in ProtocolPayloads, its base).
//
//   auto state = std::make_shared<Protocol::UserStateProxy>(received);  // throws Protocol::PayloadError
//   std::shared_ptr<Protocol::BaseProxy> none = Protocol::EmptyProxy::instance();
#include "game/online/protocol/account_payloads.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/online/protocol/common_payloads.h"
#include "game/online/protocol/economy_payloads.h"
#include "game/online/protocol/payload_enums.h"
#include "game/online/protocol/protocol_payloads.h"
#include "game/online/protocol/quest_payloads.h"

namespace game {

/// The protocol: its payloads (inherited from ProtocolPayloads); the request registry builds on it.
class Protocol : public ProtocolPayloads {};

}  // namespace game
