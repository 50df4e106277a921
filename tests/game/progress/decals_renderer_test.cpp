// The decal renderer without a drawing device: layer records placed as quads (position and scale
// clamps, depth order, mirror and reflection), instances reused, removed and copied, placement from
// a touch through the second texture coordinates; the bake's frames with an empty slot, a missing
// image and a cancellation; two bakes at once in separate slots with their own render textures; the
// player's PNG files with their side records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/progress/decals_manager.h"
#include "game/progress/decals_placeholders.h"
#include "game/progress/decals_renderer_script.h"
#include "tests/game/progress/progress_test_support.h"
#include "tests/support/unique_temp_dir.h"

namespace game {
namespace {

using eng::Vector3;

class DecalsRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    world = std::make_unique<eng::World>();
    eng::PhysicsWorld::Of(*world);
    TimeHelper::Spawn();
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(test::SampleDictionaryText()));
    dir = kvtest::UniqueTempDir("kv-decals-render-");
    eng::Files::SetPersistentDataPath(dir.string());
    manager = std::make_unique<DecalsManager>();
    renderer = DecalsRendererScript::BuildRig("EditorDecals");
    renderer->gameObject()->SetActive(true);
    renderer->SetupRenderer(manager->blankTexture());
  }
  void TearDown() override {
    manager.reset();
    world.reset();
    eng::Files::SetPersistentDataPath("");
    std::filesystem::remove_all(dir);
    eng::Services::ResetAll();
  }
  void Frame(float realDelta = 0.02f) { world->StepFrame(0.02f, realDelta); }

  /// A layer without an image (item -1: counts as loaded at once).
  static std::shared_ptr<DecalData> Layer(float x, float y, float rotation = 0, eng::Vector2 scale = {1, 1},
                                          bool mirrored = false, bool reflected = false, int item = -1) {
    auto d = std::make_shared<DecalData>();
    d->customizationItemId = item;
    d->decalPosition = {x, y};
    d->decalRotation = rotation;
    d->decalScale = scale;
    d->mirrored = mirrored;
    d->reflected = reflected;
    return d;
  }
  static std::shared_ptr<DecalsData> Tree(std::vector<std::shared_ptr<DecalData>> layers) {
    auto tree = std::make_shared<DecalsData>();
    tree->slots->emplace_back().decals = std::move(layers);
    return tree;
  }
  static void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
  }
  int LiveQuads() const {
    int n = 0;
    for (int i = 0; i < renderer->editorDecalsParent->childCount(); ++i) {
      eng::GameObject* g = renderer->editorDecalsParent->GetChild(i)->gameObject();
      if (g->activeSelf() && !g->destroyPending()) ++n;
    }
    return n;
  }

  std::unique_ptr<eng::World> world;
  std::filesystem::path dir;
  std::unique_ptr<DecalsManager> manager;
  DecalsRendererScript* renderer = nullptr;
};

TEST_F(DecalsRendererTest, LayerRecordsBecomeQuadsInTheDecalSquare) {
  struct Case {
    std::shared_ptr<DecalData> layer;
    Vector3 position, scale;
  } cases[] = {
      {Layer(3, -4), {3, -4, 25}, {1, 1, 1}},
      {Layer(-14, 12, 0, {0.05f, 5}), {-10, 10, 24.8f}, {0.1f, 1, 3}},  // clamped to the square and the scale range
      {Layer(1, 2, 0, {2, 0.5f}, true), {1, 2, 24.6f}, {-2, 1, 0.5f}},  // mirrored: x made negative
  };
  std::vector<std::shared_ptr<DecalData>> layers;
  for (const Case& c : cases) layers.push_back(c.layer);
  renderer->SetupDecalsData(Tree(layers));
  ASSERT_EQ(renderer->decalsInstances.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& inst = renderer->decalsInstances[i];
    EXPECT_EQ(inst->index, int(i));
    EXPECT_TRUE(inst->decalTextureIsLoaded);
    ExpectNear(inst->decalRenderer->transform()->localPosition(), cases[i].position);
    ExpectNear(inst->decalRenderer->transform()->localScale(), cases[i].scale);
    EXPECT_EQ(inst->decalRenderer->sharedMaterial()->mainTexture(), manager->blankTexture());
  }
  // The record holds the clamped values too.
  EXPECT_EQ(cases[1].layer->decalPosition.x, -10.0f);
  EXPECT_EQ(cases[1].layer->decalScale.y, 3.0f);
  // The quad of the x-z plane faces the camera (its normal towards -z), then turns about it.
  const eng::Quaternion flat = DecalEditorInstance::QuadRotation(0);
  ExpectNear(flat * Vector3::up, Vector3::back);
  ExpectNear(flat * Vector3::right, Vector3::right);
  ExpectNear(flat * Vector3::forward, Vector3::up);
  renderer->decalsInstances[0]->SetRotation(90);
  const eng::Quaternion turned = renderer->decalsInstances[0]->decalRenderer->transform()->rotation();
  ExpectNear(turned * Vector3::up, Vector3::back);
  EXPECT_NEAR(std::fabs((turned * Vector3::right).y), 1.0f, 1e-4f);  // the width now runs up the square
  EXPECT_EQ(cases[0].layer->decalRotation, 90.0f);
  // Tint: the record's colour on the material.
  renderer->decalsInstances[0]->SetColor(eng::Color(1, 0.5f, 0, 1));
  EXPECT_EQ(cases[0].layer->decalColor32, eng::Color32(255, 128, 0, 255));
  EXPECT_FLOAT_EQ(renderer->decalsInstances[0]->decalRenderer->sharedMaterial()->color().g, 0.5f);
}

