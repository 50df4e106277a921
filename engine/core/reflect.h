#pragma once
// Field reflection: a list of fields written once beside a record or component type, read by every
// generic service that maps a type by its field names (JSON records, typed network payloads,
// dependency injection, developer panels).
//
//   struct BodySettings {
//     float mass = 1200.0f;          ///< kg
//     Vector3 centerOfMassOffset;    ///< m
//     std::vector<Point> points;
//
//     template <class V> static void Fields(V& v) {
//       v("mass", &BodySettings::mass);
//       v("centerOfMassOffset", &BodySettings::centerOfMassOffset);
//       v("points", &BodySettings::points);
//     }
//   };
//
// A derived type lists its base first with `eng::ReflectBase<Base>(v);` (or `Base::Fields(v)`:
// member pointers of a base apply to the derived object). Field names are the external names
// (JSON keys, wire keys), exactly as written, misspellings included; they need not match the C++
// member names. Order is the listed order and is kept by every consumer.
//
// A visitor is any object with `template <class C, class M> void operator()(std::string_view name,
// M C::*member)`; an optional third argument carries FieldFlags. A component whose fields sit in a
// settings record member lists them as `v(name, &C::record, &Record::field)`, and a value kept
// behind a getter and a setter as `v(name, &C::value, &C::SetValue)`; the visitors that read
// components (the type registry, the null visitor) accept those forms.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace eng {

/// Optional per-field markers, for consumers that need more than a name.
enum class FieldFlags : std::uint32_t {
  None = 0,
  /// Not written by record-text writers (runtime-only state listed for panels or remapping).
  NoSerialize = 1u << 0,
  /// Shown read-only on developer panels.
  ReadOnly = 1u << 1,
};
constexpr FieldFlags operator|(FieldFlags a, FieldFlags b) {
  return FieldFlags(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool HasFlag(FieldFlags set, FieldFlags f) { return (std::uint32_t(set) & std::uint32_t(f)) != 0; }

/// A visitor that does nothing; used to probe whether a type lists its fields.
struct NullFieldVisitor {
  template <class C, class M>
  void operator()(std::string_view, M C::*, FieldFlags = FieldFlags::None) {}
  template <class C, class R, class M>
  void operator()(std::string_view, R C::*, M R::*) {}
  template <class C, class G, class S>
  void operator()(std::string_view, G (C::*)() const, void (C::*)(S)) {}
};

/// True for types that list their fields.
template <class T>
concept Reflected = requires(NullFieldVisitor& v) { T::Fields(v); };

/// Calls visitor(name, memberPointer[, flags]) for every listed field of T, in order.
template <class T, class V>
constexpr void ForEachFieldOf(V& visitor) {
  T::Fields(visitor);
}

/// Lists a base type's fields inside a derived type's Fields.
template <class Base, class V>
constexpr void ReflectBase(V& visitor) {
  Base::Fields(visitor);
}

namespace detail {
template <class Obj, class F>
struct BoundVisitor {
  Obj& obj;
  F& f;
  template <class C, class M>
  void operator()(std::string_view name, M C::*member, FieldFlags flags = FieldFlags::None) {
    f(name, obj.*member, flags);
  }
};
}  // namespace detail

/// Calls f(name, field&, flags) for every listed field of the object, in order.
template <class T, class F>
void ForEachField(T& obj, F&& f) {
  using U = std::remove_const_t<T>;
  detail::BoundVisitor<T, F> v{obj, f};
  U::Fields(v);
}

namespace detail {
struct FieldCounter {
  std::size_t n = 0;
  template <class C, class M>
  void operator()(std::string_view, M C::*, FieldFlags = FieldFlags::None) { ++n; }
};
}  // namespace detail

/// Number of listed fields of T.
template <class T>
std::size_t FieldCount() {
  detail::FieldCounter c;
  T::Fields(c);
  return c.n;
}

}  // namespace eng
