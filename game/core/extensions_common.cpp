/*
 * Stateless helpers that format text, change its case, scale numbers, and convert, compare or copy
 * server payloads. Where a payload is passed by pointer, null is an ordinary input that gives 0 or
 * false, or leaves the target alone. ToUpperLocalized is the one that depends on outside state:
 * its result follows the language LocalizationManager currently reports.
 */
#include "game/core/extensions_common.h"

#include "engine/core/log.h"
#include "engine/data/text_case.h"
#include "game/core/localization_manager.h"
#include "game/online/protocol/common_payloads.h"
#include "game/online/protocol/economy_payloads.h"
#include "game/online/protocol/quest_payloads.h"

namespace game {

std::string ExtensionsCommon::TryFormatArgs(std::string_view format, std::span<const eng::FormatArg> parameters) {
  if (format.empty()) return {};
  eng::Outcome<std::string> formatted = eng::TryFormatComposite(format, parameters);
  if (!formatted) {
    eng::Log::Info("Cant format string \"" + std::string(format) + "\" whith parameters count = " +
                   std::to_string(parameters.size()));
    return std::string(format);
  }
  return std::move(formatted).value();
}

std::string ExtensionsCommon::ToUpperLocalized(std::string_view text) {
  // Reading the language does not create the manager, so before any language has been loaded this
  // sees the initial English and takes the invariant branch.
  if (LocalizationManager::currentLanguage() == SystemLanguage::Turkish) return eng::ToUpper(text, turkishCulture);
  return eng::ToUpperInvariant(text);
}

eng::Vector3 ExtensionsCommon::ToVector3(const ProtocolPayloads::Vector3Proxy& v) { return {v.x, v.y, v.z}; }

std::shared_ptr<ProtocolPayloads::IdArrayProxy> ExtensionsCommon::ConvertIntListToIdProxyList(
    const std::vector<int>& ids) {
  ProtocolPayloads::ProxyList<ProtocolPayloads::IdProxy> list;
  list.reserve(ids.size());
  // Each integer gets its own IdProxy, so repeated ids never share an object.
  for (int id : ids) list.push_back(std::make_shared<ProtocolPayloads::IdProxy>(id));
  return std::make_shared<ProtocolPayloads::IdArrayProxy>(std::move(list));
}

int ExtensionsCommon::GetPrizeAmount(const ProtocolPayloads::ProxyList<ProtocolPayloads::PrizeProxy>* prizes,
                                     PrizeType type) {
  if (!prizes) return 0;
  // The first match decides, even with an amount of 0, and amounts are not summed: two prizes of
  // the type with 5 and 7 give 5. Null entries are skipped.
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

// 1500 gives about 1.5. A float holds whole numbers exactly only up to 16,777,216, so beyond
// roughly 4.6 hours single milliseconds start to be rounded away.
float ExtensionsCommon::MsToSecondsFloat(std::int64_t milliseconds) { return float(milliseconds) * 0.001f; }

// Not clamped: 25 gives about 0.25, 150 about 1.5, and a negative percent stays negative.
float ExtensionsCommon::IntPercentToFloatCoef(int percent) { return float(percent) * 0.01f; }

}  // namespace game
