#pragma once
// What a ride test reads of the ride's screens: every call the ride makes is recorded as a line
//   "GUIManager.Show <Panel>", "GUIManager.Hide <Panel>",
//   "BasePopupPanel.ShowMessage <header> <message>",
//   "EarnedRewardPanel.ShowRewardPanel soft=<n> hard=<n> car=<id> bp=<n> blueprint=<0|1>
//    membership=<0|1> league=<0|1> season=<0|1> premium=<0|1>"
// and then passed on to the screens it wraps (the game's), which answer it. Wrapping none, it keeps
// the shown panels itself and the popups only record. Install it with RideNeighbours::SetScreens.
// Main thread only.
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/ride/ride_neighbours.h"

namespace game::test {

class RideScreensLog final : public IRideScreens {
 public:
  explicit RideScreensLog(IRideScreens* answering = nullptr) : answering_(answering) {}

  std::vector<std::string> calls;

  void Show(std::string_view panel) override {
    calls.push_back("GUIManager.Show " + std::string(panel));
    if (answering_) return answering_->Show(panel);
    shown_.insert(std::string(panel));
  }
  void Hide(std::string_view panel) override {
    calls.push_back("GUIManager.Hide " + std::string(panel));
    if (answering_) return answering_->Hide(panel);
    if (auto it = shown_.find(panel); it != shown_.end()) shown_.erase(it);
  }
  bool IsActive(std::string_view panel) const override {
    return answering_ ? answering_->IsActive(panel) : shown_.contains(panel);
  }
  void ShowMessage(const std::string& header, const std::string& message, std::function<void()> onClose) override {
    calls.push_back("BasePopupPanel.ShowMessage " + header + " " + message);
    if (answering_) answering_->ShowMessage(header, message, std::move(onClose));
  }
  void ShowRewardPanel(const EarnedRewardArgs& r, std::function<void()> onClose) override {
    std::ostringstream line;
    line << "EarnedRewardPanel.ShowRewardPanel soft=" << r.softCurrency << " hard=" << r.hardCurrency
         << " car=" << r.carId << " bp=" << r.bpExp << " blueprint=" << r.isBlueprint
         << " membership=" << r.showMembership << " league=" << r.leagueUnlocked << " season=" << r.seasonReward
         << " premium=" << r.showBPPremium;
    calls.push_back(line.str());
    if (answering_) answering_->ShowRewardPanel(r, std::move(onClose));
  }

 private:
  IRideScreens* answering_;
  std::set<std::string, std::less<>> shown_;
};

}  // namespace game::test
