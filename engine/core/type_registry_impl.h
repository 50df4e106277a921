#pragma once
// Templates of type_registry.h.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace eng {
namespace detail {

template <class M>
constexpr FieldKind KindOf() {
  if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
  else if constexpr (std::is_integral_v<M>) return FieldKind::Int;
  else if constexpr (std::is_floating_point_v<M>) return FieldKind::Float;
  else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
  else if constexpr (std::is_same_v<M, std::vector<std::string>>) return FieldKind::StringList;
  else if constexpr (std::is_same_v<M, Vector2>) return FieldKind::Vector2;
  else if constexpr (std::is_same_v<M, Vector3>) return FieldKind::Vector3;
  else if constexpr (std::is_same_v<M, Quaternion>) return FieldKind::Quaternion;
  else if constexpr (std::is_same_v<M, Color>) return FieldKind::Color;
  else if constexpr (std::is_enum_v<M>) return FieldKind::Enum;
  else if constexpr (IsRef<M>::value) return FieldKind::Reference;
  else return FieldKind::Other;
}

template <class R>
bool AssignRef(R& ref, GameObject* go) {
  using Target = std::remove_cv_t<std::remove_pointer_t<decltype(ref.get())>>;
  // A null object clears the reference and counts as success.
  if (!go) {
    ref = nullptr;
    return true;
  }
  // A Ref to the Object base takes the game object itself, not one of its components.
  if constexpr (std::is_same_v<Target, GameObject> || std::is_same_v<Target, Object>) {
    ref = go;
    return true;
  } else if constexpr (std::is_base_of_v<Component, Target>) {
    Target* c = go->GetComponent<Target>();
    if (!c) return false;
    ref = c;
    return true;
  } else {
    return false;
  }
}

}  // namespace detail

template <class T>
ComponentType MakeComponentType(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "KV_COMPONENT registers component types");
  ComponentType t;
  t.name = std::move(name);
  t.type = typeid(T);
  t.size = sizeof(T);
  if constexpr (std::is_base_of_v<Transform, T>) {
    t.add = [](GameObject& go) -> Component* { return dynamic_cast<T*>(go.transform()); };
    if constexpr (std::is_default_constructible_v<T>)
      t.create = [](World& world, std::string name, Transform* parent) {
        return world.CreateGameObject<T>(std::move(name), parent);
      };
  } else if constexpr (std::is_default_constructible_v<T>) {
    t.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
  }
  if constexpr (Reflected<T>) {
    detail::FieldCollector<T> collector{t.fields};
    T::Fields(collector);
  }
  return t;
}

}  // namespace eng
