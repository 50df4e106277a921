#include "game/garage/customize/decals_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/layout.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/content/db.h"
#include "game/content/decals_dict_settings.h"
#include "game/content/json_data_holder.h"
#include "game/content/loader_helper.h"
#include "game/core/extensions_common.h"
#include "game/physics/extensions.h"
#include "game/core/localization_manager.h"
#include "game/core/time_helper.h"
#include "game/garage/customize/customization_panels.h"
#include "game/garage/customize/decal_colors.h"
#include "game/garage/customize/decal_handles.h"
#include "game/garage/customize/decal_purchase_panels.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/showroom/garage_orbit_rotator.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_manager.h"
#include "game/progress/decals_renderer_script.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/ride/car/main_vehicle_script.h"

namespace game {

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

/// The editor renderer: the scene's one, made when the scene has none. It stands below the
/// baking copies' row, at their slot 0, which no copy takes.
DecalsRendererScript* EnsureEditorRenderer(DecalsManager* decals) {
  if (!decals) return nullptr;
  if (DecalsRendererScript* editor = decals->decalsRendererForEditor()) return editor;
  DecalsRendererScript* editor = DecalsRendererScript::BuildRig("DecalsRendererForEditor");
  if (!editor) return nullptr;
  editor->gameObject()->SetActive(true);
  editor->transform()->SetPosition({0, DecalsManager::kBakingHeight, 0});
  decals->SetEditorRenderer(editor);
  return editor;
}

}  // namespace

// --- cells -----------------------------------------------------------------------------------------

void LoadDecalIcon(eng::Component* owner, eng::RawImage* image, const CustomizationItem* item, const eng::Color& tint) {
  if (!image) return;
  image->SetColor(eng::Color(1, 1, 1, 0));
  const DB* db = DI::DependencyInjector::Resolve<DB>();
  if (!item || !db || item->iconPath.empty()) return;
  eng::Ref<eng::RawImage> target = image;
  LoaderHelper::LoadTextureAsyncFromWeb(
      db->GetImageFullUrl(item->iconPath), resources::WeakObject(static_cast<const eng::Object*>(owner)),
      [target, tint](const std::string& url, std::shared_ptr<eng::Texture2D> texture) {
        eng::RawImage* raw = target.get();
        if (!raw) return;
        if (!texture) {
          eng::Log::Error("Decal icon did not load: " + url);
          return;
        }
        raw->SetTexture(texture);
        raw->SetColor(tint);
        if (auto* fitter = raw->gameObject()->GetComponent<eng::AspectRatioFitter>()) {
          fitter->aspectRatio = texture->height() == 0 ? 0.0f : float(texture->width()) / float(texture->height());
          fitter->Apply();
        }
      });
}

void DecalGroupGUIItem::SetupItem(const CustomizationGroupMeta* const& group) {
  ListableGUIItem::SetupItem(group);
  if (nameText) nameText->SetText(group ? LocalizationManager::GetLocale(group->name) : std::string());
  if (iconImage) {
    iconImage->SetColor(eng::Color(1, 1, 1, 0));
    if (group && !group->iconPath.empty()) {
      eng::Ref<eng::RawImage> target = iconImage;
      LoaderHelper::LoadTextureToImageAsync(group->iconPath, iconImage.get(), [target](const std::string&, eng::IImageTarget*) {
        if (eng::RawImage* image = target.get()) image->SetColor(eng::Color(1, 1, 1, 1));
      });
    }
  }
  SetSelected(false);
}

void DecalGroupGUIItem::SetSelected(bool selected) { SetActive(selectedBackGO, selected); }
void DecalGroupGUIItem::OnItemButtonClick() { Extensions::SafeCall(callback, this); }

void DecalCustomizationGUIItem::SetupItem(const CustomizationItem* const& item) {
  ListableGUIItem::SetupItem(item);
  LoadDecalIcon(this, iconImage.get(), item, eng::Color(1, 1, 1, 1));
  SetSelected(false);
}

void DecalCustomizationGUIItem::SetSelected(bool selected) {
  selected_ = selected;
  SetActive(selectedBackGO, selected);
  SetActive(selectedBottomLineGO, selected);
}

void DecalCustomizationGUIItem::OnItemButtonClick() { Extensions::SafeCall(callback, this); }

void DecalEditorInstanceGUIItem::SetupItem(const std::shared_ptr<DecalEditorInstance>& instance) {
  ListableGUIItem::SetupItem(instance);
  RefreshIcon();
  SetSelected(false);
}

void DecalEditorInstanceGUIItem::RefreshIcon() {
  const auto& instance = dataItem();
  const DecalData* layer = instance ? instance->decalData.get() : nullptr;
  LoadDecalIcon(this, iconImage.get(), layer ? layer->customizationItem() : nullptr,
                layer ? layer->decalColor() : eng::Color(1, 1, 1, 1));
}

void DecalEditorInstanceGUIItem::SetDecalData(const CustomizationItem* item) {
  const auto& instance = dataItem();
  if (!instance || !instance->decalData || !item) return;
  instance->decalData->customizationItemId = item->id;
  instance->UpdateDecalVisual();
  RefreshIcon();
}

void DecalEditorInstanceGUIItem::SetColor(const eng::Color& color) {
  if (iconImage && iconImage->texture()) iconImage->SetColor(color);
  if (const auto& instance = dataItem()) instance->SetColor(color);
}

void DecalEditorInstanceGUIItem::SetSelected(bool selected) {
  selected_ = selected;
  SetActive(selectedBottomLineGO, selected);
  SetActive(layerButtonsGO, selected);
}

void DecalEditorInstanceGUIItem::OnItemButtonClick() { Extensions::SafeCall(callback, this); }

eng::RectTransform* DecalEditorInstanceGUIItem::rect() const { return dynamic_cast<eng::RectTransform*>(transform()); }

