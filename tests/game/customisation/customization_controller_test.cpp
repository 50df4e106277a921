// The customisation a game car gets at its set-up, on the shipped dictionary and tuning records:
// the drift-points bonus of the selected level, the suspension travel and cambers from the owned-car
// record (the car's own without one), the appearance ids, and the controller on every car the game's
// car factory builds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/customisation/customization_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/wheel.h"
#include "game/ride/car/car_picture_hooks.h"
#include "game/ride/car/game_car_hooks.h"
#include "game/ride/ride_neighbours.h"
#include "game/ride/car_sound.h"
#include "game/ride/car_sound_templates.h"
#include "game/shortcuts/car_picture.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "game/ride/car/main_vehicle_script.h"
#include "game/ride/skid_smoke_controller.h"
#include "game/ride/ride_effects_templates.h"
#include "engine/core/layers.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/db.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

using P = ProtocolPayloads;
// This marks a field the player has not set. It must not be mixed up with 0, which is a real value
// for cambers and for colour ids in the tests below.
constexpr std::int32_t kUnset = CustomizationController::NOT_SET;

/// An owned-car record of car `dictId` at `level` with no customisation set.
std::shared_ptr<P::CarProxy> Record(int dictId, int level) {
  auto car = test::Car(dictId, level);
  // A recognisable owner id, which the controller is later expected to report as its user id.
  car->playerId = 4242;
  // All customisation fields start unset, so a test changes just the ones it is about and the rest
  // must fall back to the car's or the dictionary's own values.
  car->frontRimDictId = car->rearRimDictId = car->bodyColorDictId = kUnset;
  car->frontWheelColorId = car->rearWheelColorId = car->smokeDictId = kUnset;
  car->frontSuspensionRange = car->rearSuspensionRange = kUnset;
  car->frontAxelCamber = car->rearAxelCamber = kUnset;
  return car;
}

class CustomizationTest : public test::ProgressTest {
 protected:
  CustomizationTest() {
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(std::make_shared<OverallSettings>());
    EXPECT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(test::SampleDictionaryText()));
    InstallCustomizationHook(factory.hooks);
    RideNeighbours::SetCarCustomizer(&GameCarCustomizer::instance());  // as the game's start-up does
  }
  ~CustomizationTest() override {
    ExtensionsCommon::SetCarsController(nullptr);
    SetGlobalOverallSettings(nullptr);
    eng::Files::SetDataPath("");
  }

  // Returns a copy, so tests may alter the settings type, the defaults or the vehicle name without
  // changing the dictionary. The id must exist, since the lookup result is dereferenced unchecked.
  static VehicleMeta Meta(int id) { return *DI::DependencyInjector::Resolve<DB>()->GetVehicleById(id); }
  // Cars stand 10 units apart along x, using the running count, so that they do not overlap in the
  // shared physics world. A null record means a car nobody owns. On failure the null is returned
  // after the report, so callers check it before use.
  BaseVehicle* Build(const VehicleMeta& meta, std::shared_ptr<P::CarProxy> record) {
    BaseVehicle* car = factory.CreateVehicle(meta, {float(built++) * 10, 1, 0}, eng::Quaternion::identity, true,
                                             std::move(record));
    EXPECT_NE(car, nullptr);
    return car;
  }
  static MainVehicleScript* Script(BaseVehicle* car) { return car->gameObject()->GetComponent<MainVehicleScript>(); }
  static CustomizationController* Controller(BaseVehicle* car) {
    return car->gameObject()->GetComponent<CustomizationController>();
  }

  GDVehicleFactory factory;
  // Also places the reference cars of the level test, along z at x = -20, which keeps them clear
  // of the customised ones.
  int built = 0;
};

