/*
 * Keeps the list of owned customisation items in step with the server and passes trial looks to a
 * built car. A purchase or save goes out through the bound protocol, and only its answer changes
 * the wallet, the owned list or the car record, so a refused request leaves local state as it was.
 * Save answers arrive through permanent handlers that Subscribe moves between protocols, while
 * purchase answers arrive through one-shot closures guarded by alive_. SetServices must have
 * supplied the protocol and controllers before a purchase or save. Previews need none of them,
 * only a living vehicle reported by the factory event.
 */
#include "game/progress/customization_manager.h"

#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/extensions.h"
#include "game/physics/vehicle_factory.h"
#include "game/progress/car_look_preview.h"
#include "game/progress/cars_controller.h"
#include "game/progress/progress_neighbours.h"
#include "game/progress/user_data_controller.h"

namespace game {

namespace {
// Accepts null so that an answer can be logged before it is checked.
std::string Dump(const Protocol::BaseProxy* proxy) { return proxy ? proxy->ToString() : std::string("null"); }
}  // namespace

// The factory event is static and outlives any one manager, so the handler added here has to be
// taken off again in the destructor. Removing it first keeps a single registration.
CustomizationManager::CustomizationManager() {
  VehicleFactory::onVehicleCreated.Remove(this, &CustomizationManager::OnVehicleCreated);
  VehicleFactory::onVehicleCreated.Add(this, &CustomizationManager::OnVehicleCreated);
}

CustomizationManager::~CustomizationManager() {
  *alive_ = false;
  VehicleFactory::onVehicleCreated.Remove(this, &CustomizationManager::OnVehicleCreated);
  // Does nothing when the protocol went first, because its onDestroying handler has already
  // cleared services_.
  Subscribe(false);
}

// The old handlers must come off before services_ is overwritten, since Subscribe finds the
// protocol through services_. In the other order they would stay on the old protocol and its
// answers would still reach this manager.
void CustomizationManager::SetServices(const CustomizationManagerServices& services) {
  Subscribe(false);
  services_ = services;
  Subscribe(true);
}

// Removes this manager's handlers from the current protocol and, when asked, adds them again, so
// repeated calls leave one of each. Without a protocol there is nothing to do.
void CustomizationManager::Subscribe(bool subscribe) {
  Protocol* p = services_.protocol;
  if (!p) return;
  // A protocol going first takes everything bound with it.
  const eng::HandlerKey gone = eng::HandlerKey::Of(reinterpret_cast<std::uintptr_t>(this), p);
  p->onDestroying.Remove(gone);
  // When the protocol is destroyed, its handlers are dropped while it can still be reached, then
  // all services are cleared together. From then on Ready fails and late closures find a null
  // protocol. The closure holds a bare this, which is why the destructor has to remove it.
  if (subscribe) p->onDestroying.Add(gone, [this] {
    Subscribe(false);
    services_ = {};
  });
  p->changeCustomizationRequest().onGetResponce().Remove(this, &CustomizationManager::OnChangeCustomizationResponce);
  p->changeSuspensionRequest().onGetResponce().Remove(this,
                                                      &CustomizationManager::ChangeSuspensionRequest_onGetResponce);
  if (!subscribe) return;
  p->changeCustomizationRequest().onGetResponce().Add(this, &CustomizationManager::OnChangeCustomizationResponce);
  p->changeSuspensionRequest().onGetResponce().Add(this, &CustomizationManager::ChangeSuspensionRequest_onGetResponce);
}

// An explicitly bound dictionary wins over the injector's. Callers treat the result as possibly
// null.
const DB* CustomizationManager::db() const {
  return services_.db ? services_.db : DI::DependencyInjector::Resolve<DB>();
}

// Requires all four services at once, even if the operation uses fewer, so a partly bound manager
// sends nothing. The dictionary is not part of the test because db() has its own fallback.
bool CustomizationManager::Ready(const char* operation) const {
  if (services_.protocol && services_.user && services_.cars && services_.screens) return true;
  eng::Log::Error(std::string(operation) + ": the customisation manager is not connected to the account yet");
  return false;
}

// ---- ownership ----

bool CustomizationManager::HasCustomizationItem(int carId, int itemId) const {
  const DB* dictionary = db();
  const VehicleMeta* vehicle = dictionary ? dictionary->GetVehicleById(carId) : nullptr;
  // Membership is tested before the list, so these items need no record in it. Before a user
  // controller is bound this branch is skipped and the list decides.
  if (vehicle && vehicle->subscriptionOnly() && services_.user && services_.user->isSubscriptionActive()) return true;
  for (const auto& item : customizationItems)
    if (item && item->carId == carId && item->dictId == itemId) return true;
  return false;
}

// The shared record itself is stored, not a copy, so later changes to it show in the list.
void CustomizationManager::AddCustomizationItem(const std::shared_ptr<Protocol::CustomizationProxy>& item) {
  if (!item || item->carId <= 0 || item->dictId <= 0 || HasCustomizationItem(item->carId, item->dictId)) return;
  customizationItems.push_back(item);
}

void CustomizationManager::AddCustomizationItems(const Protocol::ProxyList<Protocol::CustomizationProxy>& items) {
  for (const auto& item : items) AddCustomizationItem(item);
}

void CustomizationManager::AddCustomizationItems(const Protocol::CarProxy& car) {
  // The proxy constructor takes the item id first and the car id second. Repeated ids collapse:
  // with front and rear wheel colour both 7, the first adds the pair (car, 7) and the second is
  // dropped as already owned. Parts with an id of 0 are skipped.
  for (int id : {car.bodyColorDictId, car.frontRimDictId, car.frontWheelColorId, car.rearRimDictId,
                 car.rearWheelColorId, car.smokeDictId})
    AddCustomizationItem(std::make_shared<Protocol::CustomizationProxy>(id, car.dictId));
}

// ---- purchases ----

void CustomizationManager::BuyItem(int carId, int itemId, bool payHardMoney) {
  const DB* dictionary = db();
  const CustomizationItem* item = dictionary ? dictionary->GetCustomizationItemById(itemId) : nullptr;
  if (!item) {
    eng::Log::Error("Cant find customization item with ID = " + std::to_string(itemId));
    return;
  }
  if (!Ready("BuyItem")) return;
  // Exactly one currency is charged and the other is passed as 0. For an item priced 500 soft and
  // 20 hard, payHardMoney gives (0, 20), otherwise (500, 0).
  const int soft = payHardMoney ? 0 : item->costSoftCurrency;
  const int hard = payHardMoney ? item->costHardCurrency : 0;
  std::weak_ptr<bool> alive = alive_;
  services_.screens->TryToSpendMoneyV2(soft, hard, [this, alive, carId, itemId, payHardMoney] {
    // The money check may call back later, so the manager may be gone or unbound by then. The
    // alive test must come first, because reading services_ through a destroyed this would be
    // invalid.
    if (alive.expired() || !services_.protocol) return;
    auto payload = std::make_shared<Protocol::BuyCustomizationProxy>(
        payHardMoney, std::make_shared<Protocol::CustomizationProxy>(itemId, carId));
    services_.protocol->buyCustomizationRequest().Request(
        std::move(payload),
        {eng::HandlerKey::Member(this, &CustomizationManager::OnBuyCustomizationResult),
         [this, alive](std::shared_ptr<Protocol::BuyCustomizationResultProxy> result) {
           if (!alive.expired()) OnBuyCustomizationResult(std::move(result));
         }});
  }, nullptr);
}

void CustomizationManager::OnBuyCustomizationResult(std::shared_ptr<Protocol::BuyCustomizationResultProxy> result) {
  if (!result || !result->success) {
    eng::Log::Error("OnBuyCustomizationResult fail!");
    return;
  }
  eng::Log::Info("OnBuyCustomizationResult success!");
  if (services_.user) services_.user->SetMoneyState(result->moneyState);
  // The single item is wrapped in a list to share the path used by array purchases. A null item is
  // skipped there.
  ApplyCustomizationsOnBuy({result->customization});
}

void CustomizationManager::BuyItems(int carId, const std::vector<int>& itemIds, ArraySuccessCallback successCallback,
                                    FailCallback failCallback) {
  // A manager that is not bound still reports failure, so the caller is not left waiting for a
  // callback.
  if (!Ready("BuyItems")) {
    Extensions::SafeCall(failCallback);
    return;
  }
  const DB* dictionary = db();
  Protocol::ProxyList<Protocol::BuyCustomizationProxy> toBuy;
  for (int id : itemIds) {
    const CustomizationItem* item = dictionary ? dictionary->GetCustomizationItemById(id) : nullptr;
    // The currency is chosen per item, so one request can mix both. An id the dictionary lacks is
    // still sent, marked as not hard currency, and the server decides.
    toBuy.push_back(std::make_shared<Protocol::BuyCustomizationProxy>(
        item && item->isHardCurrencyCost(), std::make_shared<Protocol::CustomizationProxy>(id, carId)));
  }
  // Each purchase has its own one-shot pair, so two calls never stand for each other.
  const std::uint64_t key = nextBuyKey_++;
  std::weak_ptr<bool> alive = alive_;
  services_.protocol->buyCustomizationArrayRequest().Request(
      std::make_shared<Protocol::BuyCustomizationArrayProxy>(std::move(toBuy)),
      {eng::HandlerKey::Of(key, this),
       [this, alive, successCallback, failCallback](std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy> result) {
         if (alive.expired()) return;
         // The answer is applied before the caller is told, so successCallback already sees the
         // new wallet and owned items. The same call logs a refusal before failCallback runs.
         OnBuyCustomizationArrayResponce(result);
         if (result && result->success) Extensions::SafeCall(successCallback, result);
         else Extensions::SafeCall(failCallback);
       }},
      {eng::HandlerKey::Of(key, this), [alive, failCallback] {
         if (alive.expired()) return;
         eng::Log::Error("BuyItems fail!");
         Extensions::SafeCall(failCallback);
       }});
}

void CustomizationManager::OnBuyCustomizationArrayResponce(
    const std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy>& result) {
  const bool success = result && result->success;
  eng::Log::Info(ExtensionsCommon::TryFormat("OnBuyCustomizationArrayResponce success={0}", success ? "True" : "False"));
  if (!success) {
    eng::Log::Error(ExtensionsCommon::TryFormat("OnBuyCustomizationArrayResponce success={0} !!!", "False"));
    return;
  }
  if (services_.user) services_.user->SetMoneyState(result->moneyState);
  ApplyCustomizationsOnBuy(result->customization);
}

void CustomizationManager::ApplyCustomizationsOnBuy(const Protocol::ProxyList<Protocol::CustomizationProxy>& items) {
  // Ownership is checked against the list as it grows, so a pair that appears twice in one answer
  // is added and announced once. The record is appended before the event is raised, so listeners
  // that ask HasCustomizationItem get true.
  for (const auto& item : items) {
    if (!item) continue;
    if (HasCustomizationItem(item->carId, item->dictId)) {
      eng::Log::Info("Already has customization item = " + Dump(item.get()));
      continue;
    }
    customizationItems.push_back(item);
    Extensions::SafeCall(onBuyCustomizationItem, item);
  }
}

// ---- saves ----

void CustomizationManager::SaveCustomizationOnServer(int carId, int bodyColorId, int frontRimId, int rearRimId,
                                                     int frontWheelColorId, int rearWheelColorId) {
  constexpr int kKeep = -1;
  // A call that changes nothing ends here, before the services are checked, and costs no request.
  if (bodyColorId == kKeep && frontRimId == kKeep && rearRimId == kKeep && frontWheelColorId == kKeep &&
      rearWheelColorId == kKeep) {
    eng::Log::Info("SaveCustomizationOnServer nothing to save");
    return;
  }
  if (!Ready("SaveCustomizationOnServer")) return;
  const auto car = services_.cars->GetCarData(carId);
  if (!car) {
    eng::Log::Error(ExtensionsCommon::TryFormat("SaveCustomizationOnServer: car {0} is not owned; nothing sent", carId));
    return;
  }
  // The request carries a full set of parts, so each -1 is filled from the owned car. With body
  // colour 12 and the rest -1 on a car whose front rim is 5, the request carries 12 and 5 plus the
  // car's other current values.
  auto keep = [](int& value, int current) {
    if (value == kKeep) value = current;
  };
  keep(bodyColorId, car->bodyColorDictId);
  keep(frontRimId, car->frontRimDictId);
  keep(rearRimId, car->rearRimDictId);
  keep(frontWheelColorId, car->frontWheelColorId);
  keep(rearWheelColorId, car->rearWheelColorId);
  constexpr int kSmoke = -1;  // the screens offer no smoke choice
  eng::Log::Info(ExtensionsCommon::TryFormat(
      "SaveCustomizationOnServer, carId={0}, frontRimId={1}, rearRimId={2}, bodyColorId={3}, smokeId={4}, "
      "frontWheelColorId={5}, rearWheelColorId={6}",
      carId, frontRimId, rearRimId, bodyColorId, kSmoke, frontWheelColorId, rearWheelColorId));
  // The payload takes the rims before the body colour, unlike this method's own parameters. All
  // are ints, so a swapped pair would compile unnoticed.
  services_.protocol->changeCustomizationRequest().Request(std::make_shared<Protocol::ChangeCustomizationProxy>(
      carId, frontRimId, rearRimId, bodyColorId, frontWheelColorId, rearWheelColorId, kSmoke));
}

void CustomizationManager::SaveSuspensionOnServer(int carId, int frontSuspensionRange, int rearSuspensionRange,
                                                  int frontAxleCamber, int rearAxleCamber) {
  eng::Log::Info("SaveSuspensionOnServer carId=" + std::to_string(carId));
  if (!Ready("SaveSuspensionOnServer")) return;
  services_.protocol->changeSuspensionRequest().Request(std::make_shared<Protocol::ChangeSuspensionProxy>(
      carId, frontSuspensionRange, rearSuspensionRange, frontAxleCamber, rearAxleCamber));
}

// The server's returned car record is what gets stored, not the values that were sent.
void CustomizationManager::OnChangeCustomizationResponce(std::shared_ptr<Protocol::CarProxy> car) {
  eng::Log::Info("OnChangeCustomizationResponce " + Dump(car.get()));
  if (car && services_.cars) services_.cars->UpdateCarCustomization(*car);
}

void CustomizationManager::ChangeSuspensionRequest_onGetResponce(std::shared_ptr<Protocol::CarProxy> car) {
  if (car && services_.cars) services_.cars->UpdateCarCustomization(*car);
}

// ---- previews ----

void CustomizationManager::OnVehicleCreated(BaseVehicle* vehicle) {
  lastVehicle_ = vehicle;
  // A new car takes the previews at once, even while the old one is still being destroyed.
  controllerObject_ = nullptr;
  controller_ = nullptr;
}

// The downcast holds because only OnVehicleCreated assigns lastVehicle_. The reference yields null
// once the vehicle is destroyed.
BaseVehicle* CustomizationManager::lastVehicleInst() const { return static_cast<BaseVehicle*>(lastVehicle_.get()); }

ICarLookPreview* CustomizationManager::customizationController() {
  // controller_ is a plain interface pointer that cannot tell when its component dies, so it is
  // used only while controllerObject_, a reference to the same component, is alive. Both must be
  // set and cleared together.
  if (controller_ && controllerObject_.get()) return controller_;
  controller_ = nullptr;
  controllerObject_ = nullptr;
  BaseVehicle* vehicle = lastVehicleInst();
  if (!vehicle || !vehicle->gameObject()) return nullptr;
  // The look interface is not an engine component type, so every component is tried with a dynamic
  // cast and the first match is remembered. When none matches, the search runs again on the next
  // call.
  for (eng::Component* component : vehicle->gameObject()->GetComponents<eng::Component>())
    if (auto* preview = dynamic_cast<ICarLookPreview*>(component)) {
      controller_ = preview;
      controllerObject_ = component;
      break;
    }
  return controller_;
}

// Defines one preview method that forwards to the method of the same name on the look component.
// NAME must therefore exist in ICarLookPreview, and it also becomes the text of the error logged
// when there is no car.
#define KV_FORWARD_PREVIEW(NAME)                                            \
  void CustomizationManager::NAME(int itemId) {                             \
    if (ICarLookPreview* controller = customizationController())            \
      controller->NAME(itemId);                                             \
    else                                                                    \
      eng::Log::Error(std::string(#NAME) + ": no customised car to preview on"); \
  }
KV_FORWARD_PREVIEW(ApplyFrontWheelCustomizationItem)
KV_FORWARD_PREVIEW(ApplyRearWheelCustomizationItem)
KV_FORWARD_PREVIEW(ApplyBodyColorCustomizationItem)
KV_FORWARD_PREVIEW(ApplyFrontWheelColorCustomizationItem)
KV_FORWARD_PREVIEW(ApplyRearWheelColorCustomizationItem)
KV_FORWARD_PREVIEW(ApplySmokeColorCustomizationItem)
#undef KV_FORWARD_PREVIEW

}  // namespace game
