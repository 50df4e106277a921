/*
 * Answers the two review steps in two ways: DesktopReview shows a card and holds the launch
 * callback until Answer closes it, while ScriptedReview takes its results from queues filled
 * beforehand. Both post their answers for a later Pump.
 */
#include "engine/platform/review_services.h"

namespace eng {

namespace {
// Takes the oldest scripted result; once the script runs out, every further call succeeds.
ReviewError Next(std::deque<ReviewError>& q) {
  if (q.empty()) return ReviewError::NoError;
  ReviewError e = q.front();
  q.pop_front();
  return e;
}
}  // namespace

void DesktopReview::RequestReviewFlow(RequestCallback done) {
  std::shared_ptr<const ReviewInfo> info;
  ReviewError e = settings_.available ? ReviewError::NoError : ReviewError::Unavailable;
  // Numbers count successful requests from the incremented counter; a refused request uses none
  // and passes a null info.
  if (e == ReviewError::NoError) info = std::make_shared<ReviewInfo>(ReviewInfo{++requests_});
  queue_.Post([done = std::move(done), e, info] {
    if (done) done(e, info);
  });
}

void DesktopReview::LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info, LaunchCallback done) {
  // There is one card and one stored callback, so a second launch while the card is open is
  // refused.
  if (!info || card_.visible) {
    queue_.Post([done = std::move(done)] {
      if (done) done(ReviewError::InvalidRequest);
    });
    return;
  }
  card_.visible = true;
  card_.title = "Enjoying " + settings_.appName + "?";
  card_.message = "Tap a star to rate it.";
  card_.stars = 5;
  card_.laterLabel = "Not now";
  launched_ = std::move(done);
}

void DesktopReview::Answer(int) {
  // Only the first answer to a card counts, which keeps the callback from being posted twice.
  if (!card_.visible) return;
  card_ = ReviewCard{};
  queue_.Post([done = std::move(launched_)] {
    if (done) done(ReviewError::NoError);
  });
  launched_ = nullptr;
}

void ScriptedReview::RequestReviewFlow(RequestCallback done) {
  ReviewError e = Next(requests_);
  std::shared_ptr<const ReviewInfo> info;
  if (e == ReviewError::NoError) info = std::make_shared<ReviewInfo>(ReviewInfo{++requestCount_});
  queue_.Post([done = std::move(done), e, info] {
    if (done) done(e, info);
  });
}

void ScriptedReview::LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info, LaunchCallback done) {
  // A launch without info neither uses up a scripted result nor raises the count.
  ReviewError e = info ? Next(launches_) : ReviewError::InvalidRequest;
  if (info) ++launchCount_;
  queue_.Post([done = std::move(done), e] {
    if (done) done(e);
  });
}

}  // namespace eng
