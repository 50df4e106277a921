#pragma once
// Ping of a network address: the round-trip time of one echo, behind an interface so that the
// game's server choice can run on a fake in tests (and where ICMP is not permitted).
#include <functional>
#include <memory>
#include <string>

#include "engine/web/web_operation.h"

namespace eng {

/// One ping. Completes in its pinger's Pump: succeeded() with roundTripMs(), or an error.
class PingRequest : public WebOperation {
 public:
  explicit PingRequest(std::string address) : address_(std::move(address)) {}

  const std::string& address() const { return address_; }
  /// Round trip, ms; -1 until done and on failure.
  int roundTripMs() const { return roundTripMs_; }

  /// Completes the ping; for pinger implementations, main thread only.
  void Finish(int roundTripMs, std::string error) {
    roundTripMs_ = error.empty() ? roundTripMs : -1;
    Complete(std::move(error));
  }

 private:
  std::string address_;
  int roundTripMs_ = -1;
};

class IPinger {
 public:
  using Callback = std::function<void(PingRequest&)>;

  virtual ~IPinger() = default;
  /// Starts one ping of a host name or IPv4 address; `onDone` (optional) runs when it completes.
  virtual std::shared_ptr<PingRequest> Ping(const std::string& address, Callback onDone = {}) = 0;
  /// Completes the pings that finished; returns how many. Main thread, once per frame.
  virtual int Pump() = 0;
};

}  // namespace eng
