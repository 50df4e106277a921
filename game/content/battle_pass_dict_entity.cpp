/*
 * Unrolls the level templates into a flat list of playable levels and keeps running VIP bonus
 * totals beside it, so the bonus up to a claimed position takes one lookup plus the substeps of a
 * single level. The lookups by level number read these derived lists, so initialize has to run
 * first. Both walks over substeps go through getSubstep, which evens out levels with short substep
 * lists.
 */
#include "game/content/battle_pass_dict_entity.h"

#include <algorithm>

namespace game {

BattlePassDictEntity::BattlePassDictEntity() {
  unrolledLevels.reserve(kDerivedListsCapacity);
  cumulativeBPVipRewardPerLevel.reserve(kDerivedListsCapacity);
}

const BattlePassDictEntity::RewardStep* BattlePassDictEntity::Level::getSubstep(int i) const {
  if (i < 0 || i >= SubstepsPerLevel || substeps.empty()) return nullptr;
  // A short list repeats its last substep: with two entries, i = 0, 1, 2, 3 gives entries 0, 1, 1,
  // 1.
  return &substeps[std::min(std::size_t(i), substeps.size() - 1)];
}

void BattlePassDictEntity::initialize() const {
  for (const std::shared_ptr<const Level>& level : levels) {
    if (!level) continue;
    const int times = std::max(level->repeatTimes, 1);
    // Repeats share one template object: repeatTimes 3 followed by 0 gives four playable levels
    // from two templates.
    for (int i = 0; i < times; ++i) unrolledLevels.push_back(level);
  }
  VipBonus acc;
  for (const std::shared_ptr<const Level>& level : unrolledLevels) {
    // Stored before the level's own bonus is added, so level bonuses of 5 and 7 give the entries
    // 0, 5 and 12, the last one pushed after the loop.
    cumulativeBPVipRewardPerLevel.push_back(acc.copy());
    if (level) addSubstepVipBonus(*level, SubstepsPerLevel - 1, acc);
  }
  cumulativeBPVipRewardPerLevel.push_back(acc.copy());
}

const BattlePassDictEntity::Level* BattlePassDictEntity::getLevel(int num) const {
  if (num < 0 || std::size_t(num) >= unrolledLevels.size()) return nullptr;
  return unrolledLevels[std::size_t(num)].get();
}

int BattlePassDictEntity::calcIncreasedReward(PrizeType type, int amount) const {
  switch (type) {
    // Multiplying before dividing keeps small percents from vanishing: 15 at 10 percent is 15 +
    // 150 / 100 = 16.
    case PrizeType::SoftMoney: return amount + amount * vipBonusSoftMoneyPercent / 100;
    case PrizeType::HardMoney: return amount + amount * vipBonusHardMoneyPercent / 100;
    case PrizeType::BattlePassExp: return amount + amount * vipBonusExpPercent / 100;
    default: return amount;
  }
}

std::array<Prize, 3> BattlePassDictEntity::getCumulativeBPVipBonus(bool isVipActive, int claimedLevelsCount,
                                                                   int claimedSubstepsCount) const {
  if (isVipActive || claimedLevelsCount < 0 || unrolledLevels.empty() || cumulativeBPVipRewardPerLevel.empty())
    return makePrizeArray(nullptr);
  const std::size_t index = std::min(std::size_t(claimedLevelsCount), unrolledLevels.size() - 1);
  VipBonus bonus = cumulativeBPVipRewardPerLevel[std::min(index, cumulativeBPVipRewardPerLevel.size() - 1)].copy();
  if (const Level* level = unrolledLevels[index].get())
    addSubstepVipBonus(*level, std::min(claimedSubstepsCount, SubstepsPerLevel) - 1, bonus);
  return makePrizeArray(&bonus);
}

void BattlePassDictEntity::addVipPrizesUpTo(std::vector<Prize>& target, int claimedLevels, int claimedSteps) const {
  for (int levelIndex = 0; levelIndex <= claimedLevels; ++levelIndex) {
    if (std::size_t(levelIndex) >= unrolledLevels.size()) break;
    const Level* level = unrolledLevels[std::size_t(levelIndex)].get();
    if (!level) continue;
    // With claimedLevels 2 and claimedSteps 1 this visits four substeps of levels 0 and 1 and one
    // of level 2.
    const int n = levelIndex < claimedLevels ? SubstepsPerLevel : claimedSteps;
    for (int j = 0; j < n; ++j) {
      const RewardStep* step = level->getSubstep(j);
      if (step && step->vipOnly) target.push_back(*step->vipOnly);
    }
  }
}

std::array<Prize, 3> BattlePassDictEntity::makePrizeArray(const VipBonus* bonus) {
  const VipBonus sums = bonus ? *bonus : VipBonus();
  return {Prize(PrizeType::SoftMoney, sums.soft, 0), Prize(PrizeType::HardMoney, sums.hard, 0),
          Prize(PrizeType::BattlePassExp, sums.exp, 0)};
}

void BattlePassDictEntity::addSubstepVipBonus(const Level& level, int upToSubstepIndex, VipBonus& acc) const {
  for (int i = 0; i <= upToSubstepIndex; ++i) {
    const RewardStep* step = level.getSubstep(i);
    if (!step || !step->common) continue;
    const Prize& prize = *step->common;
    switch (prize.type) {
      // Each prize is rounded down on its own, as in calcIncreasedReward: two prizes of 15 at 10
      // percent add 1 + 1 = 2, not 3.
      case PrizeType::BattlePassExp: acc.exp += prize.amount * vipBonusExpPercent / 100; break;
      case PrizeType::HardMoney: acc.hard += prize.amount * vipBonusHardMoneyPercent / 100; break;
      case PrizeType::SoftMoney: acc.soft += prize.amount * vipBonusSoftMoneyPercent / 100; break;
      default: break;
    }
  }
}

}  // namespace game
