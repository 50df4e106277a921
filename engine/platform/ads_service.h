#pragma once
// Rewarded and interstitial ads, shaped like an ads mediation service: initialise with an app key,
// create one ad object per ad unit, load it, test whether it is ready, show it.
//
// Threading: the operations are called on the main thread and return at once. Every notification
// (the initialisation answer and each AdEvents member) runs on the service's own ad thread, never
// on the main thread and never inside the call that caused it, exactly as a mediation service
// reports. The game moves each notification to the main thread itself. Notifications of one ad
// come in the order they happened.
//
// Order promised for one Show of a ready ad:
//   rewarded, watched to the end:   opened, rewarded(placement), closed
//   rewarded, closed before the end: opened, closed           (no reward)
//   interstitial:                   opened, closed
//   display failure or not ready:   displayFailed(error)      (nothing else)
// A shown ad is no longer ready; it must be loaded again. Load answers loaded or loadFailed(error);
// a Load while loading or ready answers nothing more.
#include <functional>
#include <memory>
#include <string>

namespace eng {

enum class AdFormat { Rewarded, Interstitial };

/// The placement a rewarded ad reports when Show is given none.
inline constexpr const char* kDefaultAdPlacement = "DefaultRewardedVideo";

/// Notifications of one ad object; any member may be empty. All run on the ad thread.
struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> loadFailed;
  std::function<void()> opened;
  /// Rewarded ads only: the reward was earned, with the placement given to Show.
  std::function<void(const std::string& placement)> rewarded;
  std::function<void()> closed;
  std::function<void(const std::string& error)> displayFailed;
};

/// One ad unit. Handles stay valid after the service is gone (their calls then do nothing).
class AdUnit {
 public:
  virtual ~AdUnit() = default;
  virtual AdFormat format() const = 0;
  virtual const std::string& unitId() const = 0;
  virtual void Load() = 0;
  /// Loaded and not shown since; readable from any thread.
  virtual bool IsReady() const = 0;
  virtual void Show(const std::string& placement = kDefaultAdPlacement) = 0;
};

class AdsService {
 public:
  using InitCallback = std::function<void(bool ok, const std::string& error)>;
  virtual ~AdsService() = default;
  /// Starts the service with the build's app key; the answer runs on the ad thread. Ads created
  /// before the answer work (their loads wait for it).
  virtual void Initialize(const std::string& appKey, InitCallback done) = 0;
  virtual std::shared_ptr<AdUnit> CreateAd(AdFormat format, const std::string& unitId, AdEvents events) = 0;
};

}  // namespace eng
