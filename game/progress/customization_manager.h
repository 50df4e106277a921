#pragma once
// `CustomizationManager`: the player's owned customisation items and the only client code that
// talks to the game server about customisation.
//
//   * Ownership is per (car id, item id) pair. The owned list is the user state's list itself (the
//     game director assigns `customizationItems` at every login and reconnect); purchases and grants
//     append to it in place. A pair with an id of 0 or less is never added. While the membership is
//     active, every item of a membership-only car counts as owned; a car the dictionary lacks is
//     judged by the list alone.
//   * Purchases: `BuyItem` checks the wallet through the screens' money check (one currency: the hard
//     price with payHardMoney, else the soft price) and sends "buy_customization_request" only when
//     it suffices; `BuyItems` sends "buy_cusarr_request" without a money check, each item in hard
//     currency when it has a hard price. Only the server's answers change the wallet and the owned
//     list; `onBuyCustomizationItem` is raised for each item an answer makes newly owned.
//   * Saves: `SaveCustomizationOnServer` (a -1 argument keeps the owned car's value; smoke always -1)
//     sends "change_customization_request"; `SaveSuspensionOnServer` sends "change_suspension_request"
//     (thousandths, unchanged). Their answers update the owned car record
//     (CarsController::UpdateCarCustomization).
//   * Previews go to the customisation component of the vehicle built last anywhere in the game
//     (VehicleFactory::onVehicleCreated); nothing is sent.
//
// One instance for the run, found through the dependency injector. The game director binds it to
// its protocol and controllers (`SetServices`) whenever it makes them; until then the purchases and
// saves log an error and send nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/online/protocol/protocol.h"

namespace game {

class BaseVehicle;
class CarsController;
class DB;
class ICarLookPreview;
class IProgressScreens;
class UserDataController;

struct CustomizationManagerServices {
  Protocol* protocol = nullptr;
  UserDataController* user = nullptr;
  CarsController* cars = nullptr;
  IProgressScreens* screens = nullptr;
  /// None: the injector's DB.
  const DB* db = nullptr;
};

class CustomizationManager {
 public:
  using ArraySuccessCallback = std::function<void(std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy>)>;
  using FailCallback = std::function<void()>;

  CustomizationManager();
  ~CustomizationManager();
  CustomizationManager(const CustomizationManager&) = delete;
  CustomizationManager& operator=(const CustomizationManager&) = delete;

  /// Binds the protocol and controllers (the answer handlers of the two change commands are moved to
  /// the new protocol); an empty record lets go of the old ones.
  void SetServices(const CustomizationManagerServices& services);
  const CustomizationManagerServices& services() const { return services_; }

  // ---- ownership ----
  /// The owned items; the game director sets it from the user state at login.
  Protocol::ProxyList<Protocol::CustomizationProxy> customizationItems;

  void SetCustomizationItems(Protocol::ProxyList<Protocol::CustomizationProxy> items) {
    customizationItems = std::move(items);
  }
  /// Appends that record unless an id is 0 or less or the pair is owned already. No event.
  void AddCustomizationItem(const std::shared_ptr<Protocol::CustomizationProxy>& item);
  /// AddCustomizationItem for each, in order.
  void AddCustomizationItems(const Protocol::ProxyList<Protocol::CustomizationProxy>& items);
  /// The car's body colour, front rim, front wheel colour, rear rim, rear wheel colour and smoke as
  /// items of that car, by the same rule.
  void AddCustomizationItems(const Protocol::CarProxy& car);
  bool HasCustomizationItem(int carId, int itemId) const;
  /// HasCustomizationItem with the item first.
  bool IsOwned(int itemDictId, int carId) const { return HasCustomizationItem(carId, itemDictId); }

  /// Raised once for every item that a purchase answer makes newly owned.
  eng::Event<std::shared_ptr<Protocol::CustomizationProxy>> onBuyCustomizationItem;

  // ---- purchases and saves ----
  void BuyItem(int carId, int itemId, bool payHardMoney);
  /// `successCallback` gets an answer with success; `failCallback` a refused answer, a time-out or a
  /// request refused because one is still waiting. Either may be empty.
  void BuyItems(int carId, const std::vector<int>& itemIds, ArraySuccessCallback successCallback,
                FailCallback failCallback);
  /// -1 keeps the owned car's value. A car that is not owned: logged, nothing sent.
  void SaveCustomizationOnServer(int carId, int bodyColorId, int frontRimId, int rearRimId, int frontWheelColorId,
                                 int rearWheelColorId);
  /// Values in thousandths (metres of travel, degrees of camber), sent as given.
  void SaveSuspensionOnServer(int carId, int frontSuspensionRange, int rearSuspensionRange, int frontAxleCamber,
                              int rearAxleCamber);

  // ---- previews on the last built car ----
  void ApplyFrontWheelCustomizationItem(int itemId);
  void ApplyRearWheelCustomizationItem(int itemId);
  void ApplyBodyColorCustomizationItem(int itemId);
  void ApplyFrontWheelColorCustomizationItem(int itemId);
  void ApplyRearWheelColorCustomizationItem(int itemId);
  void ApplySmokeColorCustomizationItem(int itemId);

  /// The vehicle built last; none before the first or once it is gone.
  BaseVehicle* lastVehicleInst() const;
  /// The look component of lastVehicleInst, looked up again when the remembered one is gone or the
  /// last vehicle changed; none without one.
  ICarLookPreview* customizationController();

 private:
  void OnVehicleCreated(BaseVehicle* vehicle);
  void OnBuyCustomizationResult(std::shared_ptr<Protocol::BuyCustomizationResultProxy> result);
  void OnBuyCustomizationArrayResponce(const std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy>& result);
  void ApplyCustomizationsOnBuy(const Protocol::ProxyList<Protocol::CustomizationProxy>& items);
  void OnChangeCustomizationResponce(std::shared_ptr<Protocol::CarProxy> car);
  void ChangeSuspensionRequest_onGetResponce(std::shared_ptr<Protocol::CarProxy> car);
  void Subscribe(bool subscribe);
  const DB* db() const;
  bool Ready(const char* operation) const;

  CustomizationManagerServices services_;
  eng::Ref<eng::Object> lastVehicle_;
  eng::Ref<eng::Object> controllerObject_;
  ICarLookPreview* controller_ = nullptr;
  /// Outstanding one-shot closures check it, so an answer after destruction reaches nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::uint64_t nextBuyKey_ = 1;
};

}  // namespace game
