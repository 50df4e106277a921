/*
 * Fills the colour and rim cells of the customisation rows and redraws their mark. SetupItem hands
 * the item to the base class first, writes the name and the look, and ends by clearing the mark,
 * so whoever fills a cell again has to mark it afterwards. Taps go through a stored callback that
 * receives the cell itself; an unset callback makes the tap do nothing.
 */
#include "game/garage/customize/customization_cells.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/content/loader_helper.h"

namespace game {

// A null item reaches the base class and then stops here, leaving the earlier name, colour and
// mark on the cell.
void ColorsCustomizationGUIItem::SetupItem(const CustomizationItem* const& item) {
  CustomizationCell::SetupItem(item);
  if (!item) return;
  if (nameText) nameText->SetText(item->name);
  if (colorImage) {
    eng::Color c = item->mainColor;
    c.a = 1;
    colorImage->SetColor(c);
  }
  SetSelected(false);
}

void ColorsCustomizationGUIItem::SetSelected(bool selected) {
  selected_ = selected;
  const float s = selected ? kMarkedScale : 1.0f;
  transform()->SetLocalScale({s, s, s});
  if (selectedBorderGO) selectedBorderGO->SetActive(selected);
  if (selectedBottomLineGO) selectedBottomLineGO->SetActive(selected);
  if (baseBorderGO) baseBorderGO->SetActive(!selected);
}

void ColorsCustomizationGUIItem::OnItemButtonClick() {
  if (onPaintItemButtonClick) onPaintItemButtonClick(this);
}

void WheelCustomizationGUIItem::SetupItem(const CustomizationItem* const& item) {
  CustomizationCell::SetupItem(item);
  if (!item) return;
  if (nameText) nameText->SetText(item->name);
  if (iconImage) {
    // Made transparent before the load is requested: in the reverse order, a load that completed
    // at once would be hidden again.
    iconImage->SetColor(eng::Color(1, 1, 1, 0));
    LoaderHelper::LoadTextureToImageAsync(item->iconPath, iconImage.get(), [](const std::string&, eng::IImageTarget* target) {
      if (auto* raw = dynamic_cast<eng::RawImage*>(target)) raw->SetColor(eng::Color(1, 1, 1, 1));
    });
  }
  SetSelected(false);
}

void WheelCustomizationGUIItem::SetSelected(bool selected) {
  selected_ = selected;
  const float s = selected ? kMarkedScale : 1.0f;
  transform()->SetLocalScale({s, s, s});
  if (selectedBackImage) selectedBackImage->SetActive(selected);
  if (selectedBottomLine) selectedBottomLine->SetActive(selected);
}

void WheelCustomizationGUIItem::OnItemButtonClick() {
  if (callbackOnButtonClick) callbackOnButtonClick(this);
}

}  // namespace game

KV_COMPONENT(game::ColorsCustomizationGUIItem, "ColorsCustomizationGUIItem");
KV_COMPONENT(game::WheelCustomizationGUIItem, "WheelCustomizationGUIItem");
KV_COMPONENT(game::ColorSelector, "ColorSelector");
