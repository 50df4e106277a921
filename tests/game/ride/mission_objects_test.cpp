// The mission objects the shipped dictionary's car missions name, built on the shipped harbour
// track: every path is a template with the special objects its mission's tasks need, each object
// lies on the road (a ray down finds the road's surface right under it), the cones stay standing
// where they were put, and the lava patches leave a lane free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/data/files.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/json_data_holder.h"
#include "game/content/track/track_layout.h"
#include "game/ride/missions/car_mission_special_object.h"
#include "game/ride/missions/mission_object_templates.h"
#include "tests/game/content/track/track_fixture.h"

namespace game {
namespace {

using eng::Vector3;
using ObjType = CarMissionSpecialObject::CarMissionSpecialObjectType;
using T = MissionObjectTemplates;

/// The shipped dictionary, read the way the game reads it.
JSONDataHolder ShippedDictionary() {
  auto text = eng::Files::ReadText(std::string(KV_SOURCE_DIR) + "/assets/Dictionary/dictionaries_korvessa.json");
  EXPECT_TRUE(text.ok());
  auto holder = JSONDataHolder::ReadDocument(text.ok() ? text.value() : std::string("{}"));
  EXPECT_TRUE(holder.ok());
  return holder.ok() ? std::move(holder).value() : JSONDataHolder{};
}

/// The road's surface under a point: the nearest road hit of a ray down from 2 m above it.
std::optional<eng::RaycastHit> RoadBelow(const Vector3& p) {
  for (const eng::RaycastHit& hit : eng::Physics::RaycastAll(p + Vector3(0, 2, 0), Vector3::down, 10.0f,
                                                             eng::Layers::GetMask({"Default"}),
                                                             eng::QueryTriggerInteraction::Ignore))
    if (hit.tag() == TrackLayout::kRoadSurfaceTag) return hit;
  return std::nullopt;
}

class MissionObjectsTest : public testing::TrackFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadTrack({std::string(T::kTrackScene), true}));
    T::Register(*world);
  }
  std::vector<CarMissionSpecialObject*> Objects(eng::GameObject* root) {
    return root->GetComponentsInChildren<CarMissionSpecialObject>(true);
  }
};

TEST_F(MissionObjectsTest, EveryShippedMissionPathIsATemplateWithTheObjectsItsTasksNeed) {
  const JSONDataHolder dict = ShippedDictionary();
  int paths = 0;
  for (const CarMissionsListMeta& list : dict.carMissions)
    for (const CarMissionMeta& mission : list.missions) {
      SCOPED_TRACE(mission.id);
      std::map<ObjType, int> counts;
      for (const std::string& path : mission.missionPrefabs) {
        SCOPED_TRACE(path);
        ++paths;
        // The mission's track is the one the objects are laid on.
        const TrackMeta* track = nullptr;
        for (const TrackMeta& t : dict.tracks)
          if (t.id == mission.trackId) track = &t;
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->sceneName, T::kTrackScene);
        EXPECT_EQ(track->configPrefabName, T::kConfig);
        EXPECT_NE(std::find(T::kPaths.begin(), T::kPaths.end(), path), T::kPaths.end());
        eng::GameObject* root = world->GetTemplate(path);
        ASSERT_NE(root, nullptr);
        const auto objects = Objects(root);
        ASSERT_FALSE(objects.empty());
        const ObjType kind = objects.front()->type;
        for (CarMissionSpecialObject* o : objects) {
          SCOPED_TRACE(o->gameObject()->name());
          ++counts[o->type];
          EXPECT_EQ(o->type, kind) << "one kind of object per template";
          auto* box = o->gameObject()->GetComponent<eng::BoxCollider>();
          ASSERT_NE(box, nullptr);
          EXPECT_FALSE(o->gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true).empty()) << "it is seen";
          auto* body = o->gameObject()->GetComponent<eng::Rigidbody>();
          if (o->type == ObjType::CONE) {
            EXPECT_FALSE(box->isTrigger());
            ASSERT_NE(body, nullptr);
            EXPECT_LE(body->mass(), 5.0f) << "a car knocks it away";
            EXPECT_FALSE(body->isKinematic());
            EXPECT_EQ(o->gameObject()->layer(), eng::Layers::NameToLayer("NoCrashSound"));
          } else {
            EXPECT_TRUE(box->isTrigger());
            EXPECT_EQ(body, nullptr);
            EXPECT_EQ(o->gameObject()->layer(), eng::Layers::NameToLayer("Ignore Raycast"));
          }
        }
      }
      // Enough objects for the tasks: the cones to hit, a lava patch to avoid.
      for (const MissionTask& task : mission.tasks) {
        if (task.type == MissionTaskType::HitConuses) {
          EXPECT_GE(counts[ObjType::CONE], task.minConesToHit);
        }
        if (task.type == MissionTaskType::AvoidLavaZones) {
          EXPECT_GT(counts[ObjType::LAVA], 0);
        }
      }
    }
  EXPECT_EQ(paths, 3);
}

