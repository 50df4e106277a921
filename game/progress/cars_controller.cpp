/*
 * Holds the player's car records and changes them as server answers arrive. A purchase checks its
 * conditions, passes the price to the screens' spending step and sends its request from the
 * callback given there; the answer handler then updates the wallet and the held record before
 * raising events. Decal loads queue their callbacks per user and car, and one shared answer
 * handler serves them. InitDictionaryInfo must run before SetCars, since cars are checked against
 * the dictionary and the shared handlers are subscribed there.
 */
#include "game/progress/cars_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/content/car_level_up.h"
#include "game/content/car_mission_meta.h"
#include "game/content/db.h"
#include "game/content/json_data_holder.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/physics/extensions.h"
#include "game/progress/cards_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"
#include "game/progress/payload_text.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

namespace {

// Null when the dictionary, its data holder or the decal section is absent; callers treat that as
// having no prices. The pointer refers into the dictionary's own data.
const DecalsDictSettings* DecalSettings(const DB* db) {
  const JSONDataHolder* holder = db ? db->dataHolder() : nullptr;
  return holder && holder->decals ? &*holder->decals : nullptr;
}

/// The entry of a per-level table for going up from `level`; none outside it.
std::optional<int> LevelEntry(const std::vector<int>& table, int level) {
  // Levels count from 1, so level 1 reads entry 0. With three entries, level 3 reads the last one
  // and level 4 gets none, which callers take as no further upgrade.
  if (level <= 0 || level > int(table.size())) return std::nullopt;
  return table[std::size_t(level - 1)];
}

}  // namespace

CarsController::CarsController(const CarsControllerServices& services) : services_(services) {}

CarsController::~CarsController() { Unsubscribe(); }

// Used by the destructor and by InitDictionaryInfo. It goes through the protocol and user
// services, so both must outlive this controller.
void CarsController::Unsubscribe() {
  Protocol& protocol = *services_.protocol;
  protocol.buyCarRequest().onGetResponce().Remove(this, &CarsController::BuyCarRequest_onGetResponce);
  protocol.getDecalDataRequest().onGetResponce().Remove(this, &CarsController::GetDecalDataRequest_onGetResponce);
  services_.user->onSubscriptionStatusChanged.Remove(this, &CarsController::OnSubscriptionStatusChanged);
}

void CarsController::InitDictionaryInfo(DB& db) {
  db_ = &db;
  // Clears subscriptions of an earlier call, so a repeated set-up does not process an answer or a
  // subscription change twice.
  Unsubscribe();
  services_.protocol->buyCarRequest().onGetResponce().Add(this, &CarsController::BuyCarRequest_onGetResponce);
  services_.user->onSubscriptionStatusChanged.Add(this, &CarsController::OnSubscriptionStatusChanged);
  services_.protocol->getDecalDataRequest().onGetResponce().Add(this,
                                                                &CarsController::GetDecalDataRequest_onGetResponce);
  LoadCarSelectedLevelsHolder();
}

// The levels chosen per car live in the local preferences; SetSelectedLevelForCar writes the whole
// holder back under the same key.
void CarsController::LoadCarSelectedLevelsHolder() {
  carSelectedLevelsHolder_ =
      TryCatchPrefs::LoadObjectOrCreateDefault<CarSelectedLevelsHolder>(PrefKeys::kCarSelectedLevelsHolder);
}

// Replaces the whole list without raising onCarAdded. Null entries are dropped, so the lookups
// below can read each record unchecked.
void CarsController::SetCars(const Protocol::ProxyList<Protocol::CarProxy>& cars) {
  Protocol::ProxyList<Protocol::CarProxy> accepted;
  for (const auto& car : cars) {
    if (!car) continue;
    // Without a dictionary every car fails this check and the list ends up empty.
    if (!db_ || !db_->GetVehicleById(car->dictId)) {
      eng::Log::Error(ExtensionsCommon::TryFormat("SetCars. Cant find carId={0} in dictionaries! Car ignored.",
                                                  car->dictId));
      continue;
    }
    eng::Log::Info("carToAdd=" + PayloadText(car.get()));
    accepted.push_back(car);
  }
  cars_ = std::move(accepted);
}

