#pragma once
// `CarsController`: the cars the player owns, as the server reports them, and the garage's car
// purchases: buying a car, upgrading it with cards and soft currency, buying decal slots and decal
// layer packs. Each purchase checks the wallet on the client (the screens' money check, which only
// checks and prompts), sends its request only when the wallet suffices, and applies only the
// server's answer, in place on the owned record (so every holder of the record sees it).
//
// Decal data: requests for one (user, car) pair share one queue of callbacks; the first answer for
// the pair calls every callback queued so far, in order, and empties the queue. Server decal bytes
// that are absent, corrupt, inflate past 1 MiB, hold non-finite floats or more slots or layers than
// the dictionary allows give an empty DecalsData and an error log.
//
// The level the player chose per car is stored under "carSelectedLevelsHolder".
//
// Membership cars follow UserDataController::onSubscriptionStatusChanged: the status's addedCars are
// added, then its removedCars removed.
//
// Permanent handlers (the buy-car answer, the decal-data answer, the membership change) are removed
// before they are added, so a dictionary reload at every connect attempt never doubles an answer.
// The buy-car answer is applied without reading its success flag (a car already owned still gets
// its items and money state).
//
// Main thread only. Owned by the game director; tests make it directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/decals_data.h"

namespace game {

class DB;
struct VehicleMeta;
struct CarLevelUpType;
class CardsController;
class CustomizationManager;
class DecalsManager;
class IProgressAnalytics;
class IProgressScreens;
class UserDataController;

struct CarsControllerServices {
  Protocol* protocol = nullptr;
  UserDataController* user = nullptr;
  CustomizationManager* customization = nullptr;
  DecalsManager* decals = nullptr;
  IProgressScreens* screens = nullptr;
  IProgressAnalytics* analytics = nullptr;
};

class CarsController {
 public:
  /// The level chosen per car, stored as JSON under "carSelectedLevelsHolder".
  struct CarSelectedLevelsHolder {
    struct CarLevelHolder {
      int carId = 0;
      int level = 0;
      template <class V>
      static void Fields(V& v) {
        v("carId", &CarLevelHolder::carId);
        v("level", &CarLevelHolder::level);
      }
    };
    std::vector<CarLevelHolder> carSelectedLevels;
    template <class V>
    static void Fields(V& v) {
      v("carSelectedLevels", &CarSelectedLevelsHolder::carSelectedLevels);
    }
  };
  using DecalsCallback = std::function<void(std::shared_ptr<DecalsData>)>;
  using DecalSaveCallback = std::function<void(std::shared_ptr<Protocol::DecalUpdateResultProxy>)>;
  /// The callbacks waiting for the decal data of one car of one user.
  struct DecalDataCallbackHolder {
    std::int64_t userId = 0;
    int carId = 0;
    std::vector<DecalsCallback> callbacks;
  };

  /// Every service must be set.
  explicit CarsController(const CarsControllerServices& services);
  ~CarsController();
  CarsController(const CarsController&) = delete;
  CarsController& operator=(const CarsController&) = delete;

  // ---- set-up and login ----
  /// Keeps the dictionary, subscribes the permanent handlers (removed first), loads the chosen levels.
  void InitDictionaryInfo(DB& db);
  /// Login and reconnect: the owned list becomes the given cars, except those the dictionary lacks
  /// ("SetCars. Cant find carId={0} in dictionaries! Car ignored."). No event.
  void SetCars(const Protocol::ProxyList<Protocol::CarProxy>& cars);
  void SetCardsController(CardsController* cards) { cardsController_ = cards; }

  // ---- queries ----
  const Protocol::ProxyList<Protocol::CarProxy>& cars() const { return cars_; }
  std::shared_ptr<Protocol::CarProxy> GetCarData(int carId) const;
  bool IsCarBought(int carId) const { return GetCarData(carId) != nullptr; }
  /// Cards needed to go from `currentLevel` to the next; none for an unknown car, a level of 0 or
  /// less, or a level past the car's level table (the top level).
  std::optional<int> GetCardsCountForNextLevel(int carId, int currentLevel) const;
  /// Soft currency for the owned car's next level; none when not owned or at the top.
  std::optional<int> GetSoftCurrencyForNextLevel(int carId) const;
  std::optional<int> GetSoftCurrencyForNextLevel(int carId, int currentLevel) const;
  /// Owned, not at the top, and enough cards held.
  bool IsCarLevelUpAvailable(int carId) const;
  std::vector<std::shared_ptr<Protocol::CarProxy>> GetCarsWithAvailableUpgrades() const;
  bool IsMissionAvailable(int missionId) const;
  /// Hard price of the car's next decal slot; 0 when every slot is bought (or the car is not owned).
  int GetCostForNextSlot(int carDictId) const;
  /// Price of the car's next layer pack in that currency; past the list, its last price; 0 without prices.
  int GetCostForNextPackSafe(int carId, bool buyForHard) const;
  /// -1 when no level is chosen.
  int GetSavedSelectedLevelForCar(int carId) const;
  /// Leaves the list unchanged (membership-only cars stay listed).
  void RemoveSubscriptionCarsIfNeed(std::vector<const VehicleMeta*>&) const {}

