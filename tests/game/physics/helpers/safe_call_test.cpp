// Raising callbacks and the helpers of Extensions and Utils that touch scene objects and the clock.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/physics/extensions.h"
#include "game/physics/utils.h"
#include "game/physics/utils_timer.h"

namespace game {
namespace {

// SafeCall catches what a handler throws, logs it and returns, but it does not go on to later
// handlers. The empty-log check has to come before the throwing handlers, because the same capture
// collects their entries afterwards.
TEST(SafeCallTest, NoHandlerDoesNothingAndAThrowingHandlerStopsTheRest) {
  eng::World world;
  eng::LogCapture log;
  eng::Event<int, float> ev;
  Extensions::SafeCall(ev, 1, 2.0f);  // no handler: no error
  std::function<void()> none;
  Extensions::SafeCall(none);
  EXPECT_TRUE(log.entries().empty());

  std::vector<std::string> calls;
  ev.Add(eng::HandlerKey::Of("first"), [&](int, float) {
    calls.push_back("first");
    // Thrown after the push, so the list shows that this handler ran and that the one added next
    // did not.
    throw std::runtime_error("first handler failed");
  });
  ev.Add(eng::HandlerKey::Of("second"), [&](int, float) { calls.push_back("second"); });
  EXPECT_NO_THROW(Extensions::SafeCall(ev, 1, 2.0f));
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, eng::LogType::Exception);
  EXPECT_EQ(log.entries()[0].message, "first handler failed");

  // Up to four arguments of the kinds the game raises.
  eng::Event<eng::Vector3, eng::Vector3, eng::Vector3, eng::Vector3> four;
  eng::Vector3 sum;
  four.Add(eng::HandlerKey::Of("sum"), [&](eng::Vector3 a, eng::Vector3 b, eng::Vector3 c, eng::Vector3 d) {
    sum = a + b + c + d;
  });
  // Each component receives two ones, for example x = 1 + 0 + 0 + 1, so a dropped or repeated
  // argument would move the sum away from (2, 2, 2).
  Extensions::SafeCall(four, eng::Vector3(1, 0, 0), eng::Vector3(0, 1, 0), eng::Vector3(0, 0, 1), eng::Vector3(1, 1, 1));
  EXPECT_TRUE(sum.ExactlyEquals(eng::Vector3(2, 2, 2)));
  std::function<void(bool)> single = [](bool) { throw std::logic_error("single failed"); };
  EXPECT_NO_THROW(Extensions::SafeCall(single, true));
  // Counted by text because the capture still holds the entry of the first failing handler.
  EXPECT_EQ(log.Count("single failed", eng::LogType::Exception), 1);
}

TEST(UtilsTimerTest, PassedOnlyStrictlyAfterTheEndTime) {
  eng::World world;
  Utils::Timer timer(0.04f);
  EXPECT_FALSE(timer.passed());
  timer.Start();
  world.StepFrame(0.02f, 0.02f);
  // If this call restarted the timer, the end would move from 0.04 to 0.06 s, and the check after
  // the third step, at exactly 0.06 s, would fail.
  timer.Start();  // a running timer is not restarted
  world.StepFrame(0.02f, 0.02f);
  EXPECT_FALSE(timer.passed()) << "the step that reaches the end time exactly";
  world.StepFrame(0.02f, 0.02f);
  EXPECT_TRUE(timer.passed());
  timer.Restart();
  EXPECT_FALSE(timer.passed());
  timer.SetActive(true);  // already active: end time kept
  // Restart at 0.06 s puts the end at 0.10 s; three steps reach 0.12 s, clearly past it.
  world.StepFrames(3, 0.02f);
  EXPECT_TRUE(timer.passed());
  timer.Stop();
  EXPECT_FALSE(timer.passed());
  // The new end is 0.04 s from here. Keeping the old end, which is already behind the clock, would
  // make the timer count as passed at once.
  timer.SetActive(true);  // inactive -> active: counts from now
  EXPECT_FALSE(timer.passed());
}

enum class Gear { R, N, D };
KV_ENUM(Gear, R, N, D)

TEST(UtilsObjectsTest, EnumStepsWrapAndUnknownNamesGiveTheFirst) {
  EXPECT_EQ(Utils::GetNextEnumValue<Gear>("N"), "D");
  EXPECT_EQ(Utils::GetNextEnumValue<Gear>("D"), "R");
  EXPECT_EQ(Utils::GetPrevEnumValue<Gear>("R"), "D");
  // An unknown name is not treated as the first value and then stepped back, which would give "D".
  EXPECT_EQ(Utils::GetPrevEnumValue<Gear>("x"), "R");
}

TEST(UtilsObjectsTest, CreateTransformDisableRenderersAndDriftAngleOfATransform) {
  eng::World world;
  eng::GameObject* parent = eng::GameObject::Create("parent");
  parent->transform()->SetPosition({1, 2, 3});
  parent->transform()->SetEulerAngles({0, 90, 0});
  // Without an explicit pose the child takes the parent's world position and rotation.
  eng::Transform* a = Utils::CreateTransform("a", parent->transform());
  EXPECT_EQ(a->parent(), parent->transform());
  EXPECT_LT((a->position() - eng::Vector3(1, 2, 3)).magnitude(), 1e-6f);
  EXPECT_LT(eng::Quaternion::Angle(a->rotation(), parent->transform()->rotation()), 1e-3f);
  // The given pose is in world space: read as local to the turned parent, (5, 0, 0) would end up
  // at (1, 2, -2).
  eng::Transform* b = Utils::CreateTransform("b", parent->transform(), eng::Vector3(5, 0, 0), eng::Quaternion::identity);
  EXPECT_LT((b->position() - eng::Vector3(5, 0, 0)).magnitude(), 1e-5f);

  auto* r1 = parent->AddComponent<eng::Renderer>();
  auto* r2 = a->gameObject()->AddComponent<eng::Renderer>();
  // Deactivated before DisableRenderers runs, so the search from the parent passes over its
  // renderer.
  b->gameObject()->SetActive(false);
  auto* r3 = b->gameObject()->AddComponent<eng::Renderer>();
  Utils::DisableRenderers(parent);
  EXPECT_FALSE(r1->enabled());
  EXPECT_FALSE(r2->enabled());
  EXPECT_TRUE(r3->enabled()) << "inactive descendants are left alone";
  Utils::DisableRenderers(nullptr);

  // Facing +x, moving +x: no drift; moving -z is sliding to the left.
  EXPECT_NEAR(Utils::GetDriftAngle(parent->transform(), eng::Vector3(3, 0, 0)), 0.0f, 1e-4f);
  // With forward along +x, the left side is +z, so a slide to the left gives a negative angle.
  EXPECT_NEAR(Utils::GetDriftAngle(parent->transform(), eng::Vector3(0, 0, 1)), -90.0f, 1e-3f);
  EXPECT_EQ(Utils::GetDriftAngle(static_cast<eng::Transform*>(nullptr), eng::Vector3(1, 0, 0)), 0.0f);
}

TEST(ExtensionsTest, MousePointOnTheGroundCountsFromTheTopEdge) {
  eng::World world;
  eng::Screen::SetSize(800, 600);
  eng::GameObject* go = eng::GameObject::Create("cam");
  auto* cam = go->AddComponent<eng::Camera>();
  go->transform()->SetPosition({0, 10, 0});
  go->transform()->SetEulerAngles({90, 0, 0});  // straight down
  // The middle of the 800 x 600 screen looks straight down from (0, 10, 0), so the ray meets the
  // plane y = 0 at the origin.
  eng::Vector3 centre = Extensions::GetPointInZeroPlaneFromMousePos(*cam, {400, 300, 0});
  EXPECT_NEAR(centre.x, 0, 1e-4);
  EXPECT_NEAR(centre.y, 0, 1e-4);
  EXPECT_NEAR(centre.z, 0, 1e-4);
  // A mouse near the top edge (small y) is a screen point near the top: forward of the camera (+z).
  eng::Vector3 top = Extensions::GetPointInZeroPlaneFromMousePos(*cam, {400, 10, 0});
  EXPECT_GT(top.z, 1.0f);
  // The size is set through a static call and not on this test's world, so it is set again here;
  // the EXPECT checks above do not return early, so this line is reached even when they fail.
  eng::Screen::SetSize(1280, 720);
}

}  // namespace
}  // namespace game

