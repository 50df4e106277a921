#pragma once
// `CustomizationManager`, the part the account controllers use: the player's owned customisation
// items as the server reports them, and adding items granted with a car or a reward. An item is one
// (item id, car id) pair; ids of 0 or less name no item (negative look ids of a car record mean the
// vehicle's default look) and are never added. Main thread only.
#include <vector>

#include "game/online/protocol/protocol.h"

namespace game {

class CustomizationManager {
 public:
  /// The owned items; the game director sets it from the user state at login.
  Protocol::ProxyList<Protocol::CustomizationProxy> customizationItems;

  /// Adds the items not yet owned, skipping ids of 0 or less, in order.
  void AddCustomizationItems(const Protocol::ProxyList<Protocol::CustomizationProxy>& items);
  /// Adds the car's body colour, front and rear rims, front and rear wheel colours and smoke as owned
  /// items of that car, by the same rule.
  void AddCustomizationItems(const Protocol::CarProxy& car);

  bool IsOwned(int itemDictId, int carId) const;
};

}  // namespace game
