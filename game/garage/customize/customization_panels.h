#pragma once
// The garage's customisation area.
//
// `SuperMainCustomizationPanel`: the frame screen the bottom bar opens. While it is shown the
// showroom holds the car to drive (`GDManager.lastSelectedCarId`), respawned when another is on
// show; closing it (another centre screen shown) hides the inner screen, brings the chosen car back
// and drops unused resources. The decals section opens the decal editor (`DecalsPanel`) in the
// customisation screen's place.
//
// `MainCustomizationPanel`: browse every enabled dictionary car in `guiSort` order (wrapping at both
// ends) on the showroom without changing the car to drive, see its name, rarity, level and
// drift-point bonus, buy it (soft price with cups, hard price, or the membership), mark it as the
// car to drive, and open one section at a time (rims, paint, suspension, wheel paint). Opening a
// section hides the bottom bar; closing it brings the bar back on the customise tab. A section the
// car lacks, or any section of a car not owned, cannot be opened, and is closed when such a car
// comes on show. The screen follows cars added and removed while it is shown.
//
// `SelectVehiclePanel`: steps through the owned cars, changing the car to drive.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/animator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/dictionary_enums.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/selectable_buttons_list.h"
#include "game/online/protocol/protocol.h"

namespace game {

class BikeSpawner;
class CustomizationSectionSubpanel;
class DB;
class GDManager;
class GUIManager;
class TextLocalizationWithParams;
struct VehicleMeta;

class SuperMainCustomizationPanel : public BaseGUIPanel {
 public:
  SuperMainCustomizationPanel() { selectDefaultOnShow = false; }
  void OnEnable() override;
  void OnDisable() override;
  void ShowMainCustomizationPanel();
  void ShowDecalsPanel();
  void SelectCarById(int carId);
  void RespawnCar(int carId);

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_gdManager", &SuperMainCustomizationPanel::m_gdManager);
    v("m_guiManager", &SuperMainCustomizationPanel::m_guiManager);
    v("m_dbManager", &SuperMainCustomizationPanel::m_dbManager);
    v("m_bikeSpawner", &SuperMainCustomizationPanel::m_bikeSpawner);
  }

 protected:
  void InjectDependencies() override;

 private:
  void RespawnChosenCarIfNeeded();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<BikeSpawner> m_bikeSpawner;
};

class MainCustomizationPanel : public BaseGUIPanel {
 public:
  using CustomizationGUISection = game::CustomizationGUISection;
  struct CustomizationSectionSelectableButton : BaseSelectableButton {
    CustomizationGUISection section = CustomizationGUISection::NONE;
    /// The section's button (the first one below the button's object).
    eng::Ref<eng::GameObject> buttonGO;
  };
  /// Heights of the buy-car sub-area, canvas units.
  static constexpr float kBuyPanelHeightShort = 300, kBuyPanelHeightTall = 485;
  static constexpr int kSpecialOffersStoreSection = 4;

  MainCustomizationPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<eng::Text> carNameText, carRarityText, driftPointsBonusText;
  eng::Ref<TextLocalizationWithParams> carLevelText;
  eng::Ref<eng::GameObject> selectButtonGO, selectedMarkGO;
  eng::Ref<eng::GameObject> selectCarSubpanelGO;
  std::vector<eng::Ref<eng::Button>> selectCarButtons;
  eng::Ref<eng::GameObject> selectedButtonSubpanelGO;
  eng::Ref<eng::GameObject> suspensionSubpanelGO, wheelsSubpanelGO, paintsSubpanelGO, wheelPaintsSubpanelGO;
  eng::Ref<eng::RectTransform> buyCarSubpanel;
  eng::Ref<eng::GameObject> priceSeparatorGO;
  eng::Ref<eng::Text> softPriceText, cupsPriceText, hardPriceText;
  eng::Ref<eng::GameObject> buyForSoftButtonGO, buyForHardButtonGO, membershipButtonGO;
  eng::Ref<eng::GameObject> decalsSectionButtonGO;
  eng::Ref<eng::Animator> cupsAnimator;
  std::vector<CustomizationSectionSelectableButton> sectionButtons;

  int currentCarId = -1;
  std::shared_ptr<Protocol::CarProxy> currentCarProxy;
  const VehicleMeta* currentVehiceMeta = nullptr;
  CustomizationGUISection currentSection = CustomizationGUISection::NONE;

