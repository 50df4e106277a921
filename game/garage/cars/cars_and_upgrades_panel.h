#pragma once
// `CarsAndUpgradesPanel`: the garage's car collection, a grid of car cards (three per row) filtered
// to the cars the player owns or to the cars of one league, with a counter of owned cars. It opens
// on the owned cars; the grid is rebuilt at every `Show` and filter change and cleared when the
// panel is disabled. While shown, a car levelled up, added or removed redraws that car's card.
//
// The grid's layout places the cards once: it is switched off 0.1 real seconds after the build, so
// a highlighted card drawn last keeps its place. The counter reads "<owned shown> / <all dictionary
// cars>" for the owned filter and "<owned shown> / <shown>" for a league. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_gui_panel.h"
#include "game/gui/framework/gui_list.h"
#include "game/online/protocol/protocol.h"

namespace game {

class CardGUIItem;
class DB;
class GDManager;
class GUIManager;

class CarsAndUpgradesPanel : public BaseGUIPanel {
 public:
  enum class CarFilters { UNLOCKED = 0, LEAGUE_1 = 1, LEAGUE_2 = 2, LEAGUE_3 = 3, LEAGUE_4 = 4 };
  /// Bottom margin of the grid, canvas units.
  static constexpr float kGridBottomMargin = 50;
  /// Real seconds after a build before the grid layout is switched off.
  static constexpr float kGridLayoutDelay = 0.1f;

  struct FilterGUIButton {
    eng::Ref<eng::GameObject> activeIndicatorGO;
    CarFilters filterType = CarFilters::UNLOCKED;
  };

  CarsAndUpgradesPanel() { canReceiveGlobalBackButtonClick = true; }

  std::vector<FilterGUIButton> filterButtons;
  eng::Ref<eng::GameObject> cardItemTemplate;
  eng::Ref<eng::GameObject> cardItemsParent;
  eng::Ref<eng::ScrollRect> cardsScrollView;
  eng::Ref<eng::Text> cardsUnlockedCountValueText;

  CarFilters currentFilter() const { return currentFilter_; }
  const std::vector<eng::Ref<CardGUIItem>>& cardGUIItems() const { return cardGUIItems_; }

  void Show() override;
  void OnGlobalBackButtonClick() override;
  void OnDisable() override;
  void SetFilterCards(CarFilters filter);
  /// The car ids of a filter in the grid's order.
  std::vector<int> CarIdsOf(CarFilters filter) const;

  void OnUnlockedFilterButtonClick() { SetFilterCards(CarFilters::UNLOCKED); }
  void OnLeague1FilterButtonClick() { SetFilterCards(CarFilters::LEAGUE_1); }
  void OnLeague2FilterButtonClick() { SetFilterCards(CarFilters::LEAGUE_2); }
  void OnLeague3FilterButtonClick() { SetFilterCards(CarFilters::LEAGUE_3); }
  void OnLeague4FilterButtonClick() { SetFilterCards(CarFilters::LEAGUE_4); }

  void OnSelectCard(int carId);
  void OnSelectedCarChanged();
  void OnAnyChanges() {}

  template <class V>
  static void Fields(V& v) {
    using P = CarsAndUpgradesPanel;
    eng::ReflectBase<BaseGUIPanel>(v);
    v("cardItemTemplate", &P::cardItemTemplate);
    v("cardItemsParent", &P::cardItemsParent);
    v("cardsScrollView", &P::cardsScrollView);
    v("cardsUnlockedCountValueText", &P::cardsUnlockedCountValueText);
    v("m_gdManager", &P::m_gdManager);
    v("m_guiManager", &P::m_guiManager);
    v("m_dbManager", &P::m_dbManager);
  }

 protected:
  void InjectDependencies() override;

 private:
  void BuildGrid();
  void MarkFilterButtons();
  void Subscribe(bool add);
  void OnCarEvent(std::shared_ptr<Protocol::CarProxy> car);
  void DisableGridLayout();

  DI::Dependency<GDManager> m_gdManager;
  DI::Dependency<GUIManager> m_guiManager;
  DI::Dependency<DB> m_dbManager;
  CarFilters currentFilter_ = CarFilters::UNLOCKED;
  GUIList<int> carsList_;
  std::vector<eng::Ref<CardGUIItem>> cardGUIItems_;
};

}  // namespace game
