#pragma once
// The decal editor's colour panel: tints the selected layer.
//
// `DecalColorsSubpanel`: on opening, the current-colour cell shows the selected layer's colour, the
// hue, saturation, value and opacity sliders are set from it, and the palette lists every distinct
// colour of the editor's layers (exact equality of the four components, in layer order, indexes
// from 1), marking the ones equal to the layer's. A palette tap gives the layer exactly that colour;
// a slider change gives it the HSV colour of the sliders with the opacity as alpha. Slider
// backgrounds are tinted with the pure hue. `DecalColorGUIItem`: one palette entry.
// Main thread only.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_list.h"
#include "game/progress/decals_manager.h"

namespace game {

class DecalsManager;
class DecalsPanel;

struct DecalColorData {
  eng::Color color{1, 1, 1, 1};
  int index = 0;  ///< 0: the current-colour cell; 1, 2, ...: the palette
};

class DecalColorGUIItem : public ListableGUIItem<DecalColorData> {
 public:
  eng::Ref<eng::Text> indexText;
  eng::Ref<eng::Image> colorIcon;
  eng::Ref<eng::GameObject> selectedGO;
  std::function<void(DecalColorGUIItem*)> callback;

  void SetupItem(const DecalColorData& data) override;
  void SetColor(const eng::Color& color);
  void SetSelected(bool selected);
  bool selected() const { return selectedGO && selectedGO->activeSelf(); }
  void OnItemButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("indexText", &DecalColorGUIItem::indexText);
    v("colorIcon", &DecalColorGUIItem::colorIcon);
    v("selectedGO", &DecalColorGUIItem::selectedGO);
  }
};

class DecalColorsSubpanel : public eng::Component {
 public:
  using DecalColorData = game::DecalColorData;

  eng::Ref<DecalColorGUIItem> currentDecalColorItem;
  eng::Ref<eng::GameObject> paletteParent, paletteTemplate;
  eng::Ref<eng::Slider> colorHValue, colorSValue, colorVValue, colorAValue;
  eng::Ref<eng::Image> coloredBarSaturation, coloredBarBrightness;
  DecalsPanel* decalsPanel = nullptr;

  /// The distinct colours of these layers' records, in order, indexed from 1.
  static std::vector<DecalColorData> PaletteOf(const std::vector<eng::Color>& layerColours);

  void OnEnable() override;
  void OnPalleteColorItemClick(DecalColorGUIItem* cell);
  void OnColorHSVASliderChanged(float value);
  void UpdateSelectedColor();
  void SetColor(const eng::Color& color);
  void UpdateSlidersFromColor(const eng::Color& color);
  const std::vector<eng::Ref<ListableGUIItem<DecalColorData>>>& paletteCells() const { return palette_.items; }

  template <class V>
  static void Fields(V& v) {
    v("m_decalsManager", &DecalColorsSubpanel::m_decalsManager);
    v("currentDecalColorItem", &DecalColorsSubpanel::currentDecalColorItem);
    v("paletteParent", &DecalColorsSubpanel::paletteParent);
    v("paletteTemplate", &DecalColorsSubpanel::paletteTemplate);
    v("colorHValue", &DecalColorsSubpanel::colorHValue);
    v("colorSValue", &DecalColorsSubpanel::colorSValue);
    v("colorVValue", &DecalColorsSubpanel::colorVValue);
    v("colorAValue", &DecalColorsSubpanel::colorAValue);
    v("coloredBarSaturation", &DecalColorsSubpanel::coloredBarSaturation);
    v("coloredBarBrightness", &DecalColorsSubpanel::coloredBarBrightness);
  }

 private:
  void TintBars(float hue);
  DI::Dependency<DecalsManager> m_decalsManager;
  GUIList<DecalColorData> palette_;
};

}  // namespace game