void DecalsSlotGUIItem::SetupItem(const DecalsSlotIndexData& data) {
  ListableGUIItem::SetupItem(data);
  const std::string text = ExtensionsCommon::TryFormat(LocalizationManager::GetLocale("decals_slot_num_param"), data.slotIndex + 1);
  if (nameText) nameText->SetText(text);
  if (buttonText) buttonText->SetText(text);
  SetSelected(false);
}

void DecalsSlotGUIItem::SetSelected(bool selected) { SetActive(buttonGO, !selected); }
void DecalsSlotGUIItem::OnItemButtonClick() { Extensions::SafeCall(callback, this); }

// --- subpanels -------------------------------------------------------------------------------------

void DecalsSlotsSubpanel::SetupSlots() {
  if (!owner) return;
  DecalsManager* decals = owner->decalsManager();
  const auto car = owner->GetCurrentCarData();
  const DecalsDictSettings* settings = owner->decalsSettings();
  const auto open = decals ? decals->GetCurrentDecalsData() : nullptr;
  const int owned = car ? std::max(car->slotsCount, 1) : 1;
  const int shown = std::clamp(open ? open->lastSelectedSlot : 0, 0, owned - 1);
  std::vector<DecalsSlotIndexData> slots;
  for (int i = 0; i < owned; ++i) slots.push_back({i});
  slots_.Initialize(slotTemplate.get(), slotsParent.get(), nullptr, false);
  slots_.UpdateItems(slots, false);
  for (const auto& ref : slots_.items)
    if (auto* cell = dynamic_cast<DecalsSlotGUIItem*>(ref.get())) {
      cell->SetSelected(cell->dataItem().slotIndex == shown);
      DecalsPanel* panel = owner;
      cell->callback = [panel](DecalsSlotGUIItem* c) { panel->SelectSlot(c->dataItem().slotIndex); };
    }
  SetActive(addSlotButtonGO, settings && car && car->slotsCount < settings->maxDecalsSlotsCount());
}

eng::Vector3 DecalsCenterSubpanel::GetScreenPointToTargetTexture() const {
  const eng::Vector3 p = ceterProjectionTarget ? ceterProjectionTarget->position() : transform()->position();
  return {p.x, p.y, 0};
}

// --- the screen: set-up ----------------------------------------------------------------------------

DecalsPanel::DecalsPanel() {
  selectDefaultOnShow = false;
  camPositions = {{{0, 0, 0}, {90, 10}}, {{0, 0, 0}, {180, 10}}, {{0, 0, 0}, {-90, 10}}, {{0, 0, 0}, {0, 10}},
                  {{0, 0.6f, 0}, {90, 60}}};
}

void DecalsPanel::InjectDependencies() { DI::DependencyInjector::InjectObjectsInto(this); }

const DecalsDictSettings* DecalsPanel::decalsSettings() const {
  const DB* db = m_dbManager.get();
  const JSONDataHolder* holder = db ? db->dataHolder() : nullptr;
  return holder && holder->decals ? &*holder->decals : nullptr;
}

int DecalsPanel::GetCurrentCarId() const { return vehInstance ? vehInstance->vehicleMeta().id : -1; }

std::shared_ptr<Protocol::CarProxy> DecalsPanel::GetCurrentCarData() const {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  return cars ? cars->GetCarData(GetCurrentCarId()) : nullptr;
}

int DecalsPanel::GetCurrentDecalsLayersLimit() const {
  const auto car = GetCurrentCarData();
  return car ? car->layersCount : 0;
}

eng::Transform* DecalsPanel::carTransform() const { return vehInstance ? vehInstance->transform() : nullptr; }

void DecalsPanel::OnEnable() {
  InjectDependencies();
  editorReady_ = false;
  const int serial = ++openSerial_;
  if (slotsSubpanel) slotsSubpanel->owner = this;
  if (colorsSubpanel) colorsSubpanel->decalsPanel = this;
  if (CustomizationManager* customization = m_customizationManager.get()) {
    customization->onBuyCustomizationItem.Remove(this, &DecalsPanel::OnBuyCustomizationItem);
    customization->onBuyCustomizationItem.Add(this, &DecalsPanel::OnBuyCustomizationItem);
  }
  layers_.Initialize(layerTemplate.get(), layersParent.get(), nullptr, false);
  layers_.ClearAllItems();
  GarageCanvas::SetCameraRotatorForDecals(false);
  if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera()) orbit->SetDecalsEditorAutoChangeRotationSpeed();
  lastChoosedCamPositionIndex = 0;
  ApplyCameraPostionIndex(0);
  SubscribeHandles(true);

  if (centerSubpanel) centerSubpanel->gameObject()->SetActive(false);
  const DB* db = m_dbManager.get();
  const std::vector<const CustomizationGroupMeta*> groups = db ? db->GetDecalGroups() : std::vector<const CustomizationGroupMeta*>{};
  groups_.Initialize(groupTemplate.get(), groupsParent.get(), groups, true);
  for (const auto& ref : groups_.items)
    if (auto* cell = dynamic_cast<DecalGroupGUIItem*>(ref.get()))
      cell->callback = [this](DecalGroupGUIItem* c) { OnDecalGroupItemClick(c); };
  OnGroupsViewButtonClick();
  SetActive(decalPanelGO, true);
  SetActive(colorsPanelGO, false);
  SetActive(slotsPanelGO, true);
  // A dictionary without decal groups opens on an empty picker.
  decals_.Initialize(decalTemplate.get(), decalsParent.get(), nullptr, false);
  ShowGroup(groups.empty() ? nullptr : groups.front());

  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (cars) {
    cars->onCarDataUpdated.Remove(this, &DecalsPanel::OnCarDataUpdated);
    cars->onCarDataUpdated.Add(this, &DecalsPanel::OnCarDataUpdated);
  }
  vehInstance = gd ? gd->garageCarInstance<MainVehicleScript>() : nullptr;
  const auto car = GetCurrentCarData();
  DecalsManager* decals = m_decalsManager.get();
  EnsureEditorRenderer(decals);
  if (!vehInstance || !car || !decals) {
    eng::Log::Error("DecalsPanel: no showroom car owned by the player");
  } else {
    const std::int64_t player = gd->userDataController() ? gd->userDataController()->innerServerUserId : 0;
    const DecalsCacheController* cache = decals->decalsCacheController();
    std::shared_ptr<DecalsData> cached = cache ? cache->TryGetDecalsData(player, car->dictId, car->decalsVersion) : nullptr;
    if (cached) {
      FinishOpening(cached);
    } else if (cars) {
      std::weak_ptr<bool> alive = alive_;
      cars->LoadDecalsDataForPlayerCar(car->dictId, [this, alive, serial](std::shared_ptr<DecalsData> loaded) {
        if (alive.expired() || serial != openSerial_ || !gameObject()->activeInHierarchy()) return;
        FinishOpening(loaded ? loaded : std::make_shared<DecalsData>());
      });
    }
  }
  if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera()) orbit->distanceChangeCoef = 5.0f;
  cameraSeen_ = false;
}

