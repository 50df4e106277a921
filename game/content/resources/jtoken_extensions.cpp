/*
 * Tests JSON tokens for emptiness, walks a path from a token, and parses a web response into a
 * document. The path walk returns no token at the first step that fails, whereas the response
 * parser throws.
 */
#include "game/content/resources/jtoken_extensions.h"

#include <charconv>

#include "engine/web/web_request.h"

namespace game::resources {

bool JTokenExtensions::IsNullOrEmpty(const JToken& token) {
  if (IsNull(token)) return true;
  switch (token->type()) {
    case eng::JsonType::Array:
    case eng::JsonType::Object: return token->size() == 0;
    case eng::JsonType::String: return token->GetString().empty();
    // Numbers and booleans count as content, so 0 and false are not empty.
    default: return false;
  }
}

JToken JTokenExtensions::SelectToken(const JToken& token, std::string_view path) {
  JToken at = token;
  std::size_t i = 0;
  while (at && i < path.size()) {
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      if (close == std::string_view::npos || at->type() != eng::JsonType::Array) return {};
      std::size_t index = 0;
      auto [p, ec] = std::from_chars(path.data() + i + 1, path.data() + close, index);
      // The number must fill the brackets: "[2x]" leaves a character over and "[]" has no digits,
      // so both give no token.
      if (ec != std::errc() || p != path.data() + close) return {};
      JToken found;
      at->ForEachElement([&](std::size_t n, eng::JsonValue e) {
        if (n == index) {
          found = e;
          return false;
        }
        return true;
      });
      // An index past the end leaves found empty, which ends the loop and returns no token.
      at = found;
      i = close + 1;
      continue;
    }
    // A name runs to the next dot, bracket or the end, so "a.b[2]" has the names "a" and "b".
    std::size_t end = path.find_first_of(".[", i);
    if (end == std::string_view::npos) end = path.size();
    eng::JsonValue member;
    if (at->type() != eng::JsonType::Object || !at->FindMember(path.substr(i, end - i), member)) return {};
    at = member;
    i = end;
  }
  return at;
}

eng::JsonDocument JTokenExtensions::AsyncContentAsJson(const eng::WebRequest& response) {
  auto doc = eng::JsonDocument::Parse(response.text());
  if (!doc) throw std::invalid_argument(doc.error());
  if (doc->root().type() != eng::JsonType::Object) throw std::invalid_argument("The response is not a JSON object");
  return std::move(doc).value();
}

}  // namespace game::resources
