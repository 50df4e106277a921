// The customisation screens on a showroom car built by the game's car factory: browsing with wrap,
// the buy area per kind of car, sections opened, closed and disabled, the chosen car back on close;
// the paint, rim and wheel-paint sections' marks per axle, taps and closing work for owned, unowned
// and -1 record choices; the suspension section's sliders, thousandths, saves, reset and restore;
// the owned-car stepper; how each section looks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui_system.h"
#include "game/content/db.h"
#include "game/content/track/content_bundles.h"
#include "game/content/vehicle_meta.h"
#include "game/core/extensions_common.h"
#include "game/garage/customize/customization_panels.h"
#include "game/garage/customize/customization_sections.h"
#include "game/garage/customize/suspension_section.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/showroom/showroom_car.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/gd_manager.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/store/store_panel.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

using Section = CustomizationGUISection;

struct SentRequest {
  std::string command;
  eng::net::TypedObject body;
};

class CustomizationScreensTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    eng::PhysicsWorld::Of(*world);
    GlobalOverallSettings();
    ASSERT_TRUE(ContentBundles::LoadBuiltIn());
    gd->protocol().onRequestSend = {eng::HandlerKey::Of("customisation test sends"),
                                    [this](const std::string& command, const eng::net::TypedObject& body, bool) {
                                      sent.push_back(command);
                                      requests.push_back({command, body});
                                    }};
  }
  void TearDown() override {
    GarageTest::TearDown();
    eng::Files::SetDataPath("");
  }
  /// Logs in with these cars and owned items, enters the garage with its showroom and opens the
  /// customisation from the bottom bar.
  MainCustomizationPanel* Open(Protocol::ProxyList<Protocol::CarProxy> cars, Protocol::ProxyList<Protocol::CustomizationProxy> items = {},
                               int chosen = 1) {
    auto state = UserState();
    state->moneyState = Money(100000, 1000, 30);
    wallet.soft = 100000;
    wallet.hard = 1000;
    state->cars = std::move(cars);
    state->customizations = std::move(items);
    Login(state);
    gd->SetLastSelectedCarId(chosen);
    EnterGarage();
    eng::GameObject* stand = world->CreateGameObject("CarStand");
    stand->transform()->SetPosition({0, 0.5f, 0});
    AddShowroomToGarageScene();
    StepSeconds(0.02f, 5);
    bar()->OnGarageButtonClick();
    Step();
    return manager->GetPanelFromInstances<MainCustomizationPanel>();
  }
  GarageBottomPanel* bar() const { return manager->GetPanelFromInstances<GarageBottomPanel>(); }
  MainCustomizationPanel* main() const { return manager->GetPanelFromInstances<MainCustomizationPanel>(); }
  MainVehicleScript* showroom() const { return gd->garageCarInstance<MainVehicleScript>(); }
  int ShowroomCarId() const { return showroom() ? showroom()->vehicleMeta().id : -1; }
  template <class T>
  T* SectionOf(const eng::Ref<eng::GameObject>& area) const {
    return area->GetComponent<T>();
  }
  /// The requests of that command sent so far.
  std::vector<eng::net::TypedObject> Sent(const std::string& command) const {
    std::vector<eng::net::TypedObject> out;
    for (const auto& r : requests)
      if (r.command == command) out.push_back(r.body);
    return out;
  }
  /// The look saves as (body, front rim, rear rim, front wheel colour, rear wheel colour).
  std::vector<std::array<int, 5>> LookSaves() const {
    std::vector<std::array<int, 5>> out;
    for (const auto& b : Sent("change_customization_request"))
      out.push_back({b.GetInt("bodyColorDictId"), b.GetInt("frontRimDictId"), b.GetInt("rearRimDictId"), b.GetInt("frontWheelColorId"),
                     b.GetInt("rearWheelColorId")});
    return out;
  }
  template <class Cell>
  Cell* CellOf(ItemsSectionSubpanel* section, int itemId) const {
    for (const auto& c : section->cells())
      if (c && c->dataItem() && c->dataItem()->id == itemId) return dynamic_cast<Cell*>(c.get());
    return nullptr;
  }
  template <class Cell>
  int MarkedId(ItemsSectionSubpanel* section) const {
    const CustomizationItem* item = section->MarkedItem();
    return item ? item->id : -1;
  }
  /// A bought item's answer, as the server gives it.
  void AnswerBought(int carId, int itemId) {
    Protocol::BuyCustomizationResultProxy answer;
    answer.success = true;
    answer.customization = std::make_shared<Protocol::CustomizationProxy>(itemId, carId);
    answer.moneyState = Money(90000, 1000, 30);
    Answer("buy_customization_response", answer);
  }

  std::vector<SentRequest> requests;
};

