/*
 * Composes a column's car-list text and fetches a legal document's text, with a mutable flag
 * holding back a second request until a callback clears it.
 */
#include "game/content/subscription_info_panel_data.h"

#include "engine/core/log.h"
#include "engine/data/text_case.h"
#include "game/content/db.h"
#include "game/core/localization_manager.h"
#include "game/core/utils_common.h"

namespace game {

std::optional<std::string> MiddleText::GetComposedBodyText(const DB& db) const {
  if (vehicleIds.empty()) return std::nullopt;
  std::string text;
  if (!bodyTextKey.empty()) text = LocalizationManager::GetLocale(bodyTextKey) + "\n";
  bool first = true;
  for (int id : vehicleIds) {
    const VehicleMeta* car = db.GetVehicleById(id);
    if (!car) continue;
    // The flag drops only after a known car, so an unknown first id leaves no blank line.
    if (!first) text += "\n";
    text += car->GetLocalizedName();
    first = false;
  }
  return eng::ToUpperInvariant(text);
}

void AgreementInfo::LoadAndCacheFullText() const {
  if (cachedFullText_ || fullTextIsLoading_) return;
  // Set before the request, so a callback that runs at once can still clear it.
  fullTextIsLoading_ = true;
  const std::string url = inAppTextUrl;
  UtilsCommon::LoadTextFromWeb(
      url,
      [this, url](std::string text) {
        // The callbacks write through this, so the object must stay in place until one has run.
        cachedFullText_ = std::move(text);
        fullTextIsLoading_ = false;
        eng::Log::Info("loaded " + url);
      },
      [this, url] {
        fullTextIsLoading_ = false;
        eng::Log::Info("failed to load " + url);
      },
      true);
}

}  // namespace game