// ---- queries ----

std::shared_ptr<Protocol::CarProxy> CarsController::GetCarData(int carId) const {
  for (const auto& car : cars_)
    if (car->dictId == carId) return car;
  return nullptr;
}

// Goes from the car to its vehicle entry and from there to the upgrade tables that entry names. A
// vehicle is found only when db_ is set, so the second lookup needs no check of its own.
const CarLevelUpType* CarsController::LevelUpTypeOf(int carId) const {
  const VehicleMeta* vehicle = db_ ? db_->GetVehicleById(carId) : nullptr;
  return vehicle ? db_->GetCarLevelUpTypeById(vehicle->carLevelUpTypeId) : nullptr;
}

std::optional<int> CarsController::GetCardsCountForNextLevel(int carId, int currentLevel) const {
  const CarLevelUpType* type = LevelUpTypeOf(carId);
  return type ? LevelEntry(type->cardsCountPerLevel, currentLevel) : std::nullopt;
}

std::optional<int> CarsController::GetSoftCurrencyForNextLevel(int carId) const {
  const auto car = GetCarData(carId);
  // No value for a car the player does not own; the overload with a level works for any car in the
  // dictionary.
  return car ? GetSoftCurrencyForNextLevel(carId, car->level) : std::nullopt;
}

std::optional<int> CarsController::GetSoftCurrencyForNextLevel(int carId, int currentLevel) const {
  const CarLevelUpType* type = LevelUpTypeOf(carId);
  return type ? LevelEntry(type->softMoneyPerLevel, currentLevel) : std::nullopt;
}

// Compares cards only; the money is left to the spending step in TryUpgradeCar. With 20 cards
// needed, 20 held is enough and 19 is not. At the end of the table there is no requirement to
// meet, so the answer is false.
bool CarsController::IsCarLevelUpAvailable(int carId) const {
  const auto car = GetCarData(carId);
  if (!car) return false;
  const auto needed = GetCardsCountForNextLevel(carId, car->level);
  if (!needed) return false;
  const int held = cardsController_ ? cardsController_->GetCardsCountById(carId) : 0;
  return held >= *needed;
}

std::vector<std::shared_ptr<Protocol::CarProxy>> CarsController::GetCarsWithAvailableUpgrades() const {
  std::vector<std::shared_ptr<Protocol::CarProxy>> out;
  for (const auto& car : cars_)
    if (IsCarLevelUpAvailable(car->dictId)) out.push_back(car);
  return out;
}

// A mission is open when its car is owned, the mission before it in the car's list is done and the
// car has reached the minimum level.
bool CarsController::IsMissionAvailable(int missionId) const {
  if (!db_) return false;
  const CarMissionsListMeta* list = nullptr;
  const CarMissionMeta* mission = db_->GetCarMissionById(missionId, list);
  if (!mission || !list) return false;
  const CarMissionMeta* previous = nullptr;
  if (!list->GetPreviousMission(mission, previous)) return false;
  const auto car = GetCarData(list->carId);
  if (!car) return false;
  // Compares ids by number, so it relies on ids rising along the list. If the previous mission is
  // 12, a last completed id of 11 keeps this one closed and 12 or more opens it. A null previous
  // mission skips the test.
  if (previous && car->lastCompletedMissionId < previous->id) return false;
  return car->level >= mission->minCarLevel;
}

int CarsController::GetCostForNextSlot(int carDictId) const {
  const auto car = GetCarData(carDictId);
  const DecalsDictSettings* settings = DecalSettings(db_);
  if (!car || !settings) return 0;
  const auto& costs = settings->additionalSlotsCosts;
  // The number of slots held is the index of the next price: with costs 10, 20, 30 and one slot
  // held the next costs 20, and with three held the result is 0. An unknown car or missing
  // settings also give 0, so 0 alone does not tell the cases apart.
  if (car->slotsCount < 0 || car->slotsCount >= int(costs.size())) return 0;
  return costs[std::size_t(car->slotsCount)];
}