TEST_F(CustomizationScreensTest, BrowsingWrapsTheShowroomFollowsAndTheChosenCarComesBackOnClose) {
  MainCustomizationPanel* panel = Open({Car(1), Car(3)});
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(manager->IsActive<SuperMainCustomizationPanel>());
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kCustomizeButton);
  EXPECT_EQ(panel->currentCarId, 1);
  // guiSort order 1, 2, 3, 4, 5, 6, 34: previous from the first is the last, next from the last the first.
  panel->OnSelectPrevCar();
  EXPECT_EQ(panel->currentCarId, 34);
  Step();
  EXPECT_EQ(ShowroomCarId(), 34) << "the showroom shows the browsed car";
  panel->OnSelectNextCar();
  EXPECT_EQ(panel->currentCarId, 1);
  ClickNamed(panel->gameObject(), "NextCarButton");
  EXPECT_EQ(panel->currentCarId, 2);
  EXPECT_EQ(gd->lastSelectedCarId(), 1) << "browsing does not change the car to drive";
  EXPECT_FALSE(panel->selectButtonGO->activeSelf()) << "not owned: no select";
  panel->OnSelectNextCar();
  EXPECT_TRUE(panel->selectButtonGO->activeSelf());
  EXPECT_FALSE(panel->selectedMarkGO->activeSelf());
  EXPECT_EQ(panel->carNameText->text(), "Ridgeback 86");
  EXPECT_EQ(panel->carRarityText->text(), "RARE");
  // Another centre screen: the chosen car is back on the showroom.
  bar()->OnUpgradesButtonClick();
  Step();
  EXPECT_FALSE(manager->IsActive<MainCustomizationPanel>());
  EXPECT_EQ(ShowroomCarId(), 1);
  // Select makes the browsed car the one to drive.
  bar()->OnGarageButtonClick();
  Step();
  main()->SelectCarById(3);
  main()->OnSetSelectedButtonClick();
  EXPECT_EQ(gd->lastSelectedCarId(), 3);
  EXPECT_TRUE(main()->selectedMarkGO->activeSelf());
}

TEST_F(CustomizationScreensTest, TheBuyAreaPerKindOfCar) {
  MainCustomizationPanel* panel = Open({Car(1)});
  struct Case {
    int carId;
    bool area, soft, separator, hard, membership;
    float height;
  } cases[] = {
      {1, false, false, false, true, false, 300},  // owned (and no soft price)
      {2, true, true, true, true, false, 485},     // soft price 15000
      {4, true, false, false, true, false, 300},   // hard price only
      {5, true, true, true, true, false, 485},     // cups only: bought "for soft" with the cups
      {6, true, false, false, false, true, 300},   // membership car
  };
  for (const Case& c : cases) {
    panel->SelectCarById(c.carId);
    EXPECT_EQ(panel->buyCarSubpanel->gameObject()->activeSelf(), c.area) << c.carId;
    EXPECT_EQ(panel->buyForSoftButtonGO->activeSelf(), c.soft) << c.carId;
    EXPECT_EQ(panel->priceSeparatorGO->activeSelf(), c.separator) << c.carId;
    EXPECT_EQ(panel->buyForHardButtonGO->activeSelf(), c.hard) << c.carId;
    EXPECT_EQ(panel->membershipButtonGO->activeSelf(), c.membership) << c.carId;
    EXPECT_FLOAT_EQ(panel->buyCarSubpanel->sizeDelta().y, c.height) << c.carId;
  }
  panel->SelectCarById(2);
  EXPECT_EQ(panel->softPriceText->text(), "15000");
  // Short of cups: the animation, nothing sent; membership: the store's special offers.
  panel->SelectCarById(5);
  eng::LogCapture log;
  panel->OnBuyCarForSoftButtonClick();
  EXPECT_TRUE(log.Contains("PlayCupsAnimation"));
  EXPECT_EQ(SentCount("buy_car_request"), 0);
  panel->SelectCarById(6);
  ClickNamed(panel->gameObject(), "membershipButtonGO");
  EXPECT_EQ(bar()->lastStoreSection, 4);
  // Buying the car on show: the answer adds it, the area goes and the sections open.
  bar()->OnGarageButtonClick();
  Step();
  panel = main();
  panel->SelectCarById(2);
  ClickNamed(panel->gameObject(), "buyForSoftButtonGO");
  ASSERT_EQ(SentCount("buy_car_request"), 1);
  Protocol::BuyCarResultProxy bought;
  bought.success = true;
  bought.newCar = Car(2);
  bought.moneyState = Money(85000, 1000, 30);
  Answer("buy_car_response", bought);
  EXPECT_FALSE(panel->buyCarSubpanel->gameObject()->activeSelf());
  for (const auto& b : panel->sectionButtons)
    EXPECT_TRUE(b.buttonGO->GetComponent<eng::Button>()->interactable()) << int(b.section);
}