TEST_F(DecalsRendererTest, AReflectedLayerHasACopyAcrossTheCentreLineJustBelowIt) {
  auto layer = Layer(4, 3, 30, {2, 1.5f}, false, true);
  renderer->SetupDecalsData(Tree({Layer(0, 0), layer}));
  auto inst = renderer->decalsInstances[1];
  ASSERT_TRUE(inst->decalRenderer2);
  eng::Transform* copy = inst->decalRenderer2->transform();
  ExpectNear(copy->localPosition(), {4, -3, 24.7f});
  ExpectNear(copy->localScale(), {2, 1, -1.5f});
  ExpectNear(copy->rotation() * Vector3::up, Vector3::back);
  ExpectNear(copy->rotation() * Vector3::right, DecalEditorInstance::QuadRotation(-30) * Vector3::right);
  EXPECT_NE(copy->GetComponent<eng::MeshRenderer>()->sharedMaterial(), inst->decalRenderer->sharedMaterial());
  inst->SetPosition(-2, 5);
  ExpectNear(copy->localPosition(), {-2, -5, 24.7f});
  inst->ChangeMirrored();
  ExpectNear(copy->localScale(), {-2, 1, -1.5f});
  // Off: hidden, not destroyed; a new tree whose layer at that place is reflected shows it again.
  inst->ChangeReflected();
  EXPECT_FALSE(copy->gameObject()->activeSelf());
  renderer->SetupDecalsData(Tree({Layer(0, 0), Layer(1, 1)}));
  EXPECT_FALSE(copy->gameObject()->activeSelf());
  renderer->SetupDecalsData(Tree({Layer(0, 0), Layer(1, 6, 0, {1, 1}, false, true)}));
  EXPECT_EQ(renderer->decalsInstances[1], inst);
  EXPECT_TRUE(copy->gameObject()->activeSelf());
  ExpectNear(copy->localPosition(), {1, -6, 24.7f});
}

