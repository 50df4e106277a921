/*
 * Keeps the player's chests and slots, runs the unlock and free-chest countdowns on real time, and
 * applies the server's answers to them. InitDictionaryInfo has to come first: before it,
 * UpdateState does nothing and the lookups find no chest, so the request methods only log an
 * error. A request method checks the local chest and sends, leaving the list as it is; the change
 * comes with the answer. The answers that open a chest meet in ProcessOpenChest, which books the
 * loot, removes the chest and shows the opening screen.
 */
#include "game/progress/chests_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/content/prize.h"
#include "game/core/extensions_common.h"
#include "game/core/utils_common.h"
#include "game/physics/extensions.h"
#include "game/progress/cards_controller.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

ChestsController::ChestsController(Protocol& protocol, UserDataController& user, CardsController& cards,
                                   IProgressScreens& screens)
    : protocol_(protocol), user_(user), cards_(cards), screens_(screens) {}

ChestsController::~ChestsController() { Unsubscribe(); }

// Mirror of the Add calls in InitDictionaryInfo: a handler added there needs its Remove here, or
// it stays bound to this object after the destructor and is doubled by the next
// InitDictionaryInfo.
void ChestsController::Unsubscribe() {
  Protocol& p = protocol_;
  p.initiateChestOpeningRequest().onGetResponce().Remove(this, &ChestsController::OnInitiateChestOpeningResponce);
  p.initiateChestOpeningRequest().onGetFailResponce().Remove(this,
                                                             &ChestsController::OnInitiateChestOpeningFailResponce);
  p.instantlyOpenChestRequest().onGetResponce().Remove(this, &ChestsController::OnInstantlyOpenChestRequest);
  p.instantlyOpenChestRequest().onGetFailResponce().Remove(this, &ChestsController::OnInstantlyOpenChestFailRequest);
  p.instantlyOpenChestNewRequest().onGetResponce().Remove(this, &ChestsController::OnInstantlyOpenChestNewRequest);
  p.instantlyOpenChestNewRequest().onGetFailResponce().Remove(this,
                                                              &ChestsController::OnInstantlyOpenChestNewFailRequest);
  p.finishChestOpeningRequest().onGetResponce().Remove(this,
                                                       &ChestsController::FinishChestOpeningRequest_onGetResponce);
  p.finishChestOpeningRequest().onGetFailResponce().Remove(
      this, &ChestsController::FinishChestOpeningRequest_onGetFailResponce);
  p.acquireFreeChestRequest().onGetResponce().Remove(this, &ChestsController::AcquireFreeChestRequest_onGetResponce);
  p.acquireFreeChestRequest().onGetFailResponce().Remove(this,
                                                         &ChestsController::AcquireFreeChestRequest_onGetFailResponce);
}

void ChestsController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  // Removing first keeps one subscription per handler when the dictionary is loaded again. With
  // two, a single answer would run ProcessOpenChest twice and add the looted cards twice.
  Unsubscribe();
  Protocol& p = protocol_;
  p.initiateChestOpeningRequest().onGetResponce().Add(this, &ChestsController::OnInitiateChestOpeningResponce);
  p.initiateChestOpeningRequest().onGetFailResponce().Add(this, &ChestsController::OnInitiateChestOpeningFailResponce);
  p.instantlyOpenChestRequest().onGetResponce().Add(this, &ChestsController::OnInstantlyOpenChestRequest);
  p.instantlyOpenChestRequest().onGetFailResponce().Add(this, &ChestsController::OnInstantlyOpenChestFailRequest);
  p.instantlyOpenChestNewRequest().onGetResponce().Add(this, &ChestsController::OnInstantlyOpenChestNewRequest);
  p.instantlyOpenChestNewRequest().onGetFailResponce().Add(this, &ChestsController::OnInstantlyOpenChestNewFailRequest);
  p.finishChestOpeningRequest().onGetResponce().Add(this, &ChestsController::FinishChestOpeningRequest_onGetResponce);
  p.finishChestOpeningRequest().onGetFailResponce().Add(this,
                                                        &ChestsController::FinishChestOpeningRequest_onGetFailResponce);
  p.acquireFreeChestRequest().onGetResponce().Add(this, &ChestsController::AcquireFreeChestRequest_onGetResponce);
  p.acquireFreeChestRequest().onGetFailResponce().Add(this, &ChestsController::AcquireFreeChestRequest_onGetFailResponce);
  initialized_ = true;
}