TEST_F(CustomizationScreensTest, SectionsOpenCloseAndADisabledSectionClosesOnACarSwitch) {
  // Car 34 lacks the suspension (and the decals); car 5 is not owned.
  MainCustomizationPanel* panel = Open({Car(1), Car(34)});
  auto button = [&](Section s) {
    for (const auto& b : panel->sectionButtons)
      if (b.section == s) return b.buttonGO->GetComponent<eng::Button>();
    return static_cast<eng::Button*>(nullptr);
  };
  ClickNamed(panel->gameObject(), "SuspensionSectionButton");
  EXPECT_EQ(panel->currentSection, Section::SUSPENSION);
  EXPECT_TRUE(panel->suspensionSubpanelGO->activeSelf());
  EXPECT_FALSE(panel->selectedButtonSubpanelGO->activeSelf());
  EXPECT_FALSE(bar()->gameObject()->activeSelf()) << "a section hides the bottom bar";
  panel->SelectCarById(34);
  EXPECT_EQ(panel->currentSection, Section::NONE) << "car 34 has no suspension section";
  EXPECT_FALSE(panel->suspensionSubpanelGO->activeSelf());
  EXPECT_FALSE(button(Section::SUSPENSION)->interactable());
  EXPECT_TRUE(button(Section::PAINT)->interactable());
  EXPECT_FALSE(panel->decalsSectionButtonGO->activeSelf()) << "car 34 has no decals";
  EXPECT_TRUE(bar()->gameObject()->activeSelf());
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kCustomizeButton);
  // The same button twice: open, then closed with the bottom bar back.
  panel->OnPaintSectionButtonClick();
  EXPECT_TRUE(panel->paintsSubpanelGO->activeSelf());
  panel->OnWheelsSectionButtonClick();
  EXPECT_FALSE(panel->paintsSubpanelGO->activeSelf());
  EXPECT_TRUE(panel->wheelsSubpanelGO->activeSelf());
  panel->OnWheelsSectionButtonClick();
  EXPECT_EQ(panel->currentSection, Section::NONE);
  EXPECT_TRUE(bar()->gameObject()->activeSelf());
  // A car not owned: nothing opens.
  panel->SelectCarById(5);
  for (Section s : {Section::WHEELS, Section::PAINT, Section::SUSPENSION, Section::WHEEL_PAINTS, Section::DECALS})
    EXPECT_FALSE(button(s)->interactable());
  // An owned car's decals section opens the editor.
  panel->SelectCarById(1);
  EXPECT_TRUE(button(Section::DECALS)->interactable());
  // The back key goes home.
  PressBack();
  EXPECT_FALSE(manager->IsActive<MainCustomizationPanel>());
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kMainButton);
}

