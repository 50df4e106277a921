/*
 * Runs all ad work on one thread fed by a first-in, first-out queue. Handles post loads and shows,
 * Run takes them one at a time, and the subclass hooks decide the outcome, which Emit passes to
 * the game. Because only that thread changes ad state, the mutex covers just the queue, the stop
 * flag and the thread's start.
 */
#include "engine/platform/detail/ads_core.h"

#include <chrono>
#include <exception>

#include "engine/core/log.h"

namespace eng::detail {

/// The handle the game holds; forwards to the service while it lives.
class AdHandle final : public AdUnit {
 public:
  AdHandle(std::weak_ptr<AdsCore> core, std::shared_ptr<AdRecord> ad) : core_(std::move(core)), ad_(std::move(ad)) {}
  AdFormat format() const override { return ad_->format; }
  const std::string& unitId() const override { return ad_->unitId; }
  bool IsReady() const override { return ad_->ready.load(); }
  void Load() override {
    // The task holds a plain pointer, because a shared one in the service's own queue would keep
    // the service alive. The destructor joins the thread before the pointer can dangle.
    if (auto c = core_.lock()) c->Post([c = c.get(), ad = ad_] { c->Load(ad); });
  }
  void Show(const std::string& placement) override {
    if (auto c = core_.lock()) c->Post([c = c.get(), ad = ad_, placement] { c->Show(ad, placement); });
  }

 private:
  std::weak_ptr<AdsCore> core_;
  std::shared_ptr<AdRecord> ad_;
};

AdsCore::AdsCore() = default;

AdsCore::~AdsCore() { StopThread(); }

// Tasks still queued are dropped, but one already running finishes before the join returns.
void AdsCore::StopThread() {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AdsCore::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // After a stop, work is discarded, so the thread cannot be started again.
    if (stop_) return;
    tasks_.push_back(std::move(task));
    // Started on first use, so the thread never sees a half-constructed subclass.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  cv_.notify_all();
}

void AdsCore::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // Testing the queue as well as the signal means a task posted before the wait begins is not
      // slept through.
      auto wakeUp = [&] { return stop_ || !tasks_.empty(); };
      if (TickWanted()) {
        cv_.wait_for(lock, std::chrono::duration<float>(tickSeconds_), wakeUp);
      } else {
        // Woken by Post; the timed wait also lets a tick begin that a task asked for.
        cv_.wait_for(lock, std::chrono::milliseconds(200), wakeUp);
      }
      if (stop_) return;
      if (!tasks_.empty()) {
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
    }
    try {
      // Runs with the mutex released, so a task or handler may call Post. The task is empty when
      // the wait timed out.
      if (task) task();
      // A tick also follows each task, so ticks can come sooner than tickSeconds_; hooks must
      // measure time by a clock, not by counting.
      if (TickWanted()) OnTick();
    } catch (...) {
      Log::Exception(std::current_exception());
    }
  }
}

void AdsCore::Initialize(const std::string& appKey, InitCallback done) {
  Post([this, appKey, done = std::move(done)] {
    std::string error;
    bool ok = OnInitialize(appKey, error);
    // A failed repeat does not undo an earlier success.
    initialized_ = initialized_ || ok;
    if (done) done(ok, ok ? std::string() : error);
  });
}

std::shared_ptr<AdUnit> AdsCore::CreateAd(AdFormat format, const std::string& unitId, AdEvents events) {
  auto ad = std::make_shared<AdRecord>();
  ad->format = format;
  ad->unitId = unitId;
  ad->events = std::move(events);
  // The handle holds the service weakly, which needs the service itself to be owned by a
  // shared_ptr.
  return std::make_shared<AdHandle>(weak_from_this(), std::move(ad));
}

void AdsCore::Load(const std::shared_ptr<AdRecord>& ad) {
  if (ad->ready || ad->loading) return;
  // Queue order makes a load requested after Initialize wait for its answer; one requested earlier
  // fails here.
  if (!initialized_) {
    Emit(ad->events.loadFailed, "Service not initialised");
    return;
  }
  ad->loading = true;
  std::string error;
  bool ok = OnLoad(*ad, error);
  ad->loading = false;
  if (ok) {
    // Set before the notification, so a loaded handler already sees IsReady true.
    ad->ready = true;
    Emit(ad->events.loaded);
  } else {
    Emit(ad->events.loadFailed, error);
  }
}

void AdsCore::Show(const std::shared_ptr<AdRecord>& ad, const std::string& placement) {
  if (!ad->ready) {
    Emit(ad->events.displayFailed, "Ad not ready");
    return;
  }
  // Cleared before the hook runs, so a show that fails also uses up the load.
  ad->ready = false;
  OnShow(ad, placement);
}

void AdsCore::Emit(const std::function<void()>& f) {
  if (!f) return;
  // Catching here lets the caller carry on: a throwing rewarded handler does not prevent closed.
  try {
    f();
  } catch (...) {
    Log::Exception(std::current_exception());
  }
}

void AdsCore::Emit(const std::function<void(const std::string&)>& f, const std::string& arg) {
  if (!f) return;
  try {
    f(arg);
  } catch (...) {
    Log::Exception(std::current_exception());
  }
}

}  // namespace eng::detail
