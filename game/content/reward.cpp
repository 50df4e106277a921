/*
 * Turns reward and level records into text, either readable or as separator-joined rows.
 */
#include "game/content/reward.h"

#include "engine/data/text_format.h"

namespace game {

std::string Reward::ToString() const {
  std::string out;
  // Money 100, vipMoney 0 and userExp 50 give "100 m, 50 exp": the comma is added only after
  // earlier output, so a skipped part leaves none behind.
  auto part = [&out](int value, std::string_view suffix) {
    if (value <= 0) return;
    if (!out.empty()) out += ", ";
    out += std::to_string(value);
    out += suffix;
  };
  part(money, " m");
  part(vipMoney, " vm");
  part(userExp, " exp");
  return out;
}

std::string RideReward::ToString() const {
  return eng::Format("id={0}, trackConfigId={1}, rewardType={2}, rideMode={3}, reward={4}", id, trackId,
                     eng::EnumToString(rewardType), eng::EnumToString(rideMode), reward.ToString());
}

std::string RideReward::ToCSVString(std::string_view separator) const {
  // Argument 0 is the separator, reused between fields that count from 1. Unlike in ToString, zero
  // amounts are written too, which keeps the columns fixed.
  return eng::Format("{1}{0}{2}{0}{3}{0}{4}{0}{5}{0}{6}{0}{7}", separator, id, trackId, eng::EnumToString(rewardType),
                     eng::EnumToString(rideMode), reward.money, reward.vipMoney, reward.userExp);
}

std::string UserLevelSettings::ToCSVString(std::string_view separator) const {
  return eng::Format("{1}{0}{2}{0}{3}{0}{4}", separator, exp, reward.money, reward.vipMoney, reward.userExp);
}

}  // namespace game