void ChestsController::SetChests(const Protocol::ProxyList<Protocol::ChestProxy>& chests) {
  // The old chests go without onChestRemoved, while AddChests raises onChestAdded for the new
  // ones, so a subscriber that mirrors the list has to drop its old entries by other means.
  chests_.clear();
  AddChests(chests);
}

void ChestsController::AddChests(const Protocol::ProxyList<Protocol::ChestProxy>& chests) {
  eng::Log::Info("AddChests");
  for (const auto& chest : chests) AddChest(chest);
}

void ChestsController::AddChest(const std::shared_ptr<Protocol::ChestProxy>& chest) {
  // Null records and dictionary ids of 0 or less are skipped without a log. As a result chests_
  // holds no null pointers, which the loops over it rely on. Slot ids are not compared with those
  // already listed; a lookup by slot returns the first match.
  if (!chest || chest->dictId <= 0) return;
  // The chest type is taken from the current dictionary here and not looked up again, so the
  // dictionary has to be set before chests arrive. Without one the type stays null and the
  // instant-open price is 0.
  auto instance = std::make_shared<ChestInstance>(chest, db_);
  chests_.push_back(instance);
  Extensions::SafeCall(onChestAdded, instance);
}

void ChestsController::SetSlots(const Protocol::ProxyList<Protocol::SlotProxy>& slots) { slots_ = slots; }

// ---- the per-frame step ----

void ChestsController::UpdateState() {
  if (!initialized_) return;
  const double now = eng::Time::realtimeSinceStartupAsDouble();
  // A negative last time means there was no earlier step, so the first delta is 0 and not the
  // whole time since start-up. The subtraction is done in double and only the small result is
  // narrowed: at 100000 s a float can only step by about 0.008 s, half a frame at 60 frames per
  // second.
  const float delta = lastRealTimeUpdateState_ < 0.0 ? 0.0f : float(now - lastRealTimeUpdateState_);
  ProcessOpeningChests(delta);
  ProcessFreeChestTimer(delta);
  ProcessComboChestTimer(delta);
  lastRealTimeUpdateState_ = eng::Time::realtimeSinceStartupAsDouble();
}

void ChestsController::ProcessOpeningChests(float delta) {
  // A copy: a subscriber may collect a chest.
  const auto chests = chests_;
  for (const auto& chest : chests) {
    if (chest->state == ChestInstance::ChestState::OPENING) chest->DecreaseLeftTime(delta);
    // Tested after the decrease, so a chest finishes in the step that crosses zero: 0.010 s left
    // with a delta of 0.016 s gives -0.006 and is ready at once.
    if (chest->IsReadyToFinishOpening()) {
      // Set before the event, so subscribers already see OPENING_FINISHED and the next step does
      // not raise it again. A chest whose record arrives already finished skips OPENING and raises
      // no onChestOpeningFinished.
      chest->SetOpeningFinished();
      Extensions::SafeCall(onChestOpeningFinished, chest);
    }
  }
}

void ChestsController::ProcessFreeChestTimer(float delta) {
  // The countdown stands still while two or more free chests are held; with none or one it runs.
  if (FindChestsByType(ChestType::FREE).size() > 1) return;
  if (nextFreeChestInSec_ <= 0.0f) return;
  nextFreeChestInSec_ -= delta;
  // Sent once per countdown: the value is now 0 or less, so the check above ends later steps early
  // until an answer brings a new positive time.
  if (nextFreeChestInSec_ <= 0.0f) protocol_.acquireFreeChestRequest().Request(Protocol::EmptyProxy::instance());
}

void ChestsController::ProcessComboChestTimer(float delta) {
  // Holding a combo chest freezes this timer. Unlike the free-chest timer it stops at exactly 0
  // and sends no request.
  if (FindChestByType(ChestType::COMBO)) return;
  if (nextComboChestInSec_ <= 0.0f) return;
  nextComboChestInSec_ = std::max(nextComboChestInSec_ - delta, 0.0f);
}

