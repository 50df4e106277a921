// The battle pass: unrolling of the level templates, substep access, VIP increases and the VIP
// bonus a player without the pass has missed.
#include <gtest/gtest.h>

#include "game/content/battle_pass_dict_entity.h"
#include "game/content/json_data_holder.h"

namespace game {
namespace {

using Level = BattlePassDictEntity::Level;
using VipBonus = BattlePassDictEntity::VipBonus;

// Wraps the given object as the value of "battlePass" in a whole document, so the pass comes
// through the dictionary's own reader. A failed read is recorded with EXPECT, since ASSERT cannot
// return from a function with a result, and the case goes on with an empty entity. The answer is a
// copy of the entity, so it does not depend on the local holder.
BattlePassDictEntity Read(const std::string& battlePassJson) {
  eng::Outcome<JSONDataHolder> h = JSONDataHolder::ReadDocument("{\"battlePass\":" + battlePassJson + "}");
  EXPECT_TRUE(h) << h.error();
  return h ? *h->battlePass : BattlePassDictEntity{};
}

// Template A (repeated 3 times): soft 100 (VIP hard 2), exp 50, hard 10 (VIP chest), soft 30.
// Template B (repeatTimes 0, once): two substeps only: hard 4 (VIP soft 500), soft 1000.
// VIP percents: soft 10, hard 50, exp 20.
const char* kPass = R"({
  "vipBonusSoftMoneyPercent": 10, "vipBonusHardMoneyPercent": 50, "vipBonusExpPercent": 20,
  "levels": [
    {"repeatTimes": 3, "substeps": [
      {"common": {"type": "SoftMoney", "amount": 100}, "vipOnly": {"type": "HardMoney", "amount": 2}},
      {"common": {"type": "BattlePassExp", "amount": 50}},
      {"common": {"type": "HardMoney", "amount": 10}, "vipOnly": {"type": "Chest", "amount": 1, "dictId": 4}},
      {"common": {"type": "SoftMoney", "amount": 30}}]},
    {"repeatTimes": 0, "substeps": [
      {"common": {"type": "HardMoney", "amount": 4}, "vipOnly": {"type": "SoftMoney", "amount": 500}},
      {"common": {"type": "SoftMoney", "amount": 1000}}]}
  ]})";

// Template A gives three entries and B one, because a repeat count of 0 still counts as once: 3 +
// 1 = 4. The entries are compared as pointers, so equal content in a separate copy would not pass.
TEST(BattlePass, UnrollsEachTemplateItsRepeatTimesAtLeastOnceAndAccumulatesTheVipBonus) {
  BattlePassDictEntity pass = Read(kPass);
  pass.initialize();
  ASSERT_EQ(pass.unrolledLevels.size(), 4u);
  EXPECT_EQ(pass.unrolledLevels[0], pass.levels[0]) << "the unrolled levels share the template";
  EXPECT_EQ(pass.unrolledLevels[2], pass.levels[0]);
  EXPECT_EQ(pass.unrolledLevels[3], pass.levels[1]);
  // Levels are indexed from 0 in the unrolled list, so index 3 is B although B is the second
  // template.
  EXPECT_EQ(pass.getLevel(3), pass.levels[1].get());
  EXPECT_EQ(pass.getLevel(4), nullptr);
  EXPECT_EQ(pass.getLevel(-1), nullptr);

  // Per A level: soft 100*10/100 + 30*10/100 = 10 + 3, hard 10*50/100 = 5, exp 50*20/100 = 10.
  // B: hard 4*50/100 = 2, soft 1000*10/100 = 100; its missing substeps 2 and 3 repeat substep 1.
  ASSERT_EQ(pass.cumulativeBPVipRewardPerLevel.size(), 5u);
  // Entry i is the sum over the first i levels, which is why four levels give five entries and
  // entry 0 is zero.
  EXPECT_EQ(pass.cumulativeBPVipRewardPerLevel[0], VipBonus(0, 0, 0));
  EXPECT_EQ(pass.cumulativeBPVipRewardPerLevel[1], VipBonus(13, 5, 10));
  EXPECT_EQ(pass.cumulativeBPVipRewardPerLevel[3], VipBonus(39, 15, 30));
  // The walk covers four substeps in each level. For B, substeps 1, 2 and 3 all answer the soft
  // 1000 record and add 100 each, hence 300 rather than 100.
  EXPECT_EQ(pass.cumulativeBPVipRewardPerLevel[4], VipBonus(39 + 300, 15 + 2, 30));
}

// Works on the template itself, so no initialize is needed. B has two records: indexes 2 and 3
// fall back to the last one, while 4 and -1 lie outside the four steps and answer null.
TEST(BattlePass, SubstepsAreClampedToTheLevelButNotBeyondFour) {
  BattlePassDictEntity pass = Read(kPass);
  const Level& b = *pass.levels[1];
  EXPECT_EQ(b.getSubstep(0), &b.substeps[0]);
  EXPECT_EQ(b.getSubstep(2), &b.substeps[1]);
  EXPECT_EQ(b.getSubstep(3), &b.substeps[1]);
  EXPECT_EQ(b.getSubstep(4), nullptr);
  EXPECT_EQ(b.getSubstep(-1), nullptr);
  Level empty;
  EXPECT_EQ(empty.getSubstep(0), nullptr) << "a level without substeps answers none instead of failing";
}