int CarsController::GetCostForNextPackSafe(int carId, bool buyForHard) const {
  const auto car = GetCarData(carId);
  const DecalsDictSettings* settings = DecalSettings(db_);
  if (!car || !settings) return 0;
  const auto& costs = buyForHard ? settings->hardLayersPacksCosts : settings->softLayersPacksCosts;
  if (costs.empty()) return 0;
  const int bought = buyForHard ? car->layerPacksHard : car->layerPacksSoft;
  // Past the last pack the last price is returned again: with three prices and five packs bought
  // it is entry 2. TryBuyDecalsLayersForCar therefore checks for a remaining pack itself.
  return costs[std::size_t(std::clamp(bought, 0, int(costs.size()) - 1))];
}

// Returns -1 when no level was ever stored for the car, so callers must handle that before using
// it as a level.
int CarsController::GetSavedSelectedLevelForCar(int carId) const {
  for (const auto& holder : carSelectedLevelsHolder_.carSelectedLevels)
    if (holder.carId == carId) return holder.level;
  return -1;
}

// ---- changes from the server ----

void CarsController::AddCar(const std::shared_ptr<Protocol::CarProxy>& car) {
  // Refusing null records and cars already owned keeps the list free of gaps and of a second
  // record for the same car. A refused car raises no event.
  if (!car || car->dictId <= 0 || IsCarBought(car->dictId)) return;
  cars_.push_back(car);
  Extensions::SafeCall(onCarAdded, car);
}

void CarsController::AddCars(const Protocol::ProxyList<Protocol::CarProxy>& cars) {
  for (const auto& car : cars) AddCar(car);
}

void CarsController::RemoveCar(const std::shared_ptr<Protocol::CarProxy>& car) {
  if (!car || car->dictId <= 0) return;
  const auto it = std::find_if(cars_.begin(), cars_.end(), [&](const auto& c) { return c->dictId == car->dictId; });
  if (it == cars_.end()) return;
  // The list's own record is kept alive past the erase, so listeners get the held record and not
  // the caller's, and get it when the car is already gone from the list.
  const auto removed = *it;
  cars_.erase(it);
  Extensions::SafeCall(onCarRemoved, removed);
}

void CarsController::ProcessNewCarFromServer(const std::shared_ptr<Protocol::BuyCarResultProxy>& result) {
  if (!result) {
    eng::Log::Error("ProcessNewCarFromServer failed");
    return;
  }
  eng::Log::Info("ProcessNewCarFromServer " + PayloadText(result.get()));
  // An answer without a usable car changes nothing, the wallet included.
  if (!result->newCar || result->newCar->dictId <= 0) return;
  // For a car already owned the unlock is not reported again, but its items and the new wallet
  // state are still taken over.
  if (!IsCarBought(result->newCar->dictId)) {
    AddCar(result->newCar);
    services_.analytics->SendCarWasUnlocked(result->newCar->dictId);
  }
  services_.customization->AddCustomizationItems(result->newCustomizations);
  services_.user->SetMoneyState(result->moneyState);
}

// The same steps for a bare car record: the items come from the car itself, and there is no wallet
// state to apply.
void CarsController::ProcessNewCarFromServer(const std::shared_ptr<Protocol::CarProxy>& car) {
  if (!car) {
    eng::Log::Error("ProcessNewCarFromServer failed");
    return;
  }
  eng::Log::Info("ProcessNewCarFromServer " + PayloadText(car.get()));
  if (car->dictId <= 0) return;
  if (!IsCarBought(car->dictId)) {
    AddCar(car);
    services_.analytics->SendCarWasUnlocked(car->dictId);
  }
  services_.customization->AddCustomizationItems(*car);
}

void CarsController::ProcessNewCarsFromServer(const Protocol::ProxyList<Protocol::BuyCarResultProxy>& results) {
  for (const auto& result : results) ProcessNewCarFromServer(result);
}