void DecalsPanel::FinishOpening(std::shared_ptr<DecalsData> decals) {
  DecalsManager* manager = m_decalsManager.get();
  if (!manager || !vehInstance) return;
  // The editor works on its own layers: what the caches hold stays as received until a save.
  auto open = std::make_shared<DecalsData>(decals ? *decals : DecalsData());
  if (open->slots)
    for (DecalsSlotData& slot : *open->slots)
      if (slot.decals)
        for (auto& layer : *slot.decals)
          if (layer) layer = layer->Clone();
  editorReady_ = manager->SetDecalsEditorModeForVehicle(vehInstance->gameObject(), std::move(open));
  RebuildLayerList();
  UpdateBuyDecalButton();
  if (slotsSubpanel) slotsSubpanel->SetupSlots();
  UpdateLayersCountTexts();
  UpdateBuyLayersButton();
}

void DecalsPanel::OnDisable() {
  ++openSerial_;
  if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera()) {
    orbit->distanceChangeCoef = 1.0f;
    if (orbit->defaultTarget) orbit->SetTargetPosition(orbit->defaultTarget->position(), nullptr);
    orbit->SetUsualAutoChangeRotationSpeed();
  }
  GarageCanvas::SetCameraRotatorForNearView();
  if (editorReady_)
    if (DecalsManager* decals = m_decalsManager.get()) decals->ExitFromEditorModeForVehicle();
  editorReady_ = false;
  SubscribeHandles(false);
  if (CustomizationManager* customization = m_customizationManager.get())
    customization->onBuyCustomizationItem.Remove(this, &DecalsPanel::OnBuyCustomizationItem);
  selectedDecalInstanceItem = nullptr;
  selectedDictDecalItem = nullptr;
}

void DecalsPanel::OnGlobalBackButtonClick() { OnCloseButtonClick(); }

void DecalsPanel::SubscribeHandles(bool add) {
  if (DecalDragGUIObject* move = moveHandle.get()) {
    move->OnDragStateChanged.Remove(this, &DecalsPanel::OnMoveHandleDragState);
    if (add) move->OnDragStateChanged.Add(this, &DecalsPanel::OnMoveHandleDragState);
  }
  if (DecalMoveAndRotationGUIObject* rotate = rotateHandle.get()) {
    rotate->OnDragStateChanged.Remove(this, &DecalsPanel::OnRotateHandleDragState);
    rotate->OnDragPositionChanged.Remove(this, &DecalsPanel::OnRotateHandleDragPosition);
    if (add) {
      rotate->OnDragStateChanged.Add(this, &DecalsPanel::OnRotateHandleDragState);
      rotate->OnDragPositionChanged.Add(this, &DecalsPanel::OnRotateHandleDragPosition);
    }
  }
}

void DecalsPanel::OnCarDataUpdated(std::shared_ptr<Protocol::CarProxy> car) {
  if (!car || car->dictId != GetCurrentCarId() || !gameObject()->activeInHierarchy()) return;
  if (slotsSubpanel && editorReady_) slotsSubpanel->SetupSlots();
  UpdateBuyLayersButton();
  UpdateLayersCountTexts();
}

void DecalsPanel::OnBuyCustomizationItem(std::shared_ptr<Protocol::CustomizationProxy>) { UpdateBuyDecalButton(); }

// --- the picker and the layers ---------------------------------------------------------------------

void DecalsPanel::ShowGroup(const CustomizationGroupMeta* group) {
  std::vector<const CustomizationItem*> items;
  if (const DB* db = m_dbManager.get(); db && group)
    for (const CustomizationItem* item : db->GetCustomizationItemsByType(CustomizationType::DECAL))
      if (item->groupId == group->id) items.push_back(item);
  decals_.UpdateItems(items, true);
  for (const auto& ref : decals_.items)
    if (auto* cell = dynamic_cast<DecalCustomizationGUIItem*>(ref.get())) {
      cell->callback = [this](DecalCustomizationGUIItem* c) { OnDecalItemButtonClick(c); };
      if (selectedDictDecalItem && selectedDictDecalItem->dataItem() == cell->dataItem()) {
        cell->SetSelected(true);
        selectedDictDecalItem = cell;
      }
    }
  for (const auto& ref : groups_.items)
    if (auto* cell = dynamic_cast<DecalGroupGUIItem*>(ref.get()))
      cell->SetSelected(group && cell->dataItem() && cell->dataItem()->id == group->id);
}

void DecalsPanel::OnDecalGroupItemClick(DecalGroupGUIItem* cell) {
  if (cell) ShowGroup(cell->dataItem());
}