TEST_F(DecalsRendererTest, InstancesAreReusedRemovedFromTheLastDownCopiedAndReordered) {
  renderer->SetupDecalsData(Tree({Layer(0, 0), Layer(1, 0), Layer(2, 0, 0, {1, 1}, false, true)}));
  auto first = renderer->decalsInstances[0], second = renderer->decalsInstances[1], third = renderer->decalsInstances[2];
  EXPECT_EQ(LiveQuads(), 4);  // three quads and one reflected copy (the template stays hidden)
  renderer->SetupDecalsData(Tree({Layer(5, 5)}));
  ASSERT_EQ(renderer->decalsInstances.size(), 1u);
  EXPECT_EQ(renderer->decalsInstances[0], first);
  EXPECT_TRUE(third->decalRenderer->gameObject()->destroyPending());
  EXPECT_TRUE(third->decalRenderer2->gameObject()->destroyPending());
  EXPECT_TRUE(second->decalRenderer->gameObject()->destroyPending());
  Frame();
  EXPECT_EQ(LiveQuads(), 1);

  // Copy: right after the source; the last one appends; one no longer listed goes to the front.
  auto a = renderer->decalsInstances[0];
  auto b = renderer->AddDecal();
  auto copyOfA = renderer->CopyLayer(a);
  renderer->UpdateDecalInstancesPositions();
  ASSERT_EQ(renderer->decalsInstances.size(), 3u);
  EXPECT_EQ(renderer->decalsInstances[1], copyOfA);
  EXPECT_NE(copyOfA->decalData, a->decalData);
  EXPECT_EQ(copyOfA->decalData->decalPosition.x, 5.0f);
  auto copyOfB = renderer->CopyLayer(b);
  EXPECT_EQ(renderer->decalsInstances.back(), copyOfB);
  renderer->RemoveDecal(b);
  auto copyOfGone = renderer->CopyLayer(b);
  EXPECT_EQ(renderer->decalsInstances.front(), copyOfGone);
  renderer->UpdateDecalInstancesPositions();
  for (std::size_t i = 0; i < renderer->decalsInstances.size(); ++i) {
    EXPECT_EQ(renderer->decalsInstances[i]->index, int(i));
    EXPECT_NEAR(renderer->decalsInstances[i]->decalRenderer->transform()->localPosition().z, 25 - 0.2f * float(i), 1e-5f);
  }
  // Order: by a signed step, clamped to the list; depths follow.
  renderer->MoveDecalOrder(copyOfGone, 10);
  EXPECT_EQ(renderer->decalsInstances.back(), copyOfGone);
  EXPECT_NEAR(copyOfGone->decalRenderer->transform()->localPosition().z, 25 - 0.2f * 3, 1e-5f);
  renderer->MoveDecalOrder(copyOfGone, -10);
  EXPECT_EQ(renderer->decalsInstances.front(), copyOfGone);
  renderer->MoveDecalOrder(b, 1);  // not listed: logged, nothing moves
  EXPECT_EQ(renderer->decalsInstances.front(), copyOfGone);
}

