/*
 * Turns a std::type_info into readable text by demangling it, and cuts off the leading scopes for
 * the simple name.
 */
#include "game/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace game {

std::string TypeFullName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a buffer allocated with malloc, so std::free must release it.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string TypeSimpleName(const std::type_info& type) {
  std::string full = TypeFullName(type);
  // The last "::" outside template arguments separates the simple name.
  int depth = 0;
  std::size_t start = 0;
  // In game::Box<game::Item> the second "::" lies at depth 1 and is skipped, so start stays 6 and
  // Box<game::Item> remains.
  for (std::size_t i = 0; i < full.size(); ++i) {
    char c = full[i];
    if (c == '<' || c == '(') ++depth;
    else if ((c == '>' || c == ')') && depth > 0) --depth;
    else if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
  }
  return full.substr(start);
}

}  // namespace game
