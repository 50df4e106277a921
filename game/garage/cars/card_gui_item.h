#pragma once
// `CardGUIItem`: the car card of the car collection and of the car details screen, a list cell whose
// element is a car's dictionary id. It shows the car's picture, name, rarity back, level badge, card
// progress towards the next upgrade, price and the buttons that fit the car: select it for rides,
// open its details, upgrade it. It redraws only when asked (`UpdateCardInfo`); the owner redraws it
// on the controllers' car events.
//
// Card progress: an owned car shows "<cards held> / <cards for the next level>"; a car not owned
// "<cards held> / 1" with a full bar (and "x <cards>" on the blueprint counter when it holds some);
// no card record: "0 / N" when owned, "NOT FOUND" otherwise. An owned car whose next level needs no
// cards (the top level) shows a full bar for a positive count and an empty one for none.
//
// `UpgradeGUIItem` is an empty component kept for layouts that name it. Main thread only.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"

namespace game {

class BikeSpawner;
class DB;
class GDManager;
class GUIManager;
struct VehicleMeta;

class CardGUIItem : public ListableGUIItem<int> {
 public:
  eng::Ref<eng::Text> vehicleNameValueText, cardCountValueText, carLevelValueText;
  eng::Ref<eng::GameObject> backCommonGO, backRareGO, backEpicGO;
  eng::Ref<eng::GameObject> selectedCarIndicator, levelUpAvailableIndicator, carLevelPanelGO;
  eng::Ref<eng::Image> partialProgressBarImage, fullProgressBarImage;
  eng::Ref<eng::GameObject> selectedCardBorderGO, selectedCardBottomGO, unselectedCardBottomGO;
  eng::Ref<eng::GameObject> unselectedAndBoughtCardBottomGO, unselectedAndNotBoughtCardBottomGO;
  eng::Ref<eng::GameObject> selectCarButtonGO, infoCarButtonGO, buyCarButtonGO, upgradeCarButtonGO;
  /// `carSoftCostValueText`, `carCupCostValueText`, `softCostPanel`, `newCarProgressBarGO` and the
  /// blueprint counter are optional.
  eng::Ref<eng::Text> carCostValueText, carSoftCostValueText, carCupCostValueText, levelUpCostValueText;
  eng::Ref<eng::Image> softMoneyIcon, hardMoneyIcon;
  eng::Ref<eng::GameObject> softCostPanel;
  eng::Ref<eng::RawImage> vehicleIconImage;
  eng::Ref<eng::GameObject> newCarProgressBarGO;
  eng::Ref<eng::GameObject> blueprintsCounterGO;
  eng::Ref<eng::Text> blueprintsCounterText;

  /// Full width of the progress bar, canvas units; taken from the partial bar on the first setup.
  float initProgressBarWidth = 0;
  bool cardIsSelected = false;

  const VehicleMeta* vehicleMeta() const { return m_vehicleMeta; }
  const std::shared_ptr<Protocol::CarProxy>& carProxy() const { return m_carProxy; }
  /// The fraction of the progress bar last drawn (0..1).
  float progressFraction() const { return progressFraction_; }

  void SetupItem(const int& carId) override;
  void UpdateCardInfo();
  void SetActions(std::function<void(int)> onSelectCard, std::function<void()> onSelectedCarChanged,
                  std::function<void()> onAnyChanges);
  void SetCardSelected(bool selected);
  void UpdateSelectedCarIndicator();
  bool GetIsBought() const;
  void ShowNewCarProgressBar(bool show);

  void OnSelectCardButtonClick();
  void OnSelectCarButtonClick();
  void OnCarInfoButtonClick();
  void OnUpgradeButtonClick();

  void OnDestroy() override;

  template <class V>
  static void Fields(V& v) {
    using C = CardGUIItem;
    v("vehicleNameValueText", &C::vehicleNameValueText);
    v("cardCountValueText", &C::cardCountValueText);
    v("carLevelValueText", &C::carLevelValueText);
    v("backCommonGO", &C::backCommonGO);
    v("backRareGO", &C::backRareGO);
    v("backEpicGO", &C::backEpicGO);
    v("selectedCarIndicator", &C::selectedCarIndicator);
    v("levelUpAvailableIndicator", &C::levelUpAvailableIndicator);
    v("carLevelPanelGO", &C::carLevelPanelGO);
    v("partialProgressBarImage", &C::partialProgressBarImage);
    v("fullProgressBarImage", &C::fullProgressBarImage);
    v("selectedCardBorderGO", &C::selectedCardBorderGO);
    v("selectedCardBottomGO", &C::selectedCardBottomGO);
    v("unselectedCardBottomGO", &C::unselectedCardBottomGO);
    v("unselectedAndBoughtCardBottomGO", &C::unselectedAndBoughtCardBottomGO);
    v("unselectedAndNotBoughtCardBottomGO", &C::unselectedAndNotBoughtCardBottomGO);
    v("selectCarButtonGO", &C::selectCarButtonGO);
    v("infoCarButtonGO", &C::infoCarButtonGO);
    v("buyCarButtonGO", &C::buyCarButtonGO);
    v("upgradeCarButtonGO", &C::upgradeCarButtonGO);
    v("carCostValueText", &C::carCostValueText);
    v("carSoftCostValueText", &C::carSoftCostValueText);
    v("carCupCostValueText", &C::carCupCostValueText);
    v("levelUpCostValueText", &C::levelUpCostValueText);
    v("softMoneyIcon", &C::softMoneyIcon);
    v("hardMoneyIcon", &C::hardMoneyIcon);
    v("softCostPanel", &C::softCostPanel);
    v("vehicleIconImage", &C::vehicleIconImage);
    v("newCarProgressBarGO", &C::newCarProgressBarGO);
    v("blueprintsCounterGO", &C::blueprintsCounterGO);
    v("blueprintsCounterText", &C::blueprintsCounterText);
    v("m_gdManager", &C::m_gdManager);
    v("m_guiManager", &C::m_guiManager);
    v("m_dbManager", &C::m_dbManager);
    v("m_bikeSpawner", &C::m_bikeSpawner);
  }

 private:
  void Inject();
  void Redraw();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  DI::Dependency<BikeSpawner> m_bikeSpawner;
  const VehicleMeta* m_vehicleMeta = nullptr;
  std::shared_ptr<Protocol::CarProxy> m_carProxy;
  float progressFraction_ = 0;
  std::function<void(int)> onSelectCard;
  std::function<void()> onSelectedCarChanged;
  std::function<void()> onAnyChanges;
};

class UpgradeGUIItem : public eng::Component {
 public:
  template <class V>
  static void Fields(V&) {}
};

}  // namespace game