// ---- lookups ----

bool ChestsController::CanStartOpenNewChest() const {
  // Chests in OPENING_FINISHED that wait to be collected do not count, so they leave room for
  // another. With a limit of 2 and one chest unlocking, 1 < 2 allows a new start; with two
  // unlocking it does not.
  const int opening = int(std::count_if(chests_.begin(), chests_.end(), [](const auto& c) {
    return c->state == ChestInstance::ChestState::OPENING;
  }));
  const CommonSettings* settings = db_ ? db_->GetCommonSettings() : nullptr;
  // Without settings from the dictionary, the default member value of CommonSettings is the limit.
  const int limit = settings ? settings->maxSimultaneouslyOpenedChests : CommonSettings{}.maxSimultaneouslyOpenedChests;
  return opening < limit;
}

bool ChestsController::CanStartOpenChest(const ChestInstance& chest) const {
  return chest.state == ChestInstance::ChestState::CLOSED && CanStartOpenNewChest();
}

std::shared_ptr<ChestInstance> ChestsController::FindChestBySlotId(int slotId) const {
  if (!initialized_) return nullptr;
  for (const auto& chest : chests_)
    if (chest->chestProxy && chest->chestProxy->slotId == slotId) return chest;
  return nullptr;
}

// Matches the record's dictionary id against the current type table, not the type pointer cached
// in the chest. An id that the table lacks belongs to no type, so such a chest does not hold back
// the free or combo timer.
bool ChestsController::IsOfType(const ChestInstance& chest, ChestType type) const {
  const auto* types = db_ ? db_->GetAllChestTypes() : nullptr;
  if (!types || !chest.chestProxy) return false;
  for (const auto& meta : *types)
    if (meta.type == type && meta.id == chest.chestProxy->dictId) return true;
  return false;
}

std::shared_ptr<ChestInstance> ChestsController::FindChestByType(ChestType type) const {
  if (!initialized_) return nullptr;
  for (const auto& chest : chests_)
    if (IsOfType(*chest, type)) return chest;
  return nullptr;
}

std::vector<std::shared_ptr<ChestInstance>> ChestsController::FindChestsByType(ChestType type) const {
  std::vector<std::shared_ptr<ChestInstance>> out;
  if (!initialized_) return out;
  for (const auto& chest : chests_)
    if (IsOfType(*chest, type)) out.push_back(chest);
  return out;
}

// ---- requests ----

void ChestsController::StartOpeningChestRequest(int slotId) {
  const auto chest = FindChestBySlotId(slotId);
  if (!chest) {
    eng::Log::Error("Cant find chest by slotId=" + std::to_string(slotId));
    return;
  }
  // Tests only this chest's own state; the limit on chests unlocking at once is tested by
  // CanStartOpenChest.
  if (chest->state != ChestInstance::ChestState::CLOSED) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Chest in slotId={0} is not closed! It's state={1}", slotId,
                                                std::string(eng::EnumToString(chest->state))));
    return;
  }
  // The chest stays CLOSED until OnInitiateChestOpeningResponce receives the server's record.
  protocol_.initiateChestOpeningRequest().Request(std::make_shared<Protocol::IdProxy>(slotId));
}

void ChestsController::InstantOpenChestRequest(int slotId, bool adsWasWatched) {
  eng::Log::Info(ExtensionsCommon::TryFormat("InstantOpenChestRequest slotId={0}, adsWasWatched={1}", slotId,
                                             adsWasWatched));
  const auto chest = FindChestBySlotId(slotId);
  if (!chest) {
    eng::Log::Error("Cant find chest by slotId=" + std::to_string(slotId));
    return;
  }
  // A watched ad replaces the payment, so both the price and the wallet check are skipped.
  if (adsWasWatched) {
    SendInstantOpen(slotId, true);
    return;
  }
  // The price comes from the local countdown at this moment and serves only the wallet check; the
  // request carries the slot and the ad flag, no amount.
  const int cost = chest->GetInstantUnlockHardCost();
  // The callback captures the slot id, not the chest, so it does not keep alive a chest that
  // leaves the list in the meantime. It also captures this, so the controller has to outlive the
  // prompt.
  screens_.TryToSpendMoney(cost, false, [this, slotId] { SendInstantOpen(slotId, false); }, nullptr);
}

