/*
 * Resolves a product's title by using name as the localisation key.
 */
#include "game/content/iap_product_meta.h"

#include "game/core/localization_manager.h"

namespace game {

std::string IAPProductMeta::GetLocaleName() const { return LocalizationManager::GetLocale(name); }

}  // namespace game
