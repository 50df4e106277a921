#pragma once
// Scripted ads for tests: every answer is decided by the test, in advance, and delivered on the ad
// thread in the order ads_service.h promises. Unscripted initialisations and loads succeed and
// unscripted shows are watched to the end.
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/detail/ads_core.h"

namespace eng {

enum class AdShowOutcome {
  Completed,      ///< watched to the end (a rewarded ad grants its reward)
  ClosedEarly,    ///< closed before the end: no reward
  DisplayFailed,  ///< fails to display
};

class ScriptedAds final : public detail::AdsCore {
 public:
  static std::shared_ptr<ScriptedAds> Create() { return std::make_shared<ScriptedAds>(); }
  ~ScriptedAds() override;

  /// The next initialisation's answer.
  void ScriptInitialize(bool ok, std::string error = "Initialisation failed");
  /// The next load of an ad of that format.
  void ScriptLoad(AdFormat format, bool ok, std::string error = "No fill");
  /// The next show of a ready ad of that format.
  void ScriptShow(AdFormat format, AdShowOutcome outcome, std::string error = "Display failed");
  /// While set, every load fails with "No fill" (scripts are kept for later).
  void SetUnavailable(bool unavailable);

  int loadCount(AdFormat format) const;
  int showCount(AdFormat format) const;

 private:
  struct Step {
    bool ok = true;
    AdShowOutcome outcome = AdShowOutcome::Completed;
    std::string error;
  };
  bool OnInitialize(const std::string& appKey, std::string& error) override;
  bool OnLoad(detail::AdRecord& ad, std::string& error) override;
  void OnShow(const std::shared_ptr<detail::AdRecord>& ad, const std::string& placement) override;
  static int Index(AdFormat f) { return f == AdFormat::Rewarded ? 0 : 1; }

  mutable std::mutex mutex_;
  std::deque<Step> init_;
  std::deque<Step> loads_[2];
  std::deque<Step> shows_[2];
  int loadCount_[2] = {0, 0};
  int showCount_[2] = {0, 0};
  bool unavailable_ = false;
};

}  // namespace eng
