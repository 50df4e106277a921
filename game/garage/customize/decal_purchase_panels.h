#pragma once
// The decal editor's purchase screens.
//
// `SelectDecalsToBuyPanel`: the decals a design uses but the car does not own, one cell each with
// its price and a remove button; up to `maxItemsCountForCenterAligment` cells are centred, more are
// left-aligned. The totals add each cell's price to the hard or the soft sum. Buy checks the wallet
// for both sums, then hands the remaining item ids on and hides; removing the last cell acts as
// buy; cancel and the back key hand on an empty list.
//
// `BuyDecalsLayersPanel`: the layer packs of one car, a hard-currency and a soft-currency cell
// (`DecalsLayersPackGUIItem`: the pack size or "MAX", the next pack's price, one check mark per pack
// with the bought ones filled). Opening selects the hard cell while it has packs left, else the
// soft one, else none; buy sends "buydeclay_req" through the cars controller; the screen hides once
// the car's record changes. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"
#include "game/progress/decals_data.h"
#include "game/progress/decals_manager.h"

namespace game {

class DB;
class DecalsManager;
class GDManager;
class GUIManager;
class TextLocalizationWithParams;

class DecalToBuyGUIItem : public ListableGUIItem<std::shared_ptr<DecalData>> {
 public:
  eng::Ref<eng::RawImage> iconImage;
  eng::Ref<eng::GameObject> coinsIconGO, gemsIconGO;
  eng::Ref<eng::Text> costText;
  std::function<void(DecalToBuyGUIItem*)> onRemove;

  void SetupItem(const std::shared_ptr<DecalData>& layer) override;
  void OnRemoveButtonClick();

  template <class V>
  static void Fields(V& v) {
    v("iconImage", &DecalToBuyGUIItem::iconImage);
    v("coinsIconGO", &DecalToBuyGUIItem::coinsIconGO);
    v("gemsIconGO", &DecalToBuyGUIItem::gemsIconGO);
    v("costText", &DecalToBuyGUIItem::costText);
  }
};

class SelectDecalsToBuyPanel : public BaseGUIPanel {
 public:
  using ChoiceCallback = std::function<void(std::vector<int>)>;
  SelectDecalsToBuyPanel() { canReceiveGlobalBackButtonClick = true; }

  int maxItemsCountForCenterAligment = 6;
  eng::Ref<eng::RectTransform> itemsParent;
  eng::Ref<eng::GameObject> cellTemplate;
  eng::Ref<eng::HorizontalLayoutGroup> horizontalLayout;
  eng::Ref<eng::Text> totalSoftPrice, totalHardPrice;
  eng::Ref<eng::GameObject> softPriceIcon, hardPriceIcon, spaceObject;

  void OnEnable() override;
  void SetupData(const std::vector<std::shared_ptr<DecalData>>& layers);
  void SetupCallbacks(ChoiceCallback onChoose, std::function<void()> onCancel);
  void UpdateControls();
  void UpdateTotalCost();
  /// (soft, hard) of the remaining cells.
  std::pair<int, int> GetTotalPrice() const;
  void OnRemoveItemButton(DecalToBuyGUIItem* cell);
  void OnBuyButtonClick();
  void OnCancelButtonClick();
  void OnGlobalBackButtonClick() override { OnCancelButtonClick(); }
  std::vector<int> RemainingItemIds() const;
  const std::vector<eng::Ref<ListableGUIItem<std::shared_ptr<DecalData>>>>& cells() const { return cells_.items; }

  template <class V>
  static void Fields(V& v) {
    using P = SelectDecalsToBuyPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_guiManager", &P::m_guiManager);
    v("itemsParent", &P::itemsParent);
    v("cellTemplate", &P::cellTemplate);
    v("horizontalLayout", &P::horizontalLayout);
    v("totalSoftPrice", &P::totalSoftPrice);
    v("totalHardPrice", &P::totalHardPrice);
    v("softPriceIcon", &P::softPriceIcon);
    v("hardPriceIcon", &P::hardPriceIcon);
    v("spaceObject", &P::spaceObject);
    v("maxItemsCountForCenterAligment", &P::maxItemsCountForCenterAligment);
  }

 protected:
  void InjectDependencies() override;

 private:
  DI::Dependency<GUIManager> m_guiManager;
  std::vector<std::shared_ptr<DecalData>> allItemsToChoose_;
  ChoiceCallback onChooseItemsToBuyCallback_;
  std::function<void()> onCancellCallback_;
  GUIList<std::shared_ptr<DecalData>> cells_;
};

class DecalsLayersPackGUIItem : public eng::Component {
 public:
  bool packForHardMoney = false;
  eng::Ref<TextLocalizationWithParams> header;
  eng::Ref<eng::Text> packCostText;
  eng::Ref<eng::GameObject> packCostPanel, coinsIcon, gemsIcon, checkItemParent, checkTemplate;
  eng::Ref<eng::Button> button;
  float selectedScale = 1.1f;
  bool selected = false;
  bool maximumReached = false;
  std::function<void(DecalsLayersPackGUIItem*)> callback;

  void SetupData(int packsBought, std::function<void(DecalsLayersPackGUIItem*)> onTap);
  void SetSelected(bool value);
  void OnItemButtonClick();
  /// The check marks drawn (filled ones first).
  int checkCount() const;
  int filledCheckCount() const;

  template <class V>
  static void Fields(V& v) {
    using P = DecalsLayersPackGUIItem;
    v("m_db", &P::m_db);
    v("packForHardMoney", &P::packForHardMoney);
    v("header", &P::header);
    v("packCostText", &P::packCostText);
    v("packCostPanel", &P::packCostPanel);
    v("coinsIcon", &P::coinsIcon);
    v("gemsIcon", &P::gemsIcon);
    v("checkItemParent", &P::checkItemParent);
    v("checkTemplate", &P::checkTemplate);
    v("button", &P::button);
    v("selectedScale", &P::selectedScale);
  }

 private:
  DI::Dependency<DB> m_db;
  std::vector<eng::Ref<eng::GameObject>> checks_;
};

class BuyDecalsLayersPanel : public BaseGUIPanel {
 public:
  BuyDecalsLayersPanel() { canReceiveGlobalBackButtonClick = true; }

  eng::Ref<DecalsLayersPackGUIItem> packForHard, packForSoft;
  std::vector<DecalsLayersPackGUIItem*> allPackTypes;
  int carId = -1;

  void OnEnable() override;
  void OnDisable() override;
  void SetupForCar(int carId);
  void OnPackTypeClick(DecalsLayersPackGUIItem* cell);
  void OnBuyButtonClick();
  void OnCloseButtonClick() { Hide(); }

  template <class V>
  static void Fields(V& v) {
    using P = BuyDecalsLayersPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("m_gdManager", &P::m_gdManager);
    v("m_decalsManager", &P::m_decalsManager);
    v("packForHard", &P::packForHard);
    v("packForSoft", &P::packForSoft);
  }

 protected:
  void InjectDependencies() override;

 private:
  void OnCarDataUpdated(std::shared_ptr<Protocol::CarProxy> car);
  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<DecalsManager> m_decalsManager;
};

}  // namespace game