void CarsController::ProcessNewCarsFromServer(const Protocol::ProxyList<Protocol::CarProxy>& cars) {
  for (const auto& car : cars) ProcessNewCarFromServer(car);
}

// Copies just the look and suspension fields into the held record. Level, slots, layers and
// mission progress stay as they were, and whoever shares the record sees the new look. No event is
// raised.
void CarsController::UpdateCarCustomization(const Protocol::CarProxy& car) {
  const auto owned = GetCarData(car.dictId);
  if (!owned) return;
  owned->frontRimDictId = car.frontRimDictId;
  owned->rearRimDictId = car.rearRimDictId;
  owned->bodyColorDictId = car.bodyColorDictId;
  owned->frontWheelColorId = car.frontWheelColorId;
  owned->rearWheelColorId = car.rearWheelColorId;
  owned->smokeDictId = car.smokeDictId;
  owned->frontSuspensionRange = car.frontSuspensionRange;
  owned->rearSuspensionRange = car.rearSuspensionRange;
  owned->frontAxelCamber = car.frontAxelCamber;
  owned->rearAxelCamber = car.rearAxelCamber;
}

void CarsController::CheckAndUpdateLastCompletedCarMission(int carId, int missionId) {
  const auto car = GetCarData(carId);
  // Progress moves only forward: with 7 stored, a report of 5 is ignored and 8 is taken.
  if (car && car->lastCompletedMissionId < missionId) car->lastCompletedMissionId = missionId;
}

// Overwrites the car's entry or appends one, so a car has at most one added here, and saves at
// once.
void CarsController::SetSelectedLevelForCar(int carId, int level) {
  auto& list = carSelectedLevelsHolder_.carSelectedLevels;
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.carId == carId; });
  if (it != list.end()) it->level = level;
  else list.push_back({carId, level});
  TryCatchPrefs::SaveObject(PrefKeys::kCarSelectedLevelsHolder, carSelectedLevelsHolder_);
}

void CarsController::OnSubscriptionStatusChanged(bool, bool) {
  const auto& status = services_.user->subscriptionStatus();
  if (!status) return;
  // The lists are copied because AddCar and RemoveCar raise events, and a listener could replace
  // the status that the reference points to while the loops run.
  const auto added = status->addedCars;
  const auto removed = status->removedCars;
  // Additions go first, so a car named in both lists ends up removed.
  for (const auto& car : added) AddCar(car);
  for (const auto& car : removed) RemoveCar(car);
}

// ---- purchases ----

void CarsController::TryBuyCar(int carId, bool buyForHard) {
  if (IsCarBought(carId)) return;
  const VehicleMeta* vehicle = db_ ? db_->GetVehicleById(carId) : nullptr;
  if (!vehicle) {
    eng::Log::Error(ExtensionsCommon::TryFormat("TryBuyCar: car {0} is not in the dictionary", carId));
    return;
  }
  // Exactly one of the two amounts can be non-zero: the vehicle's soft price or its hard price, by
  // the chosen currency.
  const int soft = buyForHard ? 0 : vehicle->costSoft;
  const int hard = buyForHard ? vehicle->costHard : 0;
  // The request leaves only from this callback, which copies the car id and currency since it may
  // run after this method has returned. The car joins the list when the answer arrives.
  services_.screens->TryToSpendMoneyV2(soft, hard, [this, carId, buyForHard] { SendBuyCarRequest(carId, buyForHard); },
                                       nullptr);
}

void CarsController::SendBuyCarRequest(int carId, bool buyForHard) {
  services_.protocol->buyCarRequest().Request(std::make_shared<Protocol::BuyRequestProxy>(carId, buyForHard));
}

