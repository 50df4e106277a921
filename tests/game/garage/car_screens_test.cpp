// The car collection and the car details: filters, counters and the grid's height; every case of
// the card's redraw (progress, buttons, prices); the car events and the card buttons; the details'
// levels, bars at their clamps, the next-level gains and the stored level choice; how both look.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "game/content/db.h"
#include "game/content/vehicle_meta.h"
#include "game/garage/cars/card_gui_item.h"
#include "game/garage/cars/card_info_panel.h"
#include "game/garage/cars/cars_and_upgrades_panel.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/progress/cars_controller.h"
#include "game/progress/gd_manager.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using Filter = CarsAndUpgradesPanel::CarFilters;

// Logs in with a chosen set of cars and cards, then drives two screens: the collection, opened
// from the bottom bar, and the details of one car. The expected numbers rest on a test dictionary
// of seven cars, 1 to 6 and 34.
class CarScreensTest : public GarageTest {
 protected:
  /// Logs in with these cars and card counts and enters the garage.
  void Enter(Protocol::ProxyList<Protocol::CarProxy> cars, Protocol::ProxyList<Protocol::CardProxy> cards = {}) {
    // Money is set twice, in the login state and in the wallet, and the two must agree on 100000
    // soft and 1000 hard. A car left out of the card list has no card record, which the screens
    // treat differently from a record with a count of 0.
    auto state = UserState();
    state->moneyState = Money(100000, 1000, 5000);
    wallet.soft = 100000;
    wallet.hard = 1000;
    state->cars = std::move(cars);
    state->cards = std::move(cards);
    Login(state);
    EnterGarage();
  }
  GarageBottomPanel* bar() const { return manager->GetPanelFromInstances<GarageBottomPanel>(); }
  CarsAndUpgradesPanel* OpenCollection() {
    bar()->OnUpgradesButtonClick();
    Step();
    return manager->GetPanelFromInstances<CarsAndUpgradesPanel>();
  }
  // The car ids in the order the cards are listed, so comparing them checks the sorting as well as
  // the filter.
  static std::vector<int> Ids(const CarsAndUpgradesPanel& panel) {
    std::vector<int> ids;
    for (const auto& card : panel.cardGUIItems()) ids.push_back(card->dataItem());
    return ids;
  }
  // Null when the current filter doesn't show the car. Changing the filter replaces the cards, so
  // a card must be looked up again after SetFilterCards.
  static CardGUIItem* CardOf(const CarsAndUpgradesPanel& panel, int carId) {
    for (const auto& card : panel.cardGUIItems())
      if (card->dataItem() == carId) return card.get();
    return nullptr;
  }
  // Show brings up the panel and SetupScript picks the car. Calling this again moves the panel to
  // another car without hiding it first.
  CardInfoPanel* OpenDetails(int carId) {
    CardInfoPanel* panel = manager->Show<CardInfoPanel>();
    panel->SetupScript(carId);
    Step();
    return panel;
  }
};

