// One GET over the test server's HTTPS part, pumped on the calling thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/web/http_client.h"
#include "engine/web/web_request.h"

namespace kvserver::test {

/// Sends a GET of `url` through `http` and pumps it until it is done or `timeout` has passed; the
/// request as it then stands (a failed send is a test failure).
inline std::shared_ptr<eng::WebRequest> FetchOverHttps(eng::HttpClient& http, const std::string& url,
                                                       std::chrono::seconds timeout = std::chrono::seconds(10)) {
  auto request = eng::WebRequest::Get(url);
  EXPECT_TRUE(http.Send(request)) << url;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!request->isDone() && std::chrono::steady_clock::now() < end) {
    http.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return request;
}

}  // namespace kvserver::test