// A level carries the sum of all steps below it, so level 1 has no bonus and level 5 of car 1 has
// 4 * 0.02 = 0.08. A picked level replaces the record's: car 3 at level 2 with 6 picked gets 5 *
// 0.03 = 0.15. Level 12 lies beyond the nine steps and keeps their full 0.18 with a message, and
// level 0 gives none.
TEST_F(CustomizationTest, TheSelectedLevelGivesItsSummedDriftPointsBonus) {
  // Car 1 gains 2 % per level (nine steps), car 3 gains 3 % per level (seven steps).
  struct Case {
    int carId, level, picked;  // picked: the level chosen in the garage, -1 for none
    float bonus;
    const char* logged;
  } cases[] = {
      {1, 1, -1, 0.0f, nullptr},
      {1, 2, -1, 0.02f, nullptr},
      {1, 5, -1, 0.08f, nullptr},
      {3, 4, -1, 0.09f, nullptr},
      {1, 5, 2, 0.02f, nullptr},
      {3, 2, 6, 0.15f, nullptr},
      {1, 12, -1, 0.18f, "Cant find settings for level=12 inside settingsTypeId=1"},
      {1, 0, -1, 0.0f, "Car 1 has level 0; no level bonus"},
  };
  // The picked level is kept through the cars controller, so it has to be set before the first
  // SetSelectedCarLevel.
  ExtensionsCommon::SetCarsController(&cars);
  InitDictionary();
  // No hook is installed here, so its cars keep the physics settings they are built with.
  GDVehicleFactory plain;
  for (const Case& c : cases) {
    SCOPED_TRACE("car " + std::to_string(c.carId) + " level " + std::to_string(c.level) + " picked " +
                 std::to_string(c.picked));
    auto record = Record(c.carId, c.level);
    if (c.picked > 0) ExtensionsCommon::SetSelectedCarLevel(*record, c.picked);
    // Cleared for each case, so a message from an earlier car cannot satisfy the check of this
    // one.
    log.Clear();
    const VehicleMeta meta = Meta(c.carId);
    // The shared record is passed on but also kept here, because the pick has to be taken back
    // through it at the end of the case.
    BaseVehicle* car = Build(meta, record);
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(Script(car)->GetTotalDriftPointsCoef(), meta.driftPointsCoef + c.bonus, 1e-5f);
    // The drift assist's limits grow by the same level's sums, on this car only.
    BaseVehicle* reference = plain.CreateVehicle(meta, {-20, 1, float(built++) * 10}, eng::Quaternion::identity, true, nullptr);
    ASSERT_NE(reference, nullptr);
    // The values are copied from a car of the same type built beside the customised one. If
    // applying a level changed settings shared between cars, this car would grow as well and the
    // comparison would fail.
    const CheatPhysicsSettings plainCheat = reference->settings()->cheatPhysicsSettings;
    const int level = c.picked > 0 ? c.picked : c.level;
    // Level 0 has no sums to ask for, so it stands for a bonus of zero. The expected limits come
    // from the dictionary's own summing, while the drift points above are compared with literal
    // numbers.
    const auto sums = level >= 1 ? meta.GetSummBonusParametersForLevel(level) : std::nullopt;
    const CheatPhysicsSettings& cheat = car->settings()->cheatPhysicsSettings;
    EXPECT_NEAR(cheat.maxCheatDA, plainCheat.maxCheatDA + (sums ? sums->maxCheatDABonus : 0.0f), 1e-4f);
    EXPECT_NEAR(cheat.maxCheatSpeedForward,
                plainCheat.maxCheatSpeedForward + (sums ? sums->maxCheatSpeedForwardBonus : 0.0f), 1e-4f);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
    // Takes the pick back, so the next case of the same car starts from its record: the row with
    // car 1 at level 12 must not see the 2 picked earlier.
    if (c.picked > 0) ExtensionsCommon::SetSelectedCarLevel(*record, -1);
  }
}

