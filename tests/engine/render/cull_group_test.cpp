// Cull groups let a camera skip a whole object's renderers with one test; the draw list must be
// the one the renderers' own tests give, and membership must follow the hierarchy's notices.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/render/camera.h"
#include "engine/render/cull_group.h"
#include "engine/render/draw_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/procedural_mesh.h"
#include "engine/render/render_system.h"

namespace eng {
namespace {

class CullGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(200, 100);
    render_ = world_.AddSystem(std::make_unique<RenderSystem>());
    GameObject* c = GameObject::Create("cam");
    cam_ = c->AddComponent<Camera>();
    c->transform()->SetPosition({0, 0, -10});
  }
  void TearDown() override { Services::ResetAll(); }

  GameObject* Box(const std::string& name, const Vector3& localPos, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(localPos);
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

  World world_;
  RenderSystem* render_ = nullptr;
  Camera* cam_ = nullptr;
  std::shared_ptr<Mesh> box_ = ProceduralMesh::Box();
  std::shared_ptr<Material> material_ = std::make_shared<Material>("Standard");
};

using NameList = std::vector<std::string>;

// What is drawn, to the bit: object, sub-mesh, matrix and distance of each item in order.
struct Drawn {
  std::string name;
  int subMesh;
  Matrix4x4 model;
  float distance;
  bool operator==(const Drawn& o) const {
    for (int i = 0; i < 16; ++i)
      if ((&model.m00)[i] != (&o.model.m00)[i]) return false;
    return name == o.name && subMesh == o.subMesh && distance == o.distance;
  }
};

void PrintTo(const Drawn& d, std::ostream* os) { *os << d.name << " at " << d.distance << " m"; }

TEST_F(CullGroupTest, TheDrawListIsTheOneWithoutGroupsFromEveryViewWhileMembersMoveWithinTheMargin) {
  // Cars of parts: a root (turned, some scaled) with parts below it, some two levels down, on two
  // layers (one with a cull distance), and loose boxes between them. The camera looks from many
  // places in many directions while the parts shift within the groups' margin.
  std::mt19937 rng(8);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  cam_->layerCullDistances[3] = 25;
  constexpr float kMargin = 0.5f;
  struct Part {
    Transform* t;
    Vector3 built;
  };
  std::vector<Part> parts;
  std::vector<CullGroup*> groups;
  for (int c = 0; c < 8; ++c) {
    GameObject* car = GameObject::Create("car" + std::to_string(c));
    car->transform()->SetPosition({uniform(-30, 30), uniform(-3, 3), uniform(-30, 30)});
    car->transform()->SetEulerAngles({uniform(-20, 20), uniform(0, 360), uniform(-20, 20)});
    if (c % 3 == 0) car->transform()->SetLocalScale(Vector3(1, 1, 1) * uniform(0.5f, 1.5f));
    GameObject* hinge = GameObject::Create("hinge", car->transform());
    hinge->transform()->SetLocalPosition({1, 0, 1});
    hinge->transform()->SetLocalEulerAngles({0, 40, 10});
    for (int p = 0; p < 6; ++p) {
      GameObject* part = Box(car->name() + "." + std::to_string(p), {uniform(-2, 2), uniform(-1, 1), uniform(-3, 3)},
                             p >= 4 ? hinge->transform() : car->transform());
      part->transform()->SetLocalScale({uniform(0.2f, 1.2f), uniform(0.2f, 1.2f), uniform(0.2f, 1.2f)});
      part->SetLayer(p % 2 == 0 ? 0 : 3);
      parts.push_back({part->transform(), part->transform()->localPosition()});
    }
    groups.push_back(car->AddComponent<CullGroup>());
    groups.back()->Fit(kMargin);
    Box("loose" + std::to_string(c), {uniform(-30, 30), uniform(-3, 3), uniform(-30, 30)});
  }
  auto drawn = [&] {
    std::vector<Drawn> out;
    for (const DrawItem& i : Frame()) out.push_back({i.object->name(), i.subMesh, i.localToWorld, i.distance});
    return out;
  };
  auto setGroups = [&](bool on) {
    for (CullGroup* g : groups) g->SetEnabled(on);
  };
  int seen = 0;
  for (int view = 0; view < 60; ++view) {
    cam_->transform()->SetPositionAndRotation({uniform(-40, 40), uniform(-5, 5), uniform(-40, 40)},
                                              Quaternion::Euler(uniform(-30, 30), uniform(0, 360), 0));
    for (const Part& p : parts) {
      // Within the margin of where the part was built (the scales between root and part are 1).
      const Vector3 shift(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
      p.t->SetLocalPosition(p.built + shift.normalized() * uniform(0, kMargin * 0.95f));
      p.t->SetLocalRotation(Quaternion::Euler(uniform(0, 360), uniform(0, 360), uniform(0, 360)));
    }
    const std::vector<Drawn> grouped = drawn();
    setGroups(false);
    const std::vector<Drawn> alone = drawn();
    setGroups(true);
    EXPECT_EQ(grouped, alone) << "view " << view;
    seen += int(alone.size());
  }
  EXPECT_GT(seen, 60) << "the views see something";
}

TEST_F(CullGroupTest, ARendererBelongsToTheNearestEnabledGroupAboveIt) {
  // The car's sphere is small and out of view; its part (in view) does not keep to it, so the
  // part is drawn exactly when it is not that group's member.
  GameObject* car = GameObject::Create("car");
  car->transform()->SetPosition({0, 0, -20});  // behind the camera
  auto* group = car->AddComponent<CullGroup>();
  group->radius = 0.5f;
  GameObject* mid = GameObject::Create("mid", car->transform());
  GameObject* part = Box("part", {0, 0, 25}, mid->transform());  // world z 5: in view
  CullGroup* inner = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    NameList drawn;
  } steps[] = {
      {"member of a group out of view", [] {}, {}},
      {"moved out of the car", [&] { mid->transform()->SetParent(nullptr, true); }, {"part"}},
      {"back under the car", [&] { mid->transform()->SetParent(car->transform(), true); }, {}},
      {"the group switched off", [&] { group->SetEnabled(false); }, {"part"}},
      {"and on", [&] { group->SetEnabled(true); }, {}},
      {"a nearer group that skips nothing", [&] { inner = mid->AddComponent<CullGroup>(); }, {"part"}},
      {"the nearer group destroyed", [&] { world_.Destroy(inner); }, {}},
      {"the renderer switched off and on", [&] {
         part->GetComponent<MeshRenderer>()->SetEnabled(false);
         part->GetComponent<MeshRenderer>()->SetEnabled(true);
       }, {}},
      {"the car's object off", [&] { car->SetActive(false); }, {}},
      {"the part out of the inactive car", [&] { part->transform()->SetParent(nullptr, true); }, {"part"}},
      {"the car on again, the part back in", [&] {
         car->SetActive(true);
         part->transform()->SetParent(mid->transform(), true);
       }, {}},
      {"the group's object destroyed, the part kept", [&] {
         EXPECT_EQ(group->radius, 0.5f) << "never seen, never grown";
         part->transform()->SetParent(nullptr, true);
         world_.Destroy(car);
       }, {"part"}},
  };
  for (const Step& s : steps) {
    s.change();
    world_.StepFrame(1.0f / 60, 1.0f / 60);  // deferred destroys end with this frame
    EXPECT_EQ(Names(), s.drawn) << s.what;
  }
}

TEST_F(CullGroupTest, ASeenGroupGrowsToHoldAMemberReachingOutOfItsSphere) {
  GameObject* car = GameObject::Create("car");
  car->transform()->SetPosition({0, 0, 5});
  auto* group = car->AddComponent<CullGroup>();
  group->radius = 0.25f;  // far too small for its part 3 m to the side
  Box("part", {3, 0, 0}, car->transform());
  EXPECT_EQ(Names(), NameList{"part"});
  const float reach = 3 + Vector3(0.5f, 0.5f, 0.5f).magnitude();
  EXPECT_GE(group->radius, reach);
  EXPECT_LT(group->radius, reach + 0.01f);
  // Turned so that the old sphere is out of view while the part is still in it: drawn.
  cam_->transform()->SetPositionAndRotation({0, 0, 5}, Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(Names(), NameList{"part"});

  auto* fitted = GameObject::Create("fitted")->AddComponent<CullGroup>();
  fitted->Fit(0.5f);
  EXPECT_EQ(fitted->radius, 0.0f) << "nothing to hold";
  fitted->transform()->SetPosition({1, 2, 3});
  fitted->transform()->SetLocalScale({2, 2, 2});
  Box("a", {1, 0, 0}, fitted->transform());
  Box("b", {-1, 0, 0}, fitted->transform());
  fitted->Fit(0.5f);
  EXPECT_NEAR(fitted->center.x, 0, 1e-5f);
  EXPECT_NEAR(fitted->radius, 1 + Vector3(0.5f, 0.5f, 0.5f).magnitude() + 0.5f, 1e-4f) << "local metres";
}

}  // namespace
}  // namespace eng
