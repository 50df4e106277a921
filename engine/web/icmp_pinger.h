#pragma once
// The real pinger: ICMP echo over IPv4 on a worker thread, one ping at a time in request order.
//
// It uses an unprivileged ICMP datagram socket (SOCK_DGRAM, IPPROTO_ICMP) where the system
// allows one (Linux: net.ipv4.ping_group_range), else a raw ICMP socket (needs CAP_NET_RAW).
// Where neither is allowed a ping fails cleanly with "ICMP ping is not permitted on this system";
// there is no TCP fallback, since a connect time to some port is not the round trip the server
// choice compares. Round trips are measured on the pinger's clock.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/web/pinger.h"
#include "engine/web/web_clock.h"

namespace eng {

struct IcmpPingerSettings {
  /// How long one ping waits for its echo, ms.
  int timeoutMs = 2000;
  /// Echo payload size, bytes.
  int payloadBytes = 32;
};

class IcmpPinger : public IPinger {
 public:
  explicit IcmpPinger(IcmpPingerSettings settings = {}, WebClock clock = SteadyWebClock());
  /// Finishes the running ping; pings not completed yet never complete.
  ~IcmpPinger() override;
  IcmpPinger(const IcmpPinger&) = delete;
  IcmpPinger& operator=(const IcmpPinger&) = delete;

  std::shared_ptr<PingRequest> Ping(const std::string& address, Callback onDone = {}) override;
  int Pump() override;

 private:
  struct Outcome {
    std::shared_ptr<PingRequest> request;
    int ms = -1;
    std::string error;
  };
  void Run();
  Outcome PingOnce(const std::shared_ptr<PingRequest>& request);

  const IcmpPingerSettings settings_;
  const WebClock clock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<PingRequest>> queue_;
  std::deque<Outcome> done_;
  bool stop_ = false;
  std::uint16_t sequence_ = 0;  // worker thread only
  std::thread thread_;
};

}  // namespace eng