TEST_F(MissionObjectsTest, EveryObjectLiesOnTheRoadAndTheConesStayWhereTheyStand) {
  std::vector<eng::GameObject*> instances;
  for (std::string_view path : T::kPaths) {
    eng::GameObject* original = world->GetTemplate(path);
    ASSERT_NE(original, nullptr) << path;
    instances.push_back(world->Instantiate(original));
  }
  for (eng::GameObject* instance : instances) {
    SCOPED_TRACE(instance->name());
    for (CarMissionSpecialObject* o : Objects(instance)) {
      SCOPED_TRACE(o->gameObject()->name());
      const eng::Transform* t = o->transform();
      const auto road = RoadBelow(t->position());
      ASSERT_TRUE(road.has_value()) << "off the road";
      EXPECT_LT((road->point - t->position()).magnitude(), 0.05f);
      // Its up is the road's: it follows the slope and the banking.
      EXPECT_GT(Vector3::Dot(t->up(), road->normal), 0.9995f);
      if (o->type == ObjType::LAVA) {
        // Its sheet lies just over the road, every vertex within a few centimetres of it.
        auto* sheet = o->gameObject()->GetComponentInChildren<eng::MeshFilter>();
        ASSERT_TRUE(sheet && sheet->mesh);
        for (const Vector3& v : sheet->mesh->vertices()) {
          const Vector3 w = sheet->transform()->TransformPoint(v);
          const auto under = RoadBelow(w);
          ASSERT_TRUE(under.has_value());
          EXPECT_GT(w.y - under->point.y, 0.01f);
          EXPECT_LT(w.y - under->point.y, 0.06f);
        }
        // A lane of at least 3 m across the road stays free of it.
        const auto* box = o->gameObject()->GetComponent<eng::BoxCollider>();
        float free = 0;
        for (float across = -10; across <= 10; across += 0.25f) {
          const Vector3 p = t->position() + t->right() * across;
          if (RoadBelow(p) && std::fabs(across) > box->size().x / 2) free += 0.25f;
        }
        EXPECT_GE(free, 3.0f);
      }
    }
  }
  // A second on the road: the cones rest where they stand (none falls, slides or tips).
  std::map<const eng::Transform*, Vector3> at;
  for (eng::GameObject* instance : instances)
    for (CarMissionSpecialObject* o : Objects(instance)) at[o->transform()] = o->transform()->position();
  for (int i = 0; i < 50; ++i) world->StepFrame(0.02f, 0.02f);
  // Only the clones' cones move in physics (12 of the line, 46 of the fields), not the templates'.
  EXPECT_EQ(eng::PhysicsWorld::Of(*world).bodyCount(), 12 + 46);
  for (const auto& [t, was] : at) {
    EXPECT_LT((t->position() - was).magnitude(), 0.03f) << t->gameObject()->name();
    EXPECT_GT(t->up().y, 0.99f) << t->gameObject()->name();
  }
}

TEST_F(MissionObjectsTest, NothingIsBuiltWithoutTheMissionTrackAndALaterUseTriesAgain) {
  world->RegisterScene("Elsewhere", [](eng::Scene&) { eng::GameObject::Create("Nothing"); });
  ASSERT_TRUE(world->LoadScene("Elsewhere"));
  world->StepFrame(0.02f, 0.02f);
  for (std::string_view path : T::kPaths) EXPECT_EQ(world->GetTemplate(path), nullptr) << path;
  ASSERT_TRUE(world->LoadScene(std::string(T::kTrackScene)));
  world->StepFrame(0.02f, 0.02f);
  eng::GameObject* built = world->GetTemplate(T::kConesLineA);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(Objects(built).size(), 12u);
  // Registering again (every ride scene does) keeps the built template.
  T::Register(*world);
  EXPECT_EQ(world->GetTemplate(T::kConesLineA), built);
}

}  // namespace
}  // namespace game
