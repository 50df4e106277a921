#pragma once
// How the web workers configure their HTTP requests. One record may be shared by many requests;
// a loader without one leaves the HTTP client's request defaults in place.
#include <string>
#include <utility>
#include <vector>

namespace game::resources {

enum class WebRequestMethod { NotSet = 0, Get = 1, Post = 2 };

struct WebRequestSettings {
  /// Request headers, set on the request in this order.
  std::vector<std::pair<std::string, std::string>> Headers;
  /// When not NotSet, the request method is the value's name in upper case.
  WebRequestMethod Method = WebRequestMethod::NotSet;
  /// Request time-out, s; rounded to whole seconds, halves to even (2.5 -> 2, 3.5 -> 4); 0: none.
  float Timeout = 0;
  /// Redirects followed at most.
  int RedirectsLimit = 32;
  /// Chunked transfer encoding for an upload.
  bool ChunkTransfer = true;
};

}  // namespace game::resources
