#include "game/devtools/tuning/load_settings_subpanel.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/content/db.h"
#include "game/physics/base_vehicle.h"
#include "game/core/utils_common.h"
#include "game/progress/customization_manager.h"

namespace game {

void LoadSettingsVehicleMetaGUIItem::SetupItem(const VehicleMeta& dataItem) {
  ListableGUIItem::SetupItem(dataItem);
  DI::DependencyInjector::InjectObjectsInto(this);
  if (nameText) nameText->SetText(dataItem.name + " " + dataItem.vehicleSettingsName);
}

void LoadSettingsVehicleMetaGUIItem::OnButtonClick() {
  eng::Log::Info("OnButtonClick");
  onButtonClick.SafeInvoke(dataItem());
}

void LoadSettingsVehicleMetaGUIItem::OnDisable() { onButtonClick = {}; }

void LoadSettingsSubpanel::SetCurrentVehicle(BaseVehicle* vehicle) { currentVehicle = vehicle; }

void LoadSettingsSubpanel::OnEnable() {
  DI::DependencyInjector::InjectObjectsInto(this);
  DB* db = m_db.get();
  std::vector<VehicleMeta> vehicles;
  if (db)
    for (const VehicleMeta* v : db->GetAllVehicles())
      if (v) vehicles.push_back(*v);
  if (auto* rect = dynamic_cast<eng::RectTransform*>(itemsParent ? itemsParent->transform() : nullptr))
    rect->SetSizeWithCurrentAnchors(1, rowHeight * float(int(vehicles.size()) / 2 + 1));
  if (itemsParent) UtilsCommon::DestroyChilds(itemsParent->transform());
  vehicleList = GUIList<VehicleMeta>();
  vehicleList.Initialize(itemTemplate.get(), itemsParent.get(), vehicles, true);
  for (const auto& cell : vehicleList.items)
    if (auto* item = dynamic_cast<LoadSettingsVehicleMetaGUIItem*>(cell.get()))
      item->onButtonClick.Add(this, &LoadSettingsSubpanel::OnChooseVehicleToLoadSeetingsFrom);
}

void LoadSettingsSubpanel::OnDisable() {
  if (itemsParent) UtilsCommon::DestroyChilds(itemsParent->transform());
}

void LoadSettingsSubpanel::OnChooseVehicleToLoadSeetingsFrom(const VehicleMeta&) {
  eng::Log::Warning("Total change settings available only in editor mode!");
}

}  // namespace game

KV_COMPONENT(game::LoadSettingsSubpanel, "LoadSettingsSubpanel");
KV_COMPONENT(game::LoadSettingsVehicleMetaGUIItem, "LoadSettingsVehicleMetaGUIItem");