void DecalsPanel::OnDecalItemButtonClick(DecalCustomizationGUIItem* cell) {
  if (!cell) return;
  if (DecalCustomizationGUIItem* previous = selectedDictDecalItem.get()) previous->SetSelected(false);
  cell->SetSelected(true);
  selectedDictDecalItem = cell;
  if (DecalEditorInstanceGUIItem* layer = selectedDecalInstanceItem.get()) {
    layer->SetDecalData(cell->dataItem());
    UpdateBuyDecalButton();
    return;
  }
  eng::Ref<DecalCustomizationGUIItem> picked = cell;
  TryIncreaseDecalsCount([this, picked] {
    AddDecalLayer();
    if (DecalEditorInstanceGUIItem* layer = selectedDecalInstanceItem.get())
      if (DecalCustomizationGUIItem* p = picked.get()) layer->SetDecalData(p->dataItem());
    UpdateBuyDecalButton();
  });
}

void DecalsPanel::TryIncreaseDecalsCount(const std::function<void()>& action) {
  DecalsManager* decals = m_decalsManager.get();
  const auto car = GetCurrentCarData();
  if (!decals || !car || !editorReady_) return;
  if (int(decals->decalsInstances().size()) < car->layersCount) {
    action();
    return;
  }
  const DecalsDictSettings* settings = decalsSettings();
  GUIManager* gui = m_guiManager.get();
  if (!gui) return;
  if (!settings || car->layersCount >= settings->GetMaxDecalsLayersCount()) {
    gui->Show<BasePopupPanel>()->ShowMessage("decals_max_layers_count_reached_header", "decals_max_layers_count_reached_body",
                                             nullptr);
    return;
  }
  gui->Show<BuyDecalsLayersPanel>()->SetupForCar(car->dictId);
}

DecalEditorInstanceGUIItem* DecalsPanel::AddLayerCell(const std::shared_ptr<DecalEditorInstance>& instance) {
  auto* cell = dynamic_cast<DecalEditorInstanceGUIItem*>(layers_.AddItem(instance));
  if (cell) cell->callback = [this](DecalEditorInstanceGUIItem* c) { OnDecalInstanceItemClick(c); };
  return cell;
}

void DecalsPanel::AddDecalLayer() {
  DecalsManager* decals = m_decalsManager.get();
  if (!decals) return;
  std::shared_ptr<DecalEditorInstance> instance = decals->AddDecal();
  if (!instance) return;
  DecalEditorInstanceGUIItem* cell = AddLayerCell(instance);
  SetDecalInstanceItemSelected(cell);
  if (eng::Camera* camera = eng::Camera::main(); camera && centerSubpanel)
    instance->SetPositionFromScreenPoint(camera->ScreenPointToRay(centerSubpanel->GetScreenPointToTargetTexture()), carTransform());
  UpdateLayersCountTexts();
}

void DecalsPanel::RebuildLayerList() {
  layers_.ClearAllItems();
  if (DecalsManager* decals = m_decalsManager.get())
    for (const auto& instance : decals->decalsInstances()) AddLayerCell(instance);
}

DecalEditorInstanceGUIItem* DecalsPanel::CellOf(const std::shared_ptr<DecalEditorInstance>& instance) const {
  for (const auto& ref : layers_.items)
    if (ref && ref->dataItem() == instance) return dynamic_cast<DecalEditorInstanceGUIItem*>(ref.get());
  return nullptr;
}

void DecalsPanel::SetDecalInstanceItemSelected(DecalEditorInstanceGUIItem* cell) {
  if (!cell) return;
  if (DecalEditorInstanceGUIItem* previous = selectedDecalInstanceItem.get(); previous && previous != cell) {
    previous->SetSelected(false);
    if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera())
      if (previous->dataItem()) previous->dataItem()->SetLastCamRotation({orbit->XRotation(), orbit->YRotation()});
  }
  cell->SetSelected(true);
  selectedDecalInstanceItem = cell;
  if (centerSubpanel) centerSubpanel->gameObject()->SetActive(true);
  UpdateCenterIcons();
}

void DecalsPanel::OnDecalInstanceItemClick(DecalEditorInstanceGUIItem* cell) {
  SetDecalInstanceItemSelected(cell);
  MoveCameraToSelectedDecal(false);
}

void DecalsPanel::UnselectCurrentDecalInstance() {
  if (DecalEditorInstanceGUIItem* layer = selectedDecalInstanceItem.get()) layer->SetSelected(false);
  if (DecalCustomizationGUIItem* picked = selectedDictDecalItem.get()) picked->SetSelected(false);
  selectedDecalInstanceItem = nullptr;
  selectedDictDecalItem = nullptr;
  if (centerSubpanel) centerSubpanel->gameObject()->SetActive(false);
  UpdateBuyDecalButton();
}

void DecalsPanel::SelectSlot(int index) {
  eng::Log::Info(ExtensionsCommon::TryFormat("OnDecalSlotButtonClick slotIndex={0}", index));
  DecalsManager* decals = m_decalsManager.get();
  if (!decals || !editorReady_) return;
  // The layer buttons must never act on a layer of the new slot the player did not pick.
  UnselectCurrentDecalInstance();
  decals->SetLastSelectedDecalsSlotAndUpdateInstances(index);
  RebuildLayerList();
  if (slotsSubpanel) slotsSubpanel->SetupSlots();
  UpdateLayersCountTexts();
}

void DecalsPanel::UpdateLayersCountTexts() {
  DecalsManager* decals = m_decalsManager.get();
  const int used = decals && editorReady_ ? int(decals->decalsInstances().size()) : 0;
  const std::string text = ExtensionsCommon::TryFormat("{0} / {1}", used, GetCurrentDecalsLayersLimit());
  for (const auto& t : layersCountTexts)
    if (t) t->SetText(text);
}

void DecalsPanel::UpdateBuyLayersButton() {
  const DecalsDictSettings* settings = decalsSettings();
  const auto car = GetCurrentCarData();
  SetActive(buyLayersButtonGO, settings && car && car->layersCount < settings->GetMaxDecalsLayersCount());
}

