// The draw list follows the world through notices (no search per frame): every change that decides
// what is drawn, and where, shows in the next frame's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/draw_registry.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_system.h"

namespace eng {
namespace {

class DrawRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(200, 100);
    render_ = world_.AddSystem(std::make_unique<RenderSystem>());
    GameObject* c = GameObject::Create("cam");
    cam_ = c->AddComponent<Camera>();
    c->transform()->SetPosition({0, 0, -10});
  }
  void TearDown() override { Services::ResetAll(); }

  GameObject* Box(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    go->AddComponent<MeshFilter>()->mesh = box_;
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(material_);
    return go;
  }
  const std::vector<DrawItem>& Frame() {
    world_.StepFrame(1.0f / 60, 1.0f / 60);
    static const std::vector<DrawItem> none;
    return render_->lastFrame().passes.empty() ? none : render_->lastFrame().passes[0].items;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const DrawItem& i : Frame()) out.push_back(i.object->name());
    return out;
  }
  const DrawItem* ItemOf(const std::string& name) {
    for (const DrawItem& i : Frame())
      if (i.object->name() == name) return &i;
    return nullptr;
  }

  World world_;
  RenderSystem* render_ = nullptr;
  Camera* cam_ = nullptr;
  std::shared_ptr<Mesh> box_ = ProceduralMesh::Box();
  std::shared_ptr<Material> material_ = std::make_shared<Material>("Standard");
};

using NameList = std::vector<std::string>;

TEST_F(DrawRegistryTest, WhatIsDrawnFollowsEnableActivationParentDestroyAndClone) {
  // Same state everywhere, so the list reads front to back: a at 1 m, b at 2 m, ...
  GameObject* a = Box("a", {0, 0, 1});
  GameObject* b = Box("b", {0, 0, 2});
  GameObject* holder = GameObject::Create("holder");
  GameObject* c = Box("c", {0, 0, 3}, holder->transform());
  GameObject* later = GameObject::Create("later");
  later->transform()->SetPosition({0, 0, 4});
  GameObject* clone = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    NameList drawn;
  } steps[] = {
      {"start", [] {}, {"a", "b", "c"}},
      {"renderer off", [&] { b->GetComponent<MeshRenderer>()->SetEnabled(false); }, {"a", "c"}},
      {"renderer on", [&] { b->GetComponent<MeshRenderer>()->SetEnabled(true); }, {"a", "b", "c"}},
      {"object off", [&] { a->SetActive(false); }, {"b", "c"}},
      {"parent off", [&] { holder->SetActive(false); }, {"b"}},
      {"out from the inactive parent", [&] { c->transform()->SetParent(nullptr); }, {"b", "c"}},
      {"into the inactive parent", [&] { b->transform()->SetParent(holder->transform()); }, {"c"}},
      {"parent on", [&] { holder->SetActive(true); }, {"b", "c"}},
      {"object on", [&] { a->SetActive(true); }, {"a", "b", "c"}},
      {"filter and renderer added", [&] {
         later->AddComponent<MeshFilter>()->mesh = box_;
         later->AddComponent<MeshRenderer>()->SetSharedMaterial(material_);
       }, {"a", "b", "c", "later"}},
      {"clone", [&] {
         clone = world_.Instantiate(a);
         clone->SetName("clone");
         clone->transform()->SetPosition({0, 0, 5});
       }, {"a", "b", "c", "later", "clone"}},
      {"renderer destroyed", [&] { world_.Destroy(b->GetComponent<MeshRenderer>()); }, {"a", "c", "later", "clone"}},
      {"object destroyed", [&] { world_.Destroy(a); }, {"c", "later", "clone"}},
      {"parent destroyed", [&] { world_.Destroy(holder); }, {"c", "later", "clone"}},
      {"clone destroyed at once", [&] { world_.DestroyImmediate(clone); }, {"c", "later"}},
  };
  for (const Step& s : steps) {
    s.change();
    world_.StepFrame(1.0f / 60, 1.0f / 60);  // deferred destroys end with this frame
    EXPECT_EQ(Names(), s.drawn) << s.what;
  }
}

