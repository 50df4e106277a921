#pragma once
// `CardInfoPanel`: one car in detail. Its card cell at the top, the name and rarity, three
// performance bars (drift, handling, engine) with the gain of the next upgrade, the upgrade cost and
// button, the level selector through which an owned car is driven at a lower level than it has, and
// the actions to select, customise, buy or get a membership for it.
//
// Performance levels come from a fresh copy of the car's tuning record with the per-level bonuses
// of its settings level-up type summed up to the level shown (the chosen level of an owned car,
// else 1), the same data a ride uses (`CheatCarPerformanceParams`). A bar is drawn as
// clamp(level / scale, 0, 1) x `MAX_PB_WIDTH`; the scales are the `MAX_*_LVL_PB_VALUE` constants
// (drift 200, handling 200, engine 100). The level chosen in the selector is stored per car at once.
//
// The panel follows the selected car, level-ups, and cars added or removed while it is shown.
// Main thread only.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/content/car_level_up.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_2buttons_selector.h"
#include "game/online/protocol/protocol.h"

namespace game {

class BikeSpawner;
class CardGUIItem;
class DB;
class GDManager;
class GUIManager;
class TextLocalization;
struct BodySettings;
struct VehicleMeta;
struct VehicleSettings;

class CardInfoPanel : public BaseGUIPanel {
 public:
  /// Bar scales: a level at or above its scale draws a full bar.
  static constexpr float MIN_ENGINE_LVL_PB_VALUE = 0, MIN_DRIFT_LVL_PB_VALUE = 0, MIN_HANDLING_LVL_PB_VALUE = 0;
  static constexpr float MAX_ENGINE_LVL_PB_VALUE = 100, MAX_DRIFT_LVL_PB_VALUE = 200, MAX_HANDLING_LVL_PB_VALUE = 200;
  /// Full width of a performance bar, canvas units.
  static constexpr float MAX_PB_WIDTH = 342;

  /// The three performance levels of a car at one level.
  struct CheatCarPerformanceParams {
    float engineLvl = 0, handlingLvl = 0, driftLvl = 0;
    void UpdateData(const BodySettings& body, const VehicleMeta& vehicle, const CarAddSettingsForLevel& sum);
  };
  /// The tuning record with the level's bonuses applied, and the bonus sum.
  using LevelSettings = std::pair<std::shared_ptr<VehicleSettings>, CarAddSettingsForLevel>;

  CardInfoPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<CardGUIItem> cardGUIItem;
  eng::Ref<eng::Text> carNameValueText;
  eng::Ref<TextLocalization> carRarityValueTextLoc;
  /// Drift, handling and engine, in this order (the names are the layout's).
  eng::Ref<eng::Text> maxSpeedValueText, maxTorqueValueText, maxHorsepowerValueText;
  eng::Ref<eng::Text> maxSpeedAddValueText, maxTorqueAddValueText, maxHorsepowerAddValueText;
  eng::Ref<eng::RectTransform> maxSpeedPBRect, maxTorquePBRect, maxHorsepowerPBRect;
  eng::Ref<eng::Text> upgradeCostValueText;
  eng::Ref<eng::GameObject> upgradeCarButton, customizeCarButton, selectCarButton, buyForSoftMoneyButton,
      buyForHardMoneyButton, justBuyButton, buyMembershipButton;
  eng::Ref<eng::Text> carSoftCostValueText, carHardCostValueText;
  eng::Ref<eng::GameObject> selectedCarIndicator;
  eng::Ref<eng::GameObject> carLevelsPanel;
  eng::Ref<eng::Button> carLevelLeftButton, carLevelRightButton;
  eng::Ref<eng::Text> selectedCarLevelText;

  int carId() const { return carId_; }
  const CheatCarPerformanceParams& cheatCarPerformanceParams() const { return params_; }
  GUI2ButtonsSelector<int>& carLevelSelector() { return *carLevelSelector_.selector; }

