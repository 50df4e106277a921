// The log's listeners run on the thread that logged; unsubscribing waits for a call in flight, so
// a capture can be destroyed while another thread logs (a destroyed capture was being written to).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/core/log.h"

namespace eng {
namespace {

TEST(LogListeners, UnsubscribeWaitsForACallInFlightAndNoCallFollowsIt) {
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls{0};
  std::atomic<bool> unsubscribed{false};
  const int id = Log::Subscribe([&](const LogEntry& e) {
    if (e.message != "log-test: slow") return;
    EXPECT_FALSE(unsubscribed.load()) << "called after Unsubscribe returned";
    if (calls.fetch_add(1) == 0) {
      entered.set_value();
      released.wait();
    }
  });
  std::thread logger([] { Log::Info("log-test: slow"); });
  entered.get_future().wait();  // the other thread is inside the listener now
  auto unsubscribe = std::async(std::launch::async, [&] {
    Log::Unsubscribe(id);
    unsubscribed = true;
  });
  EXPECT_EQ(unsubscribe.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
      << "Unsubscribe returned while the listener was still running";
  release.set_value();
  unsubscribe.get();
  logger.join();
  Log::Info("log-test: slow");  // no call once unsubscribed
  EXPECT_EQ(calls.load(), 1);
}

TEST(LogListeners, AListenerMayLogAndUnsubscribeItself) {
  int id = 0, calls = 0;
  id = Log::Subscribe([&](const LogEntry& e) {
    if (e.message != "log-test: self") return;
    ++calls;
    Log::Info("log-test: from the listener");
    Log::Unsubscribe(id);
  });
  Log::Info("log-test: self");
  Log::Info("log-test: self");
  EXPECT_EQ(calls, 1);
}

TEST(LogListeners, CapturesComeAndGoWhileAnotherThreadLogs) {
  Log::SetEchoToStderr(false);
  std::atomic<bool> stop{false};
  std::thread logger([&] {
    while (!stop) Log::Info("log-test: busy");
  });
  for (int i = 0; i < 2000; ++i) {
    auto capture = std::make_unique<LogCapture>();
    capture.reset();
  }
  stop = true;
  logger.join();
  Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace eng
