#pragma once
// Small helpers shared by the whole game: float comparisons, the clamped integrator step `Add`,
// two vector checks of the wheel physics and generic collection operations.
//
// Collections that may be absent ("none") are passed by pointer: nullptr is none.
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/safe_call.h"
#include "engine/math/ray.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "game/physics/array2d.h"

namespace eng {
class Camera;
}

namespace game {

class Extensions {
 public:
  // SafeCall family: the game's name for eng::SafeCall (engine/core/safe_call.h), which holds the
  // contract: nothing happens without a handler; a throwing handler stops the rest of that call
  // and its exception is logged, never passed on. Zero to four arguments.
  template <class E, class... P>
  static void SafeCall(E&& callback, P&&... args) {
    eng::SafeCall(std::forward<E>(callback), std::forward<P>(args)...);
  }

  /// The point where the camera ray through a mouse position meets the plane y = 0; mouse
  /// positions count pixels from the top edge (the ray goes through (x, pixel height - y)).
  static eng::Vector3 GetPointInZeroPlaneFromMousePos(const eng::Camera& cam, const eng::Vector3& mousePos);

  /// |thisFloat - second| < epsilon.
  static bool IsAproxEqual(float thisFloat, float second, float epsilon);
  /// Each of the three component differences below epsilon in absolute value.
  static bool IsAproxEqual(const eng::Vector3& first, const eng::Vector3& second, float epsilon);
  /// |thisFloat| > |second|.
  static bool IsGreaterByAbsValue(float thisFloat, float second);
  /// min(left, right) <= thisFloat <= max(left, right): bounds in either order, inclusive.
  static bool IsBetween(float thisFloat, float left, float right);
  /// |thisFloat - fromPoint| > |thanPoint - fromPoint|.
  static bool IsFartherAway(float thisFloat, float fromPoint, float thanPoint);
  /// One integrator step. Without a reference: currentValue + change. With a reference value v the
  /// step may approach v but neither move away from it nor pass it: a change pointing away from v
  /// (or any change when currentValue == v) leaves currentValue unchanged, and a step that would
  /// pass v stops on v.
  static float Add(float currentValue, float change, std::optional<float> dontDistanceFrom = std::nullopt);
  /// (|v.x|, |v.y|).
  static eng::Vector2 GetAbs(const eng::Vector2& v);
  /// True when either component is not a number.
  static bool IsNaN(const eng::Vector2& v);
  /// The point at y = 0 where the two rays, projected onto the XZ plane, cross (the lines through
  /// them, in either direction). Parallel projections have no crossing: x and z are then NaN.
  static eng::Vector3 IntersectProjectionsToZeroXZPlane(const eng::Ray& firstRay, const eng::Ray& withRay);

  /// acc = seed; acc = func(element, acc) for each element in order; the seed for a none array.
  template <class T, class R, class F>
  static R Reduce(const std::vector<T>* array, R seed, F&& func);
  template <class T, class R, class F>
  static R Reduce(const std::vector<T>& array, R seed, F&& func) {
    return Reduce(&array, std::move(seed), std::forward<F>(func));
  }
  /// False for a none list, true for an empty one; otherwise whether func holds for every element
  /// (stops at the first false).
  template <class T, class F>
  static bool AllMatch(const std::vector<T>* list, F&& func);
  /// action(element, i, j) for i over the first dimension (outer loop) and j over the second;
  /// nothing for a none array.
  template <class T, class F>
  static void ForEach(Array2D<T>* array, F&& action);
  template <class T, class F>
  static void ForEach(const Array2D<T>* array, F&& action);
  /// array(i, j) = provider(i, j) in the same order; nothing for a none array.
  template <class T, class F>
  static void SetValues(Array2D<T>* array, F&& provider);

};

// ---------------------------------------------------------------------------------------------

template <class T, class R, class F>
R Extensions::Reduce(const std::vector<T>* array, R seed, F&& func) {
  if (!array) return seed;
  R acc = std::move(seed);
  for (const T& element : *array) acc = func(element, std::move(acc));
  return acc;
}

template <class T, class F>
bool Extensions::AllMatch(const std::vector<T>* list, F&& func) {
  if (!list) return false;
  for (const T& element : *list)
    if (!func(element)) return false;
  return true;
}

template <class T, class F>
void Extensions::ForEach(Array2D<T>* array, F&& action) {
  if (!array) return;
  for (int i = 0; i < array->length0(); ++i)
    for (int j = 0; j < array->length1(); ++j) action(array->at(i, j), i, j);
}

template <class T, class F>
void Extensions::ForEach(const Array2D<T>* array, F&& action) {
  if (!array) return;
  for (int i = 0; i < array->length0(); ++i)
    for (int j = 0; j < array->length1(); ++j) action(array->at(i, j), i, j);
}

template <class T, class F>
void Extensions::SetValues(Array2D<T>* array, F&& provider) {
  if (!array) return;
  for (int i = 0; i < array->length0(); ++i)
    for (int j = 0; j < array->length1(); ++j) array->at(i, j) = provider(i, j);
}

}  // namespace game