TEST_F(CustomizationTest, NoRecordOrNoBonusTypeGivesNoBonus) {
  const VehicleMeta meta = Meta(2);
  // An unowned car is still built and keeps the drift-points factor of its type; the absence of a
  // level is just logged.
  BaseVehicle* unowned = Build(meta, nullptr);
  EXPECT_TRUE(log.Contains("m_carProxy = null! cant apply car level!"));
  EXPECT_FLOAT_EQ(Script(unowned)->GetTotalDriftPointsCoef(), meta.driftPointsCoef);

  VehicleMeta lost = meta;
  // The altered copy points to a level-up type that does not exist. The record has level 6, so a
  // bonus would be due if the type were found.
  lost.carSettingsLevelUpTypeId = 999;
  BaseVehicle* car = Build(lost, Record(2, 6));
  EXPECT_TRUE(log.Contains("cant find carLevelUpSettings with id = 999"));
  EXPECT_FLOAT_EQ(Script(car)->GetTotalDriftPointsCoef(), meta.driftPointsCoef);
}

TEST_F(CustomizationTest, SuspensionAndCambersComeFromTheRecordAndOtherwiseStayTheCars) {
  const VehicleMeta meta = Meta(1);
  struct Case {
    const char* name;
    bool hasRecord;
    std::int32_t frontRange, rearRange, frontCamber, rearCamber;
    const char* warning;
  } cases[] = {
      {"no record", false, 0, 0, 0, 0, nullptr},
      {"nothing set", true, kUnset, kUnset, kUnset, kUnset, nullptr},
      {"all set", true, 150, 250, -3000, 4500, nullptr},
      {"front camber only", true, kUnset, kUnset, 20, kUnset, nullptr},
      {"zero values (absent on the wire)", true, 0, 0, 0, 0,
       "Suspension range 0 of the rear axle of car 1 is not above zero; the car keeps its own"},
      {"travel below zero", true, -80, 120, kUnset, kUnset,
       "Suspension range -80 of the front axle of car 1 is not above zero; the car keeps its own"},
  };
  // The car's own values, from a car built without any customisation.
  GDVehicleFactory plain;
  BaseVehicle* reference = plain.CreateVehicle(meta, {-20, 1, 0}, eng::Quaternion::identity, true, nullptr);
  ASSERT_NE(reference, nullptr);
  const float ownFront = reference->frontSuspensionSettings()->range;
  const float ownRear = reference->rearSuspensionSettings()->range;
  const float ownCamber = reference->frontWheels()[0]->visualCamber;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<P::CarProxy> record;
    if (c.hasRecord) {
      record = Record(1, 1);
      record->frontSuspensionRange = c.frontRange;
      record->rearSuspensionRange = c.rearRange;
      record->frontAxelCamber = c.frontCamber;
      record->rearAxelCamber = c.rearCamber;
    }
    log.Clear();
    BaseVehicle* car = Build(meta, record);
    ASSERT_NE(car, nullptr);
    // Travel: thousandths of a metre, only above zero; camber: thousandths of a degree, negated.
    auto travel = [&](std::int32_t value, float own) { return !c.hasRecord || value <= 0 ? own : value * 0.001f; };
    auto camber = [&](std::int32_t value) { return !c.hasRecord || value == kUnset ? ownCamber : value * -0.001f; };
    EXPECT_FLOAT_EQ(car->frontSuspensionSettings()->range, travel(c.frontRange, ownFront));
    EXPECT_FLOAT_EQ(car->rearSuspensionSettings()->range, travel(c.rearRange, ownRear));
    for (Wheel* w : car->frontWheels()) EXPECT_FLOAT_EQ(w->visualCamber, camber(c.frontCamber));
    for (Wheel* w : car->rearWheels()) EXPECT_FLOAT_EQ(w->visualCamber, camber(c.rearCamber));
    if (c.warning) {
      EXPECT_EQ(log.Count(c.warning, eng::LogType::Warning), 1);
    }
  }
  // Each car has its own suspension record: the reference car kept its travel.
  EXPECT_FLOAT_EQ(reference->frontSuspensionSettings()->range, ownFront);

  // The camber shows on the wheels once they have stepped: the left wheel leans by the camber, the
  // right one mirrors it.
  auto record = Record(1, 1);
  record->frontAxelCamber = -3000;
  BaseVehicle* car = Build(meta, record);
  for (int i = 0; i < 3; ++i) world.StepFrame(1.0f / 50.0f, 1.0f / 50.0f);
  for (Wheel* w : car->frontWheels()) {
    eng::Transform* camber = w->transform()->Find("CamberAndMirror");
    ASSERT_NE(camber, nullptr);
    const float z = camber->localEulerAngles().z;
    EXPECT_NEAR(w->isRightWheel ? 180 - z : z, 3.0f, 1e-3f) << (w->isRightWheel ? "right" : "left");
  }
  // A camber changed later (the garage's slider) shows from the next step on.
  for (Wheel* w : car->frontWheels()) w->visualCamber = 1.25f;
  world.StepFrame(1.0f / 50.0f, 1.0f / 50.0f);
  for (Wheel* w : car->frontWheels()) {
    const float z = w->transform()->Find("CamberAndMirror")->localEulerAngles().z;
    EXPECT_NEAR(w->isRightWheel ? 180 - z : z, 1.25f, 1e-3f) << (w->isRightWheel ? "right" : "left") << " after a change";
  }
}

