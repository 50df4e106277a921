#include "game/garage/customize/decal_colors.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "game/core/extensions_common.h"
#include "game/physics/extensions.h"
#include "game/garage/customize/decals_panel.h"
#include "game/progress/decals_manager.h"

namespace game {

namespace {

bool SameColour(const eng::Color& a, const eng::Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

float SquaredDifference(const eng::Color& a, const eng::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da;
}

DecalEditorInstanceGUIItem* SelectedLayer(const DecalsPanel* panel) {
  return panel ? panel->selectedDecalInstanceItem.get() : nullptr;
}

}  // namespace

// --- a palette cell --------------------------------------------------------------------------------

void DecalColorGUIItem::SetupItem(const DecalColorData& data) {
  ListableGUIItem::SetupItem(data);
  if (indexText) indexText->SetText(std::to_string(data.index));
  if (colorIcon) colorIcon->SetColor(data.color);
  SetSelected(false);
}

void DecalColorGUIItem::SetColor(const eng::Color& color) {
  DecalColorData data = dataItem();
  data.color = color;
  SetupItem(data);
}

void DecalColorGUIItem::SetSelected(bool selected) {
  if (selectedGO) selectedGO->SetActive(selected);
}

void DecalColorGUIItem::OnItemButtonClick() { Extensions::SafeCall(callback, this); }

// --- the panel -------------------------------------------------------------------------------------

std::vector<DecalColorData> DecalColorsSubpanel::PaletteOf(const std::vector<eng::Color>& layerColours) {
  std::vector<DecalColorData> out;
  for (const eng::Color& c : layerColours) {
    bool seen = false;
    for (const auto& e : out) seen = seen || SameColour(e.color, c);
    if (!seen) out.push_back({c, int(out.size()) + 1});
  }
  return out;
}

void DecalColorsSubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  DecalEditorInstanceGUIItem* layer = SelectedLayer(decalsPanel);
  const eng::Color c = layer && layer->dataItem() ? layer->dataItem()->decalData->decalColor() : eng::Color(1, 1, 1, 1);
  if (currentDecalColorItem) currentDecalColorItem->SetupItem({c, 0});
  UpdateSlidersFromColor(c);
  std::vector<eng::Color> colours;
  if (DecalsManager* decals = m_decalsManager.get())
    for (const auto& instance : decals->decalsInstances())
      if (instance && instance->decalData) colours.push_back(instance->decalData->decalColor());
  palette_.Initialize(paletteTemplate.get(), paletteParent.get(), PaletteOf(colours), true);
  for (const auto& ref : palette_.items)
    if (auto* cell = dynamic_cast<DecalColorGUIItem*>(ref.get())) {
      cell->callback = [this](DecalColorGUIItem* tapped) { OnPalleteColorItemClick(tapped); };
      cell->SetSelected(SquaredDifference(cell->dataItem().color, c) < 1e-10f);
    }
}

void DecalColorsSubpanel::OnPalleteColorItemClick(DecalColorGUIItem* cell) {
  if (!cell) return;
  const eng::Color colour = cell->dataItem().color;
  SetColor(colour);
  UpdateSlidersFromColor(colour);
}

void DecalColorsSubpanel::OnColorHSVASliderChanged(float) { UpdateSelectedColor(); }

void DecalColorsSubpanel::UpdateSelectedColor() {
  const float h = colorHValue ? colorHValue->value() : 0.0f;
  const float s = colorSValue ? colorSValue->value() : 0.0f;
  const float v = colorVValue ? colorVValue->value() : 1.0f;
  eng::Color colour = eng::Color::HSVToRGB(h, s, v);
  colour.a = colorAValue ? colorAValue->value() : 1.0f;
  TintBars(h);
  SetColor(colour);
}

void DecalColorsSubpanel::SetColor(const eng::Color& color) {
  if (currentDecalColorItem) currentDecalColorItem->SetColor(color);
  if (DecalEditorInstanceGUIItem* layer = SelectedLayer(decalsPanel)) layer->SetColor(color);
}

void DecalColorsSubpanel::UpdateSlidersFromColor(const eng::Color& color) {
  float h = 0, s = 0, v = 0;
  eng::Color::RGBToHSV(color, h, s, v);
  // Set from code: the layer keeps exactly the colour given.
  if (colorHValue) colorHValue->SetValueWithoutNotify(h);
  if (colorSValue) colorSValue->SetValueWithoutNotify(s);
  if (colorVValue) colorVValue->SetValueWithoutNotify(v);
  if (colorAValue) colorAValue->SetValueWithoutNotify(color.a);
  TintBars(h);
}

void DecalColorsSubpanel::TintBars(float hue) {
  const eng::Color pure = eng::Color::HSVToRGB(hue, 1, 1);
  if (coloredBarSaturation) coloredBarSaturation->SetColor(pure);
  if (coloredBarBrightness) coloredBarBrightness->SetColor(pure);
}

}  // namespace game

KV_COMPONENT(game::DecalColorGUIItem, "DecalColorGUIItem");
KV_COMPONENT(game::DecalColorsSubpanel, "DecalColorsSubpanel");
