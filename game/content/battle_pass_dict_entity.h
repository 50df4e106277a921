#pragma once
// The battle pass (member "battlePass"): level templates with four reward substeps each, the VIP
// percents, and the lists derived from the templates once per dictionary (`initialize`).
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/data/json_types.h"
#include "game/content/prize.h"

namespace game {

struct BattlePassDictEntity {
  /// The substeps of every level.
  static constexpr int SubstepsPerLevel = 4;
  /// Initial capacity of the derived lists.
  static constexpr std::size_t kDerivedListsCapacity = 512;

  /// One reward substep.
  struct RewardStep {
    std::optional<Prize> common;   ///< for every player
    std::optional<Prize> vipOnly;  ///< only with the VIP pass; may be none

    template <class V>
    static void Fields(V& v) {
      v("common", &RewardStep::common);
      v("vipOnly", &RewardStep::vipOnly);
    }
  };

  /// A level template.
  struct Level {
    int repeatTimes = 0;  ///< consecutive playable levels using this template; 0 or 1 mean one
    std::vector<RewardStep> substeps;

    /// None when i < 0 or i >= SubstepsPerLevel, or when the level has no substeps; otherwise
    /// the substep at min(i, last index).
    const RewardStep* getSubstep(int i) const;
    int getRepeatTimes() const { return repeatTimes; }
    const std::vector<RewardStep>& getSubsteps() const { return substeps; }

    template <class V>
    static void Fields(V& v) {
      v("repeatTimes", &Level::repeatTimes);
      v("substeps", &Level::substeps);
    }
  };

  /// VIP bonus sums (derived, not in the document).
  struct VipBonus {
    int soft = 0;
    int hard = 0;
    int exp = 0;

    VipBonus() = default;
    VipBonus(int soft_, int hard_, int exp_) : soft(soft_), hard(hard_), exp(exp_) {}
    VipBonus copy() const { return *this; }
    bool operator==(const VipBonus&) const = default;

    template <class V>
    static void Fields(V& v) {
      v("soft", &VipBonus::soft);
      v("hard", &VipBonus::hard);
      v("exp", &VipBonus::exp);
    }
  };

  int expPerLevel = 0;               ///< battle-pass experience per level
  int vipBonusSoftMoneyPercent = 0;  ///< extra percent the VIP pass adds to soft-currency prizes
  int vipBonusHardMoneyPercent = 0;  ///< the same for hard currency
  int vipBonusExpPercent = 0;        ///< the same for battle-pass experience
  std::optional<Prize> newLevelAdReward;  ///< reward for an ad at a level's first checkpoint
  int levelToStartInevitablyWatchAd = 5;  ///< level (from 0) from which substeps need the level's ad
  int levelToStartShowWatchAd = 5;        ///< below min(this, the above) the first checkpoint shows no ad
  /// The level templates in order (a null element is kept as none and skipped when unrolling).
  std::vector<std::shared_ptr<const Level>> levels;
  // The two derived lists are filled after the parse, on the shared record, by `initialize`
  // (hence mutable). A document is to leave them out: entries it carried would stay ahead of the
  // derived ones.
  /// Derived: one entry per playable level, sharing the templates.
  mutable eng::AppendList<std::shared_ptr<const Level>> unrolledLevels;
  /// Derived: entry i is the VIP bonus of every level before level i; one entry more than
  /// unrolledLevels.
  mutable eng::AppendList<VipBonus> cumulativeBPVipRewardPerLevel;

  BattlePassDictEntity();

  /// Unrolls the templates and accumulates the VIP bonus per level. Runs once per parsed
  /// dictionary: a second call appends everything a second time.
  void initialize() const;

  /// Entry num of unrolledLevels; none outside the list.
  const Level* getLevel(int num) const;
  /// amount plus amount x the matching VIP percent / 100 (integer division) for SoftMoney,
  /// HardMoney and BattlePassExp; other types unchanged.
  int calcIncreasedReward(PrizeType type, int amount) const;
  /// The VIP bonus a player without the VIP pass has missed up to the claimed level and substeps,
  /// as SoftMoney, HardMoney and BattlePassExp prizes; zeros with the VIP pass, for a negative
  /// level count, or before `initialize`.
  std::array<Prize, 3> getCumulativeBPVipBonus(bool isVipActive, int claimedLevelsCount,
                                               int claimedSubstepsCount) const;
  /// Appends the VIP-only prizes of every substep up to level claimedLevels (all substeps of the
  /// earlier levels, the first claimedSteps of that level).
  void addVipPrizesUpTo(std::vector<Prize>& target, int claimedLevels, int claimedSteps) const;
  /// SoftMoney, HardMoney and BattlePassExp prizes of the bonus sums (dictId 0); zeros for none.
  static std::array<Prize, 3> makePrizeArray(const VipBonus* bonus);
  /// Adds the VIP share of the common prizes of substeps 0..upToSubstepIndex to acc.
  void addSubstepVipBonus(const Level& level, int upToSubstepIndex, VipBonus& acc) const;

  int getExpPerLevel() const { return expPerLevel; }
  int getVipBonusSoftMoneyPercent() const { return vipBonusSoftMoneyPercent; }
  int getVipBonusHardMoneyPercent() const { return vipBonusHardMoneyPercent; }
  int getVipBonusExpPercent() const { return vipBonusExpPercent; }
  const std::optional<Prize>& getNewLevelAdReward() const { return newLevelAdReward; }

  template <class V>
  static void Fields(V& v) {
    v("expPerLevel", &BattlePassDictEntity::expPerLevel);
    v("vipBonusSoftMoneyPercent", &BattlePassDictEntity::vipBonusSoftMoneyPercent);
    v("vipBonusHardMoneyPercent", &BattlePassDictEntity::vipBonusHardMoneyPercent);
    v("vipBonusExpPercent", &BattlePassDictEntity::vipBonusExpPercent);
    v("newLevelAdReward", &BattlePassDictEntity::newLevelAdReward);
    v("levelToStartInevitablyWatchAd", &BattlePassDictEntity::levelToStartInevitablyWatchAd);
    v("levelToStartShowWatchAd", &BattlePassDictEntity::levelToStartShowWatchAd);
    v("levels", &BattlePassDictEntity::levels);
    v("unrolledLevels", &BattlePassDictEntity::unrolledLevels);
    v("cumulativeBPVipRewardPerLevel", &BattlePassDictEntity::cumulativeBPVipRewardPerLevel);
  }
};

}  // namespace game
