#pragma once
// Small helpers over the JSON reader's values (engine/data/json_value.h). "No token" is an empty
// optional. Paths select members and array elements: "a.b[2].c". A value stays valid while its
// document lives.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/data/json.h"
#include "engine/data/json_value.h"

namespace eng {
class WebRequest;
}

namespace game::resources {

using JToken = std::optional<eng::JsonValue>;

class JTokenExtensions {
 public:
  /// No token, or a JSON null.
  static bool IsNull(const JToken& token) { return !token || token->isNull(); }
  /// No token, an empty array or object, an empty string, or a JSON null.
  static bool IsNullOrEmpty(const JToken& token);
  /// None when IsNull, otherwise the token.
  static JToken ValueOrNull(const JToken& token) { return IsNull(token) ? JToken() : token; }
  /// The token at `path` (none when a step is missing or the path is malformed); the token itself
  /// for an empty path.
  static JToken SelectToken(const JToken& token, std::string_view path);

  /// With a path, the token at that path first; defaultValue when the result IsNull, otherwise the
  /// token read as T by the engine's record rules (std::invalid_argument when it does not fit).
  template <class T>
  static T ValueOrDefault(const JToken& token, std::string_view path, T defaultValue) {
    JToken t = path.empty() ? token : SelectToken(token, path);
    if (IsNull(t)) return defaultValue;
    T value{};
    eng::Status s = eng::ReadJsonValue(*t, value, eng::RecordTextOptions());
    if (!s) throw std::invalid_argument(s.error());
    return value;
  }

  /// The body of a completed response parsed as a JSON object (std::invalid_argument when it is
  /// empty, malformed or not an object).
  static eng::JsonDocument AsyncContentAsJson(const eng::WebRequest& response);
};

}  // namespace game::resources
