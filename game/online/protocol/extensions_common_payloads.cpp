// The payload shortcuts of ExtensionsCommon (game/core/extensions_common.h), defined with the payloads.
#include "game/core/extensions_common.h"
#include "game/online/protocol/common_payloads.h"
#include "game/online/protocol/economy_payloads.h"
#include "game/online/protocol/quest_payloads.h"

namespace game {

eng::Vector3 ExtensionsCommon::ToVector3(const ProtocolPayloads::Vector3Proxy& v) { return {v.x, v.y, v.z}; }

std::shared_ptr<ProtocolPayloads::IdArrayProxy> ExtensionsCommon::ConvertIntListToIdProxyList(
    const std::vector<int>& ids) {
  ProtocolPayloads::ProxyList<ProtocolPayloads::IdProxy> list;
  list.reserve(ids.size());
  for (int id : ids) list.push_back(std::make_shared<ProtocolPayloads::IdProxy>(id));
  return std::make_shared<ProtocolPayloads::IdArrayProxy>(std::move(list));
}

int ExtensionsCommon::GetPrizeAmount(const ProtocolPayloads::ProxyList<ProtocolPayloads::PrizeProxy>* prizes,
                                     PrizeType type) {
  if (!prizes) return 0;
  for (const auto& prize : *prizes)
    if (prize && prize->type == type) return prize->amount;
  return 0;
}

bool ExtensionsCommon::IsSame(const ProtocolPayloads::DoubleIdProxy* a, const ProtocolPayloads::DoubleIdProxy* b) {
  return a && b && a->firstId == b->firstId && a->secondId == b->secondId;
}

void ExtensionsCommon::SetDataFrom(ProtocolPayloads::QuestStatusProxy* target,
                                   const ProtocolPayloads::QuestStatusProxy* source) {
  if (!target || !source) return;
  target->counterValue = source->counterValue;
  target->completedSteps = source->completedSteps;
  target->claimedSteps = source->claimedSteps;
}

bool ExtensionsCommon::SameAs(const ProtocolPayloads::BattlePassStatusProxy* a,
                              const ProtocolPayloads::BattlePassStatusProxy* b) {
  if (!a || !b) return false;
  return a->claimedLevel == b->claimedLevel && a->claimedSubstep == b->claimedSubstep &&
         a->completedLevel == b->completedLevel && a->completedSubstep == b->completedSubstep &&
         a->expCount == b->expCount && a->isBPAdWatched == b->isBPAdWatched && a->isVipActive == b->isVipActive &&
         a->cumulativeBonus == b->cumulativeBonus;  // the same shared prize objects, in order
}

}  // namespace game