  // ---- changes from the server ----
  void AddCar(const std::shared_ptr<Protocol::CarProxy>& car);
  void AddCars(const Protocol::ProxyList<Protocol::CarProxy>& cars);
  void RemoveCar(const std::shared_ptr<Protocol::CarProxy>& car);
  /// The buy-car answer, also mission and season rewards.
  void ProcessNewCarFromServer(const std::shared_ptr<Protocol::BuyCarResultProxy>& result);
  /// A bare car record granted with a purchase reward.
  void ProcessNewCarFromServer(const std::shared_ptr<Protocol::CarProxy>& car);
  void ProcessNewCarsFromServer(const Protocol::ProxyList<Protocol::BuyCarResultProxy>& results);
  void ProcessNewCarsFromServer(const Protocol::ProxyList<Protocol::CarProxy>& cars);
  /// Copies the look and suspension values of the server's record into the owned one. No event.
  void UpdateCarCustomization(const Protocol::CarProxy& car);
  void CheckAndUpdateLastCompletedCarMission(int carId, int missionId);
  void SetSelectedLevelForCar(int carId, int level);

  // ---- purchases ----
  void TryBuyCar(int carId, bool buyForHard);
  void TryUpgradeCar(int carId);
  void TryBuySlotForCar(int carId);
  void TryBuyDecalsLayersForCar(int carId, bool buyForHard);

  // ---- decal data ----
  void LoadDecalsDataForPlayerCar(int carId, DecalsCallback callback);
  void LoadDecalsDataForCar(std::int64_t userId, int carId, DecalsCallback callback);
  /// Sends the player's decals for the car; `callback` gets the answer (not a time-out).
  void SaveDecalsDataForPlayerCar(int carId, DecalsData& decals, DecalSaveCallback callback);
  const std::vector<DecalDataCallbackHolder>& decalsDataCallbacks() const { return decalsDataCallbacks_; }

  const CarSelectedLevelsHolder& carSelectedLevelsHolder() const { return carSelectedLevelsHolder_; }

  eng::Event<std::shared_ptr<Protocol::CarProxy>> onCarAdded;
  eng::Event<std::shared_ptr<Protocol::CarProxy>> onCarRemoved;
  eng::Event<std::shared_ptr<Protocol::CarProxy>> onCarLevelUp;
  eng::Event<std::shared_ptr<Protocol::CarProxy>> onCarDataUpdated;

 private:
  const CarLevelUpType* LevelUpTypeOf(int carId) const;
  void SendBuyCarRequest(int carId, bool buyForHard);
  void AddCallback(std::int64_t userId, int carId, DecalsCallback callback);
  void RiseAndRemoveCallbacks(std::int64_t userId, int carId, const std::shared_ptr<DecalsData>& decals);
  void LoadCarSelectedLevelsHolder();
  void Unsubscribe();

  void BuyCarRequest_onGetResponce(std::shared_ptr<Protocol::BuyCarResultProxy> result);
  void GetDecalDataRequest_onGetResponce(std::shared_ptr<Protocol::FullDecalDataProxy> answer);
  void OnSubscriptionStatusChanged(bool wasActive, bool isActive);
  void OnUpgradeCarResponce(std::shared_ptr<Protocol::UpgradeCarResultProxy> answer);
  void OnUpgradeCarResponceFail();
  void OnBuySlotForCarResponce(std::shared_ptr<Protocol::UpgradeCarResultProxy> answer);
  void OnBuySlotForCarResponceFail();
  void OnBuyDecalLayersPackResponce(std::shared_ptr<Protocol::UpgradeCarResultProxy> answer);
  void OnBuyDecalLayersPackFail();
  void OnSetDecalDataRequestResponce(const std::shared_ptr<Protocol::DecalUpdateResultProxy>& answer);
  void OnGetDecalsDataRequestFail();

  CarsControllerServices services_;
  DB* db_ = nullptr;
  CardsController* cardsController_ = nullptr;
  Protocol::ProxyList<Protocol::CarProxy> cars_;
  CarSelectedLevelsHolder carSelectedLevelsHolder_;
  std::vector<DecalDataCallbackHolder> decalsDataCallbacks_;
  std::uint64_t nextSaveKey_ = 1;
};

}  // namespace game