TEST_F(DrawRegistryTest, AnItemTakesItsObjectsPoseMeshAndMaterialsAsTheyAreNow) {
  GameObject* car = GameObject::Create("car");
  GameObject* wheel = Box("wheel", {1, 0, 5}, car->transform());
  auto near = [](const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
      if (std::abs((&a.m00)[i] - (&b.m00)[i]) > 1e-5f) return false;
    return true;
  };
  ASSERT_NE(ItemOf("wheel"), nullptr);
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"parent moved", [&] { car->transform()->SetPosition({0, 1, 2}); }},
      {"parent turned", [&] { car->transform()->SetEulerAngles({0, 30, 0}); }},
      {"object moved", [&] { wheel->transform()->SetLocalPosition({-1, 0, 4}); }},
      {"object scaled", [&] { wheel->transform()->SetLocalScale({2, 1, 1}); }},
      {"re-parented keeping the local pose", [&] { wheel->transform()->SetParent(nullptr, false); }},
      {"re-parented keeping the world pose", [&] { wheel->transform()->SetParent(car->transform(), true); }},
  };
  for (const Step& s : steps) {
    s.change();
    const DrawItem* item = ItemOf("wheel");
    ASSERT_NE(item, nullptr) << s.what;
    EXPECT_TRUE(near(item->localToWorld, Matrix4x4::TRS(wheel->transform()->position(), wheel->transform()->rotation(),
                                                        wheel->transform()->lossyScale())))
        << s.what;
  }
  auto* renderer = wheel->GetComponent<MeshRenderer>();
  auto paint = std::make_shared<Material>("Unlit/Color");
  renderer->SetSharedMaterial(paint);
  EXPECT_EQ(ItemOf("wheel")->material, paint) << "material swapped";
  Material* own = renderer->material();
  EXPECT_EQ(ItemOf("wheel")->material.get(), own) << "own copy made";
  auto cylinder = ProceduralMesh::Cylinder(0.3f, 0.2f, 12);
  wheel->GetComponent<MeshFilter>()->mesh = cylinder;
  EXPECT_EQ(ItemOf("wheel")->mesh, cylinder) << "mesh swapped";
  world_.DestroyImmediate(wheel->GetComponent<MeshFilter>());
  EXPECT_EQ(ItemOf("wheel"), nullptr) << "filter gone";
  wheel->AddComponent<MeshFilter>()->mesh = box_;
  EXPECT_EQ(ItemOf("wheel")->mesh, box_) << "a new filter";
}

TEST_F(DrawRegistryTest, CamerasLightsParticlesAndShadowsFollowTheirNoticesInCreationOrder) {
  GameObject* sunGo = GameObject::Create("sun");
  Light* sun = sunGo->AddComponent<Light>();
  sun->color = Color::red;
  GameObject* moonGo = GameObject::Create("moon");
  moonGo->AddComponent<Light>()->color = Color::blue;
  GameObject* fx = GameObject::Create("fx");
  fx->transform()->SetPosition({0, 0, 5});
  auto* smoke = fx->AddComponent<ParticleSystem>();
  auto* shadow = fx->AddComponent<BlobShadow>();
  smoke->Emit({{0, 0, 5}, {0, 0, 0}, 1, 10});
  auto lightColour = [&] {
    Frame();
    const LightingState& l = render_->lastFrame().passes.at(0).lighting;
    return l.hasLight ? l.lightColor : Color::black;
  };
  EXPECT_EQ(lightColour(), Color::red);
  sun->SetEnabled(false);
  EXPECT_EQ(lightColour(), Color::blue);
  sun->SetEnabled(true);  // back, and first again by creation
  EXPECT_EQ(lightColour(), Color::red);
  EXPECT_EQ(Frame().size(), 2u) << "the smoke and the shadow";
  DrawRegistry& reg = DrawRegistry::Of(world_);
  EXPECT_EQ(reg.particleSystems(), std::vector<ParticleSystem*>{smoke});
  EXPECT_EQ(reg.blobShadows(), std::vector<BlobShadow*>{shadow});
  fx->SetActive(false);
  EXPECT_EQ(Frame().size(), 0u);
  EXPECT_TRUE(reg.particleSystems().empty());
  EXPECT_TRUE(reg.blobShadows().empty());
  // A second camera; the first switched off leaves one pass.
  GameObject* c2 = GameObject::Create("cam2");
  c2->AddComponent<Camera>()->depth = -1;
  Frame();
  ASSERT_EQ(render_->lastFrame().passes.size(), 2u);
  EXPECT_EQ(render_->lastFrame().passes[0].cameraName, "cam2");
  cam_->SetEnabled(false);
  Frame();
  ASSERT_EQ(render_->lastFrame().passes.size(), 1u);
  EXPECT_EQ(render_->lastFrame().passes[0].cameraName, "cam2");
}

