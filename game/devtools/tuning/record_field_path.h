#pragma once
// A float field of a reflected record named by a dotted path of field names
// ("lowSpeedPower.maxInput", "steerInputSettings.m_steerSmoother"), found through the record's
// field list (engine/core/reflect.h). Null when a name is not listed or the field is not a float.
#include <string_view>
#include <type_traits>

#include "engine/core/reflect.h"

namespace game {

template <class R>
float* FloatFieldAt(R& record, std::string_view path);

namespace detail {

template <class R>
struct FloatFieldFinder {
  R* record;
  std::string_view head, rest;
  float* found = nullptr;

  template <class C, class M>
  void operator()(std::string_view name, M C::*member, eng::FieldFlags = eng::FieldFlags::None) {
    if (found || name != head) return;
    M& field = record->*member;
    if constexpr (std::is_same_v<M, float>) {
      if (rest.empty()) found = &field;
    } else if constexpr (eng::Reflected<M>) {
      if (!rest.empty()) found = FloatFieldAt(field, rest);
    }
  }
  template <class C, class Rec, class M>
  void operator()(std::string_view, Rec C::*, M Rec::*) {}
};

}  // namespace detail

template <class R>
float* FloatFieldAt(R& record, std::string_view path) {
  const std::size_t dot = path.find('.');
  detail::FloatFieldFinder<R> finder{&record, path.substr(0, dot),
                                     dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1)};
  R::Fields(finder);
  return finder.found;
}

}  // namespace game
