// The decal texture a game car loads at its set-up, on a headless OpenGL device: the player's baked
// PNG when the cache holds the car's version, the cached design baked (and saved as the PNG), else
// the designs the decals manager delivers (cache, then server), the first finished one winning;
// a cancelled load leaves the car as it is; before the first login the cache misses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/core/layers.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/collision_mesh.h"
#include "game/content/rs.h"
#include "game/core/dependency_injector.h"
#include "game/customisation/customization_controller.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/progress/decals_cache_controller.h"
#include "game/progress/decals_renderer_script.h"
#include "game/ride/car/gd_vehicle_factory.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

using P = ProtocolPayloads;
constexpr int kCar = 1;
constexpr std::int64_t kPlayer = 77;  // the fixture's login

class DecalsLoadTest : public test::ProgressTest {
 protected:
  DecalsLoadTest() {
    eng::Files::SetDataPath(std::string(KV_SOURCE_DIR) + "/assets");
    eng::Files::SetPersistentDataPath((dir / "persistent").string());
    std::filesystem::create_directories(dir / "persistent");
    eng::RenderDeviceSettings rs;
    rs.kind = eng::RenderDeviceKind::Headless;
    rs.width = 320;
    rs.height = 180;
    try {
      world.AddSystem(std::make_unique<eng::RenderSystem>(eng::CreateRenderDevice(rs)));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no headless GL device: " << e.what();
    }
    eng::PhysicsWorld::Of(world);
    SetGlobalOverallSettings(std::make_shared<OverallSettings>());
    RS::Init();
    EXPECT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(test::SampleDictionaryText()));
    InitDictionary();
    Login(test::Money(0, 0), {Record(kPlayer, 3)});
    manager = DI::DependencyInjector::Resolve<DecalsManager>();
    manager->SetCarsController(&cars);
    InstallCustomizationHook(factory.hooks);
  }
  ~DecalsLoadTest() override {
    RS::Reset();
    SetGlobalOverallSettings(nullptr);
    eng::Files::SetPersistentDataPath("");
    eng::Files::SetDataPath("");
  }

  static std::shared_ptr<P::CarProxy> Record(std::int64_t owner, int decalsVersion) {
    auto car = test::Car(kCar, 1);
    car->playerId = owner;
    car->decalsVersion = decalsVersion;
    return car;
  }
  /// A design with one empty slot (bakes at once: no pictures to wait for).
  static std::shared_ptr<DecalsData> Design() {
    auto d = std::make_shared<DecalsData>();
    d->slots->push_back(DecalsSlotData{});
    return d;
  }
  void Cache(std::int64_t owner, int version) {
    auto d = Design();
    manager->decalsCacheController()->SetDecalsData(owner, kCar, version, *d);
  }
  BaseVehicle* Build(std::shared_ptr<P::CarProxy> record) {
    BaseVehicle* car = factory.CreateVehicle(*DI::DependencyInjector::Resolve<DB>()->GetVehicleById(kCar),
                                             {float(built++) * 10, 1, 0}, eng::Quaternion::identity, false,
                                             std::move(record));
    EXPECT_NE(car, nullptr);
    return car;
  }
  static CustomizationController* Controller(BaseVehicle* car) {
    return car->gameObject()->GetComponent<CustomizationController>();
  }
  static std::shared_ptr<eng::Texture2D> DecalTexture(BaseVehicle* car) {
    auto* target = car->gameObject()->GetComponentInChildren<VehicleDecalsTarget>(true);
    if (!target) return nullptr;
    return target->gameObject()->GetComponent<eng::MeshRenderer>()->material()->GetTexture("_DecalTex");
  }
  void Frames(int n = 10) {
    for (int i = 0; i < n; ++i) world.StepFrame(0.02f, 0.02f);
  }
  void AnswerDecals(std::int64_t owner, int version) {
    Answer("gdecal_resp", P::FullDecalDataProxy(owner, kCar, version, Design()->SerializeCompressed()));
  }

  DecalsManager* manager = nullptr;
  GDVehicleFactory factory;
  int built = 0;
};

TEST_F(DecalsLoadTest, BeforeTheFirstLoginTheCacheMissesAndTheServerIsAsked) {
  EXPECT_EQ(manager->decalsCacheController(), nullptr);
  BaseVehicle* car = Build(Record(kPlayer, 3));
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #2.2 userId=77"));
  EXPECT_EQ(SentCount("gdecal_req"), 1);
  AnswerDecals(kPlayer, 3);
  Frames();
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #2.4 userId=77"));
  ASSERT_NE(DecalTexture(car), nullptr);
  EXPECT_EQ(DecalTexture(car)->width(), DecalsRendererScript::kTextureSize);
  EXPECT_FALSE(Controller(car)->isLoadingDecals());
}