void CarsController::TryUpgradeCar(int carId) {
  const auto car = GetCarData(carId);
  // Stops unless the cards suffice. The price below comes from a separate table, which may be
  // shorter than the cards table, so it is checked as well.
  if (!car || !IsCarLevelUpAvailable(carId)) return;
  const auto price = GetSoftCurrencyForNextLevel(carId, car->level);
  if (!price) {
    eng::Log::Error("softMoneyForLevelUp == null!");
    return;
  }
  // Neither level nor cards change here; OnUpgradeCarResponce sets them from the server's values.
  services_.screens->TryToSpendMoney(*price, true, [this, carId] {
    services_.protocol->upgradeCarRequest().Request(std::make_shared<Protocol::IdProxy>(carId),
                                                     {this, &CarsController::OnUpgradeCarResponce},
                                                     {this, &CarsController::OnUpgradeCarResponceFail});
  }, nullptr);
}

// Slots are sold for hard currency only, hence the 0 for soft and the fixed true in the request.
void CarsController::TryBuySlotForCar(int carId) {
  if (!IsCarBought(carId)) return;
  const int price = GetCostForNextSlot(carId);
  services_.screens->TryToSpendMoneyV2(0, price, [this, carId] {
    services_.protocol->buyDecalSlotRequest().Request(std::make_shared<Protocol::BuyRequestProxy>(carId, true),
                                                       {this, &CarsController::OnBuySlotForCarResponce},
                                                       {this, &CarsController::OnBuySlotForCarResponceFail});
  }, nullptr);
}

void CarsController::TryBuyDecalsLayersForCar(int carId, bool buyForHard) {
  const auto car = GetCarData(carId);
  if (!car) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Car {0} is not bought!", carId));
    return;
  }
  const DecalsDictSettings* settings = DecalSettings(db_);
  // Missing settings count as zero prices, so the check below refuses the purchase.
  const std::size_t prices =
      settings ? (buyForHard ? settings->hardLayersPacksCosts.size() : settings->softLayersPacksCosts.size()) : 0;
  const int bought = buyForHard ? car->layerPacksHard : car->layerPacksSoft;
  // With three prices, two packs bought still leaves entry 2 to buy, while three bought is
  // refused. Without this check the clamped price would let a further pack be ordered.
  if (bought < 0 || std::size_t(bought) >= prices) {
    eng::Log::Error(ExtensionsCommon::TryFormat("Car {0} do not have free pack for {1} money", carId,
                                                buyForHard ? "hard" : "soft"));
    return;
  }
  const int price = GetCostForNextPackSafe(carId, buyForHard);
  services_.screens->TryToSpendMoneyV2(buyForHard ? 0 : price, buyForHard ? price : 0, [this, carId, buyForHard] {
    services_.protocol->buyDecalLayersPackRequest().Request(
        std::make_shared<Protocol::BuyRequestProxy>(carId, buyForHard),
        {this, &CarsController::OnBuyDecalLayersPackResponce}, {this, &CarsController::OnBuyDecalLayersPackFail});
  }, nullptr);
}

// ---- answers ----

void CarsController::BuyCarRequest_onGetResponce(std::shared_ptr<Protocol::BuyCarResultProxy> result) {
  // Reached through the subscription made in InitDictionaryInfo, not through handlers passed with
  // the request; a null result is logged by the method called.
  ProcessNewCarFromServer(result);
}

// Applies the wallet, the level and the card count in turn and raises the events last, so that
// listeners see all three already updated.
void CarsController::OnUpgradeCarResponce(std::shared_ptr<Protocol::UpgradeCarResultProxy> answer) {
  eng::Log::Info("OnUpgradeCarResponce" + PayloadText(answer.get()));
  if (!answer || !answer->success) {
    eng::Log::Error("OnUpgradeCarResponce fail");
    return;
  }
  eng::Log::Info("OnUpgradeCarResponce success");
  services_.user->SetMoneyState(answer->moneyState);
  const auto owned = answer->changedCar ? GetCarData(answer->changedCar->dictId) : nullptr;
  // The held record changes in place. It is non-null only when changedCar is, so reading
  // changedCar here needs no further check.
  if (owned) owned->level = answer->changedCar->level;
  // The card count is taken over even when the car is not in the list; only the events depend on
  // the held record.
  if (cardsController_) cardsController_->UpdateCard(answer->changedCard);
  if (!owned) return;
  Extensions::SafeCall(onCarLevelUp, owned);
  Extensions::SafeCall(onCarDataUpdated, owned);
}