void ChestsController::SendInstantOpen(int slotId, bool hasWatchedAd) {
  // Both the paid and the ad path go through instantlyOpenChestNewRequest. The answer to
  // instantlyOpenChestRequest has its own handler, which processes it in the same way.
  protocol_.instantlyOpenChestNewRequest().Request(std::make_shared<Protocol::InstantlyOpenChestProxy>(slotId, hasWatchedAd));
}

void ChestsController::FinishChestOpeningRequest(int slotId) {
  const auto chest = FindChestBySlotId(slotId);
  if (!chest) {
    eng::Log::Error("Cant find chest by slotId=" + std::to_string(slotId));
    return;
  }
  // The state may come from the local countdown reaching 0 or from a record that arrived with less
  // than 1 ms left.
  if (chest->state != ChestInstance::ChestState::OPENING_FINISHED) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Chest in slotId={0} is not finished opening! It's state={1}", slotId,
                                                std::string(eng::EnumToString(chest->state))));
    return;
  }
  protocol_.finishChestOpeningRequest().Request(std::make_shared<Protocol::IdProxy>(slotId));
}

// ---- answers ----

void ChestsController::AcquireFreeChestRequest_onGetResponce(std::shared_ptr<Protocol::FreeChestAcquireProxy> answer) {
  if (!answer || !answer->success) {
    eng::Log::Error("AcquireFreeChestRequest_onGetResponce fail!");
    return;
  }
  eng::Log::Info("AcquireFreeChestRequest_onGetResponce success!");
  // A success without chests leaves the timer untouched.
  if (answer->newChests.empty()) return;
  // Milliseconds to seconds, so 14400000 becomes 14400. Set before AddChests, so that onChestAdded
  // subscribers already read the new time.
  nextFreeChestInSec_ = float(double(answer->nextFreeChestIn) / 1000.0);
  AddChests(answer->newChests);
}

void ChestsController::AcquireFreeChestRequest_onGetFailResponce() {
  eng::Log::Error("AcquireFreeChestRequest_onGetFailResponce");
}

void ChestsController::OnInitiateChestOpeningResponce(std::shared_ptr<Protocol::ChestProxy> answer) {
  if (!answer) return;
  // Looked up again by slot because the list may have changed since the request; an answer for a
  // slot no longer held is dropped.
  const auto chest = FindChestBySlotId(answer->slotId);
  if (!chest) return;
  // Kept because StartOpening replaces the record and derives the state anew. A repeated answer
  // for a chest already OPENING refreshes the countdown without an event, while CLOSED to OPENING
  // raises onChestStateChanged.
  const auto before = chest->state;
  chest->StartOpening(answer);
  if (chest->state != before) Extensions::SafeCall(onChestStateChanged, chest);
}

// Nothing has to be undone, since the request did not change the chest.
void ChestsController::OnInitiateChestOpeningFailResponce() { eng::Log::Error("OnInitiateChestOpeningFailResponce"); }

void ChestsController::OnInstantlyOpenChestNewRequest(std::shared_ptr<Protocol::ChestOpeningResultProxy> answer) {
  // A refused or absent answer leaves the chest in the list with its state, and no cards or money
  // are applied.
  if (!answer || !answer->success) {
    eng::Log::Error("OnInstantlyOpenChestNewRequest fail!");
    return;
  }
  eng::Log::Info("OnInstantlyOpenChestNewRequest success!");
  ProcessOpenChest(answer, nullptr);
}

void ChestsController::OnInstantlyOpenChestNewFailRequest() { eng::Log::Error("OnInstantlyOpenChestNewFailRequest"); }

void ChestsController::OnInstantlyOpenChestRequest(std::shared_ptr<Protocol::ChestOpeningResultProxy> answer) {
  if (!answer || !answer->success) {
    eng::Log::Error("OnInstantlyOpenChestRequest fail!");
    return;
  }
  eng::Log::Info("OnInstantlyOpenChestRequest success!");
  ProcessOpenChest(answer, nullptr);
}

