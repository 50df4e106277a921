#pragma once
// Coefficients of the classic Magic Formula car tyre (`pacejkaSettingsClassicCar`): the lateral
// array a (a0, a1, ...) and the longitudinal array b (b0, b1, ...), empty until a tuning text gives
// them. The model reads a0..a7 and a11..a13 (at least 14 entries) and b0..b8 (at least 9).
#include <vector>

#include "engine/core/reflect.h"

namespace game {

struct WheelSettingsPacejkaClassicCar {
  std::vector<float> a;
  std::vector<float> b;

  template <class V>
  static void Fields(V& v) {
    v("a", &WheelSettingsPacejkaClassicCar::a);
    v("b", &WheelSettingsPacejkaClassicCar::b);
  }
};

}  // namespace game
