#pragma once
// `DecalsPanel`: the decal editor of the showroom car. While enabled the decals manager is in editor
// mode for that car (the car wears the editor renderer's live picture); disabling it drops every
// unsaved edit (the car gets its saved picture back).
//
// Areas: the picker (decal groups, then the dictionary's DECAL items of the chosen group), the layer
// list (one cell per layer of the open slot, with the layer buttons), the slot bar
// (`DecalsSlotsSubpanel`) and the centre subpanel (`DecalsCenterSubpanel`: the handles, mirror,
// reflect and scale mode; shown exactly while a layer is selected). The colour panel takes the
// picker's, the decal panel's and the slot bar's place while it is open.
//
// Layer limits come from the edited car's record (`layersCount`, `slotsCount`) and the dictionary's
// decal settings; reaching the car's layer count opens the layer-pack screen, or a message once the
// car has every pack. Switching slots drops the layer selection. Saving offers the decals the car
// does not own (`SelectDecalsToBuyPanel`), buys or strips them, then sends "sdecal_req".
//
// Per frame: the selected layer follows the projection target while the camera moves or the move
// handle is dragged (not while the camera eases to a layer), the pinch zoom (two touches, or the
// mouse wheel, also over the car), the selected cell scrolled into view. Camera angles are
// degrees, distances metres. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/content/customization_item.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/decal_editor_instance.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_manager.h"

namespace game {

class CustomizationManager;
class DB;
class DecalColorsSubpanel;
class DecalDragGUIObject;
class DecalMoveAndRotationGUIObject;
class DecalsManager;
class DecalsPanel;
class GDManager;
class GUIManager;
class MainVehicleScript;
class TextLocalizationWithParams;
struct CustomizationGroupMeta;
struct DecalsDictSettings;

// --- cells -----------------------------------------------------------------------------------------

class DecalGroupGUIItem : public ListableGUIItem<const CustomizationGroupMeta*> {
 public:
  eng::Ref<eng::Text> nameText;
  eng::Ref<eng::RawImage> iconImage;
  eng::Ref<eng::GameObject> selectedBackGO;
  std::function<void(DecalGroupGUIItem*)> callback;

  void SetupItem(const CustomizationGroupMeta* const& group) override;
  void SetSelected(bool selected);
  void OnItemButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("nameText", &DecalGroupGUIItem::nameText);
    v("iconImage", &DecalGroupGUIItem::iconImage);
    v("selectedBackGO", &DecalGroupGUIItem::selectedBackGO);
  }
};

/// Loads a decal item's web picture into a raw image: transparent until it arrives, then tinted;
/// the aspect-ratio fitter (when there is one) gets width / height (0 for a height of 0).
void LoadDecalIcon(eng::Component* owner, eng::RawImage* image, const CustomizationItem* item, const eng::Color& tint);

class DecalCustomizationGUIItem : public ListableGUIItem<const CustomizationItem*> {
 public:
  eng::Ref<eng::RawImage> iconImage;
  eng::Ref<eng::GameObject> selectedBackGO, selectedBottomLineGO;
  std::function<void(DecalCustomizationGUIItem*)> callback;

  void SetupItem(const CustomizationItem* const& item) override;
  void SetSelected(bool selected);
  bool selected() const { return selected_; }
  void OnItemButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("iconImage", &DecalCustomizationGUIItem::iconImage);
    v("selectedBackGO", &DecalCustomizationGUIItem::selectedBackGO);
    v("selectedBottomLineGO", &DecalCustomizationGUIItem::selectedBottomLineGO);
  }

 private:
  bool selected_ = false;
};

class DecalEditorInstanceGUIItem : public ListableGUIItem<std::shared_ptr<DecalEditorInstance>> {
 public:
  eng::Ref<eng::RawImage> iconImage;
  eng::Ref<eng::GameObject> selectedBottomLineGO, layerButtonsGO;
  std::function<void(DecalEditorInstanceGUIItem*)> callback;

  void SetupItem(const std::shared_ptr<DecalEditorInstance>& instance) override;
  /// Gives the layer this decal: its item id, its picture on the car and the cell's icon.
  void SetDecalData(const CustomizationItem* item);
  /// Tints the icon and the layer.
  void SetColor(const eng::Color& color);
  void SetSelected(bool selected);
  bool selected() const { return selected_; }
  void OnItemButtonClick();
  eng::RectTransform* rect() const;