TEST_F(CustomizationTest, AppearanceIdsAreTheDictionaryDefaultsWithTheRecordsSetIds) {
  const VehicleMeta meta = Meta(3);  // defaults: rims 1/1, body 104, smoke 201, wheels 301/301
  auto record = Record(3, 1);
  // The four ids cover the ways a field can be read: two ordinary ids, a 0 that counts as set, and
  // a negative number that does not. Smoke therefore stays at 201 while the rear wheel colour
  // becomes 0, and the two untouched fields keep their defaults.
  record->bodyColorDictId = 110;
  record->frontRimDictId = 4;
  record->rearWheelColorId = 0;
  record->smokeDictId = -7;
  // The merge is a static function of the dictionary entry and the record, so no car has to be
  // built for it.
  const VehicleCustomizationData owned = CustomizationController::GetActualVehicleCustomizationData(meta, record.get());
  EXPECT_EQ(owned.ToString(), "VehicleCustomizationDatafrontWheelRimId=4, rearWheelRimId=1, bodyColorId=110, "
                              "smokeColorId=201, frontWheelColorId=301, rearWheelColorId=0");
  EXPECT_EQ(CustomizationController::GetActualVehicleCustomizationData(meta, nullptr).ToString(),
            meta.customizationData->ToString());
  VehicleMeta bare = meta;
  // Without dictionary defaults the record's ids still apply, and a field that neither side sets
  // ends at 0.
  bare.customizationData.reset();
  EXPECT_EQ(CustomizationController::GetActualVehicleCustomizationData(bare, record.get()).bodyColorId, 110);
  EXPECT_EQ(CustomizationController::GetActualVehicleCustomizationData(bare, nullptr).bodyColorId, 0);
}

