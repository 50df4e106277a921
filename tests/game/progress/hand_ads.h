#pragma once
// Test support: an ads service whose reports the test fires by hand, each from a thread of its own.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/ads_service.h"

namespace game::test {

/// An ads service whose reports the test fires by hand, each from a thread of its own (as the ad
/// thread would): the order of shows and results is the test's.
class HandAds final : public eng::AdsService {
 public:
  struct Unit final : eng::AdUnit {
    Unit(eng::AdFormat f, std::string id, eng::AdEvents ev) : format_(f), id_(std::move(id)), events(std::move(ev)) {}
    eng::AdFormat format() const override { return format_; }
    const std::string& unitId() const override { return id_; }
    void Load() override { ready = true; }
    bool IsReady() const override { return ready; }
    void Show(const std::string&) override { ++shows; }
    eng::AdFormat format_;
    std::string id_;
    eng::AdEvents events;
    std::atomic<bool> ready{false};
    int shows = 0;
  };
  void Initialize(const std::string&, InitCallback) override {}
  std::shared_ptr<eng::AdUnit> CreateAd(eng::AdFormat format, const std::string& unitId, eng::AdEvents events) override {
    auto unit = std::make_shared<Unit>(format, unitId, std::move(events));
    (format == eng::AdFormat::Rewarded ? rewarded : interstitial) = unit;
    return unit;
  }
  /// Runs `report` on another thread and waits for it.
  static void FromAdThread(const std::function<void()>& report) { std::thread(report).join(); }

  std::shared_ptr<Unit> rewarded, interstitial;
};

}  // namespace game::test