void DecalsPanel::UpdateBuyDecalButton() {
  const CustomizationItem* item = selectedDictDecalItem ? selectedDictDecalItem->dataItem() : nullptr;
  CustomizationManager* customization = m_customizationManager.get();
  const bool owned = !item || (customization && customization->HasCustomizationItem(GetCurrentCarId(), item->id));
  SetActive(buyDecalButtonGO, !owned);
  if (owned) return;
  if (buyDecalCostText) buyDecalCostText->SetText(std::to_string(item->anyCurrencyCost()));
  SetActive(buyDecalCoinsIconGO, !item->isHardCurrencyCost());
  SetActive(buyDecalGemsIconGO, item->isHardCurrencyCost());
}

// --- buttons ---------------------------------------------------------------------------------------

void DecalsPanel::OnGroupsViewButtonClick() {
  SetActive(groupsViewGO, true);
  SetActive(layersViewGO, false);
  SetActive(groupsViewButtonGO, false);
  SetActive(layersViewButtonGO, true);
}

void DecalsPanel::OnLayersViewButtonClick() {
  SetActive(layersViewGO, true);
  SetActive(groupsViewGO, false);
  SetActive(layersViewButtonGO, false);
  SetActive(groupsViewButtonGO, true);
}

void DecalsPanel::OnRemoveLayerButtonClick() {
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  DecalsManager* decals = m_decalsManager.get();
  if (!cell || !decals) return;
  const std::shared_ptr<DecalEditorInstance> instance = cell->dataItem();
  decals->RemoveDecal(instance);
  layers_.RemoveItem(cell);
  UnselectCurrentDecalInstance();
  UpdateLayersCountTexts();
}

void DecalsPanel::MoveSelectedLayer(int step) {
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  DecalsManager* decals = m_decalsManager.get();
  if (!cell || !decals) return;
  decals->MoveDecalOrder(cell->dataItem(), step);
  // Every cell at the place of its layer.
  const auto& order = decals->decalsInstances();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (DecalEditorInstanceGUIItem* c = CellOf(order[i])) {
      const int at = int(std::find_if(layers_.items.begin(), layers_.items.end(),
                                      [c](const auto& r) { return r.get() == c; }) - layers_.items.begin());
      layers_.MoveItem(c, int(i) - at);
    }
  std::weak_ptr<bool> alive = alive_;
  TimeHelper::AddCallback(0.01f, [this, alive] {
    if (!alive.expired()) scrollSelectedElementToBeVisible = true;
  });
}

void DecalsPanel::OnCopyLayerButtonClick() {
  if (!selectedDecalInstanceItem) return;
  TryIncreaseDecalsCount([this] {
    DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
    DecalsManager* decals = m_decalsManager.get();
    if (!cell || !decals) return;
    std::shared_ptr<DecalEditorInstance> copy = decals->CopyLayer(cell->dataItem());
    if (!copy) return;
    AddLayerCell(copy);
    decals->UpdateDecalInstancesPositions();
    const auto& order = decals->decalsInstances();
    for (std::size_t i = 0; i < order.size(); ++i)
      if (DecalEditorInstanceGUIItem* c = CellOf(order[i])) {
        const int at = int(std::find_if(layers_.items.begin(), layers_.items.end(),
                                        [c](const auto& r) { return r.get() == c; }) - layers_.items.begin());
        layers_.MoveItem(c, int(i) - at);
      }
    OnDecalInstanceItemClick(CellOf(copy));
    UpdateLayersCountTexts();
  });
}

void DecalsPanel::OnUnselectButtonClick() {
  if (colorsPanelGO && colorsPanelGO->activeSelf()) OnApplyColorButtonClick();
  UnselectCurrentDecalInstance();
}

void DecalsPanel::OnMirrorButtonClick() {
  if (DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get())
    if (cell->dataItem()) cell->dataItem()->ChangeMirrored();
  UpdateCenterIcons();
}

void DecalsPanel::OnReflectButtonClick() {
  if (DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get())
    if (cell->dataItem()) cell->dataItem()->ChangeReflected();
  UpdateCenterIcons();
}

void DecalsPanel::OnScaleModeButtonClick() {
  decalScaleMode = decalScaleMode == DecalScaleMode::X   ? DecalScaleMode::Y
                   : decalScaleMode == DecalScaleMode::Y ? DecalScaleMode::XY
                                                         : DecalScaleMode::X;
  UpdateCenterIcons();
}

void DecalsPanel::UpdateCenterIcons() {
  const DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  const DecalData* layer = cell && cell->dataItem() ? cell->dataItem()->decalData.get() : nullptr;
  SetActive(mirrorOnIconGO, layer && layer->mirrored);
  SetActive(mirrorOffIconGO, !(layer && layer->mirrored));
  SetActive(reflectOnIconGO, layer && layer->reflected);
  SetActive(reflectOffIconGO, !(layer && layer->reflected));
  SetActive(scaleXIconGO, decalScaleMode == DecalScaleMode::X);
  SetActive(scaleYIconGO, decalScaleMode == DecalScaleMode::Y);
  SetActive(scaleXYIconGO, decalScaleMode == DecalScaleMode::XY);
}

void DecalsPanel::OnChangeColorButtonClick() {
  if (!selectedDecalInstanceItem) return;
  SetActive(decalPanelGO, false);
  SetActive(slotsPanelGO, false);
  SetActive(colorsPanelGO, true);
}

void DecalsPanel::OnApplyColorButtonClick() {
  SetActive(colorsPanelGO, false);
  SetActive(decalPanelGO, true);
  SetActive(slotsPanelGO, true);
}

void DecalsPanel::OnChangeCameraButtonClick() {
  if (camPositions.empty()) return;
  const int k = std::clamp(lastChoosedCamPositionIndex, 0, int(camPositions.size()) - 1);
  const int next = DecalGesture::NextCameraIndex(k, int(camPositions.size()), camPositions[std::size_t(k)].targetPostionDelta.magnitude());
  lastChoosedCamPositionIndex = next;
  ApplyCameraPostionIndex(next);
}

