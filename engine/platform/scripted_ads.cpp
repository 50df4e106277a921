/*
 * Answers initialisations, loads and shows from queues that the test fills beforehand. Each Script
 * method appends a step, and the matching On hook takes the oldest one, falling back to success
 * when its queue is empty. One mutex guards the queues, the counters and the unavailable flag,
 * since the test and the ad thread both touch them.
 */
#include "engine/platform/scripted_ads.h"

namespace eng {

// Stops the thread while the queues and the mutex still exist; by the time the base destructor
// runs, these members are gone.
ScriptedAds::~ScriptedAds() { StopThread(); }

void ScriptedAds::ScriptInitialize(bool ok, std::string error) {
  std::lock_guard lock(mutex_);
  init_.push_back({ok, AdShowOutcome::Completed, std::move(error)});
}

void ScriptedAds::ScriptLoad(AdFormat format, bool ok, std::string error) {
  std::lock_guard lock(mutex_);
  loads_[Index(format)].push_back({ok, AdShowOutcome::Completed, std::move(error)});
}

void ScriptedAds::ScriptShow(AdFormat format, AdShowOutcome outcome, std::string error) {
  std::lock_guard lock(mutex_);
  shows_[Index(format)].push_back({true, outcome, std::move(error)});
}

void ScriptedAds::SetUnavailable(bool unavailable) {
  std::lock_guard lock(mutex_);
  unavailable_ = unavailable;
}

int ScriptedAds::loadCount(AdFormat format) const {
  std::lock_guard lock(mutex_);
  return loadCount_[Index(format)];
}

int ScriptedAds::showCount(AdFormat format) const {
  std::lock_guard lock(mutex_);
  return showCount_[Index(format)];
}

bool ScriptedAds::OnInitialize(const std::string&, std::string& error) {
  std::lock_guard lock(mutex_);
  if (init_.empty()) return true;
  Step s = std::move(init_.front());
  init_.pop_front();
  error = s.error;
  return s.ok;
}

bool ScriptedAds::OnLoad(detail::AdRecord& ad, std::string& error) {
  std::lock_guard lock(mutex_);
  int i = Index(ad.format);
  ++loadCount_[i];
  // Checked after counting but before the queue, so a load refused here still raises loadCount and
  // leaves its scripted step for a later load.
  if (unavailable_) {
    error = "No fill";
    return false;
  }
  if (loads_[i].empty()) return true;
  Step s = std::move(loads_[i].front());
  loads_[i].pop_front();
  error = s.error;
  return s.ok;
}

void ScriptedAds::OnShow(const std::shared_ptr<detail::AdRecord>& ad, const std::string& placement) {
  Step s;
  {
    // The lock covers only the counter and the queue; it is released before Emit.
    std::lock_guard lock(mutex_);
    int i = Index(ad->format);
    ++showCount_[i];
    if (!shows_[i].empty()) {
      s = std::move(shows_[i].front());
      shows_[i].pop_front();
    }
  }
  if (s.outcome == AdShowOutcome::DisplayFailed) {
    Emit(ad->events.displayFailed, s.error);
    return;
  }
  Emit(ad->events.opened);
  // A ClosedEarly show, or a Completed one of another format, gives just opened and closed.
  if (s.outcome == AdShowOutcome::Completed && ad->format == AdFormat::Rewarded) Emit(ad->events.rewarded, placement);
  Emit(ad->events.closed);
}

}  // namespace eng
