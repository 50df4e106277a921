#pragma once
// `ShowAdHelper`: one rewarded-video attempt for free money, paid by the server. The helper asks
// the server for a ticket ("initiate_adv_request"), shows the video through the ads manager, and
// hands the ticket back combined with the ad-ticket mask ("finish_adv_request"); the server's
// answer carries the money, which the wallet takes and the reward popup shows. Nothing is granted
// here.
//
// The mask is the deployment's (Protocol::AdvXorKey, shared with the server); it only tells the
// server that the ticket came back through this client and is no protection. It is never logged.
// Without a mask set the video is still shown but no ticket is sent back (logged), so nothing is
// paid.
//
// Only the callbacks of the latest attempt are kept: an earlier attempt's answers still arrive and
// call them. Main thread only (the ads manager moves its callbacks onto it).
#include <cstdint>
#include <functional>
#include <memory>

#include "game/online/protocol/protocol.h"

namespace game {

class ShowAdHelper {
 public:
  using Callback = std::function<void()>;
  using DoneCallback = std::function<void(bool success)>;

  /// The id sent back for ticket `ticket` under `mask`.
  static std::int32_t MaskedTicket(std::int32_t ticket, std::int32_t mask) { return ticket ^ mask; }

  /// Starts one attempt; any callback may be empty.
  void TryToShowAds(Callback onAdIsNotReady, Callback onInitiateAdRequestFail, Callback onFailShowAd,
                    Callback onVideoAdFinished, DoneCallback onAllDone);

 private:
  struct Callbacks {
    Callback onAdIsNotReady, onInitiateAdRequestFail, onFailShowAd, onVideoAdFinished;
    DoneCallback onAllDone;
  };
  void OnTicket(std::int32_t ticket);
  void OnVideoWatched(std::int32_t ticket);
  void OnReward(std::shared_ptr<Protocol::BonusResultProxy> answer);

  /// Shared with the requests' callbacks, so an answer after the helper's owner went does nothing.
  std::shared_ptr<Callbacks> callbacks_ = std::make_shared<Callbacks>();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