  template <class V>
  static void Fields(V& v) {
    v("iconImage", &DecalEditorInstanceGUIItem::iconImage);
    v("selectedBottomLineGO", &DecalEditorInstanceGUIItem::selectedBottomLineGO);
    v("layerButtonsGO", &DecalEditorInstanceGUIItem::layerButtonsGO);
  }

 private:
  void RefreshIcon();
  bool selected_ = false;
};

struct DecalsSlotIndexData {
  int slotIndex = 0;
};

class DecalsSlotGUIItem : public ListableGUIItem<DecalsSlotIndexData> {
 public:
  eng::Ref<eng::Text> nameText, buttonText;
  eng::Ref<eng::GameObject> buttonGO;
  std::function<void(DecalsSlotGUIItem*)> callback;

  void SetupItem(const DecalsSlotIndexData& data) override;
  void SetSelected(bool selected);
  void OnItemButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("nameText", &DecalsSlotGUIItem::nameText);
    v("buttonText", &DecalsSlotGUIItem::buttonText);
    v("buttonGO", &DecalsSlotGUIItem::buttonGO);
  }
};

// --- subpanels -------------------------------------------------------------------------------------

class DecalsSlotsSubpanel : public eng::Component {
 public:
  eng::Ref<eng::GameObject> slotsParent, slotTemplate, addSlotButtonGO;
  DecalsPanel* owner = nullptr;

  /// One cell per slot the car owns, the shown one marked; the add-slot button while the car can
  /// have more slots.
  void SetupSlots();
  const std::vector<eng::Ref<ListableGUIItem<DecalsSlotIndexData>>>& cells() const { return slots_.items; }

  template <class V>
  static void Fields(V& v) {
    v("slotsParent", &DecalsSlotsSubpanel::slotsParent);
    v("slotTemplate", &DecalsSlotsSubpanel::slotTemplate);
    v("addSlotButtonGO", &DecalsSlotsSubpanel::addSlotButtonGO);
  }

 private:
  GUIList<DecalsSlotIndexData> slots_;
};

class DecalsCenterSubpanel : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> ceterProjectionTarget;
  /// The projection target as a screen point (x, y, 0).
  eng::Vector3 GetScreenPointToTargetTexture() const;

  template <class V>
  static void Fields(V& v) {
    v("ceterProjectionTarget", &DecalsCenterSubpanel::ceterProjectionTarget);
  }
};

// --- the screen ------------------------------------------------------------------------------------

class DecalsPanel : public BaseGUIPanel, public eng::IScrollHandler {
 public:
  enum class DecalScaleMode { X = 0, Y = 1, XY = 2 };
  struct DecalCameraPositions {
    eng::Vector3 targetPostionDelta{0, 0, 0};
    eng::Vector2 cameraAngels{0, 0};
    eng::Vector3 GetAbsTargetPosition(const eng::Vector3& zeroPoint) const { return zeroPoint + targetPostionDelta; }
  };
  using SaveAction = std::function<void()>;

  DecalsPanel();

  // screen objects
  eng::Ref<eng::GameObject> groupsViewGO, layersViewGO, groupsViewButtonGO, layersViewButtonGO;
  eng::Ref<eng::GameObject> decalPanelGO, colorsPanelGO, slotsPanelGO;
  eng::Ref<eng::GameObject> groupsParent, groupTemplate, decalsParent, decalTemplate, layersParent, layerTemplate;
  eng::Ref<eng::ScrollRect> layersScroll;
  eng::Ref<eng::GameObject> buyDecalButtonGO, buyDecalCoinsIconGO, buyDecalGemsIconGO, buyLayersButtonGO;
  eng::Ref<eng::Text> buyDecalCostText;
  eng::Ref<eng::GameObject> mirrorOnIconGO, mirrorOffIconGO, reflectOnIconGO, reflectOffIconGO;
  eng::Ref<eng::GameObject> scaleXIconGO, scaleYIconGO, scaleXYIconGO;
  eng::Ref<DecalsSlotsSubpanel> slotsSubpanel;
  eng::Ref<DecalsCenterSubpanel> centerSubpanel;
  eng::Ref<DecalColorsSubpanel> colorsSubpanel;
  eng::Ref<DecalDragGUIObject> moveHandle;
  eng::Ref<DecalMoveAndRotationGUIObject> rotateHandle;
  std::vector<eng::Ref<eng::Text>> layersCountTexts;

