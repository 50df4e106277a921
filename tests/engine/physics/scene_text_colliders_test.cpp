// Colliders written as scene text: the shape and the trigger flag read back as written, and a
// trigger box loaded from text reports a body falling through it instead of stopping it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_text.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_fixture.h"

namespace eng::testing {
namespace {

class SceneTextCollidersTest : public PhysicsTest {};

TEST_F(SceneTextCollidersTest, ShapesAndTriggerFlagReadBackAsWritten) {
  GameObject* root = Object("Shapes");
  auto* box = Object("Box", {}, root->transform())->AddComponent<BoxCollider>();
  box->SetSize({4, 2, 6});
  box->SetCenter({0, 1, 0});
  box->SetIsTrigger(true);
  auto* ball = Object("Ball", {}, root->transform())->AddComponent<SphereCollider>();
  ball->SetRadius(0.75f);
  auto* pill = Object("Pill", {}, root->transform())->AddComponent<CapsuleCollider>();
  pill->SetHeight(3);
  pill->SetRadius(0.4f);
  pill->SetDirection(CapsuleDirection::Z);

  // The whole tree is written, loaded into the same world and written again. Comparing the two
  // texts catches a change in fields that the checks below don't read one by one, such as the
  // pill's radius.
  const std::string text = WriteSceneText({root});
  SceneTextResult loaded = LoadSceneText(*world, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(WriteSceneText({loaded.roots[0]}), text);
  Transform* r = loaded.roots[0]->transform();
  auto* b = r->Find("Box")->gameObject()->GetComponent<BoxCollider>();
  EXPECT_TRUE(b->isTrigger());
  EXPECT_EQ(b->size(), Vector3(4, 2, 6));
  EXPECT_EQ(b->center(), Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(r->Find("Ball")->gameObject()->GetComponent<SphereCollider>()->radius(), 0.75f);
  auto* p = r->Find("Pill")->gameObject()->GetComponent<CapsuleCollider>();
  EXPECT_FLOAT_EQ(p->height(), 3);
  EXPECT_EQ(p->direction(), CapsuleDirection::Z);
}

TEST_F(SceneTextCollidersTest, ATriggerBoxFromTextLetsABodyFallThroughAndReportsIt) {
  // The gate stands at y 2 and is 2 high, between the ground and the crate's start at y 5, so the
  // falling crate has to pass through it.
  const std::string text =
      "kvscene 1\n"
      "object \"Gate\"\n"
      "  position 0 2 0\n"
      "  component \"BoxCollider\"\n"
      "    field \"isTrigger\" true\n"
      "    field \"size\" 6 2 6\n"
      "  end\n"
      "end\n";
  SceneTextResult loaded = LoadSceneText(*world, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  // The recorder sits on the gate itself and is added before the first step, so it can't miss the
  // crate's entry. The crate's contact with the ground belongs to other objects and leaves this
  // count of CollisionEnter at 0.
  auto* recorder = loaded.roots[0]->AddComponent<CallbackRecorder>();
  Ground();
  Rigidbody* body = DynamicBox("Crate", {0, 5, 0});
  Step(100);
  EXPECT_GE(recorder->Count("TriggerEnter"), 1);
  EXPECT_EQ(recorder->Count("CollisionEnter"), 0);
  // The gate's position is y 2, so a crate below 1 has gone past its middle and isn't resting on
  // top.
  EXPECT_LT(body->transform()->position().y, 1.0f) << "the trigger must not hold the crate up";
}

}  // namespace
}  // namespace eng::testing