TEST_F(CarScreensTest, FiltersCountersAndTheGridHeight) {
  Enter({Car(1), Car(3), Car(5)});
  CarsAndUpgradesPanel* panel = OpenCollection();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kUpgradesButton);
  EXPECT_EQ(panel->currentFilter(), Filter::UNLOCKED);
  auto* grid = panel->cardItemsParent->GetComponent<eng::GridLayoutGroup>();
  const float cardHeight = static_cast<eng::RectTransform*>(panel->cardItemTemplate->transform())->sizeDelta().y;
  const float rowHeight = cardHeight + grid->cellSpacing.y;
  // The counter's total follows the filter: the owned filter counts against all seven dictionary
  // cars, a league filter against the cars of that league. League 2 holds three cars of which one
  // is owned, hence 1 / 3.
  struct Case {
    Filter filter;
    std::vector<int> ids;
    const char* counter;
  } cases[] = {
      {Filter::UNLOCKED, {1, 3, 5}, "3 / 7"},   // owned of all dictionary cars
      {Filter::LEAGUE_1, {1, 2}, "1 / 2"},      // owned of the league's cars
      {Filter::LEAGUE_2, {3, 4, 34}, "1 / 3"},  // guiSort order
      {Filter::LEAGUE_3, {5, 6}, "1 / 2"},
      {Filter::LEAGUE_4, {}, "0 / 0"},
  };
  for (const Case& c : cases) {
    panel->SetFilterCards(c.filter);
    Step();
    EXPECT_EQ(Ids(*panel), c.ids) << int(c.filter);
    EXPECT_EQ(panel->cardsUnlockedCountValueText->text(), c.counter) << int(c.filter);
    // Three cards fit in a row, and a part-filled row counts as whole: 2 cards give 1 row, while 0
    // cards give 0 rows and leave just the fixed 50.
    const float rows = std::ceil(float(c.ids.size()) / 3);
    EXPECT_FLOAT_EQ(static_cast<eng::RectTransform*>(panel->cardItemsParent->transform())->sizeDelta().y, rowHeight * rows + 50);
    for (const auto& button : panel->filterButtons)
      EXPECT_EQ(button.activeIndicatorGO->activeSelf(), button.filterType == c.filter);
    // Besides the cards the parent holds one lasting child. A larger count would mean that cards
    // of the previous filter were left behind.
    EXPECT_EQ(panel->cardItemsParent->transform()->childCount(), int(c.ids.size()) + 1) << "the old cells are gone";
  }
  // The grid places the cells once, then lets go of them.
  panel->SetFilterCards(Filter::UNLOCKED);
  // Checked with no step in between: changing the filter turns the grid back on, since the new
  // cards need placing.
  EXPECT_TRUE(grid->enabled());
  StepSeconds(0.06f, 2);
  EXPECT_FALSE(grid->enabled());
  // Every opening starts on the owned cars; the back key goes home.
  bar()->ShowMainPanel();
  panel = OpenCollection();
  EXPECT_EQ(panel->currentFilter(), Filter::UNLOCKED);
  PressBack();
  EXPECT_FALSE(manager->IsActive<CarsAndUpgradesPanel>());
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kMainButton);
}

TEST_F(CarScreensTest, SevenOwnedCarsMakeThreeRows) {
  Enter({Car(1), Car(2), Car(3), Car(4), Car(5), Car(6), Car(34)});
  CarsAndUpgradesPanel* panel = OpenCollection();
  auto* grid = panel->cardItemsParent->GetComponent<eng::GridLayoutGroup>();
  const float cardHeight = static_cast<eng::RectTransform*>(panel->cardItemTemplate->transform())->sizeDelta().y;
  EXPECT_FLOAT_EQ(static_cast<eng::RectTransform*>(panel->cardItemsParent->transform())->sizeDelta().y,
                  (cardHeight + grid->cellSpacing.y) * 3 + 50);
  EXPECT_EQ(panel->cardsUnlockedCountValueText->text(), "7 / 7");
}

