#pragma once
// The paint, rim and wheel-paint sections of the customisation screen. Each shows one row of cells,
// one per dictionary item of its type, marks the item the car has now, previews a tapped item on
// the showroom car at once (CustomizationManager), offers the marked item for sale while the player
// does not own it for this car, and does its closing work when its sub-area is deactivated or the
// car changes: owned choices that differ from the car record are sent, choices not owned are put
// back to the car's saved look on the showroom car and nothing is sent.
//
// `SetupScript` (the section opens) builds the row; `SetupForNewCar` (the car changes while it is
// open) does the closing work for the previous car, forgets the choices and marks the new car's
// items on the same cells. The rim and wheel-paint sections also choose an axle (all, front, rear);
// the axle buttons only change the axle, never the mark.
//
// A section with no owned record of its car (`currentCar` none) shows and sends nothing.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/garage/customize/customization_cells.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"

namespace game {

class CustomizationManager;
class DB;
class GDManager;
struct VehicleMeta;

/// What the customisation screen asks of each of its sections.
class CustomizationSectionSubpanel : public eng::Component {
 public:
  virtual void SetupScript(int carId) = 0;
  virtual void SetupForNewCar(int carId) = 0;
  const std::shared_ptr<Protocol::CarProxy>& currentCar() const { return currentCar_; }

 protected:
  void Inject();
  /// The owned record of the car (none when not owned).
  std::shared_ptr<Protocol::CarProxy> OwnedRecord(int carId) const;
  CustomizationManager* manager() const { return m_customizationManager.get(); }
  const VehicleMeta* vehicle() const;

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<CustomizationManager> m_customizationManager;
  std::shared_ptr<Protocol::CarProxy> currentCar_;

 public:
  template <class V>
  static void Fields(V& v) {
    v("m_gdManager", &CustomizationSectionSubpanel::m_gdManager);
    v("m_dbManager", &CustomizationSectionSubpanel::m_dbManager);
    v("m_customizationManager", &CustomizationSectionSubpanel::m_customizationManager);
  }
};

/// The shared part of the three item sections: the row, the buy sub-area and the purchase event.
class ItemsSectionSubpanel : public CustomizationSectionSubpanel {
 public:
  eng::Ref<eng::GameObject> rowParent;
  eng::Ref<eng::GameObject> cellTemplate;
  eng::Ref<eng::GameObject> buySubpanelGO;
  eng::Ref<eng::Text> softPriceText, hardPriceText;

  void SetupScript(int carId) override;
  void SetupForNewCar(int carId) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnBuyItemForSoftCurrencyButtonClick() { Buy(false); }
  void OnBuyItemForHardCurrencyButtonClick() { Buy(true); }
  /// Hidden without a marked cell; else shown while the marked item is not owned for the car.
  void UpdateBuyPanel();
  /// The marked cell's item; none.
  virtual const CustomizationItem* MarkedItem() const = 0;
  const std::vector<eng::Ref<GUIList<const CustomizationItem*>::Item>>& cells() const { return list_.items; }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<CustomizationSectionSubpanel>(v);
    v("rowParent", &ItemsSectionSubpanel::rowParent);
    v("cellTemplate", &ItemsSectionSubpanel::cellTemplate);
    v("buySubpanelGO", &ItemsSectionSubpanel::buySubpanelGO);
    v("softPriceText", &ItemsSectionSubpanel::softPriceText);
    v("hardPriceText", &ItemsSectionSubpanel::hardPriceText);
  }

 protected:
  virtual CustomizationType itemType() const = 0;
  /// Before the cells are built (the rim section's axle buttons).
  virtual void BeforeCells() {}
  /// After the cells are built (the wheel-paint section's axle buttons).
  virtual void AfterCells() {}
  virtual void BindCell(CustomizationCell* cell) = 0;
  virtual void MarkCurrent() = 0;
  virtual void CloseWork() = 0;
  virtual void ForgetChoices() = 0;
  /// The cell of that item id; none.
  CustomizationCell* CellOf(int itemId) const;
  bool Owned(int itemId) const;

