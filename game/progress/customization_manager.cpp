#include "game/progress/customization_manager.h"

namespace game {

bool CustomizationManager::IsOwned(int itemDictId, int carId) const {
  for (const auto& item : customizationItems)
    if (item && item->dictId == itemDictId && item->carId == carId) return true;
  return false;
}

void CustomizationManager::AddCustomizationItems(const Protocol::ProxyList<Protocol::CustomizationProxy>& items) {
  for (const auto& item : items) {
    if (!item || item->dictId <= 0 || IsOwned(item->dictId, item->carId)) continue;
    customizationItems.push_back(std::make_shared<Protocol::CustomizationProxy>(item->dictId, item->carId));
  }
}

void CustomizationManager::AddCustomizationItems(const Protocol::CarProxy& car) {
  Protocol::ProxyList<Protocol::CustomizationProxy> items;
  for (int id : {car.bodyColorDictId, car.frontRimDictId, car.rearRimDictId, car.frontWheelColorId,
                 car.rearWheelColorId, car.smokeDictId})
    items.push_back(std::make_shared<Protocol::CustomizationProxy>(id, car.dictId));
  AddCustomizationItems(items);
}

}  // namespace game
