#pragma once
// A car of the game dictionary (member "vehicles"), with its default appearance.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/data/json_types.h"
#include "game/content/car_level_up.h"
#include "game/content/dictionary_enums.h"

namespace game {

/// A car's appearance as customisation item ids (CustomizationItem::id).
struct VehicleCustomizationData {
  int frontWheelRimId = 0;
  int rearWheelRimId = 0;
  int bodyColorId = 0;
  int smokeColorId = 0;
  int frontWheelColorId = 0;
  int rearWheelColorId = 0;

  /// "VehicleCustomizationData" followed by "frontWheelRimId=.., rearWheelRimId=.., ...".
  std::string ToString() const;

  template <class V>
  static void Fields(V& v) {
    v("frontWheelRimId", &VehicleCustomizationData::frontWheelRimId);
    v("rearWheelRimId", &VehicleCustomizationData::rearWheelRimId);
    v("bodyColorId", &VehicleCustomizationData::bodyColorId);
    v("smokeColorId", &VehicleCustomizationData::smokeColorId);
    v("frontWheelColorId", &VehicleCustomizationData::frontWheelColorId);
    v("rearWheelColorId", &VehicleCustomizationData::rearWheelColorId);
  }
};

struct VehicleMeta {
  /// The one car whose decals are switched off, whatever the dictionary says.
  static constexpr int kCarIdWithoutDecals = 34;

  int id = 0;                ///< car dictionary id
  std::string name;          ///< display name, shown unchanged
  bool enabled = false;      ///< only enabled cars are listed
  std::string prefabName;    ///< kept as read
  int costSoft = 0;          ///< price in soft currency
  int costCup = 0;           ///< price in cups
  int costHard = 0;          ///< price in hard currency
  SubscriptionType subscriptionType = SubscriptionType::None;
  int minLeagueId = 0;       ///< league from which the car is offered
  RarityType rarity = RarityType::COMMON;
  int carLevelUpTypeId = 0;          ///< CarLevelUpType pricing the upgrades
  int carSettingsLevelUpTypeId = 0;  ///< CarSettingsLevelUpType giving the per-level bonuses
  std::string cardIconPath;          ///< resource path of the card image
  int guiSort = 0;                   ///< sort key of car lists
  bool unlockedByDefault = false;    ///< kept as read
  float driftPointsCoef = 1.0f;      ///< multiplier of the drift points the car scores
  float maxCheatDAModificator = 0.0f;           ///< change to the drift assist's maximum drift angle
  float maxCheatSpeedForwardModificator = 0.0f;  ///< change to the drift assist's forward-speed limit
  std::string vehicleSettingsName;     ///< vehicle tuning record ("Settings/Vehicle/<name>")
  std::string soundPrefabName;         ///< resource path of the engine-sound template
  std::string skidAndSmokePrefabName;  ///< resource path of the skid-and-smoke template
  float customizationMinSuspensionRange = 0.1f;  ///< lower end of the ride-height slider
  float customizationMaxSuspensionRange = 0.3f;  ///< upper end of the ride-height slider
  float customizationMinWheelCamber = 0.0f;      ///< lower end of the camber slider, degrees
  float customizationMaxWheelCamber = 15.0f;     ///< upper end of the camber slider, degrees
  /// Customisation sections this car lacks.
  eng::AppendList<CustomizationGUISection> disabledCustomizationSections;
  /// The car's default appearance; none when the dictionary gives none.
  std::optional<VehicleCustomizationData> customizationData;

  /// `subscriptionType` is not None.
  bool subscriptionOnly() const { return subscriptionType != SubscriptionType::None; }
  /// False only for the car with id 34.
  bool isDecalsEnabled() const { return id != kCarIdWithoutDecals; }
  /// The name, unchanged.
  const std::string& GetLocalizedName() const { return name; }
  /// The summed bonuses of the car's settings level-up type up to `level`; none (with the error
  /// "cant find carLevelUpSettings with id = <id>") when the dictionary lacks that type.
  std::optional<CarAddSettingsForLevel> GetSummBonusParametersForLevel(int level) const;

  template <class V>
  static void Fields(V& v) {
    v("id", &VehicleMeta::id);
    v("name", &VehicleMeta::name);
    v("enabled", &VehicleMeta::enabled);
    v("prefabName", &VehicleMeta::prefabName);
    v("costSoft", &VehicleMeta::costSoft);
    v("costCup", &VehicleMeta::costCup);
    v("costHard", &VehicleMeta::costHard);
    v("subscriptionType", &VehicleMeta::subscriptionType);
    v("minLeagueId", &VehicleMeta::minLeagueId);
    v("rarity", &VehicleMeta::rarity);
    v("carLevelUpTypeId", &VehicleMeta::carLevelUpTypeId);
    v("carSettingsLevelUpTypeId", &VehicleMeta::carSettingsLevelUpTypeId);
    v("cardIconPath", &VehicleMeta::cardIconPath);
    v("guiSort", &VehicleMeta::guiSort);
    v("unlockedByDefault", &VehicleMeta::unlockedByDefault);
    v("driftPointsCoef", &VehicleMeta::driftPointsCoef);
    v("maxCheatDAModificator", &VehicleMeta::maxCheatDAModificator);
    v("maxCheatSpeedForwardModificator", &VehicleMeta::maxCheatSpeedForwardModificator);
    v("vehicleSettingsName", &VehicleMeta::vehicleSettingsName);
    v("soundPrefabName", &VehicleMeta::soundPrefabName);
    v("skidAndSmokePrefabName", &VehicleMeta::skidAndSmokePrefabName);
    v("customizationMinSuspensionRange", &VehicleMeta::customizationMinSuspensionRange);
    v("customizationMaxSuspensionRange", &VehicleMeta::customizationMaxSuspensionRange);
    v("customizationMinWheelCamber", &VehicleMeta::customizationMinWheelCamber);
    v("customizationMaxWheelCamber", &VehicleMeta::customizationMaxWheelCamber);
    v("disabledCustomizationSections", &VehicleMeta::disabledCustomizationSections);
    v("customizationData", &VehicleMeta::customizationData);
  }
};

/// Orders car lists by `guiSort` ascending; a missing record sorts before a present one.
struct VehicleMetaGUISortComparer {
  /// Negative, zero or positive, as a three-way comparison.
  int Compare(const VehicleMeta* x, const VehicleMeta* y) const;
  /// Strict weak order for std::sort.
  bool operator()(const VehicleMeta* x, const VehicleMeta* y) const { return Compare(x, y) < 0; }
};

}  // namespace game
