#pragma once
// The reward of one day of the daily-bonus calendar (member "dailyBonuses"; the index in the list
// is the day number, from 0).
namespace game {

struct DailyBonusMeta {
  int softMoneyReward = 0;
  int hardMoneyReward = 0;
  int carDictId = 0;            ///< car given that day; 0: none
  int softCarCompensation = 0;  ///< given instead of the car when it is already owned
  int hardCarCompensation = 0;  ///< given instead of the car when it is already owned

  template <class V>
  static void Fields(V& v) {
    v("softMoneyReward", &DailyBonusMeta::softMoneyReward);
    v("hardMoneyReward", &DailyBonusMeta::hardMoneyReward);
    v("carDictId", &DailyBonusMeta::carDictId);
    v("softCarCompensation", &DailyBonusMeta::softCarCompensation);
    v("hardCarCompensation", &DailyBonusMeta::hardCarCompensation);
  }
};

}  // namespace game