TEST_F(CustomizationTest, EveryCarOfTheGameFactoryHasItsController) {
  GDVehicleFactory game;
  InstallGameCarHooks(game.hooks);
  // Without the customiser the game's start-up installs, a car keeps its dictionary look.
  RideNeighbours::SetCarCustomizer(nullptr);
  BaseVehicle* plain = game.CreateVehicle(Meta(1), {-10, 1, 0}, eng::Quaternion::identity, false, Record(1, 3));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Controller(plain), nullptr);
  RideNeighbours::SetCarCustomizer(&GameCarCustomizer::instance());
  const VehicleMeta meta = Meta(1);
  auto record = Record(1, 3);
  record->frontAxelCamber = 1500;
  BaseVehicle* owned = game.CreateVehicle(meta, {0, 1, 0}, eng::Quaternion::identity, true, record);
  ASSERT_NE(owned, nullptr);
  CustomizationController* controller = Controller(owned);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(Script(owned)->customizationController(), controller);
  EXPECT_EQ(controller->mainVehicleScript(), Script(owned));
  EXPECT_EQ(controller->ownerVehicle(), owned);
  EXPECT_EQ(controller->carProxy(), record);
  EXPECT_EQ(controller->userId(), 4242) << "the record's owner";
  EXPECT_EQ(controller->allWheels().size(), 4u);
  EXPECT_NEAR(Script(owned)->GetTotalDriftPointsCoef(), meta.driftPointsCoef + 0.04f, 1e-5f);
  EXPECT_FLOAT_EQ(Script(owned)->visualCamberFront(), -1.5f);
  EXPECT_FLOAT_EQ(owned->frontWheels()[1]->visualCamber, -1.5f);

  // An opponent of a battle: its payload's car record and user id.
  auto opponent = Record(1, 2);
  opponent->playerId = 900;
  auto player = std::make_shared<P::PlayerInfoProxy>(
      2, false, false, std::make_shared<P::UserInfoProxy>(900, 1, 0, "them"), opponent);
  BaseVehicle* other = game.CreateVehicle(player, {10, 1, 0}, eng::Quaternion::identity);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(Controller(other), nullptr);
  EXPECT_EQ(Script(other)->customizationController(), Controller(other));
  EXPECT_EQ(Controller(other)->userId(), 900);
  EXPECT_NEAR(Script(other)->GetTotalDriftPointsCoef(), meta.driftPointsCoef + 0.02f, 1e-5f);

  // A motorcycle shows two wheels.
  VehicleMeta bike = meta;
  bike.vehicleSettingsName = "sport_bike";
  BaseVehicle* moto = game.CreateVehicle(bike, {20, 1, 0}, eng::Quaternion::identity, false, nullptr);
  ASSERT_NE(moto, nullptr);
  ASSERT_NE(Controller(moto), nullptr);
  EXPECT_EQ(Controller(moto)->allWheels(),
            (std::vector<Wheel*>{moto->frontWheels()[0], moto->rearWheels()[0]}));
}


// The rim model under a wheel visual (its one "rims_" child) and the colour of its "rim" part.
eng::Transform* RimOf(Wheel* wheel) {
  // Null is a normal result when no child matches, and callers check for it. With several matches
  // the last one wins, but the count then fails the test.
  eng::Transform* found = nullptr;
  int count = 0;
  for (int i = 0; i < wheel->wheelVisual->childCount(); ++i)
    if (eng::Transform* child = wheel->wheelVisual->GetChild(i); child->gameObject()->name().starts_with("rims_")) {
      found = child;
      ++count;
    }
  EXPECT_LE(count, 1) << "one rim per wheel";
  return found;
}
// Falls back to the clear colour when the rim or its painted part is not there, so a comparison
// fails with a readable value instead of following a null pointer.
eng::Color RimColour(Wheel* wheel) {
  eng::Transform* rim = RimOf(wheel);
  eng::Transform* part = rim ? rim->Find("rim") : nullptr;
  return part ? part->gameObject()->GetComponent<eng::MeshRenderer>()->materials()[0]->color() : eng::Color::clear;
}
// Gives the dictionary's own entry, so expected colours are read from the data and not repeated
// here. An id that does not exist would be dereferenced as null.
const CustomizationItem& Item(int id) { return *DI::DependencyInjector::Resolve<DB>()->GetCustomizationItemById(id); }