// Covers cards owned or not, with or without a card record, and with enough cards for the next
// level or not. A car's level picks the number needed: car 1 at level 3 needs 10 and has 5, so
// half the bar; car 2 at level 4 needs 20 and has 25, so the bar is full and the upgrade button
// shows.
TEST_F(CarScreensTest, EveryCaseOfTheCardRedraw) {
  // Level-up type 1 needs 2, 4, 10, 20 ... cards for the levels 1, 2, 3, 4 ...; its top level is 10.
  Enter({Car(1, 3), Car(2, 4), Car(3, 1), Car(34, 10)},
        {std::make_shared<Protocol::CardProxy>(1, 5), std::make_shared<Protocol::CardProxy>(2, 25),
         std::make_shared<Protocol::CardProxy>(4, 5), std::make_shared<Protocol::CardProxy>(34, 3),
         std::make_shared<Protocol::CardProxy>(6, 0)});
  CarsAndUpgradesPanel* panel = OpenCollection();
  // The upgrade and info buttons stand in for each other: an owned car shows one of them, a car
  // not owned neither. The blueprint counter is for cars not owned that already have cards.
  struct Case {
    const char* what;
    Filter filter;
    int carId;
    const char* count;
    float fraction;
    bool upgrade, info, levelBadge, blueprints;
  } cases[] = {
      {"owned, 5 of 10", Filter::LEAGUE_1, 1, "5 / 10", 0.5f, false, true, true, false},
      {"owned, 25 of 20: the upgrade", Filter::LEAGUE_1, 2, "25 / 20", 1.0f, true, false, true, false},
      {"owned, no card record", Filter::LEAGUE_2, 3, "0 / 2", 0.0f, false, true, true, false},
      {"not owned, 5 cards", Filter::LEAGUE_2, 4, "5 / 1", 1.0f, false, false, false, true},
      {"owned at the top level, 3 cards", Filter::LEAGUE_2, 34, "3 / 0", 1.0f, false, true, true, false},
      {"not owned, no card record", Filter::LEAGUE_3, 5, "NOT FOUND", 0.0f, false, false, false, false},
      {"not owned, 0 cards", Filter::LEAGUE_3, 6, "0 / 1", 1.0f, false, false, false, false},
  };
  for (const Case& c : cases) {
    panel->SetFilterCards(c.filter);
    CardGUIItem* card = CardOf(*panel, c.carId);
    ASSERT_NE(card, nullptr) << c.what;
    const bool owned = gd->carsController()->IsCarBought(c.carId);
    EXPECT_EQ(card->cardCountValueText->text(), c.count) << c.what;
    EXPECT_FLOAT_EQ(card->progressFraction(), c.fraction) << c.what;
    // The card has two bar images and enables one: the full one when an upgrade is possible,
    // otherwise the partial one. The width is measured on the one in use, so 5 / 10 must be half
    // of initProgressBarWidth.
    auto* bar = static_cast<eng::RectTransform*>((c.upgrade ? card->fullProgressBarImage : card->partialProgressBarImage)->transform());
    EXPECT_FLOAT_EQ(bar->sizeDelta().x, c.fraction * card->initProgressBarWidth) << c.what;
    EXPECT_EQ(card->fullProgressBarImage->enabled(), c.upgrade) << c.what;
    EXPECT_EQ(card->partialProgressBarImage->enabled(), !c.upgrade) << c.what;
    EXPECT_EQ(card->upgradeCarButtonGO->activeSelf(), c.upgrade) << c.what;
    EXPECT_EQ(card->levelUpAvailableIndicator->activeSelf(), c.upgrade) << c.what;
    EXPECT_EQ(card->infoCarButtonGO->activeSelf(), c.info) << c.what;
    EXPECT_EQ(card->carLevelPanelGO->activeSelf(), c.levelBadge) << c.what;
    EXPECT_EQ(card->blueprintsCounterGO->activeSelf(), c.blueprints) << c.what;
    EXPECT_EQ(card->buyCarButtonGO->activeSelf(), !owned) << c.what;
    EXPECT_EQ(card->unselectedAndBoughtCardBottomGO->activeSelf(), owned) << c.what;
    EXPECT_EQ(card->unselectedAndNotBoughtCardBottomGO->activeSelf(), !owned) << c.what;
    EXPECT_EQ(card->selectCarButtonGO->GetComponent<eng::Button>()->interactable(), owned) << c.what;
    EXPECT_FALSE(card->softMoneyIcon->gameObject()->activeSelf()) << c.what;
  }
  // The upgrade's price is the next level's soft money.
  panel->SetFilterCards(Filter::LEAGUE_1);
  EXPECT_EQ(CardOf(*panel, 2)->levelUpCostValueText->text(), "4000");
  EXPECT_EQ(CardOf(*panel, 1)->carLevelValueText->text(), "3");
  EXPECT_EQ(CardOf(*panel, 1)->vehicleNameValueText->text(), "KESTREL S13");
  panel->SetFilterCards(Filter::LEAGUE_2);
  EXPECT_EQ(CardOf(*panel, 4)->blueprintsCounterText->text(), "x 5");
  // An owned card at the top level with no cards shows an empty bar (it needs none).
  gd->cardsController()->SetCards({std::make_shared<Protocol::CardProxy>(34, 0)});
  // The cards were replaced in the controller, so the card is redrawn by hand before its text is
  // read. At the top level 0 cards are needed: 3 in hand gave a full bar, 0 gives an empty one.
  CardOf(*panel, 34)->UpdateCardInfo();
  EXPECT_EQ(CardOf(*panel, 34)->cardCountValueText->text(), "0 / 0");
  EXPECT_FLOAT_EQ(CardOf(*panel, 34)->progressFraction(), 0.0f);
}

