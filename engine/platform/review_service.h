#pragma once
// The in-app review prompt, in two steps as the platforms have it: request a review flow (the
// platform decides whether one may show), then launch it with the information the request gave.
// The player's rating is never reported back.
//
// Threading: main thread; each answer runs at a later Pump, exactly once per call.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/enum_table.h"

namespace eng {

enum class ReviewError { NoError, Unavailable, InvalidRequest, InternalError };
KV_ENUM(ReviewError, NoError, Unavailable, InvalidRequest, InternalError)

/// What a successful request hands to the launch.
struct ReviewInfo {
  int requestNumber = 0;
};

/// The desktop's review card, drawn by the user-interface layer: title "Enjoying <app>?", message
/// "Tap a star to rate it.", five stars and a "Not now" button.
struct ReviewCard {
  bool visible = false;
  std::string title;
  std::string message;
  int stars = 5;
  std::string laterLabel;
};

class ReviewService {
 public:
  using RequestCallback = std::function<void(ReviewError, std::shared_ptr<const ReviewInfo>)>;
  using LaunchCallback = std::function<void(ReviewError)>;
  virtual ~ReviewService() = default;
  virtual void RequestReviewFlow(RequestCallback done) = 0;
  /// Shows the prompt; the answer comes when it closes (NoError whatever the player chose).
  virtual void LaunchReviewFlow(std::shared_ptr<const ReviewInfo> info, LaunchCallback done) = 0;
  virtual int Pump() = 0;
};

}  // namespace eng
