#pragma once
// Customisation items (member "customizations": paints, rims, smoke and wheel colours, decal
// images) and the groups of decals (member "customizationGroups").
#include <cstdint>
#include <string>

#include "engine/core/enum_table.h"
#include "engine/math/color.h"

namespace game {

enum class CustomizationType : std::int32_t { WHEEL = 0, BODY_COLOR = 1, SMOKE = 2, WHEEL_COLOR = 3, DECAL = 4 };
KV_ENUM(CustomizationType, WHEEL, BODY_COLOR, SMOKE, WHEEL_COLOR, DECAL)

struct CustomizationItem {
  int id = 0;  ///< the ids of VehicleCustomizationData
  CustomizationType type = CustomizationType::WHEEL;
  std::string name;          ///< shown in the item's cell
  std::string prefabName;    ///< resource path of a rim's template (WHEEL items)
  std::string iconPath;      ///< cell picture: web image for DECAL items, resource path otherwise
  std::string fullImagePath;  ///< a decal's full image, web image
  std::string groupId;       ///< CustomizationGroupMeta::id of a decal
  bool enabled = false;      ///< kept as read
  int costSoftCurrency = 0;  ///< price in soft currency
  int costHardCurrency = 0;  ///< price in hard currency; the price when above 0
  int guiSort = 0;           ///< kept as read
  eng::Color mainColor;       ///< the paint's main colour (0..1)
  eng::Color highlightColor;  ///< material colour "_HColor"
  eng::Color shadowColor;     ///< material colour "_SColor"
  eng::Color customizeColor;  ///< material colour "_CustomizeColor"

  /// costHardCurrency > 0.
  bool isHardCurrencyCost() const { return costHardCurrency > 0; }
  /// costHardCurrency when above 0, else costSoftCurrency.
  int anyCurrencyCost() const { return costHardCurrency > 0 ? costHardCurrency : costSoftCurrency; }

  template <class V>
  static void Fields(V& v) {
    v("id", &CustomizationItem::id);
    v("type", &CustomizationItem::type);
    v("name", &CustomizationItem::name);
    v("prefabName", &CustomizationItem::prefabName);
    v("iconPath", &CustomizationItem::iconPath);
    v("fullImagePath", &CustomizationItem::fullImagePath);
    v("groupId", &CustomizationItem::groupId);
    v("enabled", &CustomizationItem::enabled);
    v("costSoftCurrency", &CustomizationItem::costSoftCurrency);
    v("costHardCurrency", &CustomizationItem::costHardCurrency);
    v("guiSort", &CustomizationItem::guiSort);
    v("mainColor", &CustomizationItem::mainColor);
    v("highlightColor", &CustomizationItem::highlightColor);
    v("shadowColor", &CustomizationItem::shadowColor);
    v("customizeColor", &CustomizationItem::customizeColor);
  }
};

/// A group of decals.
struct CustomizationGroupMeta {
  std::string id;
  std::string name;
  std::string iconPath;  ///< resource path of the group's picture

  template <class V>
  static void Fields(V& v) {
    v("id", &CustomizationGroupMeta::id);
    v("name", &CustomizationGroupMeta::name);
    v("iconPath", &CustomizationGroupMeta::iconPath);
  }
};

}  // namespace game