void CarsController::OnUpgradeCarResponceFail() { eng::Log::Error("OnUpgradeCarResponceFail"); }

// The answer has the same type as for an upgrade. The wallet is set first, so it is updated even
// when the car is not held.
void CarsController::OnBuySlotForCarResponce(std::shared_ptr<Protocol::UpgradeCarResultProxy> answer) {
  eng::Log::Info("OnBuySlotForCarResponce" + PayloadText(answer.get()));
  if (!answer || !answer->success) {
    eng::Log::Error("OnBuySlotForCarResponce fail");
    return;
  }
  eng::Log::Info("OnBuySlotForCarResponce success");
  services_.user->SetMoneyState(answer->moneyState);
  const auto owned = answer->changedCar ? GetCarData(answer->changedCar->dictId) : nullptr;
  if (!owned) return;
  owned->level = answer->changedCar->level;
  owned->slotsCount = answer->changedCar->slotsCount;
  Extensions::SafeCall(onCarDataUpdated, owned);
}

void CarsController::OnBuySlotForCarResponceFail() { eng::Log::Error("OnBuySlotForCarResponceFail"); }

// Takes over the layer total and both pack counters. The counters matter for the next purchase, as
// they choose its price and decide whether a pack is left.
void CarsController::OnBuyDecalLayersPackResponce(std::shared_ptr<Protocol::UpgradeCarResultProxy> answer) {
  eng::Log::Info("OnBuyDecalLayersPackResponce" + PayloadText(answer.get()));
  if (!answer || !answer->success) {
    eng::Log::Error("OnBuyDecalLayersPackResponce fail");
    return;
  }
  eng::Log::Info("OnBuyDecalLayersPackResponce success");
  services_.user->SetMoneyState(answer->moneyState);
  const auto owned = answer->changedCar ? GetCarData(answer->changedCar->dictId) : nullptr;
  if (!owned) return;
  owned->layersCount = answer->changedCar->layersCount;
  owned->layerPacksSoft = answer->changedCar->layerPacksSoft;
  owned->layerPacksHard = answer->changedCar->layerPacksHard;
  Extensions::SafeCall(onCarDataUpdated, owned);
}

void CarsController::OnBuyDecalLayersPackFail() { eng::Log::Error("OnBuyDecalLayersPackFail!!!"); }

// ---- decal data ----

void CarsController::LoadDecalsDataForPlayerCar(int carId, DecalsCallback callback) {
  LoadDecalsDataForCar(services_.user->innerServerUserId, carId, std::move(callback));
}

// The callback is queued before the request goes out, so an answer finds it however soon it
// arrives.
void CarsController::LoadDecalsDataForCar(std::int64_t userId, int carId, DecalsCallback callback) {
  eng::Log::Info(ExtensionsCommon::TryFormat("LoadDecalsDataForCar userId={0} carId={1}", userId, carId));
  AddCallback(userId, carId, std::move(callback));
  // The success handler is left empty because GetDecalDataRequest_onGetResponce, subscribed once
  // for all requests, matches the answer by user and car.
  services_.protocol->getDecalDataRequest().Request(std::make_shared<Protocol::DecalRequestProxy>(userId, carId), {},
                                                     {this, &CarsController::OnGetDecalsDataRequestFail});
}

void CarsController::OnGetDecalsDataRequestFail() { eng::Log::Error("OnGetDecalsDataRequestFail"); }

void CarsController::AddCallback(std::int64_t userId, int carId, DecalsCallback callback) {
  eng::Log::Info(ExtensionsCommon::TryFormat("CarsController AddCallback userId={0} carId={1}", userId, carId));
  // Requests for the same user and car share one entry, so the first answer serves every callback
  // queued by then.
  for (auto& holder : decalsDataCallbacks_) {
    if (holder.userId == userId && holder.carId == carId) {
      holder.callbacks.push_back(std::move(callback));
      return;
    }
  }
  decalsDataCallbacks_.push_back({userId, carId, {std::move(callback)}});
}