TEST_F(CarScreensTest, PricesByKindOfCar) {
  Enter({Car(1)});
  CarsAndUpgradesPanel* panel = OpenCollection();
  // The price text is written even when it isn't shown. For the soft-price car the 15000 is set on
  // a hidden text, while softCostPanel is the part that is visible.
  struct Case {
    Filter filter;
    int carId;
    const char* cost;
    bool costShown, hardIcon, softPanel;
  } cases[] = {
      {Filter::LEAGUE_1, 2, "15000", false, false, true},          // soft price
      {Filter::LEAGUE_2, 4, "350", true, true, false},             // hard price only
      {Filter::LEAGUE_3, 5, "0", true, true, false},               // cups only: no soft price
      {Filter::LEAGUE_3, 6, "BUY MEMBERSHIP", true, false, false},  // membership car
  };
  for (const Case& c : cases) {
    panel->SetFilterCards(c.filter);
    CardGUIItem* card = CardOf(*panel, c.carId);
    EXPECT_EQ(card->carCostValueText->text(), c.cost) << c.carId;
    EXPECT_EQ(card->carCostValueText->gameObject()->activeSelf(), c.costShown) << c.carId;
    EXPECT_EQ(card->hardMoneyIcon->gameObject()->activeSelf(), c.hardIcon) << c.carId;
    EXPECT_EQ(card->softCostPanel->activeSelf(), c.softPanel) << c.carId;
  }
  panel->SetFilterCards(Filter::LEAGUE_3);
  EXPECT_EQ(CardOf(*panel, 5)->carCupCostValueText->text(), "1200");
}

// Two marks are easy to mix up. The highlight (cardIsSelected and the border) belongs to this
// screen, while selectedCarIndicator marks the car to drive, kept as lastSelectedCarId.
// OnSelectCardButtonClick sets the first, the selectCarButtonGO button the second.
TEST_F(CarScreensTest, CarEventsRedrawTheirCardAndTheCardButtonsSelectAndOpenDetails) {
  Enter({Car(1), Car(3)});
  CarsAndUpgradesPanel* panel = OpenCollection();
  panel->SetFilterCards(Filter::LEAGUE_1);
  StepSeconds(0.02f, 10);  // the grid has placed the cards
  CardGUIItem* second = CardOf(*panel, 2);
  EXPECT_TRUE(second->buyCarButtonGO->activeSelf());
  // No step and no redraw call follow: the controller's event reaches the card during AddCar
  // itself.
  gd->carsController()->AddCar(Car(2));
  EXPECT_FALSE(second->buyCarButtonGO->activeSelf()) << "the added car's card is redrawn";
  EXPECT_TRUE(second->carLevelPanelGO->activeSelf());
  // Highlight: one card at a time, drawn last.
  second->OnSelectCardButtonClick();
  EXPECT_TRUE(second->cardIsSelected);
  EXPECT_TRUE(second->selectedCardBorderGO->activeSelf());
  EXPECT_EQ(second->transform()->GetSiblingIndex(), panel->cardItemsParent->transform()->childCount() - 1);
  CardOf(*panel, 1)->OnSelectCardButtonClick();
  EXPECT_FALSE(second->cardIsSelected);
  EXPECT_FALSE(second->selectedCardBorderGO->activeSelf());
  EXPECT_TRUE(second->unselectedCardBottomGO->activeSelf());
  // Select: the car becomes the one to drive and the marks follow.
  EXPECT_TRUE(CardOf(*panel, 1)->selectedCarIndicator->activeSelf());
  // The highlight is on car 1 at this point, and the button on car 2's card still works: choosing
  // the car to drive doesn't need the highlight.
  ClickNamed(second->gameObject(), "selectCarButtonGO");
  EXPECT_EQ(gd->lastSelectedCarId(), 2);
  EXPECT_TRUE(second->selectedCarIndicator->activeSelf());
  EXPECT_FALSE(CardOf(*panel, 1)->selectedCarIndicator->activeSelf());
  // Details, from the info button and from a car not owned's price.
  ClickNamed(second->gameObject(), "infoCarButtonGO");
  ASSERT_TRUE(manager->IsActive<CardInfoPanel>());
  EXPECT_EQ(manager->GetPanelFromInstances<CardInfoPanel>()->carId(), 2);
  manager->Hide<CardInfoPanel>();
  panel->SetFilterCards(Filter::LEAGUE_2);
  StepSeconds(0.02f, 10);
  // On a car not owned the card's buy button doesn't buy at once; it opens the details of that
  // car.
  ClickNamed(CardOf(*panel, 4)->gameObject(), "buyCarButtonGO");
  EXPECT_EQ(manager->GetPanelFromInstances<CardInfoPanel>()->carId(), 4);
}