void ChestsController::OnInstantlyOpenChestFailRequest() { eng::Log::Error("OnInstantlyOpenChestFailRequest"); }

void ChestsController::FinishChestOpeningRequest_onGetResponce(
    std::shared_ptr<Protocol::ChestOpeningResultProxy> answer) {
  if (!answer || !answer->success) {
    eng::Log::Error("FinishChestOpeningRequest_onGetResponce fail!");
    return;
  }
  eng::Log::Info("FinishChestOpeningRequest_onGetResponce success!");
  ProcessOpenChest(answer, nullptr);
}

void ChestsController::FinishChestOpeningRequest_onGetFailResponce() {
  eng::Log::Error("FinishChestOpeningRequest_onGetFailResponce");
}

void ChestsController::ProcessOpenChest(const std::shared_ptr<Protocol::ChestOpeningResultProxy>& result,
                                        const std::shared_ptr<Protocol::MoneyStateProxy>& additionalGUIMoney) {
  if (!result || result->openedChestDictId <= 0) return;
  // Asked before AddCards, while the cards controller does not yet hold this loot; the other way
  // round, the new cards would already be part of the collection it compares with.
  std::vector<int> newCarIds = cards_.GetNewAvailableCarIdsFromLootedCards(result->lootedCards);
  cards_.AddCards(result->lootedCards);
  user_.SetMoneyState(result->moneyState);
  // Opening a chest of whichever type resets the free-chest countdown to the server's value, which
  // also restarts it after it has run out.
  nextFreeChestInSec_ = float(double(result->nextFreeChestIn) / 1000.0);
  // The lookup guards RemoveChest, which logs an error for an unknown slot; an opened chest that
  // is not in the list is accepted here. Cards and money are booked by now, so onChestRemoved
  // subscribers see the new totals.
  if (FindChestBySlotId(result->openedChestSlotId)) RemoveChest(result->openedChestSlotId);
  const ChestTypeMeta* type = db_ ? db_->GetChestTypeById(result->openedChestDictId) : nullptr;
  // By this point the loot is booked and the chest removed, so an unknown type costs only the
  // opening screen.
  if (!type) {
    eng::Log::Error("Cant find chest meta with id = " + std::to_string(result->openedChestDictId));
    return;
  }
  screens_.ShowOpeningChest(*type, result, std::move(newCarIds), additionalGUIMoney);
}

void ChestsController::ShowOpenChests(const Protocol::ProxyList<Protocol::PrizePartProxy>& parts) {
  for (const auto& part : parts) {
    // Prize parts that are not chests, or have no usable dictionary id, are passed over silently.
    if (!part || !part->prize || part->prize->type != PrizeType::Chest || part->prize->dictId <= 0) continue;
    // Unlike ProcessOpenChest, this method only shows the loot: it adds no cards, sets no money
    // and leaves the chest list alone.
    std::vector<int> newCarIds = cards_.GetNewAvailableCarIdsFromLootedCards(part->lootedCards);
    const ChestTypeMeta* type = db_ ? db_->GetChestTypeById(part->prize->dictId) : nullptr;
    if (!type) {
      eng::Log::Error("Cant find chest meta with id = " + std::to_string(part->prize->dictId));
      // An unknown type skips this prize only; the remaining parts are still shown.
      continue;
    }
    screens_.ShowOpeningChestPrize(*type, part, std::move(newCarIds));
  }
}

std::string ChestsController::GetTimeLeftForNewFreeChestString() const {
  return UtilsCommon::SecondsToFormattedString(nextFreeChestInSec_, true);
}

void ChestsController::RemoveChest(int slotId) {
  const auto it = std::find_if(chests_.begin(), chests_.end(), [&](const auto& c) {
    return c->chestProxy && c->chestProxy->slotId == slotId;
  });
  if (it == chests_.end()) {
    eng::Log::Error("Cant find chest with slotId=" + std::to_string(slotId));
    return;
  }
  // This copy keeps the chest alive past the erase, which invalidates the iterator. The event
  // comes last, so subscribers find the list already without the chest.
  const auto removed = *it;
  chests_.erase(it);
  Extensions::SafeCall(onChestRemoved, removed);
}

}  // namespace game
