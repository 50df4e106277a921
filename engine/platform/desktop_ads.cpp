/*
 * Simulates ads with a timed card. Public calls post work to the ad thread, where showing_ holds
 * the ad on display; while it is set, TickWanted makes the core loop call OnTick, which redraws
 * the card or ends it through Finish. Only card_ is shared with other threads, under cardMutex_.
 */
#include "engine/platform/desktop_ads.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {

std::shared_ptr<DesktopAds> DesktopAds::Create(DesktopAdsSettings settings, std::shared_ptr<RealClock> clock) {
  return std::make_shared<DesktopAds>(settings, std::move(clock));
}

DesktopAds::DesktopAds(DesktopAdsSettings settings, std::shared_ptr<RealClock> clock)
    : settings_(settings), clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()) {}

// Joins the ad thread while the overrides and members it uses still exist.
DesktopAds::~DesktopAds() { StopThread(); }

void DesktopAds::SetMode(DesktopAdMode mode) {
  // settings_.mode changes on the ad thread, so loads and shows read it without a lock.
  Post([this, mode] { settings_.mode = mode; });
}

AdCard DesktopAds::card() const {
  std::lock_guard lock(cardMutex_);
  return card_;
}

void DesktopAds::CloseCard() {
  Post([this] {
    // Checked when the task runs, since the countdown may have ended in the meantime.
    if (showing_) Finish();
  });
}

bool DesktopAds::OnInitialize(const std::string&, std::string&) { return true; }

bool DesktopAds::OnLoad(detail::AdRecord&, std::string& error) {
  if (settings_.mode == DesktopAdMode::NoFill) {
    error = "No fill";
    return false;
  }
  return true;
}

void DesktopAds::OnShow(const std::shared_ptr<detail::AdRecord>& ad, const std::string& placement) {
  // One card at a time. The refused ad has already lost its ready flag in AdsCore::Show, so it
  // needs a new load.
  if (settings_.mode == DesktopAdMode::DisplayFails || showing_) {
    Emit(ad->events.displayFailed, showing_ ? "Another ad is showing" : "Display failed");
    return;
  }
  showing_ = ad;
  placement_ = placement;
  shownAt_ = clock_->Seconds();
  rewardGiven_ = false;
  // The card is filled before opened runs, so a handler that reads card() finds it visible.
  UpdateCard(shownAt_);
  Emit(ad->events.opened);
}

void DesktopAds::OnTick() {
  if (!showing_) return;
  double now = clock_->Seconds();
  // With 5 s and a card shown at 10.0, a tick at 14.98 redraws and one at 15.03 ends it.
  if (now - shownAt_ >= settings_.countdownSeconds) {
    if (showing_->format == AdFormat::Rewarded && !rewardGiven_) {
      rewardGiven_ = true;
      Emit(showing_->events.rewarded, placement_);
    }
    Finish();
    return;
  }
  UpdateCard(now);
}

void DesktopAds::Finish() {
  // The local pointer keeps the record alive for the closed notification after showing_ is
  // cleared.
  auto ad = std::move(showing_);
  showing_ = nullptr;
  {
    std::lock_guard lock(cardMutex_);
    card_ = AdCard{};
  }
  Emit(ad->events.closed);
}

void DesktopAds::UpdateCard(double now) {
  double left = std::max(0.0, settings_.countdownSeconds - (now - shownAt_));
  AdCard c;
  c.visible = true;
  c.format = showing_->format;
  c.placement = placement_;
  // Rounding up turns 4.2 s left into 5, so 0 appears only when no time remains.
  c.secondsLeft = int(std::ceil(left));
  c.rewardEarned = rewardGiven_;
  c.title = "Advertisement";
  if (c.format == AdFormat::Rewarded) {
    c.message = rewardGiven_ ? "Reward earned" : "Reward in " + std::to_string(c.secondsLeft) + " s";
    c.closeLabel = rewardGiven_ ? "Close" : "Close (no reward)";
  } else {
    c.message = "Closes in " + std::to_string(c.secondsLeft) + " s";
    c.closeLabel = "Close";
  }
  std::lock_guard lock(cardMutex_);
  card_ = std::move(c);
}

}  // namespace eng
