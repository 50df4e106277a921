/*
 * Answers pings from scripted outcomes, without a network. Ping records the address, takes the
 * next outcome of that address's queue and parks the request; Pump later finishes the parked
 * requests that have an answer.
 */
#include "engine/web/fake_pinger.h"

namespace eng {

void FakePinger::SetRoundTrip(const std::string& address, int ms) { scripts_[address] = {Outcome{ms, {}, true}}; }

void FakePinger::QueueRoundTrips(const std::string& address, const std::vector<int>& ms) {
  std::deque<Outcome>& q = scripts_[address];
  q.clear();
  for (int m : ms) q.push_back(Outcome{m, {}, true});
}

void FakePinger::SetFailure(const std::string& address, std::string error) {
  scripts_[address] = {Outcome{0, std::move(error), true}};
}

void FakePinger::SetNoAnswer(const std::string& address) { scripts_[address] = {Outcome{0, {}, false}}; }

std::optional<FakePinger::Outcome> FakePinger::NextOutcome(const std::string& address) {
  auto it = scripts_.find(address);
  if (it == scripts_.end() || it->second.empty()) return std::nullopt;
  Outcome o = it->second.front();
  // The last outcome stays in the queue: times 10 and 20 give 10, 20, 20 and so on.
  if (it->second.size() > 1) it->second.pop_front();
  return o;
}

std::shared_ptr<PingRequest> FakePinger::Ping(const std::string& address, Callback onDone) {
  auto request = std::make_shared<PingRequest>(address);
  if (onDone)
    request->SetOnComplete([onDone](WebOperation& op) { onDone(static_cast<PingRequest&>(op)); });
  pinged_.push_back(address);
  std::optional<Outcome> outcome = NextOutcome(address);
  if (!outcome || !outcome->answers)
    unanswered_.push_back(request);
  else
    waiting_.emplace_back(request, *outcome);
  return request;
}

int FakePinger::Pump() {
  // Moved out first, so a ping started by a callback during Finish waits for the next Pump and
  // cannot disturb this loop.
  auto ready = std::move(waiting_);
  waiting_.clear();
  for (auto& [request, outcome] : ready) request->Finish(outcome.ms, outcome.error);
  return static_cast<int>(ready.size());
}

}  // namespace eng