  // state
  eng::Ref<DecalCustomizationGUIItem> selectedDictDecalItem;
  eng::Ref<DecalEditorInstanceGUIItem> selectedDecalInstanceItem;
  DecalScaleMode decalScaleMode = DecalScaleMode::XY;
  eng::Ref<MainVehicleScript> vehInstance;
  int lastChoosedCamPositionIndex = -1;
  bool updatingCameraAfterDecalDrag = false;
  float decalAngleBeforeStartDrag = 0.0f;
  float scaleDeltaCoef = 0.7f;
  float minCameraTargetDistance = 4.5f, maxCameraTargetDistance = 9.0f;
  std::vector<DecalCameraPositions> camPositions;
  bool scrollSelectedElementToBeVisible = false;
  bool doubleTouching = false;
  float lastScaleTouchDistance = 0.0f;
  eng::Vector3 lastCamPos{0, 0, 0};

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnGlobalBackButtonClick() override;
  /// The mouse wheel zooms as a pinch does (one step: an eighth of the screen width), over the
  /// editor's own boxes (here) and over the car (`Update`), not over a list, which it scrolls.
  void OnScroll(eng::PointerEventData& e) override;

  // the edited car
  int GetCurrentCarId() const;
  std::shared_ptr<Protocol::CarProxy> GetCurrentCarData() const;
  int GetCurrentDecalsLayersLimit() const;
  const DecalsDictSettings* decalsSettings() const;
  DecalsManager* decalsManager() const { return m_decalsManager.get(); }
  CustomizationManager* customizationManager() const { return m_customizationManager.get(); }
  /// Whether the decals have arrived and the editor is open on the car.
  bool editorReady() const { return editorReady_; }

  // the picker and the layers
  void ShowGroup(const CustomizationGroupMeta* group);
  void OnDecalGroupItemClick(DecalGroupGUIItem* cell);
  void OnDecalItemButtonClick(DecalCustomizationGUIItem* cell);
  void OnDecalInstanceItemClick(DecalEditorInstanceGUIItem* cell);
  void TryIncreaseDecalsCount(const std::function<void()>& action);
  void AddDecalLayer();
  void SetDecalInstanceItemSelected(DecalEditorInstanceGUIItem* cell);
  void UnselectCurrentDecalInstance();
  void SelectSlot(int index);
  void RebuildLayerList();
  void UpdateLayersCountTexts();
  void UpdateBuyLayersButton();
  void UpdateBuyDecalButton();
  const std::vector<eng::Ref<ListableGUIItem<const CustomizationGroupMeta*>>>& groupCells() const { return groups_.items; }
  const std::vector<eng::Ref<ListableGUIItem<const CustomizationItem*>>>& decalCells() const { return decals_.items; }
  const std::vector<eng::Ref<ListableGUIItem<std::shared_ptr<DecalEditorInstance>>>>& layerCells() const {
    return layers_.items;
  }
  DecalEditorInstanceGUIItem* CellOf(const std::shared_ptr<DecalEditorInstance>& instance) const;

  // buttons
  void OnGroupsViewButtonClick();
  void OnLayersViewButtonClick();
  void OnRemoveLayerButtonClick();
  void OnLayerUpButtonClick() { MoveSelectedLayer(1); }
  void OnLayerDownButtonClick() { MoveSelectedLayer(-1); }
  void OnCopyLayerButtonClick();
  void OnUnselectButtonClick();
  void OnMirrorButtonClick();
  void OnReflectButtonClick();
  void OnScaleModeButtonClick();
  void OnChangeColorButtonClick();
  void OnApplyColorButtonClick();
  void OnChangeCameraButtonClick();
  void OnAddDecalSlotButtonClick();
  void OnBuyLayersButtonClick();
  void OnBuyDecalItemButtonClick();
  void OnSaveButtonClick();
  void OnCloseButtonClick();

  // placement and the camera
  void ApplyCameraPostionIndex(int index);
  void MoveCameraToSelectedDecal(bool afterDrag);
  void OnMoveHandleDragState(bool dragging);
  void OnRotateHandleDragState(bool dragging);
  void OnRotateHandleDragPosition(eng::Vector3 next, eng::Vector3 previous, eng::Vector3 rest, eng::Vector3 centre);
  eng::Vector3 DecalPointFromLocalToWorld(const eng::Vector3& point) const;
  eng::Vector3 DecalPointFromWorldToLocal(const eng::Vector3& point) const;
  /// One frame of the pinch zoom with these touch positions (pixels); other counts end the pinch.
  void PinchStep(const std::vector<eng::Vector2>& touches);

