#pragma once
// The desktop review prompt (a card the player rates or dismisses) and a scripted one for tests.
// Contract as in review_service.h. Main thread only.
#include <deque>
#include <string>

#include "engine/platform/main_thread_queue.h"
#include "engine/platform/review_service.h"

namespace eng {

struct DesktopReviewSettings {
  std::string appName = "the game";
  /// False: every request answers Unavailable.
  bool available = true;
};

class DesktopReview final : public ReviewService {
 public:
  explicit DesktopReview(DesktopReviewSettings settings = {}) : settings_(std::move(settings)) {}
  void RequestReviewFlow(RequestCallback done) override;
  void LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info, LaunchCallback done) override;
  int Pump() override { return queue_.Pump(); }

  const ReviewCard& card() const { return card_; }
  /// The player taps a star (1..5) or "Not now" (0); either closes the card.
  void Answer(int stars);

 private:
  DesktopReviewSettings settings_;
  int requests_ = 0;
  ReviewCard card_;
  LaunchCallback launched_;
  MainThreadQueue queue_;
};

class ScriptedReview final : public ReviewService {
 public:
  void ScriptRequest(ReviewError e) { requests_.push_back(e); }
  void ScriptLaunch(ReviewError e) { launches_.push_back(e); }
  void RequestReviewFlow(RequestCallback done) override;
  void LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info, LaunchCallback done) override;
  int Pump() override { return queue_.Pump(); }
  int launchCount() const { return launchCount_; }

 private:
  std::deque<ReviewError> requests_, launches_;
  int requestCount_ = 0, launchCount_ = 0;
  MainThreadQueue queue_;
};

}  // namespace eng