TEST_F(DrawRegistryTest, TheListStaysInCreationOrderThroughManySwitchesBetweenReads) {
  // Renderers switched off and on again in any order, several times between two reads, new ones
  // made and old ones destroyed: each read lists exactly the enabled and active ones by creation.
  std::vector<GameObject*> objects;
  for (int i = 0; i < 24; ++i) objects.push_back(Box("r" + std::to_string(i), {0, 0, float(i + 1)}));
  DrawRegistry& reg = DrawRegistry::Of(world_);
  auto expected = [&] {
    std::vector<MeshRenderer*> out;
    for (GameObject* go : objects)
      if (auto* r = go->GetComponent<MeshRenderer>(); r && r->isActiveAndEnabled()) out.push_back(r);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->instanceId() < b->instanceId(); });
    return out;
  };
  std::mt19937 rng(8);
  int made = 0;
  for (int round = 0; round < 60; ++round) {
    const int changes = int(rng() % 7);
    for (int k = 0; k < changes && !objects.empty(); ++k) {
      GameObject* go = objects[rng() % objects.size()];
      auto* r = go->GetComponent<MeshRenderer>();
      switch (rng() % 6) {
        case 0:
        case 1:
          r->SetEnabled(!r->enabled());
          break;
        case 2:
          go->SetActive(!go->activeSelf());
          break;
        case 3:  // off and on again before a read
          r->SetEnabled(false);
          r->SetEnabled(true);
          break;
        case 4:
          objects.push_back(Box("new" + std::to_string(made++), {0, 0, 1}));
          break;
        case 5:
          std::erase(objects, go);
          world_.DestroyImmediate(go);
          break;
      }
    }
    EXPECT_EQ(reg.meshRenderers(), expected()) << "round " << round;
    if (round % 5 == 0) {
      EXPECT_EQ(reg.meshRenderers(), expected()) << "read twice, round " << round;
    }
  }
}

TEST_F(DrawRegistryTest, AnEmitterACameraCullsIsSimulatedButItsMeshIsNotBuilt) {
  cam_->layerCullDistances[0] = 20;  // m
  auto emitter = [&](const char* name, float z) {
    auto* ps = GameObject::Create(name)->AddComponent<ParticleSystem>();
    for (int i = 0; i < 6; ++i)
      ps->Emit({{float(i) * 0.3f - 1, float(i % 3) * 0.2f, z + float(i % 2)}, {0.5f, 1, -0.25f}, 0.4f, 5});
    return ps;
  };
  ParticleSystem* near = emitter("near", 5);
  ParticleSystem* far = emitter("far", 60);  // beyond the layer's cull distance
  const std::shared_ptr<Mesh> nearMesh = near->BuildMesh(), farMesh = far->BuildMesh();
  auto same = [](const Bounds& a, const Bounds& b) {  // to the bit (Vector3's == is approximate)
    auto eq = [](const Vector3& u, const Vector3& v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
    return eq(a.center, b.center) && eq(a.extents, b.extents);
  };
  for (int frame = 0; frame < 3; ++frame) {
    const std::uint64_t nearRev = nearMesh->revision(), farRev = farMesh->revision();
    const Vector3 farBefore = far->bounds().center;
    EXPECT_EQ(Names(), NameList{"near"}) << "frame " << frame;
    EXPECT_NE(nearMesh->revision(), nearRev) << "drawn: built again, frame " << frame;
    EXPECT_TRUE(same(nearMesh->bounds(), near->bounds())) << "frame " << frame;
    EXPECT_EQ(farMesh->revision(), farRev) << "culled: not built, frame " << frame;
    EXPECT_NE(far->bounds().center, farBefore) << "culled: still moving, frame " << frame;
  }
  far->BuildMesh();
  EXPECT_TRUE(same(farMesh->bounds(), far->bounds()));
  EXPECT_EQ(far->particleCount(), 6);
}

TEST_F(DrawRegistryTest, AnEmittersBoundsAreItsMeshsThroughDeathsEmitsAndClears) {
  auto* ps = GameObject::Create("smoke")->AddComponent<ParticleSystem>();
  ps->gravity = {0, -2, 0};
  std::mt19937 rng(3);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto same = [](const Bounds& a, const Bounds& b) {  // to the bit (Vector3's == is approximate)
    auto eq = [](const Vector3& u, const Vector3& v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
    return eq(a.center, b.center) && eq(a.extents, b.extents);
  };
  for (int frame = 0; frame < 120; ++frame) {
    const int emits = frame % 40 < 25 ? int(rng() % 5) : 0;  // bursts, then all die out
    for (int k = 0; k < emits; ++k)
      ps->Emit({{uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)}, {uniform(-2, 2), uniform(0, 3), uniform(-2, 2)},
                0.5f, uniform(0.05f, 0.4f)});
    EXPECT_TRUE(same(ps->bounds(), ps->BuildMesh()->bounds())) << "after the emits, frame " << frame;
    if (frame == 77) ps->Clear();
    ps->Simulate(1.0f / 30);
    const Bounds kept = ps->bounds();
    EXPECT_TRUE(same(kept, ps->BuildMesh()->bounds())) << "frame " << frame << ", " << ps->particleCount();
  }
}

}  // namespace
}  // namespace eng