void DecalsPanel::OnAddDecalSlotButtonClick() {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  GUIManager* gui = m_guiManager.get();
  const int carId = GetCurrentCarId();
  if (!cars || !gui) return;
  const int price = cars->GetCostForNextSlot(carId);
  std::weak_ptr<bool> alive = alive_;
  gui->Show<BasePopupPanel>()->ShowBuyConfirmation(LocalizationManager::GetLocale("decals_wanna_buy_slot"), std::to_string(price),
                                                   true, nullptr, [cars, carId, alive] {
                                                     TimeHelper::AddCallback(0.01f, [cars, carId, alive] {
                                                       if (!alive.expired()) cars->TryBuySlotForCar(carId);
                                                     });
                                                   });
}

void DecalsPanel::OnBuyLayersButtonClick() {
  if (GUIManager* gui = m_guiManager.get()) gui->Show<BuyDecalsLayersPanel>()->SetupForCar(GetCurrentCarId());
}

void DecalsPanel::OnBuyDecalItemButtonClick() {
  eng::Log::Info("OnBuyDecalItemButtonClick !!!!");
  const CustomizationItem* item = selectedDictDecalItem ? selectedDictDecalItem->dataItem() : nullptr;
  CustomizationManager* customization = m_customizationManager.get();
  GUIManager* gui = m_guiManager.get();
  const int carId = GetCurrentCarId();
  if (!item || !customization || !gui || customization->HasCustomizationItem(carId, item->id)) return;
  const int itemId = item->id, soft = item->costSoftCurrency, hard = item->costHardCurrency;
  const bool payHard = item->isHardCurrencyCost();
  gui->Show<BasePopupPanel>()->ShowBuyConfirmation(
      LocalizationManager::GetLocale("decals_wanna_buy_decal_body"), std::to_string(item->anyCurrencyCost()), payHard, nullptr,
      [gui, customization, carId, itemId, soft, hard, payHard] {
        gui->TryToSpendMoneyV2(payHard ? 0 : soft, payHard ? hard : 0,
                               [customization, carId, itemId, payHard] { customization->BuyItem(carId, itemId, payHard); },
                               nullptr);
      });
}

void DecalsPanel::OnSaveButtonClick() {
  if (DecalsManager* decals = m_decalsManager.get(); decals && editorReady_) decals->SaveCurrentDecals();
}

void DecalsPanel::OnCloseButtonClick() {
  if (!editorReady_) {
    // Nothing arrived to save: just back to the customisation screen.
    if (GUIManager* gui = m_guiManager.get())
      if (auto* frame = gui->GetPanelFromInstances<SuperMainCustomizationPanel>()) frame->ShowMainCustomizationPanel();
    return;
  }
  GUIManager* gui = m_guiManager.get();
  TrySaveDecalsAndClosePanel(
      [gui] {
        if (!gui) return;
        if (auto* frame = gui->GetPanelFromInstances<SuperMainCustomizationPanel>()) frame->ShowMainCustomizationPanel();
      },
      nullptr);
}

// --- placement and the camera ----------------------------------------------------------------------

eng::Vector3 DecalsPanel::DecalPointFromLocalToWorld(const eng::Vector3& point) const {
  eng::Transform* car = carTransform();
  return car ? car->TransformPoint(point) : point;
}

eng::Vector3 DecalsPanel::DecalPointFromWorldToLocal(const eng::Vector3& point) const {
  eng::Transform* car = carTransform();
  return car ? car->InverseTransformPoint(point) : point;
}

void DecalsPanel::PlaceMoveHandleOnSelectedLayer() {
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  eng::Camera* camera = eng::Camera::main();
  if (!cell || !cell->dataItem() || !camera || !moveHandle) return;
  const eng::Vector3 screen = camera->WorldToScreenPoint(DecalPointFromLocalToWorld(cell->dataItem()->lastHitPoint()));
  moveHandle->SetScreenPosition({screen.x, screen.y, 0});
}

void DecalsPanel::MoveCameraToSelectedDecal(bool afterDrag) {
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  GarageOrbitRotator* orbit = GarageCanvas::orbitCamera();
  if (!cell || !cell->dataItem() || !orbit) return;
  updatingCameraAfterDecalDrag = true;
  const eng::Vector3 point = DecalPointFromLocalToWorld(cell->dataItem()->lastHitPoint());
  std::weak_ptr<bool> alive = alive_;
  auto reached = [this, alive] {
    if (alive.expired()) return;
    updatingCameraAfterDecalDrag = false;
    PlaceMoveHandleOnSelectedLayer();
  };
  if (afterDrag) {
    orbit->SetTargetPosition(point, reached);
    return;
  }
  eng::Vector2 angles = cell->dataItem()->lastCamRotation();
  if (angles.sqrMagnitude() < 1e-10f) angles = {orbit->XRotation(), orbit->YRotation()};
  orbit->SetTargetPositionAndRotation(point, angles.x, angles.y, reached);
}

void DecalsPanel::ApplyCameraPostionIndex(int index) {
  GarageOrbitRotator* orbit = GarageCanvas::orbitCamera();
  if (!orbit || index < 0 || index >= int(camPositions.size())) return;
  updatingCameraAfterDecalDrag = true;
  const DecalCameraPositions& entry = camPositions[std::size_t(index)];
  eng::Vector3 base{0, 0, 0};
  float heading = 0.0f;
  if (eng::Transform* target = orbit->defaultTarget.get()) {
    base = target->position();
    const eng::Vector3 back = -target->forward();
    // Signed angle about world up from world forward (0, 0, 1) to the reverse of the target's forward.
    heading = std::atan2(back.x, back.z) * 57.29578f;
  }
  std::weak_ptr<bool> alive = alive_;
  orbit->SetTargetPositionAndRotation(entry.GetAbsTargetPosition(base), entry.cameraAngels.x + heading, entry.cameraAngels.y,
                                      [this, alive] {
                                        if (alive.expired()) return;
                                        updatingCameraAfterDecalDrag = false;
                                        PlaceMoveHandleOnSelectedLayer();
                                      });
}

