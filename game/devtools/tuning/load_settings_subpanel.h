#pragma once
// `LoadSettingsSubpanel`: a developer list of every vehicle of the game dictionary, one
// `LoadSettingsVehicleMetaGUIItem` cell per vehicle showing its name and its tuning record's name,
// two cells a line. Choosing a cell changes nothing: taking a car's tuning over from another record
// is not offered in the game; the choice is only logged. Placed on a developer screen; nothing
// opens it by code. Each enabling rebuilds the list from the dictionary; disabling removes it.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"
#include "game/content/vehicle_meta.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_list.h"

namespace game {

class BaseVehicle;
class CustomizationManager;
class DB;

class LoadSettingsVehicleMetaGUIItem : public ListableGUIItem<VehicleMeta> {
 public:
  eng::Ref<eng::Text> nameText;
  /// Raised with the cell's vehicle when its button is pressed.
  eng::Event<const VehicleMeta&> onButtonClick;

  void SetupItem(const VehicleMeta& dataItem) override;
  void OnButtonClick();
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("nameText", &LoadSettingsVehicleMetaGUIItem::nameText);
    v("m_customizationManager", &LoadSettingsVehicleMetaGUIItem::m_customizationManager);
  }

 private:
  DI::Dependency<CustomizationManager> m_customizationManager;
};

class LoadSettingsSubpanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> itemsParent;
  eng::Ref<eng::GameObject> itemTemplate;
  GUIList<VehicleMeta> vehicleList;
  /// Height of one line of cells, canvas units.
  float rowHeight = 120;
  eng::Ref<BaseVehicle> currentVehicle;

  void SetCurrentVehicle(BaseVehicle* vehicle);
  void OnChooseVehicleToLoadSeetingsFrom(const VehicleMeta& vehicleMetaSource);

  void OnEnable() override;
  void OnDisable() override;

  template <class V>
  static void Fields(V& v) {
    v("m_db", &LoadSettingsSubpanel::m_db);
    v("itemsParent", &LoadSettingsSubpanel::itemsParent);
    v("itemTemplate", &LoadSettingsSubpanel::itemTemplate);
  }

 private:
  DI::Dependency<DB> m_db;
};

}  // namespace game
