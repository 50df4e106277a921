// Against the local game server, on a headless OpenGL device: a design drawn in the decal editor on
// the player's car is saved, and after a restart (a new decals manager, a new login) the car built
// again wears the saved picture at once, and the server still hands out the design.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/content/rs.h"
#include "game/core/dependency_injector.h"
#include "game/customisation/customization_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/progress/cars_controller.h"
#include "game/progress/customization_manager.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_manager.h"
#include "game/progress/decals_renderer_script.h"
#include "game/progress/progress_stand_ins.h"
#include "game/progress/user_data_controller.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "tests/game/progress/local_server_test_support.h"

namespace game::test {
namespace {

// Runs one decal design through saving, logging out and loading, with a single world, server and
// persistent folder kept for the whole test. The constructor prepares what a car build needs
// (device, physics, resources, dictionaries) and then starts the server. Login has to come before
// BuildPlayersCar, because it fills the car list and gives the decals manager its cache. The test
// calls it twice, removing the decals manager in between, so the second car can rely only on what
// was stored on disk or by the server.
class LocalServerDecalsLookTest : public LocalServerAccountTest {
 public:
  LocalServerDecalsLookTest() : LocalServerAccountTest("kv-decals-look-e2e-") {
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    eng::Files::SetPersistentDataPath((dir / "persistent").string());
    std::filesystem::create_directories(dir / "persistent");
    eng::RenderDeviceSettings rs;
    rs.kind = eng::RenderDeviceKind::Headless;
    rs.width = 320;
    rs.height = 180;
    // A device that can't be created is recorded as a test failure instead of an exception leaving
    // the constructor, and the set-up carries on.
    try {
      world.AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(rs)));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no headless GL device: " << e.what();
    }
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(std::make_shared<OverallSettings>());
    RS::Init();
    EXPECT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(SampleDictionaryText()));
    StartServer(nullptr);
    // Holds plain pointers to the fixture's members, so it is created after them and released
    // first.
    cars = std::make_unique<CarsController>(
        CarsControllerServices{&manager->protocol(), &user, &customization, &decalsFallback, &screens, &analytics});
    InstallCustomizationHook(factory.hooks);
  }
  ~LocalServerDecalsLookTest() override {
    // The injector holds this manager, not the fixture, so its pointer to cars is cleared before
    // cars is freed. It is still null if no login got that far.
    if (decals) decals->SetCarsController(nullptr);
    cars.reset();
    RS::Reset();
    SetGlobalOverallSettings(nullptr);
    eng::Files::SetPersistentDataPath("");
    eng::Files::SetDataPath("");
  }

  /// A login as the game does it: the account state spread, then a new decal cache for the player.
  void Login() {
    // Results of an earlier login would end the wait below at once and leave the old state at
    // index 0.
    outcomes.clear();
    neighbours.initialStates.clear();
    manager->ConnectAndLogin(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes, std::vector<std::string>{"success"});
    cars->InitDictionaryInfo(db);
    user.SetupData(manager->protocol(), neighbours.initialStates[0]);
    cars->SetCars(neighbours.initialStates[0]->cars);
    decals = DI::DependencyInjector::Resolve<DecalsManager>();
    decals->SetCarsController(cars.get());
    // Comes last: the manager has no cache controller until OnLogin, and the id belongs to the
    // user set up above.
    decals->OnLogin(user.innerServerUserId);
  }
  BaseVehicle* BuildPlayersCar() {
    const auto record = cars->cars().front();
    // Cars stand 10 units apart so they don't overlap: the first at x = 0, the second at x = 10.
    BaseVehicle* car = factory.CreateVehicle(*db.GetVehicleById(record->dictId), {float(built++) * 10, 1, 0},
                                             eng::Quaternion::identity, false, record);
    EXPECT_NE(car, nullptr);
    return car;
  }
  static CustomizationController* Controller(BaseVehicle* car) {
    return car->gameObject()->GetComponent<CustomizationController>();
  }
  static std::shared_ptr<eng::Texture2D> DecalTexture(BaseVehicle* car) {
    auto* target = car->gameObject()->GetComponentInChildren<VehicleDecalsTarget>(true);
    return target ? target->gameObject()->GetComponent<eng::MeshRenderer>()->material()->GetTexture("_DecalTex")
                  : nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.StepFrame(0.02f, 0.02f);
  }

  // Members are initialised in this order: the clock before the user that points to it, the user
  // before the screens that refer to it.
  eng::ManualUtcClock localClock{1'800'000'000'000};
  UserDataController user{&localClock};
  ProgressScreensStandIn screens{user};
  RecordingProgressAnalytics analytics;
  CustomizationManager customization;
  DecalsManager decalsFallback;  // the cars controller's, for the answers it caches
  // Not owned; null until the first Login, and set again by each one.
  DecalsManager* decals = nullptr;
  std::unique_ptr<CarsController> cars;
  GDVehicleFactory factory;
  int built = 0;
};

