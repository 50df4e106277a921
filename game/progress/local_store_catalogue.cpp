#include "game/progress/local_store_catalogue.h"

#include <memory>

#include "engine/platform/desktop_store.h"
#include "engine/platform/platform.h"

namespace game {

eng::LocalStoreSettings LocalStoreCatalogue() {
  eng::LocalStoreSettings s;
  // Each price is given twice, as the quoted text and as a number with its currency code, so the
  // two change together: "$4.99" goes with 4.99 and "USD".
  s.catalogue = {
      {"korvessa.gems.small", "80 gems", "A handful of gems", "$0.99", 0.99, "USD"},
      {"korvessa.gems.medium", "500 gems", "A pouch of gems", "$4.99", 4.99, "USD"},
      {"korvessa.gems.large", "1200 gems", "A chest of gems", "$9.99", 9.99, "USD"},
      {"korvessa.gems.huge", "6500 gems", "A vault of gems", "$49.99", 49.99, "USD"},
      {"korvessa.offer.starter", "Starter pack", "Coins, gems and a chest", "$1.99", 1.99, "USD"},
      {"korvessa.offer.saltire", "Saltire RX offer", "The Saltire RX", "$3.99", 3.99, "USD"},
      {"korvessa.club.weekly", "Club membership", "One week of membership", "$2.49", 2.49, "USD"},
      {"korvessa.pass.vip", "Premium pass", "The season's premium pass", "$6.99", 6.99, "USD"},
  };
  return s;
}

void InstallLocalStore(std::string receiptKey) {
  eng::DesktopStoreSettings settings;
  settings.store = LocalStoreCatalogue();
  settings.store.receiptKey = std::move(receiptKey);
  eng::Platform::SetStore(std::make_shared<eng::DesktopStore>(std::move(settings)));
}

}  // namespace game