  // saving and purchases
  void TrySaveCurrentDecalsState(SaveAction saved, SaveAction cancel);
  void TrySaveDecalsAndClosePanel(SaveAction closing, SaveAction cancel);
  void TryBuyAllUnboughtDecals(SaveAction saved, SaveAction cancel);

  template <class V>
  static void Fields(V& v) {
    using P = DecalsPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_guiManager", &P::m_guiManager);
    v("m_dbManager", &P::m_dbManager);
    v("m_gdManager", &P::m_gdManager);
    v("m_customizationManager", &P::m_customizationManager);
    v("m_decalsManager", &P::m_decalsManager);
    v("groupsViewGO", &P::groupsViewGO);
    v("layersViewGO", &P::layersViewGO);
    v("groupsViewButtonGO", &P::groupsViewButtonGO);
    v("layersViewButtonGO", &P::layersViewButtonGO);
    v("decalPanelGO", &P::decalPanelGO);
    v("colorsPanelGO", &P::colorsPanelGO);
    v("slotsPanelGO", &P::slotsPanelGO);
    v("groupsParent", &P::groupsParent);
    v("groupTemplate", &P::groupTemplate);
    v("decalsParent", &P::decalsParent);
    v("decalTemplate", &P::decalTemplate);
    v("layersParent", &P::layersParent);
    v("layerTemplate", &P::layerTemplate);
    v("layersScroll", &P::layersScroll);
    v("buyDecalButtonGO", &P::buyDecalButtonGO);
    v("buyDecalCoinsIconGO", &P::buyDecalCoinsIconGO);
    v("buyDecalGemsIconGO", &P::buyDecalGemsIconGO);
    v("buyLayersButtonGO", &P::buyLayersButtonGO);
    v("buyDecalCostText", &P::buyDecalCostText);
    v("mirrorOnIconGO", &P::mirrorOnIconGO);
    v("mirrorOffIconGO", &P::mirrorOffIconGO);
    v("reflectOnIconGO", &P::reflectOnIconGO);
    v("reflectOffIconGO", &P::reflectOffIconGO);
    v("scaleXIconGO", &P::scaleXIconGO);
    v("scaleYIconGO", &P::scaleYIconGO);
    v("scaleXYIconGO", &P::scaleXYIconGO);
    v("slotsSubpanel", &P::slotsSubpanel);
    v("centerSubpanel", &P::centerSubpanel);
    v("colorsSubpanel", &P::colorsSubpanel);
    v("moveHandle", &P::moveHandle);
    v("rotateHandle", &P::rotateHandle);
    v("layersCountTexts", &P::layersCountTexts);
    v("scaleDeltaCoef", &P::scaleDeltaCoef);
    v("minCameraTargetDistance", &P::minCameraTargetDistance);
    v("maxCameraTargetDistance", &P::maxCameraTargetDistance);
  }

 protected:
  void InjectDependencies() override;

 private:
  void FinishOpening(std::shared_ptr<DecalsData> decals);
  void OnCarDataUpdated(std::shared_ptr<Protocol::CarProxy> car);
  void OnBuyCustomizationItem(std::shared_ptr<Protocol::CustomizationProxy> item);
  void SubscribeHandles(bool add);
  void MoveSelectedLayer(int step);
  void UpdateCenterIcons();
  void PlaceMoveHandleOnSelectedLayer();
  void ScrollSelectedIntoView();
  void WheelZoom(float steps);
  void WheelOverTheCar();
  void SendDecals(std::shared_ptr<DecalsData> decals, SaveAction saved, SaveAction cancel);
  eng::Transform* carTransform() const;
  DecalEditorInstanceGUIItem* AddLayerCell(const std::shared_ptr<DecalEditorInstance>& instance);

  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<CustomizationManager> m_customizationManager;
  DI::Dependency<DecalsManager> m_decalsManager;
  GUIList<const CustomizationGroupMeta*> groups_;
  GUIList<const CustomizationItem*> decals_;
  GUIList<std::shared_ptr<DecalEditorInstance>> layers_;
  bool editorReady_ = false;
  bool cameraSeen_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int openSerial_ = 0;
};

}  // namespace game