  GUIList<const CustomizationItem*> list_;

 private:
  void Buy(bool hard);
  void OnBuyCustomizationItem(std::shared_ptr<Protocol::CustomizationProxy> item);
  bool subscribed_ = false;
};

class PaintsSectionSubpanel : public ItemsSectionSubpanel {
 public:
  eng::Ref<ColorsCustomizationGUIItem> selectedPaintItem;
  const CustomizationItem* MarkedItem() const override { return selectedPaintItem ? selectedPaintItem->dataItem() : nullptr; }
  void OnPaintItemClick(ColorsCustomizationGUIItem* cell);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<ItemsSectionSubpanel>(v);
  }

 protected:
  CustomizationType itemType() const override { return CustomizationType::BODY_COLOR; }
  void BindCell(CustomizationCell* cell) override;
  void MarkCurrent() override;
  void CloseWork() override;
  void ForgetChoices() override {}
};

/// The axle buttons of the rim and wheel-paint sections.
class AxleSectionSubpanel : public ItemsSectionSubpanel {
 public:
  std::vector<AxleSelectableButton> axleButtons;
  AxleGUIType currentAxle = AxleGUIType::ALL;
  void OnAllAxleButtonClick() { SetAxle(AxleGUIType::ALL); }
  void OnFrontAxleButtonClick() { SetAxle(AxleGUIType::FRONT); }
  void OnRearAxleButtonClick() { SetAxle(AxleGUIType::REAR); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<ItemsSectionSubpanel>(v);
  }

 protected:
  void SetAxle(AxleGUIType axle);
  void BuildAxleButtons();
  SelectableButtonsList<AxleSelectableButton> axleList_;
};

class WheelsSectionSubpanel : public AxleSectionSubpanel {
 public:
  eng::Ref<WheelCustomizationGUIItem> selectedWheelItem;
  /// The rims chosen for each axle; -1: none chosen.
  int lastSelectedFrontRimId = -1, lastSelectedRearRimId = -1;
  const VehicleMeta* currentCarMeta() const { return vehicle(); }
  const CustomizationItem* MarkedItem() const override { return selectedWheelItem ? selectedWheelItem->dataItem() : nullptr; }
  void OnWheelItemClick(WheelCustomizationGUIItem* cell);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<AxleSectionSubpanel>(v);
  }

 protected:
  CustomizationType itemType() const override { return CustomizationType::WHEEL; }
  void BeforeCells() override { BuildAxleButtons(); SetAxle(AxleGUIType::FRONT); }
  void BindCell(CustomizationCell* cell) override;
  void MarkCurrent() override;
  void CloseWork() override;
  void ForgetChoices() override { lastSelectedFrontRimId = lastSelectedRearRimId = -1; }

 private:
  void Mark(WheelCustomizationGUIItem* cell);
};

class WheelPaintsSectionSubpanel : public AxleSectionSubpanel {
 public:
  eng::Ref<ColorsCustomizationGUIItem> selectedPaintItem;
  /// The cells chosen for each axle; none: not chosen.
  eng::Ref<ColorsCustomizationGUIItem> selectedFrontPaintItem, selectedRearPaintItem;
  const CustomizationItem* MarkedItem() const override { return selectedPaintItem ? selectedPaintItem->dataItem() : nullptr; }
  void OnPaintItemClick(ColorsCustomizationGUIItem* cell);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<AxleSectionSubpanel>(v);
  }

 protected:
  CustomizationType itemType() const override { return CustomizationType::WHEEL_COLOR; }
  void AfterCells() override { BuildAxleButtons(); SetAxle(AxleGUIType::FRONT); }
  void BindCell(CustomizationCell* cell) override;
  void MarkCurrent() override;
  void CloseWork() override;
  void ForgetChoices() override {
    selectedFrontPaintItem = nullptr;
    selectedRearPaintItem = nullptr;
  }

 private:
  void Mark(ColorsCustomizationGUIItem* cell);
};

}  // namespace game