TEST_F(CustomizationScreensTest, PaintPreviewsBuysAndSavesOnClose) {
  // Car 1 wears the default graphite (102, free) with a -1 record.
  auto car = Car(1);
  car->bodyColorDictId = -1;
  MainCustomizationPanel* panel = Open({car});
  panel->OnPaintSectionButtonClick();
  Step(2);  // the row is laid out
  auto* paint = SectionOf<PaintsSectionSubpanel>(panel->paintsSubpanelGO);
  EXPECT_EQ(MarkedId<ColorsCustomizationGUIItem>(paint), 102) << "a -1 record marks the vehicle's default";
  EXPECT_FLOAT_EQ(CellOf<ColorsCustomizationGUIItem>(paint, 102)->transform()->localScale().x, 1.2f);
  EXPECT_TRUE(paint->buySubpanelGO->activeSelf()) << "the default colour is not owned for the car";
  // Tap red (2500 soft): previewed, marked, offered.
  ClickNamed(CellOf<ColorsCustomizationGUIItem>(paint, 103)->gameObject(), "cellTemplate");
  EXPECT_EQ(MarkedId<ColorsCustomizationGUIItem>(paint), 103);
  EXPECT_FALSE(CellOf<ColorsCustomizationGUIItem>(paint, 102)->selected());
  EXPECT_TRUE(paint->buySubpanelGO->activeSelf());
  EXPECT_EQ(paint->softPriceText->text(), "2500");
  // Not bought: closing puts the saved look back and sends nothing.
  panel->OnPaintSectionButtonClick();
  EXPECT_TRUE(LookSaves().empty());
  // Again, and bought: the buy area goes; closing saves it.
  panel->OnPaintSectionButtonClick();
  paint->OnPaintItemClick(CellOf<ColorsCustomizationGUIItem>(paint, 103));
  ClickNamed(paint->gameObject(), "BuyForSoftButton");
  ASSERT_EQ(SentCount("buy_customization_request"), 1);
  AnswerBought(1, 103);
  EXPECT_FALSE(paint->buySubpanelGO->activeSelf());
  panel->OnPaintSectionButtonClick();
  EXPECT_EQ(LookSaves(), (std::vector<std::array<int, 5>>{{103, 0, 0, 0, 0}})) << "the other parts sent as the record has them";
}

TEST_F(CustomizationScreensTest, RimsMarkPerAxleAndCloseForOwnedUnownedAndMinusOneChoices) {
  // Car 1: no front rim set (-1, default 1), rear rim 4; rims 2 owned for car 1.
  auto car = Car(1);
  car->frontRimDictId = -1;
  car->rearRimDictId = 4;
  MainCustomizationPanel* panel = Open({car, Car(2)}, {std::make_shared<Protocol::CustomizationProxy>(2, 1)});
  panel->OnWheelsSectionButtonClick();
  auto* rims = SectionOf<WheelsSectionSubpanel>(panel->wheelsSubpanelGO);
  EXPECT_EQ(rims->currentAxle, AxleGUIType::FRONT);
  EXPECT_EQ(MarkedId<WheelCustomizationGUIItem>(rims), 1) << "front: the default of a -1 record";
  struct Axle {
    const char* button;
    AxleGUIType axle;
  } axles[] = {{"RearAxleButton", AxleGUIType::REAR}, {"AllAxleButton", AxleGUIType::ALL}};
  for (const Axle& a : axles) {
    ClickNamed(rims->gameObject(), a.button);
    EXPECT_EQ(rims->currentAxle, a.axle);
    EXPECT_EQ(MarkedId<WheelCustomizationGUIItem>(rims), 1) << "the axle buttons never move the mark";
    EXPECT_TRUE(rims->axleButtons[int(a.axle)].activeButtonGO->activeSelf());
  }
  // Switch cars with ALL: car 2's front and rear agree on rim 1; no choice was made for car 1.
  panel->SelectCarById(2);
  EXPECT_TRUE(LookSaves().empty()) << "no choice for car 1: nothing to save";
  panel->SelectCarById(1);
  // An unowned rim (3) on the front: closing puts the default front rim back and saves it (it
  // differs from the record's -1); the rear keeps its 4.
  rims->OnFrontAxleButtonClick();
  rims->OnWheelItemClick(CellOf<WheelCustomizationGUIItem>(rims, 3));
  EXPECT_EQ(rims->lastSelectedFrontRimId, 3);
  EXPECT_EQ(rims->lastSelectedRearRimId, -1);
  panel->OnWheelsSectionButtonClick();
  EXPECT_EQ(LookSaves(), (std::vector<std::array<int, 5>>{{0, 1, 4, 0, 0}}));
  // With ALL, a car whose front (1) and rear (4) rims differ comes on show: nothing marked, and
  // closing without a tap sends nothing; then an owned rim on both axles.
  Protocol::CarProxy answer = *gd->carsController()->GetCarData(1);
  answer.frontRimDictId = 1;
  Answer("change_customization_response", answer);
  EXPECT_EQ(gd->carsController()->GetCarData(1)->frontRimDictId, 1) << "the answer updates the record";
  requests.clear();
  panel->SelectCarById(2);
  panel->OnWheelsSectionButtonClick();
  rims->OnAllAxleButtonClick();
  panel->SelectCarById(1);
  EXPECT_EQ(MarkedId<WheelCustomizationGUIItem>(rims), -1) << "front 1 and rear 4 differ: nothing marked";
  EXPECT_TRUE(LookSaves().empty());
  rims->OnWheelItemClick(CellOf<WheelCustomizationGUIItem>(rims, 2));
  EXPECT_FALSE(rims->buySubpanelGO->activeSelf()) << "owned";
  panel->OnWheelsSectionButtonClick();
  ASSERT_EQ(LookSaves().size(), 1u);
  EXPECT_EQ(LookSaves()[0][1], 2);
  EXPECT_EQ(LookSaves()[0][2], 2);
}