// The percents are read from the document, so this works before initialize. Fractions are dropped:
// 99 gains 9.9 and becomes 108, 3 gains 1.5 and becomes 4, and 4 exp gains 0.8 and stays 4. Prize
// types without a percent come back unchanged.
TEST(BattlePass, IncreasedRewardsUseIntegerDivision) {
  BattlePassDictEntity pass = Read(kPass);
  EXPECT_EQ(pass.calcIncreasedReward(PrizeType::SoftMoney, 99), 108);
  EXPECT_EQ(pass.calcIncreasedReward(PrizeType::HardMoney, 3), 4);
  EXPECT_EQ(pass.calcIncreasedReward(PrizeType::BattlePassExp, 4), 4);
  EXPECT_EQ(pass.calcIncreasedReward(PrizeType::Chest, 7), 7);
  EXPECT_EQ(pass.calcIncreasedReward(PrizeType::Car, 1), 1);
}

TEST(BattlePass, MissedVipBonusUpToTheClaimedLevelAndSubsteps) {
  BattlePassDictEntity pass = Read(kPass);
  pass.initialize();
  // Folds the three prizes into one comparable value and checks the fixed order soft, hard, exp on
  // each call, since the amounts are read by position.
  auto bonus = [&](bool vip, int levels, int steps) {
    auto prizes = pass.getCumulativeBPVipBonus(vip, levels, steps);
    EXPECT_EQ(prizes[0].type, PrizeType::SoftMoney);
    EXPECT_EQ(prizes[1].type, PrizeType::HardMoney);
    EXPECT_EQ(prizes[2].type, PrizeType::BattlePassExp);
    for (const Prize& p : prizes) EXPECT_EQ(p.dictId, 0);
    return VipBonus(prizes[0].amount, prizes[1].amount, prizes[2].amount);
  };
  EXPECT_EQ(bonus(true, 2, 2), VipBonus(0, 0, 0)) << "with the pass nothing was missed";
  EXPECT_EQ(bonus(false, -1, 2), VipBonus(0, 0, 0));
  EXPECT_EQ(bonus(false, 0, 0), VipBonus(0, 0, 0));
  // The third argument is a count of substeps taken from the level at index levels: one substep of
  // level 0 is soft 100, so 10 was missed.
  EXPECT_EQ(bonus(false, 0, 1), VipBonus(10, 0, 0));
  // Entry 1 supplies the finished level 0 (13, 5, 10). The first three substeps of level 1 add
  // soft 10, exp 10 and hard 5; its last soft 30 is not reached.
  EXPECT_EQ(bonus(false, 1, 3), VipBonus(13 + 10, 5 + 5, 10 + 10));
  EXPECT_EQ(bonus(false, 2, 4), VipBonus(39, 15, 30));
  // Index 50 becomes 3, so entry 3 (39, 15, 30) is the base and B's first substep adds hard
  // 4*50/100 = 2.
  EXPECT_EQ(bonus(false, 50, 1), VipBonus(39, 15 + 2, 30)) << "the level count is clamped to the last level";
  EXPECT_EQ(bonus(false, 1, 3), bonus(false, 1, 3)) << "the stored entries never change";
  // The partial level must be added to a copy. Adding it to the stored entry would raise the base
  // of each later query.
  EXPECT_EQ(pass.cumulativeBPVipRewardPerLevel[1], VipBonus(13, 5, 10));

  BattlePassDictEntity uninitialised = Read(kPass);
  // Before initialize there are no cumulative entries to start from, and the answer is zero
  // instead of a read past the end.
  EXPECT_EQ(uninitialised.getCumulativeBPVipBonus(false, 1, 1)[0].amount, 0);
}

TEST(BattlePass, VipPrizesUpToTheClaimedStep) {
  BattlePassDictEntity pass = Read(kPass);
  pass.initialize();
  std::vector<Prize> prizes;
  // Levels below the index count whole, then the given number of substeps of the indexed level.
  // Common prizes are left out.
  pass.addVipPrizesUpTo(prizes, 1, 3);
  // Level 0 whole (hard 2, chest), level 1 first three substeps (hard 2, chest).
  EXPECT_EQ(prizes, (std::vector<Prize>{Prize(PrizeType::HardMoney, 2, 0), Prize(PrizeType::Chest, 1, 4),
                                        Prize(PrizeType::HardMoney, 2, 0), Prize(PrizeType::Chest, 1, 4)}));
  prizes.clear();
  pass.addVipPrizesUpTo(prizes, 3, 4);
  // Levels 0-2: 2 prizes each; level 3 (template B): substep 0 has a VIP prize, 1 to 3 repeat substep 1.
  ASSERT_EQ(prizes.size(), 7u);
  // Three A levels give 3*2 = 6 and B gives one more. Its repeated substep has no VIP prize, so
  // the walk to the fourth step adds nothing after the soft 500.
  EXPECT_EQ(prizes.back(), Prize(PrizeType::SoftMoney, 500, 0));
  prizes.clear();
  pass.addVipPrizesUpTo(prizes, 100, 4);
  EXPECT_EQ(prizes.size(), 7u) << "levels beyond the unrolled list add nothing";
  prizes.clear();
  // Level 0 does have a VIP prize in its first substep, so the empty list shows that the last
  // argument is a count and not an index.
  pass.addVipPrizesUpTo(prizes, 0, 0);
  EXPECT_TRUE(prizes.empty());
}

// initialize does not clear what it built, so call it once per entity. The second call makes the
// list 4 + 4 = 8 levels long and appends a fresh zero entry plus eight sums, 9 in all.
TEST(BattlePass, ARepeatedInitializeAppendsEverythingAgain) {
  BattlePassDictEntity pass = Read(kPass);
  pass.initialize();
  pass.initialize();
  EXPECT_EQ(pass.unrolledLevels.size(), 8u);
  EXPECT_EQ(pass.cumulativeBPVipRewardPerLevel.size(), 5u + 9u) << "the second pass walks all eight levels";
  EXPECT_EQ(pass.makePrizeArray(nullptr)[1], Prize(PrizeType::HardMoney, 0, 0));
}

}  // namespace
}  // namespace game
