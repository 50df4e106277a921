// Rigid-body dynamics: resting contact, forces and torques, centre of mass, inertia, velocities that
// hold as set, damping, kinematic bodies, freezes, teleports and determinism.
#include <cmath>
#include <cstring>

#include "tests/engine/physics/physics_fixture.h"

namespace eng::testing {
namespace {

class BodyTest : public PhysicsTest {};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

std::shared_ptr<const CollisionMesh> GroundQuad(float half) {
  return CollisionMesh::Create({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}},
                               {0, 1, 2, 0, 2, 3});
}

TEST_F(BodyTest, BoxFallsAndComesToRestOnTheGround) {
  for (bool meshGround : {false, true}) {
    SCOPED_TRACE(meshGround ? "mesh ground" : "box ground");
    ResetWorld();
    if (meshGround) {
      Object("Ground")->AddComponent<MeshCollider>()->SetMesh(GroundQuad(20));
    } else {
      Ground();
    }
    Rigidbody* rb = DynamicBox("Box", {0, 3, 0});
    float lowest = 3.0f;
    for (int i = 0; i < 150; ++i) {
      Step();
      lowest = std::min(lowest, rb->transform()->position().y);
    }
    EXPECT_LT(lowest, 0.6f) << "it fell";
    EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
    EXPECT_LT(rb->velocity().magnitude(), 0.01f);
    EXPECT_LT(rb->angularVelocity().magnitude(), 0.01f);
    EXPECT_LT(Quaternion::Angle(rb->transform()->rotation(), Quaternion::identity), 1.0f);
  }
}

// One step of a single force added at a point 1 m to the side of the centre of mass, with
// gravity and damping off: Δv = F/m·dt and Δω = I⁻¹ (r × F)·dt for Force (and the other modes'
// equivalents), the tensor being turned with the body.
TEST_F(BodyTest, ForceAtAnOffsetPointPushesAndSpinsAsTheFormulasSay) {
  const float mass = 2.0f;
  const Vector3 inertia(2, 3, 4);
  const Vector3 force(0, 0, 10);
  struct Case {
    ForceMode mode;
    float linearScale;   // Δv = force · linearScale / mass
    float angularScale;  // Δω = I⁻¹ (r × force) · angularScale
  };
  const Case cases[] = {
      {ForceMode::Force, kDt, kDt},
      {ForceMode::Acceleration, kDt * mass, kDt * mass},
      {ForceMode::Impulse, 1.0f, 1.0f},
      {ForceMode::VelocityChange, mass, mass},
  };
  const Quaternion rotations[] = {Quaternion::identity, Quaternion::Euler(90, 0, 0), Quaternion::Euler(10, 30, 50)};
  for (const Case& c : cases) {
    for (const Quaternion& rotation : rotations) {
      SCOPED_TRACE("mode " + std::to_string(int(c.mode)) + " rotation " + rotation.ToString());
      ResetWorld();
      physics().SetGravity(Vector3::zero);
      Rigidbody* rb = DynamicBox("Body", {1, 2, 3});
      rb->transform()->SetRotation(rotation);
      rb->SetMass(mass);
      rb->SetInertiaTensor(inertia);
      rb->SetAngularDrag(0);
      rb->SetMaxAngularVelocity(100);
      Vector3 point = rb->worldCenterOfMass() + Vector3(1, 0, 0);
      int steps = 0;
      rb->gameObject()->AddComponent<FixedAction>()->action = [&] {
        if (steps++ == 0) rb->AddForceAtPosition(force, point, c.mode);
      };
      Step();

      Vector3 expectedV = force * (c.linearScale / mass);
      Vector3 torque = Vector3::Cross(point - Vector3(1, 2, 3), force);
      Vector3 local = Quaternion::Inverse(rotation) * torque;
      Vector3 expectedW =
          rotation * Vector3(local.x / inertia.x, local.y / inertia.y, local.z / inertia.z) * c.angularScale;
      ExpectNear(rb->velocity(), expectedV, 1e-4f, "velocity");
      ExpectNear(rb->angularVelocity(), expectedW, 1e-4f, "angular velocity");
      // The body moved with its new velocity and the point velocity follows v + ω × r.
      ExpectNear(rb->transform()->position(), Vector3(1, 2, 3) + expectedV * kDt, 1e-4f, "position");
      Vector3 probe = rb->worldCenterOfMass() + Vector3(0, 1, 0);
      ExpectNear(rb->GetPointVelocity(probe), expectedV + Vector3::Cross(expectedW, Vector3(0, 1, 0)), 1e-4f,
                 "point velocity");
      // Nothing more is added in the next step: the velocities stay.
      Step();
      ExpectNear(rb->velocity(), expectedV, 1e-4f, "velocity one step later");
    }
  }
}

TEST_F(BodyTest, TorqueModesAndRelativeForces) {
  physics().SetGravity(Vector3::zero);
  Rigidbody* rb = DynamicBox("Body", {0, 0, 0});
  rb->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // local forward = world right
  rb->SetMass(4);
  rb->SetInertiaTensor({1, 2, 4});
  rb->SetAngularDrag(0);
  int steps = 0;
  rb->gameObject()->AddComponent<FixedAction>()->action = [&] {
    if (steps++) return;
    rb->AddRelativeForce({0, 0, 8});                           // world (8, 0, 0) N
    rb->AddTorque({0, 4, 0});                                  // N·m about world y
    rb->AddTorque({0, 0, 1}, ForceMode::VelocityChange);       // rad/s about world z
    rb->AddRelativeTorque({1, 0, 0}, ForceMode::Acceleration); // rad/s² about local x = world -z
  };
  Step();
  ExpectNear(rb->velocity(), {8 / 4.0f * kDt, 0, 0}, 1e-5f);
  // y: 4 N·m / 2 kg·m² · dt; z: 1 rad/s, less 1 rad/s² · dt.
  ExpectNear(rb->angularVelocity(), {0, 4 / 2.0f * kDt, 1.0f - kDt}, 1e-5f);
}

TEST_F(BodyTest, MovingTheCentreOfMassLeavesTheBodyWhereItIs) {
  physics().SetGravity(Vector3::zero);
  Rigidbody* rb = DynamicBox("Body", {1, 2, 3}, {2, 1, 4});
  Quaternion rotation = Quaternion::Euler(0, 30, 0);
  rb->transform()->SetRotation(rotation);
  rb->SetAngularDrag(0);
  Step();
  ExpectNear(rb->centerOfMass(), Vector3::zero, 1e-6f, "a centred box");

  const Vector3 com(0.3f, -0.4f, 0.5f);
  rb->SetCenterOfMass(com);
  ExpectNear(rb->transform()->position(), {1, 2, 3}, 1e-5f, "right after the change");
  ExpectNear(rb->worldCenterOfMass(), Vector3(1, 2, 3) + rotation * com, 1e-5f, "world centre of mass");
  Step(10);
  ExpectNear(rb->transform()->position(), {1, 2, 3}, 1e-5f, "ten steps later");
  EXPECT_LT(Quaternion::Angle(rb->transform()->rotation(), rotation), 1e-3f);
  EXPECT_EQ(rb->centerOfMass().x, com.x);

  // A spinning body now turns about the new centre: the origin circles around it at a fixed
  // distance while the centre of mass stays put.
  rb->SetAngularVelocity({0, 2, 0});
  Vector3 center = rb->worldCenterOfMass();
  float radius = (rb->transform()->position() - center).magnitude();
  Step(20);
  ExpectNear(rb->worldCenterOfMass(), center, 1e-4f, "centre of mass of a spinning body");
  EXPECT_NEAR((rb->transform()->position() - center).magnitude(), radius, 1e-4f);

  // Back to the colliders' centre, again without a jump.
  Vector3 before = rb->transform()->position();
  rb->ResetCenterOfMass();
  ExpectNear(rb->centerOfMass(), Vector3::zero, 1e-6f);
  ExpectNear(rb->transform()->position(), before, 1e-5f);
}

TEST_F(BodyTest, CentreOfMassOfCompoundFollowsTheColliders) {
  GameObject* body = Object("Body", {0, 5, 0});
  Rigidbody* rb = body->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  // A unit box at z = +1 and a 2 x 2 x 2 box at z = -1: volumes 1 and 8.
  Box(Object("Front", {0, 5, 1}, body->transform()));
  Box(Object("Back", {0, 5, -1}, body->transform()), {2, 2, 2});
  ExpectNear(rb->centerOfMass(), {0, 0, (1.0f - 8.0f) / 9.0f}, 1e-5f);
  Vector3 before = body->transform()->position();
  // Adding a collider later moves the centre of mass, not the body.
  Box(Object("Top", {0, 6, 0}, body->transform()));
  ExpectNear(rb->centerOfMass(), {0, 1.0f / 10.0f, (1.0f - 8.0f) / 10.0f}, 1e-5f);
  Step(5);
  ExpectNear(body->transform()->position(), before, 1e-5f);
}

TEST_F(BodyTest, InertiaTensorFromCollidersSetAndReadBack) {
  struct Case {
    const char* name;
    std::function<Rigidbody*(BodyTest&)> build;
    float mass;
    Vector3 expected;
  };
  const Case cases[] = {
      {"box 2 x 1 x 4",
       [](BodyTest& t) { return t.DynamicBox("Body", {0, 5, 0}, {2, 1, 4}); }, 3.0f, {4.25f, 5.0f, 1.25f}},
      {"sphere of radius 0.5",
       [](BodyTest& t) {
         GameObject* go = t.Object("Body", {0, 5, 0});
         go->AddComponent<SphereCollider>()->SetRadius(0.5f);
         return go->AddComponent<Rigidbody>();
       },
       2.0f, {0.2f, 0.2f, 0.2f}},
      {"two unit boxes 2 m apart, as children",
       [](BodyTest& t) {
         GameObject* go = t.Object("Body", {0, 5, 0});
         t.Box(t.Object("L", {-1, 5, 0}, go->transform()));
         t.Box(t.Object("R", {1, 5, 0}, go->transform()));
         return go->AddComponent<Rigidbody>();
       },
       2.0f, {2.0f / 6.0f, 2.0f / 6.0f + 2.0f, 2.0f / 6.0f + 2.0f}},
      {"scaled box (object scale 2, 1, 1)",
       [](BodyTest& t) {
         Rigidbody* rb = t.DynamicBox("Body", {0, 5, 0});
         rb->transform()->SetLocalScale({2, 1, 1});
         return rb;
       },
       12.0f, {2.0f, 5.0f, 5.0f}},
      {"no solid collider: 0.4 · mass",
       [](BodyTest& t) {
         GameObject* go = t.Object("Body", {0, 5, 0});
         t.Box(go)->SetIsTrigger(true);
         return go->AddComponent<Rigidbody>();
       },
       5.0f, {2.0f, 2.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    Rigidbody* rb = c.build(*this);
    rb->SetMass(c.mass);
    ExpectNear(rb->inertiaTensor(), c.expected, 1e-4f, "derived");
    // A derived tensor follows the mass.
    rb->SetMass(2 * c.mass);
    ExpectNear(rb->inertiaTensor(), c.expected * 2.0f, 2e-4f, "derived, mass doubled");
    // An explicit one stays as set through mass changes, until reset.
    rb->SetInertiaTensor({1, 2, 3});
    EXPECT_TRUE(rb->inertiaTensor().ExactlyEquals({1, 2, 3}));
    rb->SetMass(c.mass);
    Step();
    EXPECT_TRUE(rb->inertiaTensor().ExactlyEquals({1, 2, 3}));
    rb->ResetInertiaTensor();
    ExpectNear(rb->inertiaTensor(), c.expected, 1e-4f, "after reset");
  }
}

TEST_F(BodyTest, InvalidMassPropertiesAreRefused) {
  Rigidbody* rb = DynamicBox("Body", {0, 5, 0});
  LogCapture log;
  rb->SetInertiaTensor({1, -1, 1});
  rb->SetInertiaTensor({1, std::nanf(""), 1});
  rb->SetMass(std::numeric_limits<float>::infinity());
  rb->SetCenterOfMass({std::nanf(""), 0, 0});
  rb->SetVelocity({0, std::numeric_limits<float>::infinity(), 0});
  EXPECT_EQ(log.Count("Rigidbody: ignoring", LogType::Warning), 5);
  ExpectNear(rb->inertiaTensor(), {1.0f / 6, 1.0f / 6, 1.0f / 6}, 1e-5f);
  EXPECT_EQ(rb->mass(), 1.0f);
  rb->SetMass(0);
  EXPECT_EQ(rb->mass(), 1e-7f);
  Step();
  EXPECT_TRUE(std::isfinite(rb->transform()->position().y));
}

// The arcade drift layer sets velocity and yaw rate at the end of its fixed step and expects
// exactly that after the integration, apart from gravity and the forces of that step.
TEST_F(BodyTest, VelocitySetInAFixedStepIsTheVelocityAfterIntegration) {
  struct Case {
    const char* name;
    float drag, angularDrag;
    Vector3 force;  // added in the same step, N
  };
  const Case cases[] = {
      {"no damping, no force", 0, 0, {0, 0, 0}},
      {"with a force", 0, 0, {2, 0, -4}},
      {"with damping", 0.5f, 2.0f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    Rigidbody* rb = DynamicBox("Car", {0, 100, 0});
    rb->SetMass(2);
    rb->SetDrag(c.drag);
    rb->SetAngularDrag(c.angularDrag);
    Vector3 v(3, 1, 4), w(0, 2, 0);
    int steps = 0;
    rb->gameObject()->AddComponent<FixedAction>()->action = [&] {
      ++steps;
      rb->AddForce(c.force);
      v = v + Vector3(0.5f, 0, 0);  // a new target every step
      rb->SetVelocity(v);
      rb->SetAngularVelocity(w);
    };
    for (int i = 0; i < 20; ++i) {
      Step();
      Vector3 expectedV = v * (1.0f - c.drag * kDt) + (Vector3(0, -9.81f, 0) + c.force / 2.0f) * kDt;
      Vector3 expectedW = w * (1.0f - c.angularDrag * kDt);
      ExpectNear(rb->velocity(), expectedV, 1e-5f, "step " + std::to_string(i));
      ExpectNear(rb->angularVelocity(), expectedW, 1e-5f, "step " + std::to_string(i));
    }
    EXPECT_EQ(steps, 20);
  }
}

TEST_F(BodyTest, AngularSpeedIsCappedAtMaxAngularVelocity) {
  physics().SetGravity(Vector3::zero);
  Rigidbody* rb = DynamicBox("Body", {0, 0, 0});
  rb->SetAngularDrag(0);
  rb->SetAngularVelocity({0, 20, 0});
  Step();
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 7.0f, 1e-4f);
  rb->SetMaxAngularVelocity(50);
  rb->SetAngularVelocity({0, 20, 0});
  Step();
  EXPECT_NEAR(rb->angularVelocity().y, 20.0f, 1e-4f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirTransformAndPush) {
  Ground();
  Rigidbody* crate = DynamicBox("Crate", {0, 0.5f, 0});
  Rigidbody* pusher = DynamicBox("Pusher", {-3, 0.5f, 0});
  pusher->SetIsKinematic(true);
  Step(10);
  EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-6f) << "no gravity on a kinematic body";
  float crateX = crate->transform()->position().x;
  // Drive it through the crate's place with MovePosition.
  pusher->gameObject()->AddComponent<FixedAction>()->action = [&] {
    pusher->MovePosition(pusher->position() + Vector3(2.0f * kDt, 0, 0));
  };
  Step(100);
  EXPECT_NEAR(pusher->transform()->position().x, -3 + 2.0f * kDt * 100, 1e-3f);
  EXPECT_GT(crate->transform()->position().x, crateX + 1.0f) << "the crate was pushed";
  EXPECT_NEAR(pusher->velocity().x, 2.0f, 1e-3f) << "the velocity derived from the motion";

  // Released, it starts from rest and falls.
  pusher->GetComponent<FixedAction>()->action = nullptr;
  pusher->transform()->SetPosition({5, 3, 5});
  Step();
  pusher->SetIsKinematic(false);
  EXPECT_NEAR(pusher->velocity().magnitude(), 0.0f, 1e-6f);
  Step(5);
  EXPECT_LT(pusher->transform()->position().y, 3.0f);
}

TEST_F(BodyTest, ConstraintsFreezeTheChosenAxes) {
  Rigidbody* rb = DynamicBox("Body", {1, 10, 2});
  rb->SetConstraints(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                     RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(int(rb->constraints()), 10 | 112);
  rb->SetVelocity({3, 0, 3});
  rb->AddTorque({5, 5, 5}, ForceMode::Impulse);
  Step(10);
  Vector3 p = rb->transform()->position();
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.z, 2.0f);
  EXPECT_LT(p.y, 10.0f) << "still falls";
  EXPECT_EQ(rb->angularVelocity().magnitude(), 0.0f);
  rb->SetConstraints(RigidbodyConstraints::None);
  rb->SetVelocity({3, 0, 0});
  Step();
  EXPECT_GT(rb->transform()->position().x, 1.0f);
}

TEST_F(BodyTest, GravitySwitchAndTeleports) {
  Rigidbody* floating = DynamicBox("Floating", {0, 5, 0});
  floating->SetUseGravity(false);
  Rigidbody* falling = DynamicBox("Falling", {5, 5, 0});
  Step(10);
  EXPECT_EQ(floating->transform()->position().y, 5.0f);
  EXPECT_LT(falling->transform()->position().y, 5.0f);

  // Moving the transform between steps teleports the body and keeps its velocity.
  Vector3 v = falling->velocity();
  falling->transform()->SetPosition({-20, 50, 0});
  Step();
  ExpectNear(falling->transform()->position(), Vector3(-20, 50, 0) + (v + Vector3(0, -9.81f * kDt, 0)) * kDt, 1e-4f);
  // So does Rigidbody::SetPosition, at once.
  falling->SetPosition({0, 30, 0});
  ExpectNear(falling->position(), {0, 30, 0}, 1e-6f);

  physics().SetGravity({0, 0, 0});
  Vector3 before = falling->velocity();
  Step();
  ExpectNear(falling->velocity(), before, 1e-6f);
  EXPECT_EQ(Physics::gravity().y, 0.0f);
}

TEST_F(BodyTest, DisabledBodyKeepsItsVelocityAndItsCollidersTurnStatic) {
  Rigidbody* rb = DynamicBox("Body", {0, 10, 0});
  rb->SetUseGravity(false);
  rb->SetVelocity({1, 0, 0});
  rb->SetEnabled(false);
  EXPECT_EQ(physics().bodyCount(), 0);
  EXPECT_EQ(rb->velocity().x, 1.0f);
  Step(5);
  EXPECT_EQ(rb->transform()->position().x, 0.0f);
  // Its box is now static geometry: a ray finds it where the object stands.
  auto hit = Physics::Raycast({0, 20, 0}, Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody(), nullptr);
  rb->SetEnabled(true);
  Step();
  EXPECT_NEAR(rb->transform()->position().x, kDt, 1e-6f);
  EXPECT_EQ(physics().bodyCount(), 1);
}

// Clones get their own bodies; colliders follow the body they are parented under.
TEST_F(BodyTest, ClonesAndReparentedCollidersJoinTheRightBody) {
  physics().SetGravity(Vector3::zero);
  GameObject* car = Object("Car", {0, 5, 0});
  Rigidbody* rb = car->AddComponent<Rigidbody>();
  rb->SetMass(3);
  rb->SetAngularDrag(0);
  Box(Object("Body", {0, 5, 0}, car->transform()), {2, 1, 4});
  GameObject* copy = world->Instantiate(car);
  copy->transform()->SetPosition({10, 5, 0});
  Rigidbody* copyRb = copy->GetComponent<Rigidbody>();
  ASSERT_NE(copyRb, rb);
  EXPECT_EQ(copyRb->mass(), 3.0f);
  copyRb->SetVelocity({0, 0, 2});
  Step(10);
  EXPECT_EQ(physics().bodyCount(), 2);
  EXPECT_EQ(car->transform()->position().z, 0.0f) << "the original did not move";
  EXPECT_NEAR(copy->transform()->position().z, 10 * kDt * 2, 1e-4f);
  ExpectNear(copyRb->inertiaTensor(), {4.25f, 5.0f, 1.25f}, 1e-4f);

  // A static box moved under the car becomes part of it: the car's centre of mass shifts and a
  // ray now reports the car's body for it.
  GameObject* bumper = Object("Bumper", {0, 5, 3});
  Box(bumper);
  Step();
  ASSERT_EQ(Physics::Raycast({0, 10, 3}, Vector3::down)->rigidbody(), nullptr);
  bumper->transform()->SetParent(car->transform());
  Step();
  auto hit = Physics::Raycast({0, 10, 3}, Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody(), rb);
  EXPECT_NEAR(rb->centerOfMass().z, 3.0f * 1.0f / 9.0f, 1e-4f);
  // Taken out again, it is static geometry once more.
  bumper->transform()->SetParent(nullptr);
  Step();
  EXPECT_EQ(Physics::Raycast({0, 10, 3}, Vector3::down)->rigidbody(), nullptr);
  EXPECT_NEAR(rb->centerOfMass().z, 0.0f, 1e-5f);
}

// The same scene built twice gives bit-identical poses.
TEST_F(BodyTest, IdenticalInputsGiveIdenticalResults) {
  auto run = [this] {
    ResetWorld();
    Ground();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
      Rigidbody* rb = DynamicBox("B" + std::to_string(i), {0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)});
      rb->transform()->SetRotation(Quaternion::Euler(float(i) * 7.0f, float(i) * 13.0f, 0));
      bodies.push_back(rb);
    }
    bodies[3]->gameObject()->AddComponent<FixedAction>()->action = [b = bodies[3]] {
      b->AddForceAtPosition({5, 0, 0}, b->worldCenterOfMass() + Vector3(0, 0.5f, 0));
    };
    Step(200);
    std::vector<float> out;
    for (Rigidbody* rb : bodies) {
      Vector3 p = rb->transform()->position();
      Quaternion q = rb->transform()->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  std::vector<float> first = run();
  std::vector<float> second = run();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace eng::testing