TEST_F(LocalServerDecalsLookTest, SavedDecalsAreShownAgainAfterARestart) {
  Login();
  ASSERT_FALSE(cars->cars().empty());
  // Kept as a number because the second login replaces the car list, while the id still finds the
  // car and its picture file.
  const int carId = cars->cars().front()->dictId;
  BaseVehicle* car = BuildPlayersCar();
  Frames(5);

  // The editor on the car: a design of two layers without pictures, saved.
  DecalsRendererScript* editor = DecalsRendererScript::BuildRig("EditorDecals");
  editor->gameObject()->SetActive(true);
  decals->SetEditorRenderer(editor);
  auto design = std::make_shared<DecalsData>();
  // One slot must exist before at(0) below; the loop then gives it two layers, at x = -4 and x =
  // 4.
  design->slots->resize(1);
  for (float x : {-4.0f, 4.0f}) {
    auto layer = std::make_shared<DecalData>();
    layer->decalPosition = {x, 1.5f};
    layer->decalColor32 = eng::Color32(250, 200, 20, 255);
    design->slots->at(0).decals->push_back(layer);
  }
  ASSERT_TRUE(decals->SetDecalsEditorModeForVehicle(car->gameObject(), design));
  Frames(3);
  decals->SaveCurrentDecals();
  // The save completes only when the server's answer is pumped in. Leaving the editor before that
  // would find no saved picture and request the car's decals again.
  ASSERT_TRUE(PumpUntil([&] { return cars->GetCarData(carId)->decalsVersion == 1; }));
  Settle();
  decals->ExitFromEditorModeForVehicle();
  ASSERT_TRUE(std::filesystem::exists(DecalsManager::GetSavedDecalTextureFileName(carId)));

  // A restart: the connection and the decals manager go; a new login reads the caches back.
  manager->Disconnect();
  Settle();
  // Makes Login resolve a fresh manager with no cache in memory; the old pointer is not to be used
  // until Login has replaced it.
  DI::DependencyInjector::RemoveObject(decals);
  Login();
  // This version comes from the new login's state, so it shows that the server kept the save.
  EXPECT_EQ(cars->GetCarData(carId)->decalsVersion, 1);
  ASSERT_TRUE(decals->decalsCacheController()->HasCachedVersionForPlayerCar(user.innerServerUserId, carId, 1));
  // Starts after the login and the first car, so only the second build's messages are captured.
  eng::LogCapture log;
  BaseVehicle* again = BuildPlayersCar();
  // "#2" also matches "#2.2", so the two checks after it are needed to rule out the other load
  // paths.
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #2"));
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #2.2")) << "the player's own car, cached";
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #3")) << "the saved picture, no bake";
  // No frame has been stepped since the build, so the picture must already be on the car.
  EXPECT_FALSE(Controller(again)->isLoadingDecals());
  const auto worn = DecalTexture(again);
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->width(), DecalsRendererScript::kTextureSize) << "the saved picture, not the blank one";

  // The server hands the design out again.
  std::shared_ptr<DecalsData> back;
  // This goes through cars, which was built on decalsFallback and not on the manager whose cache
  // was checked above. The callback fills back while the wait pumps, and the result must match
  // what was drawn: one slot, two layers.
  cars->LoadDecalsDataForCar(user.innerServerUserId, carId, [&](std::shared_ptr<DecalsData> d) { back = d; });
  ASSERT_TRUE(PumpUntil([&] { return back != nullptr; }));
  ASSERT_EQ(back->slotCount(), 1u);
  EXPECT_EQ(back->slots->at(0).layers().size(), 2u);
}

}  // namespace
}  // namespace game::test