  void Show() override;
  void OnDisable() override;
  void SetupScript(int carId);
  /// None (with an error line) when the car or its settings level-up type is missing.
  std::optional<LevelSettings> GetCarSettingsForLevel(int carId, int level) const;

  void OnUpdateButtonClick();
  void OnSelectCarButtonClick();
  void OnCustomizeButtonClick();
  void OnJustBuyButtonClick();
  void OnBuyCarButtonClick();

  template <class V>
  static void Fields(V& v) {
    using P = CardInfoPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("cardGUIItem", &P::cardGUIItem);
    v("carNameValueText", &P::carNameValueText);
    v("carRarityValueTextLoc", &P::carRarityValueTextLoc);
    v("maxSpeedValueText", &P::maxSpeedValueText);
    v("maxTorqueValueText", &P::maxTorqueValueText);
    v("maxHorsepowerValueText", &P::maxHorsepowerValueText);
    v("maxSpeedAddValueText", &P::maxSpeedAddValueText);
    v("maxTorqueAddValueText", &P::maxTorqueAddValueText);
    v("maxHorsepowerAddValueText", &P::maxHorsepowerAddValueText);
    v("maxSpeedPBRect", &P::maxSpeedPBRect);
    v("maxTorquePBRect", &P::maxTorquePBRect);
    v("maxHorsepowerPBRect", &P::maxHorsepowerPBRect);
    v("upgradeCostValueText", &P::upgradeCostValueText);
    v("upgradeCarButton", &P::upgradeCarButton);
    v("customizeCarButton", &P::customizeCarButton);
    v("selectCarButton", &P::selectCarButton);
    v("buyForSoftMoneyButton", &P::buyForSoftMoneyButton);
    v("buyForHardMoneyButton", &P::buyForHardMoneyButton);
    v("justBuyButton", &P::justBuyButton);
    v("buyMembershipButton", &P::buyMembershipButton);
    v("carSoftCostValueText", &P::carSoftCostValueText);
    v("carHardCostValueText", &P::carHardCostValueText);
    v("selectedCarIndicator", &P::selectedCarIndicator);
    v("carLevelsPanel", &P::carLevelsPanel);
    v("carLevelLeftButton", &P::carLevelLeftButton);
    v("carLevelRightButton", &P::carLevelRightButton);
    v("selectedCarLevelText", &P::selectedCarLevelText);
    v("m_gdManager", &P::m_gdManager);
    v("m_dbManager", &P::m_dbManager);
    v("m_guiManager", &P::m_guiManager);
    v("m_bikeSpawner", &P::m_bikeSpawner);
  }

 protected:
  void InjectDependencies() override;

 private:
  /// The chosen level of an owned car, else 1.
  int LevelToShow() const;
  std::optional<CheatCarPerformanceParams> ParamsForLevel(int level) const;
  void UpdateCarPerformanceParameters();
  void UpdateCarLevelBars();
  void UpdateControls();
  void InitLevelSelector(int topLevel);
  void OnSelectedCarLevelChanged(int level);
  void Subscribe(bool add);
  void OnLastSelectedCarIdChanged(int carId);
  void OnCarLevelUp(std::shared_ptr<Protocol::CarProxy> car);
  void OnCarAddedOrRemoved(std::shared_ptr<Protocol::CarProxy> car);

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<BikeSpawner> m_bikeSpawner;
  /// Each panel (a clone too) makes its own selector.
  struct SelectorHolder {
    std::unique_ptr<GUI2ButtonsSelector<int>> selector = std::make_unique<GUI2ButtonsSelector<int>>();
    SelectorHolder() = default;
    SelectorHolder(const SelectorHolder&) : SelectorHolder() {}
    SelectorHolder& operator=(const SelectorHolder&) { return *this; }
  };
  SelectorHolder carLevelSelector_;
  std::vector<int> levelValues_;
  int carId_ = -1;
  CheatCarPerformanceParams params_;
};

}  // namespace game
