#pragma once
// Readable names of C++ types for messages: the full name with namespaces ("game::SettingsManager")
// and the simple name, the part after the last "::" ("SettingsManager").
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace game {

/// The demangled name of a type as the compiler spells it, namespaces included.
std::string TypeFullName(const std::type_info& type);
/// The full name without its namespaces and enclosing classes (template arguments kept).
std::string TypeSimpleName(const std::type_info& type);

template <class T>
std::string TypeFullName() {
  return TypeFullName(typeid(T));
}
template <class T>
std::string TypeSimpleName() {
  return TypeSimpleName(typeid(T));
}

}  // namespace game
