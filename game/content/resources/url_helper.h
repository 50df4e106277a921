#pragma once
// The addresses that tie the bundle, folder and versioned loaders together: mask + "://" + name.
#include <string>
#include <string_view>

#include "game/content/resources/loader_choice_resolvers.h"

namespace game::resources {

class UrlHelper {
 public:
  static constexpr std::string_view URI_DELIMETER = "://";

  /// The text after the first "://"; the address unchanged when there is none or it stands first.
  static std::string GetResourceName(const std::string& url) {
    const std::size_t at = url.find(URI_DELIMETER);
    if (at == std::string::npos || at == 0) return url;
    return url.substr(at + URI_DELIMETER.size());
  }
  /// prefix + "://" + uri.
  static std::string GetUriWithPrefix(const std::string& prefix, const std::string& uri) {
    return resources::GetUriWithPrefix(prefix, uri);
  }
};

}  // namespace game::resources