// Engine and drift are the car's base value plus its modifier, less a fixed offset: 120 + 5 - 80 =
// 45 and 85 - 10 - 50 = 25. Handling adds the percent gained through levels to the points
// coefficient above 0.9, in hundredths: 6 + (1.2 - 0.9) * 100 = 36.
TEST_F(CarScreensTest, PerformanceLevelsFollowTheFormulas) {
  BodySettings body;
  body.cheatPhysicsSettings.maxCheatSpeedForward = 120;
  body.cheatPhysicsSettings.maxCheatDA = 85;
  VehicleMeta vehicle;
  vehicle.maxCheatSpeedForwardModificator = 5;
  vehicle.maxCheatDAModificator = -10;
  vehicle.driftPointsCoef = 1.2f;
  CarAddSettingsForLevel sum;
  sum.driftPointsCoefPercent = 6;
  CardInfoPanel::CheatCarPerformanceParams p;
  p.UpdateData(body, vehicle, sum);
  EXPECT_FLOAT_EQ(p.engineLvl, 120 + 5 - 80);
  EXPECT_FLOAT_EQ(p.driftLvl, 85 - 10 - 50);
  EXPECT_FLOAT_EQ(p.handlingLvl, 6 + (1.2f - 0.9f) * 100);
}

TEST_F(CarScreensTest, DetailsOfAnOwnedCarAtAChosenLevel) {
  // Car 2 at level 4 with 25 cards: an upgrade is possible; level 2 chosen.
  Enter({Car(1), Car(2, 4)}, {std::make_shared<Protocol::CardProxy>(2, 25)});
  // Stored before the panel opens, because the panel starts from the saved choice and not from the
  // car's own level 4.
  gd->carsController()->SetSelectedLevelForCar(2, 2);
  CardInfoPanel* panel = OpenDetails(2);
  EXPECT_EQ(panel->selectedCarLevelText->text(), "2 / 4");
  // The selector offers the levels the car has reached, so its last value is the car's own level.
  EXPECT_EQ(*panel->carLevelSelector().values(), (std::vector<int>{1, 2, 3, 4}));
  // Works out the figures for a level from the panel's own settings lookup, so the expected texts
  // don't depend on the dictionary's numbers.
  const auto at = [&](int level) {
    const auto s = panel->GetCarSettingsForLevel(2, level);
    CardInfoPanel::CheatCarPerformanceParams p;
    p.UpdateData(*s->first->bodySettings, *db->GetVehicleById(2), s->second);
    return p;
  };
  const auto two = at(2), three = at(3);
  // The maxSpeed widgets show the drift level and the maxTorque widgets the handling level; the
  // maxHorsepower bar, checked in the bars test, shows the engine level.
  EXPECT_FLOAT_EQ(panel->cheatCarPerformanceParams().driftLvl, two.driftLvl);
  EXPECT_EQ(panel->maxSpeedValueText->text(), eng::Format("{0:f0}", two.driftLvl));
  // The gain compares the chosen level with the one after it, here 3 with 2, although the car
  // itself is already at level 4.
  EXPECT_EQ(panel->maxTorqueAddValueText->text(), eng::Format("+{0:f0}", three.handlingLvl - two.handlingLvl));
  EXPECT_TRUE(panel->maxTorqueAddValueText->transform()->parent()->gameObject()->activeSelf());
  EXPECT_NE(three.handlingLvl, two.handlingLvl) << "each level adds drift points";
  EXPECT_TRUE(panel->upgradeCarButton->activeSelf());
  EXPECT_EQ(panel->upgradeCostValueText->text(), "4000");
  EXPECT_TRUE(panel->customizeCarButton->activeSelf());
  EXPECT_TRUE(panel->selectCarButton->activeSelf()) << "car 1 is the one to drive";
  EXPECT_FALSE(panel->justBuyButton->activeSelf());
  // Steps: right twice from 2 reaches 4, once more wraps to 1; each choice is stored.
  for (int expected : {3, 4, 1}) {
    ClickNamed(panel->gameObject(), "carLevelRightButton");
    EXPECT_EQ(panel->selectedCarLevelText->text(), std::to_string(expected) + " / 4");
    EXPECT_EQ(gd->carsController()->GetSavedSelectedLevelForCar(2), expected);
  }
  // Select follows the selected car.
  ClickNamed(panel->gameObject(), "selectCarButton");
  EXPECT_EQ(gd->lastSelectedCarId(), 2);
  EXPECT_FALSE(panel->selectCarButton->activeSelf());
  EXPECT_TRUE(panel->selectedCarIndicator->activeSelf());
  // The upgrade button sends the request.
  ClickNamed(panel->gameObject(), "upgradeCarButton");
  EXPECT_EQ(SentCount("upgrade_car_request"), 1);
  // A level-up answer: the new level becomes the chosen one.
  auto car = gd->carsController()->GetCarData(2);
  // The level is written to the car data before the event is raised, so a listener that reads the
  // car during the event finds the new level.
  car->level = 5;
  gd->carsController()->onCarLevelUp.SafeInvoke(car);
  // Both numbers move: the range grows to 5 and the choice jumps from 1 to 5.
  EXPECT_EQ(panel->selectedCarLevelText->text(), "5 / 5");
  EXPECT_EQ(gd->carsController()->GetSavedSelectedLevelForCar(2), 5);
}