TEST_F(CustomizationTest, TheLookComesFromTheRecordWithTheDefaultsWhereItIsUnset) {
  GDVehicleFactory game;
  InstallGameCarHooks(game.hooks);
  // The effect templates are registered before any car is built, because the smoke controller
  // checked at the end of each case belongs to the car from its creation.
  RideEffectsTemplates::Register(world);
  // Car 1's defaults: rims 1/1, body 102, smoke 201, wheel colours 301/301.
  struct Case {
    const char* name;
    bool hasRecord;
    int body, frontRim, rearRim, frontColour, rearColour, smoke;  // record fields
    // Expected ids are written out next to the record's, so the fallback can be read from the row:
    // unset smoke gives 201 although all other fields of that record are set.
    int wantBody, wantFrontRim, wantRearRim, wantFrontColour, wantRearColour, wantSmoke;
  } cases[] = {
      {"no record", false, 0, 0, 0, 0, 0, 0, 102, 1, 1, 301, 301, 201},
      {"record, smoke unset", true, 104, 2, 4, 303, 302, kUnset, 104, 2, 4, 303, 302, 201},
      {"record, all unset", true, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 102, 1, 1, 301, 301, 201},
  };
  // Indexed directly by rim id, which starts at 1, so the first entry is just a placeholder. The
  // names are compared as prefixes and may carry a suffix.
  const std::string rimName[] = {"", "rims_rim_1", "rims_rim_2", "rims_rim_3", "rims_rim_4"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<P::CarProxy> record;
    if (c.hasRecord) {
      record = Record(1, 1);
      record->bodyColorDictId = c.body;
      record->frontRimDictId = c.frontRim;
      record->rearRimDictId = c.rearRim;
      record->frontWheelColorId = c.frontColour;
      record->rearWheelColorId = c.rearColour;
      record->smokeDictId = c.smoke;
    }
    BaseVehicle* car = game.CreateVehicle(Meta(1), {float(built++) * 10, 1, 0}, eng::Quaternion::identity, false, record);
    ASSERT_NE(car, nullptr);
    CustomizationController* controller = Controller(car);
    // Fatal on purpose: with an empty list the loop below would pass without having looked at a
    // single renderer.
    ASSERT_FALSE(controller->bodyMeshRenderers().empty());
    for (eng::MeshRenderer* body : controller->bodyMeshRenderers()) {
      EXPECT_TRUE(body->gameObject()->CompareTag("body_colored"));
      // Every material of a body part is checked, because painting just the first one would leave
      // parts of the car in another colour.
      for (const auto& m : body->materials()) {
        EXPECT_EQ(m->GetColor("_HColor"), Item(c.wantBody).highlightColor);
        EXPECT_EQ(m->GetColor("_SColor"), Item(c.wantBody).shadowColor);
        EXPECT_EQ(m->GetColor("_CustomizeColor"), Item(c.wantBody).customizeColor);
      }
    }
    for (Wheel* w : car->frontWheels()) {
      ASSERT_NE(RimOf(w), nullptr);
      EXPECT_TRUE(RimOf(w)->gameObject()->name().starts_with(rimName[c.wantFrontRim])) << RimOf(w)->gameObject()->name();
      // The swapped-in rim has to be on the same layer as the vehicle and not on the one it was
      // created with.
      EXPECT_EQ(RimOf(w)->gameObject()->layer(), eng::Layers::NameToLayer("Vehicle"));
      EXPECT_EQ(RimColour(w), Item(c.wantFrontColour).mainColor);
    }
    for (Wheel* w : car->rearWheels()) {
      ASSERT_NE(RimOf(w), nullptr);
      EXPECT_TRUE(RimOf(w)->gameObject()->name().starts_with(rimName[c.wantRearRim]));
      EXPECT_EQ(RimColour(w), Item(c.wantRearColour).mainColor);
    }
    SkidSmokeController* smoke = car->gameObject()->GetComponentInChildren<SkidSmokeController>(true);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->smokeParameters.smokeColor, Item(c.wantSmoke).mainColor);
  }
}

