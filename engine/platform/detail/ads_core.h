#pragma once
// The part the desktop and scripted ads share: the ad thread, its task queue and the ad objects'
// ready flags. Subclasses decide, on the ad thread, what a load and a show do.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/ads_service.h"

namespace eng::detail {

class AdsCore;

/// One ad object's state. `ready` and `loading` are touched on the ad thread only (ready is also
/// read elsewhere, hence atomic).
struct AdRecord {
  AdFormat format = AdFormat::Rewarded;
  std::string unitId;
  AdEvents events;
  std::atomic<bool> ready{false};
  bool loading = false;
};

class AdsCore : public AdsService, public std::enable_shared_from_this<AdsCore> {
 public:
  AdsCore();
  ~AdsCore() override;

  void Initialize(const std::string& appKey, InitCallback done) override;
  std::shared_ptr<AdUnit> CreateAd(AdFormat format, const std::string& unitId, AdEvents events) override;

  /// The ad thread's id once started (tests check where notifications run).
  std::thread::id adThreadId() {
    std::lock_guard lock(mutex_);
    return thread_.get_id();
  }
  /// Queues work on the ad thread.
  void Post(std::function<void()> task);

 protected:
  // Ad-thread hooks.
  /// Answers the initialisation: true, or false with an error text.
  virtual bool OnInitialize(const std::string& appKey, std::string& error) = 0;
  /// Decides a load: true for loaded, false with an error text for a failure.
  virtual bool OnLoad(AdRecord& ad, std::string& error) = 0;
  /// Shows a ready ad (already marked not ready). Must end with Finish... calls, now or on a tick.
  virtual void OnShow(const std::shared_ptr<AdRecord>& ad, const std::string& placement) = 0;
  /// Runs about every `tickSeconds` while TickWanted() holds.
  virtual void OnTick() {}
  virtual bool TickWanted() const { return false; }

  /// Stops the ad thread; subclasses call it first in their destructors. Idempotent.
  void StopThread();

  static void Emit(const std::function<void()>& f);
  static void Emit(const std::function<void(const std::string&)>& f, const std::string& arg);

  float tickSeconds_ = 0.05f;

 private:
  friend class AdHandle;
  void Run();
  void Load(const std::shared_ptr<AdRecord>& ad);
  void Show(const std::shared_ptr<AdRecord>& ad, const std::string& placement);

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  bool initialized_ = false;  // ad thread only
  std::thread thread_;
};

}  // namespace eng::detail