TEST_F(DecalsRendererTest, ATouchPlacesTheLayerThroughTheSecondTextureCoordinatesClampedToTheEdges) {
  // A 4 x 4 m board facing -z whose second coordinates run from -0.5 to 1.5 across it.
  eng::GameObject* car = eng::GameObject::Create("Car");
  car->transform()->SetPosition({100, 0, 0});
  eng::GameObject* board = eng::GameObject::Create("DecalsCollider", car->transform());
  board->SetLayer(eng::Layers::NameToLayer("DecalsEditor"));
  auto mesh = eng::CollisionMesh::Create({{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}}, {0, 1, 2, 0, 2, 3},
                                         {{-0.5f, -0.5f}, {-0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -0.5f}});
  ASSERT_TRUE(mesh);
  board->AddComponent<eng::MeshCollider>()->SetMesh(mesh);
  eng::Physics::SyncTransforms();
  renderer->SetupDecalsData(Tree({Layer(0, 0, 0, {1, 1}, false, true)}));
  auto inst = renderer->decalsInstances[0];
  struct Case {
    float x, y;
    eng::Vector2 position;
  } cases[] = {
      {100.0f, 0.0f, {0, 0}},       // the centre: uv (0.5, 0.5)
      {100.5f, 0.25f, {5, 2.5f}},   // uv (0.75, 0.625)
      {101.9f, -1.9f, {10, -10}},   // uv beyond 1 and below 0: the nearest edges
      {99.5f, 1.9f, {-5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    inst->SetPositionFromScreenPoint(eng::Ray({c.x, c.y, -10}, Vector3::forward), car->transform());
    EXPECT_NEAR(inst->decalData->decalPosition.x, c.position.x, 1e-3f);
    EXPECT_NEAR(inst->decalData->decalPosition.y, c.position.y, 1e-3f);
    ExpectNear(inst->decalData->decalMeshPointPosition, {c.x - 100, c.y, 0});
    ExpectNear(inst->decalRenderer->transform()->localPosition(), {c.position.x, c.position.y, 25});
    ExpectNear(inst->decalRenderer2->transform()->localPosition(), {c.position.x, -c.position.y, 24.9f});
  }
  // A miss, or a hit on another layer, changes nothing.
  inst->SetPositionFromScreenPoint(eng::Ray({110, 0, -10}, Vector3::forward), car->transform());
  board->SetLayer(0);
  world->StepFrame(0.02f, 0.02f);  // the physics world takes the collider's new layer
  inst->SetPositionFromScreenPoint(eng::Ray({100, 0, -10}, Vector3::forward), car->transform());
  EXPECT_NEAR(inst->decalData->decalPosition.x, -5.0f, 1e-3f);
}

TEST_F(DecalsRendererTest, ABakeOfAnEmptySlotReadsOnTheNextFrameAndCallsBackOneLater) {
  int frame = 0, calledAt = -1;
  std::shared_ptr<eng::Texture2D> got = std::make_shared<eng::Texture2D>(1, 1);
  manager->CreateDecalsTexture(Tree({}), nullptr, [&](std::shared_ptr<eng::Texture2D> t) {
    calledAt = frame;
    got = t;
  });
  auto rigs = manager->bakingRenderers();
  ASSERT_EQ(rigs.size(), 1u);
  eng::Ref<eng::GameObject> rig = rigs[0]->gameObject();
  EXPECT_TRUE(rig->activeSelf());
  for (frame = 1; frame <= 5 && calledAt < 0; ++frame) Frame();
  EXPECT_EQ(calledAt, 3);  // frame 1: nothing to wait for; frame 2: read; frame 3: called back
  EXPECT_EQ(got, nullptr);  // no drawing device here: nothing to read
  // The rig is let go once it has called back: gone already, or going at the end of this frame.
  EXPECT_TRUE(!rig || (!rig->activeSelf() && rig->destroyPending()));
}

TEST_F(DecalsRendererTest, AnImageThatNeverArrivesDelaysTheBakeByTenRealSeconds) {
  int calls = 0;
  // Item 401's picture: no web client here, so it never arrives.
  manager->CreateDecalsTexture(Tree({Layer(0, 0, 0, {1, 1}, false, false, 401)}), nullptr,
                               [&](std::shared_ptr<eng::Texture2D>) { ++calls; });
  ASSERT_EQ(manager->bakingRenderers().size(), 1u);
  EXPECT_TRUE(manager->bakingRenderers()[0]->HasNotLoadedTexture());
  for (int i = 0; i < 9; ++i) Frame(1.0f);
  EXPECT_EQ(calls, 0);
  for (int i = 0; i < 5; ++i) Frame(1.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(DecalsRendererTest, ACancelledBakeCallsNothingBackAndGoes) {
  struct Case {
    const char* what;
    int cancelAfterFrames;
  } cases[] = {{"before the call", -1}, {"before its first frame", 0}, {"while it waits", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto cancel = std::make_shared<CancellationTokenSource>();
    if (c.cancelAfterFrames < 0) cancel->Cancel();
    int calls = 0;
    manager->CreateDecalsTexture(Tree({Layer(0, 0, 0, {1, 1}, false, false, 402)}), cancel,
                                 [&](std::shared_ptr<eng::Texture2D>) { ++calls; });
    for (int i = 0; i < 30; ++i) {
      if (i == c.cancelAfterFrames) cancel->Cancel();
      Frame(1.0f);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(manager->bakingRenderers().empty());
  }
}

TEST_F(DecalsRendererTest, BakesAtOnceStandInTheirOwnSlotsWithTheirOwnRenderTextures) {
  int done = 0;
  auto slow = std::make_shared<CancellationTokenSource>();
  manager->CreateDecalsTexture(Tree({}), nullptr, [&](auto) { ++done; });
  manager->CreateDecalsTexture(Tree({Layer(0, 0, 0, {1, 1}, false, false, 403)}), slow, [&](auto) { ++done; });
  auto rigs = manager->bakingRenderers();
  ASSERT_EQ(rigs.size(), 2u);
  EXPECT_EQ(rigs[0]->transform()->position(), Vector3(25, -150, 0));
  EXPECT_EQ(rigs[1]->transform()->position(), Vector3(50, -150, 0));
  EXPECT_NE(rigs[0]->renderTexture(), rigs[1]->renderTexture());
  EXPECT_EQ(rigs[0]->renderTexture()->width(), 1024);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(done, 1);  // the first is done; the second still waits for its image at x = 50
  // The next copy takes the lowest free slot, not the one the waiting copy stands in.
  manager->CreateDecalsTexture(Tree({}), nullptr, [&](auto) { ++done; });
  rigs = manager->bakingRenderers();
  ASSERT_EQ(rigs.size(), 2u);
  EXPECT_EQ(rigs[1]->transform()->position(), Vector3(25, -150, 0));
  for (int i = 0; i < 5; ++i) Frame();
  slow->Cancel();
  Frame();
  Frame();
  EXPECT_EQ(done, 2);
  manager->CreateDecalsTexture(Tree({}), nullptr, [&](auto) { ++done; });
  EXPECT_EQ(manager->bakingRenderers()[0]->transform()->position(), Vector3(25, -150, 0));
}

TEST_F(DecalsRendererTest, PlayerTexturesAreKeptAsPngFilesForTheUserCarAndVersionTheyWereBakedFor) {
  eng::GameObject* car = eng::GameObject::Create("Car");
  eng::GameObject* body = eng::GameObject::Create("Body", car->transform());
  body->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::make_shared<eng::Material>("Car/Paint"));
  body->AddComponent<VehicleDecalsTarget>();
  auto decalTex = [&] { return body->GetComponent<eng::MeshRenderer>()->material()->GetTexture("_DecalTex"); };
  EXPECT_EQ(DecalsManager::GetSavedDecalTextureFileName(7), dir.string() + "/player_decals_7.png");

  eng::Texture2D baked(16, 8);
  baked.SetPixel(1, 0, eng::Color32(255, 0, 0, 255));  // bottom row
  baked.SetPixel(2, 7, eng::Color32(0, 0, 255, 128));  // top row
  manager->SaveTextureToFileForPlayerCar(7, baked, 42, 3);
  ASSERT_TRUE(manager->TryLoadLastLocalSavedDecalsTextureForPlayerCar(car, 7, 42, 3));
  auto loaded = decalTex();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width(), 16);  // the file's own size wins
  EXPECT_EQ(loaded->GetPixel(1, 0), eng::Color32(255, 0, 0, 255));
  EXPECT_EQ(loaded->GetPixel(2, 7), eng::Color32(0, 0, 255, 128));

  struct Case {
    const char* what;
    int car;
    std::int64_t user;
    int version;
  } misses[] = {{"another version", 7, 42, 4}, {"another user", 7, 43, 3}, {"no file", 8, 42, 3}};
  for (const Case& c : misses) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(manager->TryLoadLastLocalSavedDecalsTextureForPlayerCar(car, c.car, c.user, c.version));
    EXPECT_EQ(decalTex(), manager->blankTexture());
  }
  // Bytes that are no picture, with a record that matches.
  {
    std::ofstream(DecalsManager::GetSavedDecalTextureFileName(7), std::ios::binary) << "not a png";
  }
  EXPECT_FALSE(manager->TryLoadLastLocalSavedDecalsTextureForPlayerCar(car, 7, 42, 3));
  EXPECT_EQ(decalTex(), manager->blankTexture());
  // A PNG from before side records, or whose record is damaged, counts as missing.
  manager->SaveTextureToFileForPlayerCar(9, baked, 42, 1);
  {
    std::ofstream(DecalsManager::GetSavedDecalTextureFileName(9) + ".owner") << "{\"userId\":";
  }
  EXPECT_FALSE(manager->TryLoadLastLocalSavedDecalsTextureForPlayerCar(car, 9, 42, 1));
  std::filesystem::remove(DecalsManager::GetSavedDecalTextureFileName(9) + ".owner");
  EXPECT_FALSE(manager->TryLoadLastLocalSavedDecalsTextureForPlayerCar(car, 9, 42, 1));
  // Saving into a folder that cannot be written is logged; nothing is thrown.
  eng::Files::SetPersistentDataPath((dir / "missing" / "deeper").string());
  manager->SaveTextureToFileForPlayerCar(7, baked, 42, 5);
}

TEST_F(DecalsRendererTest, ThePlaceholderTypesDoNothing) {
  int calls = 0;
  DecalsRenderer().RenderDecals(Tree({Layer(0, 0)}), [&](auto) { ++calls; });
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(calls, 0);
  [[maybe_unused]] TmpDecalsData tmp;
  auto* manager = eng::GameObject::Create("RendererToTextureManager")->AddComponent<RendererToTextureManager>();
  manager->OnLoadDictionaries();
  Frame();  // started: its dependencies are filled
  EXPECT_EQ(manager->db.get(), DI::DependencyInjector::Resolve<DB>());
  EXPECT_FALSE(manager->carRendererTemplate);
}

}  // namespace
}  // namespace game