TEST_F(CustomizationTest, PreviewsRedrawOnlyWhatTheyChange) {
  BaseVehicle* car = Build(Meta(1), Record(1, 1));
  CustomizationController* controller = Controller(car);
  Wheel* front = car->frontWheels()[0];
  Wheel* rear = car->rearWheels()[0];
  // The pointer is kept so that the test can tell an untouched rim from one replaced by an
  // identical copy.
  eng::Transform* rearRim = RimOf(rear);

  // The colour is changed before the rims on purpose. It is painted on the old rim, so the new one
  // can only show it if the controller remembers the axle's colour and applies it again.
  controller->ApplyFrontWheelColorCustomizationItem(303);
  controller->ApplyFrontWheelCustomizationItem(3);
  // No frame is stepped between the two swaps, so the previous rim must leave the wheel at once;
  // otherwise RimOf would find two.
  controller->ApplyFrontWheelCustomizationItem(4);  // twice in one frame: still one rim
  EXPECT_TRUE(RimOf(front)->gameObject()->name().starts_with("rims_rim_4"));
  EXPECT_EQ(RimColour(front), Item(303).mainColor) << "the new rim takes the axle's colour";
  EXPECT_EQ(RimOf(rear), rearRim) << "the rear rims stay";
  EXPECT_EQ(RimColour(rear), Item(301).mainColor);
  EXPECT_EQ(controller->customizationData().frontWheelRimId, 4);

  controller->ApplyBodyColorCustomizationItem(105);
  EXPECT_EQ(controller->bodyMeshRenderers()[0]->materials()[0]->GetColor("_HColor"), Item(105).highlightColor);
  // The unset mark ends a preview by going back to the dictionary's body colour 102, not to the
  // previously previewed 105.
  controller->ApplyBodyColorCustomizationItem(kUnset);  // the dictionary default
  EXPECT_EQ(controller->bodyMeshRenderers()[0]->materials()[0]->GetColor("_HColor"), Item(102).highlightColor);

  // A wheel visual without its rim: logged for that wheel, the other wheels still swapped.
  eng::Transform* lost = RimOf(car->rearWheels()[1]);
  // Detaching the rim leaves this wheel visual with nothing to replace, while the first rear wheel
  // keeps its own.
  lost->SetParent(nullptr, true);
  log.Clear();
  controller->ApplyRearWheelCustomizationItem(2);
  // One error for one affected wheel: the swap reports it and carries on with the rest of the
  // axle.
  EXPECT_EQ(log.Count("Cant find rim go, which name starts with rims_", eng::LogType::Error), 1);
  EXPECT_TRUE(RimOf(rear)->gameObject()->name().starts_with("rims_rim_2"));

  // Unknown items and models: logged, nothing changed.
  controller->ApplyFrontWheelCustomizationItem(999);
  // This item exists, unlike 999, but names no model. It is refused before the old rim is removed,
  // so the wheels do not end up bare.
  controller->ApplyFrontWheelCustomizationItem(101);  // a paint: no rim model
  controller->ApplyBodyColorCustomizationItem(998);
  EXPECT_TRUE(log.Contains("wheelRimItem == null, id=999"));
  EXPECT_TRUE(log.Contains("wheelRimItem.prefabName is empty, id=101"));
  EXPECT_TRUE(log.Contains("Cant find BodyColorCustomizationItem id=998"));
  EXPECT_TRUE(RimOf(front)->gameObject()->name().starts_with("rims_rim_4"));
}


TEST_F(CustomizationTest, CarPicturesShowTheGameCarInThePlayersLookAndSilenceIt) {
  InstallCarPictureHooks();
  // Registered before the car is created, so that the car gets the sound that is muted below.
  CarSoundTemplates::Register(world);
  auto record = Record(1, 1);
  record->bodyColorDictId = 105;
  record->frontRimDictId = 3;
  // The picture code passes the record by reference and not as a shared pointer, yet the look and
  // the owner id must still reach the controller.
  BaseVehicle* car = CarPictureNeighbours::CreateVehicle(Meta(1), {0, 1, 0}, eng::Quaternion::identity, true, *record);
  ASSERT_NE(car, nullptr);
  CustomizationController* controller = Controller(car);
  ASSERT_NE(controller, nullptr) << "the game's car";
  EXPECT_EQ(controller->customizationData().bodyColorId, 105);
  EXPECT_TRUE(RimOf(car->frontWheels()[0])->gameObject()->name().starts_with("rims_rim_3"));
  EXPECT_EQ(controller->userId(), 4242);
  // Fatal, because the last line follows the sound pointer, and muting would prove nothing on a
  // car that has no sound.
  ASSERT_TRUE(Script(car)->hasCarSound());
  EXPECT_TRUE(CarPictureNeighbours::MuteCarSound(car->gameObject(), true, false));
  EXPECT_TRUE(Script(car)->carSound()->muted);
}

}  // namespace
}  // namespace game
