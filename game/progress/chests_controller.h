#pragma once
// `ChestsController`: the client's mirror of the player's chests and chest slots, their local
// countdowns and the chest requests. The server decides everything: the client checks locally,
// sends, and applies the answer through its permanent reply handlers; the only local changes are
// the countdowns (unlocking chests, the free-chest and combo-chest timers) on real time, and an
// unlocking chest becoming ready when its countdown ends. When the free-chest timer runs out (with
// at most one FREE chest held) one "acquire_free_chest_request" is sent; the timer starts again only
// when a server answer sets it.
//
// Reply handlers are removed before they are added, so each dictionary load (one per connect
// attempt) leaves exactly one handler per answer.
//
// Events (raised through the safe call with the chest): onChestAdded, onChestStateChanged (a
// start-opening answer changed the state), onChestOpeningFinished (a countdown reached 0),
// onChestRemoved (an opened chest left its slot).
//
// Main thread only: UpdateState from the director's frame callback, answers from the connection's
// per-frame pump. Owned by the game director; tests make it directly.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/content/chest_type_meta.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/chest_instance.h"

namespace game {

class DB;
class CardsController;
class IProgressScreens;
class UserDataController;

class ChestsController {
 public:
  ChestsController(Protocol& protocol, UserDataController& user, CardsController& cards, IProgressScreens& screens);
  ~ChestsController();
  ChestsController(const ChestsController&) = delete;
  ChestsController& operator=(const ChestsController&) = delete;

  /// Keeps the dictionary and subscribes the reply and time-out handlers (removed first).
  void InitDictionaryInfo(DB& db);
  void SetChests(const Protocol::ProxyList<Protocol::ChestProxy>& chests);
  void AddChests(const Protocol::ProxyList<Protocol::ChestProxy>& chests);
  /// Ignored for a dictId of 0 or less.
  void AddChest(const std::shared_ptr<Protocol::ChestProxy>& chest);
  void SetSlots(const Protocol::ProxyList<Protocol::SlotProxy>& slots);
  void SetNextFreeChestInSec(float seconds) { nextFreeChestInSec_ = seconds; }
  void SetNextComboChestInSec(float seconds) { nextComboChestInSec_ = seconds; }
  float NextFreeChestInSec() const { return nextFreeChestInSec_; }
  float NextComboChestInSec() const { return nextComboChestInSec_; }

  /// The per-frame step: unlocking countdowns, then the free-chest and combo-chest timers, all by the
  /// real time since the previous step (0 on the first).
  void UpdateState();

  bool CanStartOpenNewChest() const;
  bool CanStartOpenChest(const ChestInstance& chest) const;
  std::shared_ptr<ChestInstance> FindChestBySlotId(int slotId) const;
  std::shared_ptr<ChestInstance> FindChestByType(ChestType type) const;
  std::vector<std::shared_ptr<ChestInstance>> FindChestsByType(ChestType type) const;

  void StartOpeningChestRequest(int slotId);
  void InstantOpenChestRequest(int slotId, bool adsWasWatched);
  void FinishChestOpeningRequest(int slotId);
  /// Applies an opening result: cards, wallet, the free-chest timer, the chest out of its slot, then
  /// the opening screen. A result whose openedChestDictId is 0 or less is ignored.
  void ProcessOpenChest(const std::shared_ptr<Protocol::ChestOpeningResultProxy>& result,
                        const std::shared_ptr<Protocol::MoneyStateProxy>& additionalGUIMoney);
  /// Shows the opening screen for each chest prize part (nothing is applied here).
  void ShowOpenChests(const Protocol::ProxyList<Protocol::PrizePartProxy>& parts);
  std::string GetTimeLeftForNewFreeChestString() const;
  void RemoveChest(int slotId);

  const std::vector<std::shared_ptr<ChestInstance>>& chests() const { return chests_; }
  const Protocol::ProxyList<Protocol::SlotProxy>& slots() const { return slots_; }
  bool initialized() const { return initialized_; }

  eng::Event<std::shared_ptr<ChestInstance>> onChestAdded;
  eng::Event<std::shared_ptr<ChestInstance>> onChestStateChanged;
  eng::Event<std::shared_ptr<ChestInstance>> onChestOpeningFinished;
  eng::Event<std::shared_ptr<ChestInstance>> onChestRemoved;

 private:
  void Unsubscribe();
  void ProcessOpeningChests(float delta);
  void ProcessFreeChestTimer(float delta);
  void ProcessComboChestTimer(float delta);
  bool IsOfType(const ChestInstance& chest, ChestType type) const;
  void SendInstantOpen(int slotId, bool hasWatchedAd);

  void AcquireFreeChestRequest_onGetResponce(std::shared_ptr<Protocol::FreeChestAcquireProxy> answer);
  void AcquireFreeChestRequest_onGetFailResponce();
  void OnInitiateChestOpeningResponce(std::shared_ptr<Protocol::ChestProxy> answer);
  void OnInitiateChestOpeningFailResponce();
  void OnInstantlyOpenChestNewRequest(std::shared_ptr<Protocol::ChestOpeningResultProxy> answer);
  void OnInstantlyOpenChestNewFailRequest();
  void OnInstantlyOpenChestRequest(std::shared_ptr<Protocol::ChestOpeningResultProxy> answer);
  void OnInstantlyOpenChestFailRequest();
  void FinishChestOpeningRequest_onGetResponce(std::shared_ptr<Protocol::ChestOpeningResultProxy> answer);
  void FinishChestOpeningRequest_onGetFailResponce();

  Protocol& protocol_;
  UserDataController& user_;
  CardsController& cards_;
  IProgressScreens& screens_;
  DB* db_ = nullptr;
  std::vector<std::shared_ptr<ChestInstance>> chests_;
  Protocol::ProxyList<Protocol::SlotProxy> slots_;
  /// Engine real time of the previous step, s; -1 before the first.
  double lastRealTimeUpdateState_ = -1.0;
  bool initialized_ = false;
  float nextFreeChestInSec_ = 0.0f;
  float nextComboChestInSec_ = 0.0f;
};

}  // namespace game