TEST_F(DecalsLoadTest, ACachedVersionUsesTheBakedPictureOrBakesAndSavesIt) {
  manager->OnLogin(kPlayer);
  Cache(kPlayer, 3);
  // No picture yet: the cached design is baked, put on the car and saved as its picture.
  BaseVehicle* first = Build(Record(kPlayer, 3));
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #4.1"));
  Frames();
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #4.2"));
  ASSERT_NE(DecalTexture(first), nullptr);
  EXPECT_TRUE(std::filesystem::exists(DecalsManager::GetSavedDecalTextureFileName(kCar)));
  EXPECT_EQ(SentCount("gdecal_req"), 0);

  // The next car of that version wears the saved picture at once.
  log.Clear();
  BaseVehicle* second = Build(Record(kPlayer, 3));
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #2"));
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #2.2"));
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #3"));
  ASSERT_NE(DecalTexture(second), nullptr);
  EXPECT_EQ(DecalTexture(second)->width(), DecalsRendererScript::kTextureSize);
  EXPECT_FALSE(Controller(second)->isLoadingDecals());
  EXPECT_EQ(SentCount("gdecal_req"), 0);
}

TEST_F(DecalsLoadTest, TheFirstFinishedDesignWinsAndACancelledLoadChangesNothing) {
  manager->OnLogin(kPlayer);
  // Another player's car with a cached design: delivered at once and again by the server's answer.
  Cache(900, 2);
  BaseVehicle* other = Build(Record(900, 2));
  EXPECT_EQ(log.Count("LoadDecalsForCar #2.3 userId=900", eng::LogType::Log), 1);
  EXPECT_EQ(SentCount("gdecal_req"), 1);
  Frames();
  const auto worn = DecalTexture(other);
  ASSERT_NE(worn, nullptr);
  AnswerDecals(900, 2);
  Frames();
  EXPECT_EQ(log.Count("LoadDecalsForCar #2.4 userId=900", eng::LogType::Log), 1) << "the later design is dropped";
  EXPECT_EQ(DecalTexture(other), worn);

  // Cancelled before the server answers: the answer reaches nothing.
  BaseVehicle* car = Build(Record(kPlayer, 5));
  const auto before = DecalTexture(car);
  Controller(car)->CancelLoadingDecalsIfNeed();
  AnswerDecals(kPlayer, 5);
  Frames();
  EXPECT_EQ(DecalTexture(car), before);
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #2.4 userId=77"));
}


// ---- the editor ----

std::shared_ptr<DecalData> Layer(float x, int item = -1) {
  auto d = std::make_shared<DecalData>();
  d->customizationItemId = item;
  d->decalPosition = {x, 0};
  return d;
}

class DecalsEditorTest : public DecalsLoadTest {
 protected:
  DecalsEditorTest() {
    manager->OnLogin(kPlayer);
    editor = DecalsRendererScript::BuildRig("EditorDecals");
    editor->gameObject()->SetActive(true);
    manager->SetEditorRenderer(editor);
  }
  DecalsRendererScript* editor = nullptr;
};

TEST_F(DecalsEditorTest, TheEditorShowsTheLiveTextureTouchesItsMeshCopyAndLeavesTheCarAsItWas) {
  BaseVehicle* car = Build(Record(kPlayer, 0));
  AnswerDecals(kPlayer, 0);  // the car's own load: nothing stored
  Frames();

  auto decals = Design();
  decals->slots->at(0).decals->push_back(Layer(2));
  ASSERT_TRUE(manager->SetDecalsEditorModeForVehicle(car->gameObject(), decals));
  EXPECT_FALSE(Controller(car)->isLoadingDecals()) << "its own load cancelled";
  auto* target = car->gameObject()->GetComponentInChildren<VehicleDecalsTarget>(true);
  auto* material = target->gameObject()->GetComponent<eng::MeshRenderer>()->material();
  ASSERT_NE(material->FindTexture("_DecalTex"), nullptr);
  EXPECT_EQ(material->FindTexture("_DecalTex")->renderTexture, editor->renderTexture());
  eng::GameObject* collider = manager->decalsMeshGOInstance();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->name(), "DecalsMeshCollider");
  EXPECT_EQ(collider->layer(), eng::Layers::NameToLayer("DecalsEditor"));
  ASSERT_NE(collider->GetComponent<eng::MeshCollider>(), nullptr);
  EXPECT_TRUE(collider->GetComponent<eng::MeshCollider>()->mesh()->hasUV2());
  EXPECT_LT((collider->transform()->position() - target->transform()->position()).magnitude(), 1e-4f);
  EXPECT_EQ(manager->decalsInstances().size(), 1u);

  // Leaving without a saved picture loads the car's own decals again (not a blank car), sends nothing.
  const int saves = SentCount("sdecal_req");
  const int loads = SentCount("gdecal_req");
  manager->ExitFromEditorModeForVehicle();
  EXPECT_EQ(SentCount("sdecal_req"), saves);
  EXPECT_EQ(SentCount("gdecal_req"), loads + 1);
  AnswerDecals(kPlayer, 0);
  Frames();
  ASSERT_NE(DecalTexture(car), nullptr);
  EXPECT_EQ(DecalTexture(car)->width(), DecalsRendererScript::kTextureSize);
  Frames(1);
  EXPECT_EQ(manager->decalsMeshGOInstance(), nullptr);
}