TEST_F(CustomizationScreensTest, WheelPaintChosenForAllAxlesIsSavedOnceForBoth) {
  // Car 1 wears bronze (303) on the front, black (302) on the rear; neon (304) owned.
  auto car = Car(1);
  car->frontWheelColorId = 303;
  car->rearWheelColorId = 302;
  MainCustomizationPanel* panel = Open({car}, {std::make_shared<Protocol::CustomizationProxy>(304, 1)});
  panel->OnWheelPaintsSectionButtonClick();
  auto* paint = SectionOf<WheelPaintsSectionSubpanel>(panel->wheelPaintsSubpanelGO);
  EXPECT_EQ(MarkedId<ColorsCustomizationGUIItem>(paint), 303) << "the saved front colour";
  paint->OnRearAxleButtonClick();
  EXPECT_EQ(MarkedId<ColorsCustomizationGUIItem>(paint), 303) << "the mark stays";
  // An unowned colour on the rear only: undone on closing, nothing sent.
  paint->OnPaintItemClick(CellOf<ColorsCustomizationGUIItem>(paint, 301));
  EXPECT_EQ(paint->selectedRearPaintItem.get(), CellOf<ColorsCustomizationGUIItem>(paint, 301));
  EXPECT_EQ(paint->selectedFrontPaintItem.get(), nullptr);
  panel->OnWheelPaintsSectionButtonClick();
  EXPECT_TRUE(LookSaves().empty());
  // The owned neon on all axles: one save carrying it for both.
  panel->OnWheelPaintsSectionButtonClick();
  Step(2);  // the row is laid out once the old cells are gone
  paint->OnAllAxleButtonClick();
  ClickNamed(CellOf<ColorsCustomizationGUIItem>(paint, 304)->gameObject(), "cellTemplate");
  EXPECT_EQ(MarkedId<ColorsCustomizationGUIItem>(paint), 304);
  EXPECT_EQ(paint->selectedFrontPaintItem.get(), CellOf<ColorsCustomizationGUIItem>(paint, 304));
  EXPECT_FALSE(paint->buySubpanelGO->activeSelf()) << "owned";
  panel->OnWheelPaintsSectionButtonClick();
  ASSERT_EQ(LookSaves().size(), 1u);
  EXPECT_EQ(LookSaves()[0][3], 304);
  EXPECT_EQ(LookSaves()[0][4], 304);
}

TEST_F(CustomizationScreensTest, SuspensionThousandthsTruncateTowardZero) {
  struct Case {
    float value;
    std::int32_t thousandths;
  } cases[] = {{0.1234f, 123}, {-0.0079f, -7}, {0.3f, 300}, {-2.5f, -2500}, {0.0f, 0}, {14.9999f, 14999}};
  for (const Case& c : cases) EXPECT_EQ(SuspensionSectionSubpanel::ToThousandths(c.value), c.thousandths) << c.value;
}

