// Parse constructors and writers of the battle payloads, all over the generic reader and writer, and
// the check of received car-state bytes.
#include "game/online/protocol/battle_payloads.h"

#include <string>
#include <string_view>

#include "game/core/payload_io.h"
#include "game/online/protocol/protocol.h"

namespace game {

// Gives each battle payload the parse constructor and toServerObject its class declares, with the
// keys taken from the class's Fields list. Two payloads carry binary car states and add a
// CheckRead, which the reader calls once the keys are filled in. Both pass their bytes to one
// shared length check, whose exception makes the whole read fail.
KV_PROTOCOL_PAYLOAD_IO(BattleSettingsProxy)
KV_PROTOCOL_PAYLOAD_IO(CreateCustomBattleProxy)
KV_PROTOCOL_PAYLOAD_IO(JoinCustomBattleProxy)
KV_PROTOCOL_PAYLOAD_IO(ListCustomBattlesProxy)
KV_PROTOCOL_PAYLOAD_IO(ShortCustomBattleInfoPageProxy)
KV_PROTOCOL_PAYLOAD_IO(ShortCustomBattleInfoProxy)
KV_PROTOCOL_PAYLOAD_IO(EnterQueueProxy)
KV_PROTOCOL_PAYLOAD_IO(EnterQueueResultProxy)
KV_PROTOCOL_PAYLOAD_IO(BattleInfoProxy)
KV_PROTOCOL_PAYLOAD_IO(PlayerInfoProxy)
KV_PROTOCOL_PAYLOAD_IO(CurrentBattleStateProxy)
KV_PROTOCOL_PAYLOAD_IO(OnTrackDropSpawnedProxy)
KV_PROTOCOL_PAYLOAD_IO(OnTrackDropRemovedProxy)
KV_PROTOCOL_PAYLOAD_IO(CarStateArrayProxy)
KV_PROTOCOL_PAYLOAD_IO(CarStateProxy)
KV_PROTOCOL_PAYLOAD_IO(WorldStateArrayProxy)
KV_PROTOCOL_PAYLOAD_IO(WorldStateProxy)
KV_PROTOCOL_PAYLOAD_IO(PlayerStateProxy)
KV_PROTOCOL_PAYLOAD_IO(BattleResultProxy)
KV_PROTOCOL_PAYLOAD_IO(TutorialBattleResultProxy)
KV_PROTOCOL_PAYLOAD_IO(BattleRewardProxy)
KV_PROTOCOL_PAYLOAD_IO(PlayerResultProxy)

namespace {

/// PayloadError unless `bytes` hold a whole binary car state.
void CheckCarStateBytes(const std::optional<eng::net::Bytes>& bytes, std::string_view key) {
  // This test must come first, because bytes->size() on an empty optional is undefined behaviour.
  if (!bytes) {
    throw ProtocolPayloads::PayloadError({}, std::string(key),
                                         "is none; a car state needs " +
                                             std::to_string(ProtocolPayloads::CarStateArraySize) + " bytes");
  }
  // Only a lower bound: exactly CarStateArraySize bytes or more pass, one byte fewer throws.
  if (bytes->size() < ProtocolPayloads::CarStateArraySize) {
    throw ProtocolPayloads::PayloadError({}, std::string(key),
                                         "holds " + std::to_string(bytes->size()) +
                                             " bytes; a car state needs " +
                                             std::to_string(ProtocolPayloads::CarStateArraySize));
  }
}

}  // namespace

// The literal repeats the key from Fields so the error names the right field; rename both
// together.
void ProtocolPayloads::CarStateProxy::CheckRead() const { CheckCarStateBytes(d, "d"); }

void ProtocolPayloads::PlayerStateProxy::CheckRead() const {
  // netfail already holds its received value here, since the check runs after the keys. When it is
  // set, even short or absent data is accepted, so code using data must look at netfail first.
  if (!netfail) CheckCarStateBytes(data, "data");
}

}  // namespace game