void DecalsPanel::OnMoveHandleDragState(bool dragging) {
  if (!dragging && selectedDecalInstanceItem) MoveCameraToSelectedDecal(true);
}

void DecalsPanel::OnRotateHandleDragState(bool dragging) {
  const DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  decalAngleBeforeStartDrag = dragging && cell && cell->dataItem() ? cell->dataItem()->decalData->decalRotation : 0.0f;
}

void DecalsPanel::OnRotateHandleDragPosition(eng::Vector3 next, eng::Vector3 previous, eng::Vector3 rest, eng::Vector3 centre) {
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  if (!cell || !cell->dataItem()) return;
  const eng::Vector3 n = next - centre, p = previous - centre, i = rest - centre;
  cell->dataItem()->AddScaleDelta(DecalGesture::ScaleDelta(n, p, i, scaleDeltaCoef),
                                  static_cast<DecalEditorInstance::ScaleMode>(int(decalScaleMode)));
  cell->dataItem()->SetRotation(DecalGesture::TurnedRotation(decalAngleBeforeStartDrag, i, n));
}

void DecalsPanel::PinchStep(const std::vector<eng::Vector2>& touches) {
  if (touches.size() != 2) {
    doubleTouching = false;
    return;
  }
  const float d = (touches[0] - touches[1]).magnitude();
  if (!doubleTouching) {
    doubleTouching = true;
    lastScaleTouchDistance = d;
    return;
  }
  if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera())
    orbit->targetDistance = DecalGesture::PinchDistance(orbit->targetDistance, d, lastScaleTouchDistance, eng::Screen::width(),
                                                        minCameraTargetDistance, maxCameraTargetDistance);
  lastScaleTouchDistance = d;
}

void DecalsPanel::WheelZoom(float steps) {
  if (steps == 0.0f) return;
  // One wheel step spreads the fingers by an eighth of the screen width.
  const float eighth = float(eng::Screen::width() / 8);
  if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera())
    orbit->targetDistance = DecalGesture::PinchDistance(orbit->targetDistance, steps * eighth, 0.0f, eng::Screen::width(),
                                                        minCameraTargetDistance, maxCameraTargetDistance);
}

void DecalsPanel::OnScroll(eng::PointerEventData& e) { WheelZoom(e.scrollDelta.y); }

void DecalsPanel::WheelOverTheCar() {
  const float steps = eng::Input::GetAxis("Mouse ScrollWheel");
  if (steps == 0.0f) return;
  // Over the car the garage's drag catcher is under the pointer, and it takes no wheel; where a
  // list (or this panel) takes it, the event system has given it already.
  if (eng::UiSystem* ui = eng::UiSystem::Current()) {
    std::vector<eng::UiHit> hits;
    std::vector<eng::Selectable*> navigables;
    ui->GatherTargets(hits, navigables);
    eng::GameObject* top = eng::EventSystem::RaycastTop(hits, eng::Input::mousePosition());
    if (top && eng::FindHandler<eng::IScrollHandler>(top)) return;
  }
  WheelZoom(steps);
}

void DecalsPanel::ScrollSelectedIntoView() {
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  eng::ScrollRect* scroll = layersScroll.get();
  if (!cell || !scroll || !cell->rect()) {
    scrollSelectedElementToBeVisible = false;
    return;
  }
  auto* view = dynamic_cast<eng::RectTransform*>(scroll->transform());
  if (!view) {
    scrollSelectedElementToBeVisible = false;
    return;
  }
  // Screen y grows upwards here: "above the top" is a larger y.
  const auto cellCorners = cell->rect()->GetWorldCorners();
  const auto viewCorners = view->GetWorldCorners();
  const float cellTop = cellCorners[1].y, cellBottom = cellCorners[0].y;
  const float viewTop = viewCorners[1].y, viewBottom = viewCorners[0].y;
  const float position = scroll->verticalNormalizedPosition();
  if (cellTop > viewTop) {
    scroll->SetVerticalNormalizedPosition(std::min(1.0f, position + 0.05f));
    return;
  }
  if (cellBottom < viewBottom + 80.0f && position > 0.0f) {
    scroll->SetVerticalNormalizedPosition(std::max(0.0f, position - 0.05f));
    return;
  }
  scrollSelectedElementToBeVisible = cellTop > viewTop;
}

void DecalsPanel::Update() {
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return;
  const eng::Vector3 camPos = camera->transform()->position();
  const bool cameraMoved = cameraSeen_ && (camPos - lastCamPos).sqrMagnitude() >= 1e-10f;
  const bool dragging = moveHandle && moveHandle->IsDragging;
  DecalEditorInstanceGUIItem* cell = selectedDecalInstanceItem.get();
  if ((cameraMoved || dragging) && cell && cell->dataItem() && !updatingCameraAfterDecalDrag && centerSubpanel)
    cell->dataItem()->SetPositionFromScreenPoint(camera->ScreenPointToRay(centerSubpanel->GetScreenPointToTargetTexture()),
                                                 carTransform());
  if (cameraMoved && cell && cell->dataItem())
    if (GarageOrbitRotator* orbit = GarageCanvas::orbitCamera())
      cell->dataItem()->SetLastCamRotation({orbit->XRotation(), orbit->YRotation()});
  if (updatingCameraAfterDecalDrag) PlaceMoveHandleOnSelectedLayer();
  std::vector<eng::Vector2> touches;
  for (const auto& t : eng::Input::touches()) touches.push_back(t.position);
  PinchStep(touches);
  WheelOverTheCar();
  lastCamPos = camPos;
  cameraSeen_ = true;
  if (scrollSelectedElementToBeVisible) ScrollSelectedIntoView();
}

