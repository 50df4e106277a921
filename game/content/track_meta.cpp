/*
 * Answers questions about a track's cups: which one a result earns, what a cup requires, and how
 * tracks are ordered in lists. The reward methods test from gold down and stop at the first match,
 * so they rely on the thresholds being ordered, with gold the hardest.
 */
#include "game/content/track_meta.h"

#include "engine/data/text_format.h"

namespace game {

RewardType TrackMeta::GetDriftReward(int driftPoints) const {
  // Reaching a threshold exactly is enough: with cups at 300, 200 and 100, 200 points earn SILVER
  // and 99 earn NONE.
  if (driftPoints >= goldDrifPoints) return RewardType::GOLD;
  if (driftPoints >= silverDrifPoints) return RewardType::SILVER;
  if (driftPoints >= bronzeDriftPoints) return RewardType::BRONZE;
  return RewardType::NONE;
}

RewardType TrackMeta::GetTimeAttackReward(int rideTime) const {
  // Less is better here, so the comparisons are reversed.
  if (rideTime <= goldTATime) return RewardType::GOLD;
  if (rideTime <= silverTATime) return RewardType::SILVER;
  if (rideTime <= bronzeTATime) return RewardType::BRONZE;
  return RewardType::NONE;
}

std::string TrackMeta::GetRequirementStringForCup(RideMode mode, RewardType rewardType) const {
  switch (mode) {
    case RideMode::TIME_ATTACK: {
      const int seconds = GetTimeByCup(rewardType);
      // 125 seconds give "02:05"; minutes are not split into hours, so 3700 seconds give "61:40".
      return eng::Format("{0:00}:{1:00}", seconds / 60, seconds % 60);
    }
    case RideMode::DRIFT:
      return eng::Format("{0} DP", GetDPByCup(rewardType));
    default:
      return {};
  }
}

int TrackMeta::GetDPByCup(RewardType rewardType) const {
  switch (rewardType) {
    case RewardType::GOLD: return goldDrifPoints;
    case RewardType::SILVER: return silverDrifPoints;
    case RewardType::BRONZE: return bronzeDriftPoints;
    default: return 0;
  }
}

int TrackMeta::GetTimeByCup(RewardType rewardType) const {
  switch (rewardType) {
    case RewardType::GOLD: return goldTATime;
    case RewardType::SILVER: return silverTATime;
    case RewardType::BRONZE: return bronzeTATime;
    default: return 0;
  }
}

int TrackMeta::TrackGIUComparer::Compare(const TrackMeta* x, const TrackMeta* y) const {
  if (!x) return y ? -1 : 0;
  if (!y) return 1;
  // Compares instead of subtracting, which could overflow for distant keys. Equal keys give 0, so
  // the comparer sets no order between them.
  return x->guiSort < y->guiSort ? -1 : (x->guiSort > y->guiSort ? 1 : 0);
}

}  // namespace game
