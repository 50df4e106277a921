#pragma once
// Field types with a JSON meaning of their own, for records mapped by json.h.
#include <initializer_list>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace eng {

/// A list that the tolerant reader appends to: use it for a list that a record's constructor
/// creates, where the document's elements are added after the ones already there. A plain
/// std::vector field is replaced by the document's elements instead. Otherwise a std::vector.
///
///   struct VehicleMeta {
///     AppendList<int> disabledCustomizationSections;  // read by appending
///     std::vector<int> upgradeCosts;                  // read by replacing
///   };
///
/// The record-text reader (exact names) replaces both kinds; JSON null empties both.
template <class T>
class AppendList : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  AppendList() = default;
  AppendList(std::initializer_list<T> items) : std::vector<T>(items) {}
};

/// Small value types written as JSON objects of their components (x, y[, z[, w]] or r, g, b, a).
/// Unlike records, a JSON null for one of them fails the parse. Specialise it for more such types
/// with a `Fields` list like a record's.
template <class T>
struct JsonComponents;

template <>
struct JsonComponents<Vector2> {
  template <class V>
  static void Fields(V& v) {
    v("x", &Vector2::x);
    v("y", &Vector2::y);
  }
};
template <>
struct JsonComponents<Vector3> {
  template <class V>
  static void Fields(V& v) {
    v("x", &Vector3::x);
    v("y", &Vector3::y);
    v("z", &Vector3::z);
  }
};
template <>
struct JsonComponents<Vector4> {
  template <class V>
  static void Fields(V& v) {
    v("x", &Vector4::x);
    v("y", &Vector4::y);
    v("z", &Vector4::z);
    v("w", &Vector4::w);
  }
};
template <>
struct JsonComponents<Quaternion> {
  template <class V>
  static void Fields(V& v) {
    v("x", &Quaternion::x);
    v("y", &Quaternion::y);
    v("z", &Quaternion::z);
    v("w", &Quaternion::w);
  }
};
template <>
struct JsonComponents<Color> {
  template <class V>
  static void Fields(V& v) {
    v("r", &Color::r);
    v("g", &Color::g);
    v("b", &Color::b);
    v("a", &Color::a);
  }
};
template <>
struct JsonComponents<Color32> {
  template <class V>
  static void Fields(V& v) {
    v("r", &Color32::r);
    v("g", &Color32::g);
    v("b", &Color32::b);
    v("a", &Color32::a);
  }
};

}  // namespace eng
