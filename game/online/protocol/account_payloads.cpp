// Parse constructors and writers of the account-state payloads, all over the generic reader and writer.
#include "game/online/protocol/account_payloads.h"

#include "game/core/payload_io.h"
#include "game/online/protocol/protocol.h"

namespace game {

KV_PROTOCOL_PAYLOAD_IO(UserStateProxy)
KV_PROTOCOL_PAYLOAD_IO(MoneyStateProxy)
KV_PROTOCOL_PAYLOAD_IO(CarProxy)
KV_PROTOCOL_PAYLOAD_IO(CardProxy)
KV_PROTOCOL_PAYLOAD_IO(CustomizationProxy)
KV_PROTOCOL_PAYLOAD_IO(SlotProxy)
KV_PROTOCOL_PAYLOAD_IO(ChestProxy)
KV_PROTOCOL_PAYLOAD_IO(SpecialOfferProxy)
KV_PROTOCOL_PAYLOAD_IO(SubscriptionStatusProxy)
KV_PROTOCOL_PAYLOAD_IO(UserInfoProxy)
KV_PROTOCOL_PAYLOAD_IO(SendMessageProxy)
KV_PROTOCOL_PAYLOAD_IO(SendMessageResultProxy)
KV_PROTOCOL_PAYLOAD_IO(MessageEventProxy)

}  // namespace game
