#include "engine/web/http_headers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace eng {
namespace {

bool IsTokenChar(unsigned char c) {
  if (std::isalnum(c)) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && HeaderNameEquals(s.substr(0, prefix.size()), prefix);
}

}  // namespace

bool IsValidHttpMethod(std::string_view method) { return method.size() <= 32 && IsToken(method); }

bool IsValidHeaderName(std::string_view name) { return IsToken(name); }

bool IsValidHeaderValue(std::string_view value) {
  for (char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

bool IsValidHttpUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else if (StartsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else
    return false;
  if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool HeaderNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string FindHeader(const HttpHeaderList& headers, std::string_view name) {
  std::string value;
  bool found = false;
  for (const auto& [n, v] : headers) {
    if (!HeaderNameEquals(n, name)) continue;
    if (found) value += ", ";
    value += v;
    found = true;
  }
  return value;
}

void ResponseHeaderReader::AddLine(std::string_view line) {
  if (StartsWithNoCase(line, "HTTP/")) {
    // "HTTP/1.1 404 Not Found": a new response starts.
    headers_.clear();
    bytes_ = 0;
    statusCode_ = 0;
    reason_.clear();
    std::string_view rest = Trim(line);
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) return;
    rest = Trim(rest.substr(space + 1));
    int code = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + std::min<size_t>(rest.size(), 3), code);
    if (ec != std::errc() || ptr != rest.data() + 3 || code < 100 || code > 999) return;
    statusCode_ = code;
    reason_ = std::string(Trim(rest.substr(3)).substr(0, 256));
    return;
  }
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty()) return;  // the blank line that ends a header block
  if (bytes_ + line.size() > kMaxHeaderBytes) return;
  if (line.front() == ' ' || line.front() == '\t') {
    // A folded continuation of the previous header's value.
    if (!headers_.empty()) {
      headers_.back().second += ' ';
      headers_.back().second += trimmed;
      bytes_ += line.size();
    }
    return;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || headers_.size() >= kMaxHeaderCount) return;
  const std::string_view name = Trim(line.substr(0, colon));
  if (!IsToken(name)) return;
  headers_.emplace_back(std::string(name), std::string(Trim(line.substr(colon + 1))));
  bytes_ += line.size();
}

}  // namespace eng