TEST_F(DecalsEditorTest, LayersGoBackIntoTheShownSlotAndSlotsGrowToTheCarsCount) {
  cars.GetCarData(kCar)->slotsCount = 2;
  BaseVehicle* car = Build(Record(kPlayer, 0));
  // Decals whose selection points past their one slot: the renderer shows slot 0.
  auto decals = Design();
  decals->lastSelectedSlot = 4;
  ASSERT_TRUE(manager->SetDecalsEditorModeForVehicle(car->gameObject(), decals));
  manager->AddDecal();
  auto written = manager->GetCurrentDecalsData();
  ASSERT_EQ(written->slotCount(), 1u);
  EXPECT_EQ(written->lastSelectedSlot, 0) << "the slot shown";
  EXPECT_EQ(written->slots->at(0).layers().size(), 1u);

  // Slot 3 of a car with two: the open slot written back first, then two slots, the second selected.
  manager->SetLastSelectedDecalsSlotAndUpdateInstances(3);
  EXPECT_EQ(written->slotCount(), 2u);
  EXPECT_EQ(written->lastSelectedSlot, 1);
  EXPECT_EQ(written->slots->at(0).layers().size(), 1u);
  EXPECT_TRUE(manager->decalsInstances().empty());

  // Layer operations and removal by item.
  auto a = manager->AddDecal();
  auto b = manager->CopyLayer(a);
  a->decalData->customizationItemId = 402;
  manager->MoveDecalOrder(b, -1);
  EXPECT_EQ(manager->decalsInstances().front(), b);
  manager->RemoveDecalsByCustomizationIds({402, 999});
  ASSERT_EQ(manager->decalsInstances().size(), 1u);
  EXPECT_EQ(manager->decalsInstances()[0], b);

  // Removal by place: outside the layers nothing goes.
  auto c = manager->AddDecal();
  for (int outside : {-1, 2, 7}) manager->RemoveDecal(outside);
  ASSERT_EQ(manager->decalsInstances().size(), 2u);
  manager->RemoveDecal(0);
  ASSERT_EQ(manager->decalsInstances().size(), 1u);
  EXPECT_EQ(manager->decalsInstances()[0], c);

  // A new slot goes at the end, empty; the open slot stays selected and keeps its layers.
  manager->AddDecalsSlot();
  written = manager->GetCurrentDecalsData();
  ASSERT_EQ(written->slotCount(), 3u);
  EXPECT_TRUE(written->slots->at(2).layers().empty());
  EXPECT_EQ(written->lastSelectedSlot, 1);
  EXPECT_EQ(written->slots->at(1).layers().size(), 1u);
}

TEST_F(DecalsEditorTest, ASavedDesignBecomesTheCarsPictureAndItsCachedVersion) {
  BaseVehicle* car = Build(Record(kPlayer, 0));
  auto decals = Design();
  decals->slots->at(0).decals->push_back(Layer(-3));
  ASSERT_TRUE(manager->SetDecalsEditorModeForVehicle(car->gameObject(), decals));
  Frames();
  manager->SaveCurrentDecals();
  ASSERT_EQ(SentCount("sdecal_req"), 1);

  // Refused: nothing stored.
  Answer("sdecal_resp", P::DecalUpdateResultProxy(false, kCar, 0));
  EXPECT_FALSE(std::filesystem::exists(DecalsManager::GetSavedDecalTextureFileName(kCar)));
  EXPECT_FALSE(manager->decalsCacheController()->HasCachedVersionForPlayerCar(kPlayer, kCar, 1));

  manager->SaveCurrentDecals();
  Answer("sdecal_resp", P::DecalUpdateResultProxy(true, kCar, 1));
  EXPECT_EQ(cars.GetCarData(kCar)->decalsVersion, 1);
  EXPECT_TRUE(manager->decalsCacheController()->HasCachedVersionForPlayerCar(kPlayer, kCar, 1));
  // Leaving now puts the saved picture back; a new car of that version wears it without a bake.
  manager->ExitFromEditorModeForVehicle();
  ASSERT_NE(DecalTexture(car), nullptr);
  log.Clear();
  BaseVehicle* next = Build(cars.GetCarData(kCar));
  EXPECT_TRUE(log.Contains("LoadDecalsForCar #2"));
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #2.2"));
  EXPECT_FALSE(log.Contains("LoadDecalsForCar #3"));
  EXPECT_FALSE(Controller(next)->isLoadingDecals());

  // A new login reads the cache back from the preferences.
  manager->OnLogin(kPlayer);
  EXPECT_TRUE(manager->decalsCacheController()->HasCachedVersionForPlayerCar(kPlayer, kCar, 1));
}

}  // namespace
}  // namespace game