#include "engine/physics/physics.h"

namespace game {
namespace {

TEST(UtilsBodyTest, PointVelocityAndDriftAngleOfABody) {
  eng::World world;
  eng::GameObject* go = eng::GameObject::Create("body");
  go->AddComponent<eng::BoxCollider>();
  auto* rb = go->AddComponent<eng::Rigidbody>();
  // The offset makes the choice of pivot visible: measured from the body's origin instead, the
  // spin would add 2 m/s along x and the x check would fail.
  rb->SetCenterOfMass({0, 0, 1});
  // Spinning about y at 2 rad/s: a point 1 m to the right of the centre of mass moves backwards.
  eng::Vector3 v = Utils::GetPointVelocityFor(*rb, go->transform()->TransformPoint({1, 0, 1}), {0, 0, 3}, {0, 2, 0});
  EXPECT_NEAR(v.x, 0, 1e-5);
  // The spin gives (0, 2, 0) x (1, 0, 0) = (0, 0, -2), and the passed linear velocity adds 3,
  // leaving 1. The body itself has not been set moving.
  EXPECT_NEAR(v.z, 1, 1e-5);
  EXPECT_EQ(Utils::GetDriftAngle(static_cast<eng::Rigidbody*>(nullptr)), 0.0f);
  EXPECT_EQ(Utils::GetDriftAngle(rb), 0.0f) << "at rest";
  rb->SetVelocity({0, 0, -5});
  // Moving straight backwards is reported as +180, not -180.
  EXPECT_NEAR(Utils::GetDriftAngle(rb), 180.0f, 1e-4);
}

}  // namespace
}  // namespace game
