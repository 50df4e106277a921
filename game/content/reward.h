#pragma once
// Reward records that no dictionary member holds: ride rewards by cup, user level settings and
// video-ad rewards, with their money parts.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/enum_table.h"
#include "game/content/ride_mode.h"

namespace game {

struct Reward {
  int money = 0;
  int vipMoney = 0;
  int userExp = 0;

  Reward() = default;
  Reward(int money_, int vipMoney_, int userExp_) : money(money_), vipMoney(vipMoney_), userExp(userExp_) {}

  /// The positive parts, in the order money, vipMoney, userExp, as "<n> m", "<n> vm", "<n> exp",
  /// joined by ", "; empty when none is positive.
  std::string ToString() const;

  template <class V>
  static void Fields(V& v) {
    v("money", &Reward::money);
    v("vipMoney", &Reward::vipMoney);
    v("userExp", &Reward::userExp);
  }
};

enum class MoneyType : std::int32_t { SIMPLE = 0, VIP = 1 };
KV_ENUM(MoneyType, SIMPLE, VIP)

struct MoneyHolder {
  int anyMoney = 0;
  MoneyType moneyType = MoneyType::SIMPLE;

  MoneyHolder() = default;
  MoneyHolder(int anyMoney_, MoneyType moneyType_) : anyMoney(anyMoney_), moneyType(moneyType_) {}
};

struct RideReward {
  int id = 0;
  int trackId = 0;
  RewardType rewardType = RewardType::GOLD;
  RideMode rideMode = RideMode::TIME_ATTACK;
  Reward reward;

  /// "id=.., trackConfigId=.., rewardType=<name>, rideMode=<name>, reward=<reward text>".
  std::string ToString() const;
  /// id, trackId, reward type name, ride mode name, money, vipMoney, userExp joined by separator.
  std::string ToCSVString(std::string_view separator) const;

  template <class V>
  static void Fields(V& v) {
    v("id", &RideReward::id);
    v("trackId", &RideReward::trackId);
    v("rewardType", &RideReward::rewardType);
    v("rideMode", &RideReward::rideMode);
    v("reward", &RideReward::reward);
  }
};

struct UserLevelSettings {
  int exp = 0;
  Reward reward;

  /// exp, money, vipMoney, userExp joined by separator.
  std::string ToCSVString(std::string_view separator) const;

  template <class V>
  static void Fields(V& v) {
    v("exp", &UserLevelSettings::exp);
    v("reward", &UserLevelSettings::reward);
  }
};

struct VideoAdsSettings {
  Reward reward;
  Reward raceFinishGoldVideoBonusReward;

  template <class V>
  static void Fields(V& v) {
    v("reward", &VideoAdsSettings::reward);
    v("raceFinishGoldVideoBonusReward", &VideoAdsSettings::raceFinishGoldVideoBonusReward);
  }
};

struct CarLevelInfo {
  int level = 0;
  int cards = 0;
  int softCurrency = 0;

  template <class V>
  static void Fields(V& v) {
    v("level", &CarLevelInfo::level);
    v("cards", &CarLevelInfo::cards);
    v("softCurrency", &CarLevelInfo::softCurrency);
  }
};

}  // namespace game