// Turns the answer into a decals object in all cases: absent or unreadable data becomes an empty
// one, so the waiting callbacks run and never receive null from here.
void CarsController::GetDecalDataRequest_onGetResponce(std::shared_ptr<Protocol::FullDecalDataProxy> answer) {
  if (!answer) return;
  std::shared_ptr<DecalsData> decals;
  if (!answer->data) {
    // A car nobody has decorated: nothing stored on the server.
    eng::Log::Warning(ExtensionsCommon::TryFormat("Decal data of userId={0} carId={1} is absent; empty decals used",
                                                answer->userId, answer->carId));
    decals = std::make_shared<DecalsData>();
  } else {
    auto read = DecalsData::ReadServerDecals(*answer->data, DecalSettings(db_));
    if (read) {
      decals = std::make_shared<DecalsData>(std::move(read.value()));
    } else {
      eng::Log::Error(ExtensionsCommon::TryFormat("Cant read decal data of userId={0} carId={1}: {2}; empty decals used",
                                                  answer->userId, answer->carId, read.error()));
      decals = std::make_shared<DecalsData>();
    }
  }
  // The decals manager gets the data and its version before the callbacks run, and both are handed
  // the same object.
  services_.decals->SaveDecalsDataForCarLocal(answer->userId, answer->carId, answer->decalVersion, decals);
  RiseAndRemoveCallbacks(answer->userId, answer->carId, decals);
}

void CarsController::RiseAndRemoveCallbacks(std::int64_t userId, int carId, const std::shared_ptr<DecalsData>& decals) {
  eng::Log::Info(ExtensionsCommon::TryFormat("CarsController RiseAndRemoveCallbacks userId={0} carId={1}", userId, carId));
  for (auto& holder : decalsDataCallbacks_) {
    if (holder.userId != userId || holder.carId != carId) continue;
    // Taken out first: a callback may queue a new request for the same car.
    std::vector<DecalsCallback> callbacks = std::exchange(holder.callbacks, {});
    // The callbacks run in the order they were queued. The entry stays with an empty list and is
    // used again by the next load for this car.
    for (auto& callback : callbacks) Extensions::SafeCall(callback, decals);
    // Leaves the loop at once, as a callback may have added an entry to the list being walked.
    return;
  }
}

void CarsController::SaveDecalsDataForPlayerCar(int carId, DecalsData& decals, DecalSaveCallback callback) {
  // Each save takes a new number, so its handlers have a key of their own and two saves in
  // progress are told apart.
  const std::uint64_t key = nextSaveKey_++;
  auto payload = std::make_shared<Protocol::DecalDataProxy>(carId, decals.SerializeCompressed());
  services_.protocol->setDecalDataRequest().Request(
      std::move(payload),
      {eng::HandlerKey::Of(key, this),
       [this, callback = std::move(callback)](std::shared_ptr<Protocol::DecalUpdateResultProxy> answer) {
         // The held version is updated before the caller's callback runs. That callback also
         // receives null and unsuccessful answers, so it has to check for them.
         OnSetDecalDataRequestResponce(answer);
         Extensions::SafeCall(callback, answer);
       }},
      {eng::HandlerKey::Of(key, this), [] { eng::Log::Error("OnSetDecalsDataRequestFail"); }});
}

void CarsController::OnSetDecalDataRequestResponce(const std::shared_ptr<Protocol::DecalUpdateResultProxy>& answer) {
  eng::Log::Info("OnSetDecalDataRequestResponce" + PayloadText(answer.get()));
  if (!answer || !answer->success) {
    eng::Log::Error("OnSetDecalDataRequestResponce fail");
    return;
  }
  eng::Log::Info("OnSetDecalDataRequestResponce success");
  const auto owned = GetCarData(answer->carDictId);
  if (!owned) return;
  // Only the version is stored on the car record, and only after a successful save; a car not in
  // the list is left out without an event.
  owned->decalsVersion = answer->decalVersion;
  Extensions::SafeCall(onCarDataUpdated, owned);
}

}  // namespace game
