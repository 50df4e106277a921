#pragma once
// Four single-precision lanes for side-by-side arithmetic that must give each lane the scalar
// result to the bit: every operator is the scalar one in each lane, rounded the same way (no fused
// multiply-add, no approximate reciprocal or root). Comparisons give LaneIndices masks (-1 true,
// 0 false) and `mask ? a : b` picks per lane. Pure functions; no state, any thread.
#include "engine/math/mathf.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace game {

using Lanes = float __attribute__((vector_size(16)));
/// Comparison masks (and the integer view of a lane group).
using LaneIndices = int __attribute__((vector_size(16)));
constexpr int kLanes = 4;

/// Mathf::Sqrt in every lane (a float's square root rounded from double is the float square root).
inline Lanes LaneSqrt(Lanes v) {
#if defined(__SSE__)
  return _mm_sqrt_ps(v);
#else
  return Lanes{eng::Mathf::Sqrt(v[0]), eng::Mathf::Sqrt(v[1]), eng::Mathf::Sqrt(v[2]), eng::Mathf::Sqrt(v[3])};
#endif
}

/// std::fabs in every lane (the sign bit cleared).
inline Lanes LaneAbs(Lanes v) {
  return reinterpret_cast<Lanes>(reinterpret_cast<LaneIndices>(v) & LaneIndices{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}

/// std::isfinite in every lane, as a mask.
inline LaneIndices LaneIsFinite(Lanes v) {
  constexpr float kMax = 3.40282347e38f;
  return LaneAbs(v) <= kMax;
}

}  // namespace game