// --- saving and purchases --------------------------------------------------------------------------

void DecalsPanel::SendDecals(std::shared_ptr<DecalsData> decals, SaveAction saved, SaveAction cancel) {
  GDManager* gd = m_gdManager.get();
  CarsController* cars = gd ? gd->carsController() : nullptr;
  if (!cars || !decals) return;
  std::weak_ptr<bool> alive = alive_;
  DecalsManager* manager = m_decalsManager.get();
  cars->SaveDecalsDataForPlayerCar(
      GetCurrentCarId(), *decals,
      [alive, manager, decals, saved, cancel](std::shared_ptr<Protocol::DecalUpdateResultProxy> answer) {
        if (answer && answer->success) {
          eng::Log::Info("saveToServerAndContinue success!");
          if (manager) manager->SaveCurrentDecalsLocalForProxyData(*answer, decals);
          if (!alive.expired()) Extensions::SafeCall(saved);
        } else {
          eng::Log::Info("saveToServerAndContinue fail!");
          if (!alive.expired()) Extensions::SafeCall(cancel);
        }
      });
}

void DecalsPanel::TrySaveCurrentDecalsState(SaveAction saved, SaveAction cancel) {
  DecalsManager* decals = m_decalsManager.get();
  CustomizationManager* customization = m_customizationManager.get();
  if (!decals || !editorReady_) {
    // Nothing arrived, so nothing was edited: there is nothing to save.
    Extensions::SafeCall(saved);
    return;
  }
  const int carId = GetCurrentCarId();
  bool unbought = false;
  for (const auto& instance : decals->decalsInstances())
    if (instance && instance->decalData && customization &&
        !customization->HasCustomizationItem(carId, instance->decalData->customizationItemId))
      unbought = true;
  if (unbought) {
    eng::Log::Info("HasUnboughtDecalsOnCarInCurrentSlot!");
    TryBuyAllUnboughtDecals(std::move(saved), std::move(cancel));
    return;
  }
  eng::Log::Info("HasUnboughtDecalsOnCarInCurrentSlot! no!!!");
  SendDecals(decals->GetCurrentDecalsData(), std::move(saved), std::move(cancel));
}

void DecalsPanel::TrySaveDecalsAndClosePanel(SaveAction closing, SaveAction cancel) {
  GUIManager* gui = m_guiManager.get();
  TrySaveCurrentDecalsState(
      [gui, closing] {
        if (gui)
          if (auto* frame = gui->GetPanelFromInstances<SuperMainCustomizationPanel>()) frame->ShowMainCustomizationPanel();
        Extensions::SafeCall(closing);
      },
      std::move(cancel));
}

void DecalsPanel::TryBuyAllUnboughtDecals(SaveAction saved, SaveAction cancel) {
  DecalsManager* decals = m_decalsManager.get();
  CustomizationManager* customization = m_customizationManager.get();
  GUIManager* gui = m_guiManager.get();
  if (!decals || !customization || !gui) return;
  const int carId = GetCurrentCarId();
  std::vector<std::shared_ptr<DecalData>> offer;
  std::vector<int> offeredIds;
  for (const auto& instance : decals->decalsInstances()) {
    if (!instance || !instance->decalData) continue;
    const int id = instance->decalData->customizationItemId;
    if (customization->HasCustomizationItem(carId, id)) continue;
    if (std::find(offeredIds.begin(), offeredIds.end(), id) != offeredIds.end()) continue;
    offeredIds.push_back(id);
    offer.push_back(instance->decalData);
  }
  std::weak_ptr<bool> alive = alive_;
  SelectDecalsToBuyPanel* panel = gui->Show<SelectDecalsToBuyPanel>();
  panel->SetupData(offer);
  panel->SetupCallbacks(
      [this, alive, customization, carId, offeredIds, saved, cancel](std::vector<int> chosen) {
        if (alive.expired()) return;
        DecalsManager* manager = m_decalsManager.get();
        if (!manager) return;
        if (chosen.empty()) {
          manager->RemoveDecalsByCustomizationIds(offeredIds);
          RebuildLayerList();
          UnselectCurrentDecalInstance();
          UpdateLayersCountTexts();
          SendDecals(manager->GetCurrentDecalsData(), saved, cancel);
          return;
        }
        customization->BuyItems(
            carId, chosen,
            [this, alive, offeredIds, saved, cancel](std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy> result) {
              if (alive.expired()) return;
              DecalsManager* manager = m_decalsManager.get();
              if (!manager) return;
              std::vector<int> stripped;
              for (int id : offeredIds) {
                bool granted = false;
                if (result)
                  for (const auto& c : result->customization)
                    if (c && c->dictId == id) granted = true;
                if (!granted) stripped.push_back(id);
              }
              if (!stripped.empty()) {
                manager->RemoveDecalsByCustomizationIds(stripped);
                RebuildLayerList();
                UnselectCurrentDecalInstance();
                UpdateLayersCountTexts();
              }
              SendDecals(manager->GetCurrentDecalsData(), saved, cancel);
            },
            [alive, cancel] {
              if (!alive.expired()) Extensions::SafeCall(cancel);
            });
      },
      cancel);
}

}  // namespace game

KV_COMPONENT(game::DecalGroupGUIItem, "DecalGroupGUIItem");
KV_COMPONENT(game::DecalCustomizationGUIItem, "DecalCustomizationGUIItem");
KV_COMPONENT(game::DecalEditorInstanceGUIItem, "DecalEditorInstanceGUIItem");
KV_COMPONENT(game::DecalsSlotGUIItem, "DecalsSlotGUIItem");
KV_COMPONENT(game::DecalsSlotsSubpanel, "DecalsSlotsSubpanel");
KV_COMPONENT(game::DecalsCenterSubpanel, "DecalsCenterSubpanel");
KV_COMPONENT(game::DecalsPanel, "DecalsPanel");