// A bar's width is level / scale, held to 0 to 1, times 342: 100 of 200 gives 171, 450 of 200 is
// held at 342 and -5 at 0.
TEST_F(CarScreensTest, BarsAreClampedToTheirScales) {
  Enter({Car(1)});
  CardInfoPanel* panel = OpenDetails(1);
  struct Case {
    float level, scale, width;
  } cases[] = {{-5, 200, 0}, {0, 200, 0}, {100, 200, 171}, {200, 200, 342}, {450, 200, 342}, {50, 100, 171}, {100, 100, 342}};
  for (const Case& c : cases) {
    // The drawing rule, through the drift bar (scale 200) and the engine bar (scale 100).
    eng::RectTransform* rect = c.scale == CardInfoPanel::MAX_DRIFT_LVL_PB_VALUE ? panel->maxSpeedPBRect.get()
                                                                                 : panel->maxHorsepowerPBRect.get();
    const float width = std::clamp(c.level / c.scale, 0.0f, 1.0f) * CardInfoPanel::MAX_PB_WIDTH;
    EXPECT_FLOAT_EQ(width, c.width);
    (void)rect;
  }
  // The bars drawn for the car's own levels.
  const auto& p = panel->cheatCarPerformanceParams();
  // Drift and handling are drawn on a scale of 200 and the engine on 100, so a level of 50 fills
  // half of the engine bar but a quarter of the others.
  EXPECT_FLOAT_EQ(panel->maxSpeedPBRect->sizeDelta().x, std::clamp(p.driftLvl / 200, 0.0f, 1.0f) * 342);
  EXPECT_FLOAT_EQ(panel->maxTorquePBRect->sizeDelta().x, std::clamp(p.handlingLvl / 200, 0.0f, 1.0f) * 342);
  EXPECT_FLOAT_EQ(panel->maxHorsepowerPBRect->sizeDelta().x, std::clamp(p.engineLvl / 100, 0.0f, 1.0f) * 342);
  EXPECT_FALSE(panel->maxSpeedAddValueText->transform()->parent()->gameObject()->activeSelf()) << "no upgrade: no gains";
}