TEST_F(CustomizationScreensTest, SuspensionSlidersMoveTheCarSaveOnlyChangesAndRestoreOnClose) {
  // Car 1 with a record of all -1: the model's own values, always saved.
  auto car = Car(1);
  car->frontSuspensionRange = car->rearSuspensionRange = car->frontAxelCamber = car->rearAxelCamber = -1;
  MainCustomizationPanel* panel = Open({car});
  BaseVehicle* physics = showroom()->baseVehicle();
  const float modelFront = physics->frontSuspensionSettings()->range;
  const float modelCamber = std::fabs(physics->settings()->carFrontAxleCamber);
  panel->OnSuspensionSectionButtonClick();
  auto* susp = SectionOf<SuspensionSectionSubpanel>(panel->suspensionSubpanelGO);
  EXPECT_FLOAT_EQ(susp->frontSuspRangeSlider->value(), std::clamp(modelFront, 0.1f, 0.3f));
  EXPECT_FLOAT_EQ(susp->fwCamberSlider->value(), std::clamp(modelCamber, 0.0f, 15.0f));
  EXPECT_FLOAT_EQ(physics->frontSuspensionSettings()->range, modelFront) << "loading does not move the car";
  EXPECT_TRUE(susp->NeedToSaveSuspensionParams()) << "-1 always differs";
  ClickNamed(susp->gameObject(), "SaveButton");
  ASSERT_EQ(Sent("change_suspension_request").size(), 1u);
  // The answer updates the record: the same sliders send nothing.
  auto saved = Sent("change_suspension_request")[0];
  auto record = gd->carsController()->GetCarData(1);
  record->frontSuspensionRange = saved.GetInt("frontSuspensionRange");
  record->rearSuspensionRange = saved.GetInt("rearSuspensionRange");
  record->frontAxelCamber = saved.GetInt("frontAxelCamber");
  record->rearAxelCamber = saved.GetInt("rearAxelCamber");
  susp->OnSaveButtonClick();
  EXPECT_EQ(Sent("change_suspension_request").size(), 1u) << "unchanged sliders send nothing";
  // A slider moves the car; closing without saving puts the saved height back.
  const float savedFront = susp->frontSuspRangeSlider->value();
  // The arrow keys move a selected slider, and the car with it (a tenth of 0.1 .. 0.3 m).
  world->GetSystem<eng::UiSystem>()->eventSystem().SetSelected(susp->frontSuspRangeSlider->gameObject());
  susp->frontSuspRangeSlider->SetValue(0.2f);
  ui().PressKey("right");
  EXPECT_NEAR(susp->frontSuspRangeSlider->value(), 0.22f, 1e-5f);
  EXPECT_FLOAT_EQ(physics->frontSuspensionSettings()->range, susp->frontSuspRangeSlider->value());
  susp->frontSuspRangeSlider->SetValue(0.12f);
  EXPECT_FLOAT_EQ(physics->frontSuspensionSettings()->range, 0.12f);
  susp->fwCamberSlider->SetValue(3.0f);
  EXPECT_FLOAT_EQ(showroom()->visualCamberFront(), -3.0f);
  panel->OnSuspensionSectionButtonClick();
  EXPECT_FLOAT_EQ(physics->frontSuspensionSettings()->range, savedFront);
  EXPECT_FLOAT_EQ(showroom()->visualCamberFront(), -susp->lastSavedValues->fwCamberSliderValue);
  // Reset, then close: the model's values stay on the car, nothing is sent; reopening shows the record.
  panel->OnSuspensionSectionButtonClick();
  susp->frontSuspRangeSlider->SetValue(0.25f);
  ClickNamed(susp->gameObject(), "ResetButton");
  EXPECT_FLOAT_EQ(susp->frontSuspRangeSlider->value(), std::clamp(modelFront, 0.1f, 0.3f));
  panel->OnSuspensionSectionButtonClick();
  EXPECT_FLOAT_EQ(physics->frontSuspensionSettings()->range, std::clamp(modelFront, 0.1f, 0.3f));
  EXPECT_EQ(Sent("change_suspension_request").size(), 1u);
  record->frontSuspensionRange = 150;
  panel->OnSuspensionSectionButtonClick();
  EXPECT_FLOAT_EQ(susp->frontSuspRangeSlider->value(), 0.15f);
  EXPECT_FLOAT_EQ(physics->frontSuspensionSettings()->range, std::clamp(modelFront, 0.1f, 0.3f)) << "loading never moves the car";
}

