// Parse constructors and writers of the quest, battle-pass and decal payloads, all over the generic
// reader and writer.
#include "game/online/protocol/quest_payloads.h"

#include "game/core/payload_io.h"
#include "game/online/protocol/protocol.h"

namespace game {

KV_PROTOCOL_PAYLOAD_IO(QuestProgressReqProxy)
KV_PROTOCOL_PAYLOAD_IO(QuestStatusArrayProxy)
KV_PROTOCOL_PAYLOAD_IO(QuestStatusProxy)
KV_PROTOCOL_PAYLOAD_IO(DailyQuestsRefreshReqProxy)
KV_PROTOCOL_PAYLOAD_IO(DailyQuestsRefreshResProxy)
KV_PROTOCOL_PAYLOAD_IO(BattlePassStatusProxy)
KV_PROTOCOL_PAYLOAD_IO(DecalRequestProxy)
KV_PROTOCOL_PAYLOAD_IO(FullDecalDataProxy)
KV_PROTOCOL_PAYLOAD_IO(DecalDataProxy)
KV_PROTOCOL_PAYLOAD_IO(DecalUpdateResultProxy)

}  // namespace game
