#pragma once
// The rational approximation of the arctangent that every Magic Formula tyre model uses:
//
//   atan(x) ≈ (1 + 1.1|x|) · x / (1 + (2/π) · (1.6|x| + 1.1x²))
//
// It costs one division and no elementary function. It is odd (exactly, bit for bit), 0 at 0,
// tends to ±π/2, and stays within about 0.0145 of the true arctangent (the largest error is near
// |x| = 1.31; at 1 it gives 0.77238 against π/4 = 0.78540). An infinite argument gives NaN
// (∞/∞), which the friction interface's NaN guard then catches.
#include <cmath>

namespace game {

/// 2/π as the tyre models write it (the same float as 2 / 3.1415927).
inline constexpr float kAtanApproximationTwoOverPi = 0.63661975f;

/// The approximation, in single precision in the order written above.
inline float AtanApproximation(float x) {
  const float a = std::fabs(x);
  return (1.0f + 1.1f * a) * x / (1.0f + kAtanApproximationTwoOverPi * (1.6f * a + 1.1f * (x * x)));
}

}  // namespace game
