#pragma once
// A scripted pinger for tests: each address answers from its queue of scripted outcomes (the
// last one repeats), completing at the next Pump; an address with no script never answers.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/web/pinger.h"

namespace eng {

class FakePinger : public IPinger {
 public:
  /// Every later ping of the address answers after `ms`.
  void SetRoundTrip(const std::string& address, int ms);
  /// The next pings of the address answer with these times, in order (the last one repeats).
  void QueueRoundTrips(const std::string& address, const std::vector<int>& ms);
  /// Pings of the address fail with the error.
  void SetFailure(const std::string& address, std::string error = "Ping failed");
  /// Pings of the address never complete.
  void SetNoAnswer(const std::string& address);

  std::shared_ptr<PingRequest> Ping(const std::string& address, Callback onDone = {}) override;
  int Pump() override;

  /// Every address pinged, in order.
  const std::vector<std::string>& pinged() const { return pinged_; }
  /// Pings started and not completed (unanswered ones included).
  int pendingCount() const { return static_cast<int>(waiting_.size() + unanswered_.size()); }

 private:
  struct Outcome {
    int ms = 0;
    std::string error;
    bool answers = true;
  };
  std::optional<Outcome> NextOutcome(const std::string& address);

  std::map<std::string, std::deque<Outcome>> scripts_;
  std::vector<std::string> pinged_;
  std::vector<std::pair<std::shared_ptr<PingRequest>, Outcome>> waiting_;
  std::vector<std::shared_ptr<PingRequest>> unanswered_;
};

}  // namespace eng