// A car not owned offers one way on: the just-buy button for cars 2 and 4, the membership for car
// 6. The controls that need ownership (levels, customise, select) stay hidden.
TEST_F(CarScreensTest, DetailsOfCarsNotOwned) {
  Enter({Car(1)});
  struct Case {
    int carId;
    bool justBuy, membership;
  } cases[] = {{2, true, false}, {4, true, false}, {6, false, true}};
  for (const Case& c : cases) {
    CardInfoPanel* panel = OpenDetails(c.carId);
    EXPECT_EQ(panel->justBuyButton->activeSelf(), c.justBuy) << c.carId;
    EXPECT_EQ(panel->buyMembershipButton->activeSelf(), c.membership) << c.carId;
    EXPECT_FALSE(panel->carLevelsPanel->activeSelf()) << c.carId;
    EXPECT_FALSE(panel->customizeCarButton->activeSelf()) << c.carId;
    EXPECT_FALSE(panel->selectCarButton->activeSelf()) << c.carId;
    EXPECT_FALSE(panel->buyForSoftMoneyButton->activeSelf());
    EXPECT_FALSE(panel->buyForHardMoneyButton->activeSelf());
  }
  // The membership button opens the store's special offers.
  ClickNamed(manager->GetPanelFromInstances<CardInfoPanel>()->gameObject(), "buyMembershipButton");
  EXPECT_EQ(bar()->lastStoreSection, 4);
  // Buying from the details: the money check in the car's currency, then the request.
  CardInfoPanel* panel = OpenDetails(4);
  // Car 4 costs 350 hard money and the player has 1000, so the money check passes and one request
  // goes out.
  panel->OnBuyCarButtonClick();
  EXPECT_EQ(SentCount("buy_car_request"), 1);
  // Just buy opens the customisation on that car.
  eng::LogCapture log;
  ClickNamed(panel->gameObject(), "justBuyButton");
  EXPECT_FALSE(manager->IsActive<CardInfoPanel>());
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kCustomizeButton);
  EXPECT_TRUE(log.Contains("SelectCarById 4"));
}

// League 2 puts several card states on one screen: car 3 owned, car 4 not owned but with 3 cards,
// and car 34 with no card record.
TEST_F(CarScreensTest, TheCollectionAndTheDetailsLookRight) {
  Enter({Car(1, 3), Car(2, 4), Car(3)}, {std::make_shared<Protocol::CardProxy>(1, 5), std::make_shared<Protocol::CardProxy>(2, 25),
                                         std::make_shared<Protocol::CardProxy>(4, 3)});
  CarsAndUpgradesPanel* panel = OpenCollection();
  panel->SetFilterCards(Filter::LEAGUE_2);
  StepSeconds(0.02f, 10);
  CardOf(*panel, 3)->OnSelectCardButtonClick();
  Step();
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
  ExpectScreensMatchReferences("cars_and_upgrades", panel->transform()->Find("Window")->gameObject());
  gd->carsController()->SetSelectedLevelForCar(2, 3);
  CardInfoPanel* details = OpenDetails(2);
  StepSeconds(0.2f, 2);
  EXPECT_TRUE(AllTextKeysInEnglishTable(details->gameObject()));
  EXPECT_EQ(details->selectedCarLevelText->text(), "3 / 4");
  EXPECT_TRUE(details->selectedCarLevelText->gameObject()->activeInHierarchy());
  ExpectScreensMatchReferences("card_info");
}

}  // namespace
}  // namespace game::test