TEST_F(CustomizationScreensTest, ARecordCamberOf30ShowsAsThreeHundredthsAndTheOtherTheModels) {
  auto car = Car(1);
  car->frontAxelCamber = 30;
  car->rearAxelCamber = -1;
  MainCustomizationPanel* panel = Open({car});
  panel->OnSuspensionSectionButtonClick();
  auto* susp = SectionOf<SuspensionSectionSubpanel>(panel->suspensionSubpanelGO);
  EXPECT_FLOAT_EQ(susp->fwCamberSlider->value(), 0.03f);
  EXPECT_FLOAT_EQ(susp->rwCamberSlider->value(), std::clamp(std::fabs(showroom()->baseVehicle()->settings()->carRearAxleCamber), 0.0f, 15.0f));
}

TEST_F(CustomizationScreensTest, TheStepperGoesThroughTheOwnedCars) {
  Open({Car(1), Car(3), Car(5)});
  SelectVehiclePanel* stepper = manager->Show<SelectVehiclePanel>();
  for (int expected : {3, 5, 1}) {
    stepper->OnSelectNextVehicle();
    EXPECT_EQ(gd->lastSelectedCarId(), expected);
  }
  stepper->OnSelectPrevVehicle();
  EXPECT_EQ(gd->lastSelectedCarId(), 5);
  Step();
  EXPECT_EQ(ShowroomCarId(), 5);
}

TEST_F(CustomizationScreensTest, EachSectionLooksRight) {
  auto car = Car(1);
  car->bodyColorDictId = car->frontRimDictId = car->rearRimDictId = car->frontWheelColorId = car->rearWheelColorId = -1;
  MainCustomizationPanel* panel = Open({car, Car(3)}, {std::make_shared<Protocol::CustomizationProxy>(2, 1)});
  StepSeconds(0.02f, 5);
  EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
  eng::GameObject* info = panel->transform()->Find("CarInfo")->gameObject();
  ExpectScreensMatchReferences("customization_main", info);
  panel->SelectCarById(2);
  Step();
  ExpectScreensMatchReferences("customization_buy_car", info);
  panel->SelectCarById(1);
  const std::pair<Section, const char*> sections[] = {{Section::WHEELS, "customization_rims"},
                                                      {Section::PAINT, "customization_paint"},
                                                      {Section::WHEEL_PAINTS, "customization_wheel_paint"},
                                                      {Section::SUSPENSION, "customization_suspension"}};
  for (const auto& [section, name] : sections) {
    panel->OnSectionClick(section);
    StepSeconds(0.02f, 3);
    // A colour or rim not owned tapped: marked and offered.
    if (auto* items = dynamic_cast<ItemsSectionSubpanel*>(panel->SectionScript(section))) {
      ClickNamed(items->cells()[2]->gameObject(), "cellTemplate");
      StepSeconds(0.02f, 3);
      EXPECT_TRUE(items->buySubpanelGO->activeSelf()) << name;
    }
    ExpectScreensMatchReferences(name, info);
  }
}

TEST_F(CustomizationScreensTest, TheTopBarsMoneyOpensTheStorePopupOnGemsOverTheCustomisation) {
  ASSERT_NE(Open({Car(1)}), nullptr);
  auto* top = manager->GetPanelFromInstances<MainTopPanel>();
  ASSERT_NE(top, nullptr);
  top->OnBuyIAPsButtonClick();
  Step();
  auto* popup = manager->GetPanelFromInstances<StoreV2PopupPanel>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject()->activeSelf());
  EXPECT_EQ(popup->activeSection(), StoreGUISection::GEMS);
  EXPECT_TRUE(manager->IsActive<SuperMainCustomizationPanel>()) << "the customisation stays under it";
}

}  // namespace
}  // namespace game::test
