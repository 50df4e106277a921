#pragma once
// The cells of the customisation rows and the axle buttons.
//
// `ColorsCustomizationGUIItem` (paint and wheel-paint rows): the item's name and its main colour
// (opaque). Marked: scale 1.2, the selected border and bottom line shown, the base border hidden.
// `WheelCustomizationGUIItem` (rim row): the item's name and its picture (transparent until it has
// loaded from the built-in resources, then opaque white). Marked: scale 1.1, the selected back and
// bottom line shown. Both start unmarked and pass themselves to their callback on a tap.
//
// `AxleSelectableButton`: a radio button of the rim and wheel-paint sections naming its axle.
// `ColorSelector` is an empty component. Main thread only.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/content/customization_item.h"
#include "game/gui/framework/gui_list.h"
#include "game/gui/framework/selectable_buttons_list.h"

namespace game {

enum class AxleGUIType { ALL = 0, FRONT = 1, REAR = 2 };

struct AxleSelectableButton : BaseSelectableButton {
  AxleGUIType axleType = AxleGUIType::ALL;
};

/// A cell of a customisation row; the element is the dictionary item.
using CustomizationCell = ListableGUIItem<const CustomizationItem*>;

class ColorsCustomizationGUIItem : public CustomizationCell {
 public:
  static constexpr float kMarkedScale = 1.2f;
  eng::Ref<eng::Text> nameText;
  eng::Ref<eng::Image> colorImage;
  eng::Ref<eng::GameObject> baseBorderGO, selectedBorderGO, selectedBottomLineGO;
  std::function<void(ColorsCustomizationGUIItem*)> onPaintItemButtonClick;

  void SetupItem(const CustomizationItem* const& item) override;
  void SetupCallback(std::function<void(ColorsCustomizationGUIItem*)> callback) { onPaintItemButtonClick = std::move(callback); }
  void SetSelected(bool selected);
  bool selected() const { return selected_; }
  void OnItemButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("nameText", &ColorsCustomizationGUIItem::nameText);
    v("colorImage", &ColorsCustomizationGUIItem::colorImage);
    v("baseBorderGO", &ColorsCustomizationGUIItem::baseBorderGO);
    v("selectedBorderGO", &ColorsCustomizationGUIItem::selectedBorderGO);
    v("selectedBottomLineGO", &ColorsCustomizationGUIItem::selectedBottomLineGO);
  }

 private:
  bool selected_ = false;
};

class WheelCustomizationGUIItem : public CustomizationCell {
 public:
  static constexpr float kMarkedScale = 1.1f;
  eng::Ref<eng::Text> nameText;
  eng::Ref<eng::RawImage> iconImage;
  eng::Ref<eng::GameObject> selectedBackImage, selectedBottomLine;
  std::function<void(WheelCustomizationGUIItem*)> callbackOnButtonClick;

  void SetupItem(const CustomizationItem* const& item) override;
  void SetupCallback(std::function<void(WheelCustomizationGUIItem*)> callback) { callbackOnButtonClick = std::move(callback); }
  void SetSelected(bool selected);
  bool selected() const { return selected_; }
  void OnItemButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("nameText", &WheelCustomizationGUIItem::nameText);
    v("iconImage", &WheelCustomizationGUIItem::iconImage);
    v("selectedBackImage", &WheelCustomizationGUIItem::selectedBackImage);
    v("selectedBottomLine", &WheelCustomizationGUIItem::selectedBottomLine);
  }

 private:
  bool selected_ = false;
};

class ColorSelector : public eng::Component {
 public:
  template <class V>
  static void Fields(V&) {}
};

}  // namespace game