  void Show() override;
  void OnDisable() override;
  void OnGlobalBackButtonClick() override;
  void SelectCarById(int carId) { SetCurrentCarId(carId); }
  void SetSection(CustomizationGUISection section);
  void OnSectionClick(CustomizationGUISection section);
  void SelectCar(int delta);
  void SetCurrentCarId(int carId);
  void PlayCupsAnimation();
  /// The section component of a section's sub-area; none for NONE and DECALS.
  CustomizationSectionSubpanel* SectionScript(CustomizationGUISection section) const;

  void OnSelectPrevCar() { SelectCar(-1); }
  void OnSelectNextCar() { SelectCar(1); }
  void OnSetSelectedButtonClick();
  void OnWheelsSectionButtonClick() { OnSectionClick(CustomizationGUISection::WHEELS); }
  void OnPaintSectionButtonClick() { OnSectionClick(CustomizationGUISection::PAINT); }
  void OnSuspensionSectionButtonClick() { OnSectionClick(CustomizationGUISection::SUSPENSION); }
  void OnWheelPaintsSectionButtonClick() { OnSectionClick(CustomizationGUISection::WHEEL_PAINTS); }
  void OnDecalsSectionButtonClick() { OnSectionClick(CustomizationGUISection::DECALS); }
  void OnBuyCarForSoftButtonClick();
  void OnBuyCarForHardButtonClick();
  void OnBuySubscriptionCarButtonClick();

  template <class V>
  static void Fields(V& v) {
    using P = MainCustomizationPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("carNameText", &P::carNameText);
    v("carRarityText", &P::carRarityText);
    v("driftPointsBonusText", &P::driftPointsBonusText);
    v("carLevelText", &P::carLevelText);
    v("selectButtonGO", &P::selectButtonGO);
    v("selectedMarkGO", &P::selectedMarkGO);
    v("selectCarSubpanelGO", &P::selectCarSubpanelGO);
    v("selectedButtonSubpanelGO", &P::selectedButtonSubpanelGO);
    v("suspensionSubpanelGO", &P::suspensionSubpanelGO);
    v("wheelsSubpanelGO", &P::wheelsSubpanelGO);
    v("paintsSubpanelGO", &P::paintsSubpanelGO);
    v("wheelPaintsSubpanelGO", &P::wheelPaintsSubpanelGO);
    v("buyCarSubpanel", &P::buyCarSubpanel);
    v("priceSeparatorGO", &P::priceSeparatorGO);
    v("softPriceText", &P::softPriceText);
    v("cupsPriceText", &P::cupsPriceText);
    v("hardPriceText", &P::hardPriceText);
    v("buyForSoftButtonGO", &P::buyForSoftButtonGO);
    v("buyForHardButtonGO", &P::buyForHardButtonGO);
    v("membershipButtonGO", &P::membershipButtonGO);
    v("decalsSectionButtonGO", &P::decalsSectionButtonGO);
    v("cupsAnimator", &P::cupsAnimator);
    v("m_gdManager", &P::m_gdManager);
    v("m_guiManager", &P::m_guiManager);
    v("m_dbManager", &P::m_dbManager);
    v("m_bikeSpawner", &P::m_bikeSpawner);
  }

 protected:
  void InjectDependencies() override;

 private:
  void UpdateCurrentCarData();
  void UpdateControls();
  void UpdateSelectedIndicator();
  void UpdateBuyCarPanel();
  void UpdateSectionButtons();
  void UpdateSectionControlsOnCarChange();
  void SetupSectionMainScript(bool newCar);
  bool SectionDisabled(CustomizationGUISection section) const;
  void UpdateControlsIfNeedForCar(std::shared_ptr<Protocol::CarProxy> car);
  void Subscribe(bool add);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<BikeSpawner> m_bikeSpawner;
  SelectableButtonsList<CustomizationSectionSelectableButton> sectionButtonsList_;
};

class SelectVehiclePanel : public BaseGUIPanel {
 public:
  void OnSelectNextVehicle() { Step(1); }
  void OnSelectPrevVehicle() { Step(-1); }

  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_gdManager", &SelectVehiclePanel::m_gdManager);
    v("m_dbManager", &SelectVehiclePanel::m_dbManager);
    v("m_bikeSpawner", &SelectVehiclePanel::m_bikeSpawner);
  }

 protected:
  void InjectDependencies() override;

 private:
  void Step(int delta);
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<BikeSpawner> m_bikeSpawner;
};

}  // namespace game
