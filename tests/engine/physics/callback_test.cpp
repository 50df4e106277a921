// Trigger and collision callbacks: one enter and one exit per crossing, both sides, relative
// velocity and impulse, compound children, the layer-pair matrix, a stable order, and callbacks
// that destroy, deactivate or throw.
#include <cmath>
#include <stdexcept>

#include "tests/engine/physics/physics_fixture.h"

namespace eng::testing {
namespace {

// Builds small scenes, attaches recorders to the objects of interest, runs a counted number of
// 0.02 s steps and compares the recorded callbacks with what the geometry and speeds predict.
// Objects, bodies and recorders belong to the fixture's world, so pointers to them die with
// ResetWorld, and the looping tests rebuild their scene from nothing. Callbacks arrive during
// Step, so a recorder has to be attached before the steps it should witness. Record adds a
// recorder to one object, and Phases shortens its log to a string that can be compared whole.
class CallbackTest : public PhysicsTest {
 public:
  CallbackRecorder* Record(GameObject* go) { return go->AddComponent<CallbackRecorder>(); }
};

/// The phases a recorder saw, with consecutive stays collapsed ("TriggerEnter TriggerStay... ").
std::string Phases(const CallbackRecorder& r, const std::string& kind) {
  std::string out, last;
  for (auto& e : r.entries) {
    // rfind with position 0 is a prefix test. Entries of another kind are skipped without touching
    // last, so they do not split a run; the other object's name is not compared, so stays with two
    // partners also merge into one.
    if (e.what.rfind(kind, 0) != 0 || e.what == last) continue;
    last = e.what;
    out += (out.empty() ? "" : " ") + e.what.substr(kind.size());
  }
  return out;
}

TEST_F(CallbackTest, TriggerReportsOneEnterAndOneExitPerCrossing) {
  enum class Mover { DynamicBody, KinematicBody, TriggerOnABody };
  for (Mover mover : {Mover::DynamicBody, Mover::KinematicBody, Mover::TriggerOnABody}) {
    SCOPED_TRACE(int(mover));
    // Destroys the previous round's objects together with the action that refers to that round's
    // locals, so this has to come before anything new is built.
    ResetWorld();
    physics().SetGravity(Vector3::zero);
    // A gate 1 m thick; the runner crosses it at 10 m/s, there and back.
    GameObject* gate = Object("Gate", {0, 0, 0});
    // Exactly one side of the pair is a trigger in each round: the gate in the first two, the
    // sensor in the third.
    Box(gate, {1, 4, 4})->SetIsTrigger(mover != Mover::TriggerOnABody);
    GameObject* runner = Object("Runner", {-5, 0, 0});
    Rigidbody* rb = runner->AddComponent<Rigidbody>();
    GameObject* sensor = runner;
    if (mover == Mover::TriggerOnABody) {
      // In this round the runner has a body but no collider of its own, so whatever its recorder
      // hears must come through the child sensor.
      sensor = Object("Sensor", {-5, 0, 0}, runner->transform());
      Box(sensor)->SetIsTrigger(true);
    } else {
      Box(runner);
    }
    rb->SetIsKinematic(mover == Mover::KinematicBody);
    float speed = 10.0f;
    // Captures speed by reference, so changing it between the two Step calls turns the runner
    // round. A kinematic body is moved by position instead, 10 * 0.02 = 0.2 m per step.
    runner->AddComponent<FixedAction>()->action = [&] {
      if (mover == Mover::KinematicBody) rb->MovePosition(rb->position() + Vector3(speed * kDt, 0, 0));
      else rb->SetVelocity({speed, 0, 0});
    };
    CallbackRecorder* gateLog = Record(gate);
    CallbackRecorder* runnerLog = Record(runner);
    CallbackRecorder* sensorLog = sensor != runner ? Record(sensor) : nullptr;
    // 50 steps of 0.2 m are 10 m, from x = -5 to x = +5, well clear of the gate at both ends.
    Step(50);  // to x = +5
    speed = -10.0f;
    Step(50);  // and back to -5

    EXPECT_EQ(Phases(*gateLog, "Trigger"), "Enter Stay Exit Enter Stay Exit");
    EXPECT_EQ(Phases(*runnerLog, "Trigger"), "Enter Stay Exit Enter Stay Exit");
    if (sensorLog) {
      EXPECT_EQ(Phases(*sensorLog, "Trigger"), "Enter Stay Exit Enter Stay Exit");
    }
    EXPECT_EQ(gateLog->Count("TriggerEnter"), 2);
    // The name is that of the object holding the collider, which in the third round is the sensor
    // and not the runner that carries the body.
    EXPECT_EQ(gateLog->First("TriggerEnter")->other, sensor->name());
    EXPECT_EQ(runnerLog->First("TriggerEnter")->other, "Gate");
    // The stays span the time inside: about 1 m + 1 m of overlap at 0.2 m per step, each way.
    EXPECT_GE(gateLog->Count("TriggerStay"), 2 * 8);
    // The half widths are 0.5 m each, so the boxes overlap from x = -1 to x = +1: 2 m / 0.2 m = 10
    // steps. The bounds of 8 and 11 leave room for the steps that count as enter or exit.
    EXPECT_LE(gateLog->Count("TriggerStay"), 2 * 11);
    EXPECT_EQ(gateLog->Count("CollisionEnter"), 0);
    // A trigger pushes nothing.
    EXPECT_NEAR(runner->transform()->position().x, -5.0f, 1e-3f);
  }
}

TEST_F(CallbackTest, CollisionsCarryTheRelativeVelocityImpulseAndContacts) {
  GameObject* ground = Ground();
  Rigidbody* box = DynamicBox("Box", {0, 1, 0});
  CallbackRecorder* groundLog = Record(ground);
  CallbackRecorder* boxLog = Record(box->gameObject());
  // Driven down at 5 m/s until it lands, then left to gravity.
  box->gameObject()->AddComponent<FixedAction>()->action = [box, boxLog] {
    // Setting the velocity again in each step stops gravity from building up before the impact.
    // The bottom of the box starts 0.5 m above the ground and falls 0.1 m per step, so it lands
    // after about 5 of the 20 steps.
    if (boxLog->Count("CollisionEnter") == 0) box->SetVelocity({0, -5, 0});
  };
  Step(20);

  // Has to be an ASSERT: First returns null when nothing was recorded, and the next line
  // dereferences it.
  ASSERT_EQ(boxLog->Count("CollisionEnter"), 1);
  // This reference points into the recorder's entries vector, which grows with later callbacks and
  // may move its storage. It must not be used after the next Step, which is why the exit checks
  // call First again.
  const Collision& onBox = boxLog->First("CollisionEnter")->collision;
  EXPECT_EQ(onBox.collider(), ground->GetComponent<BoxCollider>());
  // The ground has no rigid body, so the body is null and transform() gives the collider's own
  // transform.
  EXPECT_EQ(onBox.rigidbody(), nullptr);
  EXPECT_EQ(onBox.transform(), ground->transform());
  // The impact speed: the ground's velocity relative to the box as they met.
  EXPECT_NEAR(onBox.relativeVelocity.y, 5.0f, 1e-4f);
  EXPECT_NEAR(onBox.relativeVelocity.x, 0.0f, 1e-6f);
  // The ground stopped a 1 kg box moving at 5 m/s: an upward impulse of about 5 N·s.
  EXPECT_NEAR(onBox.impulse.y, 5.0f, 1.0f);
  ASSERT_GT(onBox.contactCount(), 0);
  for (const ContactPoint& cp : onBox.contacts) {
    EXPECT_NEAR(cp.normal.y, 1.0f, 1e-3f) << "from the ground towards the box";
    EXPECT_NEAR(cp.point.y, 0.0f, 0.05f);
    EXPECT_EQ(cp.thisCollider(), box->GetComponent<BoxCollider>());
    EXPECT_EQ(cp.otherCollider(), ground->GetComponent<BoxCollider>());
  }
  ASSERT_EQ(groundLog->Count("CollisionEnter"), 1);
  const Collision& onGround = groundLog->First("CollisionEnter")->collision;
  EXPECT_EQ(onGround.rigidbody(), box);
  // Both sides describe the same contact from their own view, so velocity, impulse and normal
  // change sign between the two logs.
  EXPECT_NEAR(onGround.relativeVelocity.y, -5.0f, 1e-4f);
  EXPECT_NEAR(onGround.impulse.y, -onBox.impulse.y, 1e-4f);
  EXPECT_NEAR(onGround.contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(Phases(*boxLog, "Collision"), "Enter Stay");

  // Lifted off, the pair exits on both sides.
  box->SetVelocity({0, 5, 0});
  // The driving action stays quiet now because an enter has been recorded, so the upward 5 m/s
  // lifts the box by nearly 0.1 m per step.
  Step(5);
  EXPECT_EQ(Phases(*boxLog, "Collision"), "Enter Stay Exit");
  EXPECT_EQ(Phases(*groundLog, "Collision"), "Enter Stay Exit");
  EXPECT_EQ(boxLog->First("CollisionExit")->collision.contactCount(), 0);
}

TEST_F(CallbackTest, HeadOnRelativeVelocity) {
  physics().SetGravity(Vector3::zero);
  Rigidbody* a = DynamicBox("A", {-2, 0, 0});
  Rigidbody* b = DynamicBox("B", {2, 0, 0});
  a->SetVelocity({3, 0, 0});
  b->SetVelocity({-3, 0.5f, 0});
  CallbackRecorder* aLog = Record(a->gameObject());
  CallbackRecorder* bLog = Record(b->gameObject());
  // The facing sides are 4 - 1 = 3 m apart and close at 6 m/s, so they meet after 0.5 s or 25
  // steps. B has risen only 0.25 m by then, so the boxes still hit each other.
  Step(40);
  ASSERT_TRUE(aLog->First("CollisionEnter"));
  ASSERT_TRUE(bLog->First("CollisionEnter"));
  const Vector3 ra = aLog->First("CollisionEnter")->collision.relativeVelocity;
  const Vector3 rb = bLog->First("CollisionEnter")->collision.relativeVelocity;
  // The value is the other body's velocity minus one's own: for A, (-3, 0.5) - (3, 0) = (-6, 0.5),
  // and for B the negative of that.
  EXPECT_NEAR(ra.x, -6.0f, 1e-4f);
  EXPECT_NEAR(ra.y, 0.5f, 1e-4f);
  EXPECT_NEAR(rb.x, 6.0f, 1e-4f);
  EXPECT_NEAR(rb.y, -0.5f, 1e-4f);
}

// Collisions of a child collider go to the child's object and to its rigid body's object.
TEST_F(CallbackTest, ChildCollidersReportToTheBodyToo) {
  physics().SetGravity(Vector3::zero);
  GameObject* wall = Object("Wall", {3, 0, 0});
  Box(wall, {1, 4, 4});
  GameObject* car = Object("Car", {0, 0, 0});
  Rigidbody* rb = car->AddComponent<Rigidbody>();
  // The bumper's front is at x = 1.25 and the wall's face at 2.5. At 4 m/s the gap of 1.25 m
  // closes in about 16 steps, and the car should stop with its origin near x = 1.25, just under
  // the 1.3 checked at the end.
  GameObject* bumper = Object("Bumper", {1, 0, 0}, car->transform());
  Box(bumper, {0.5f, 1, 1});
  Box(Object("Cabin", {-0.5f, 0, 0}, car->transform()));
  rb->SetVelocity({4, 0, 0});
  CallbackRecorder* wallLog = Record(wall);
  CallbackRecorder* carLog = Record(car);
  CallbackRecorder* bumperLog = Record(bumper);
  Step(30);
  // The one contact is heard once on the body's object and once on the child's; the cabin, which
  // touches nothing, adds no second enter.
  ASSERT_EQ(carLog->Count("CollisionEnter"), 1);
  ASSERT_EQ(bumperLog->Count("CollisionEnter"), 1);
  EXPECT_EQ(carLog->First("CollisionEnter")->other, "Wall");
  ASSERT_EQ(wallLog->Count("CollisionEnter"), 1);
  const Collision& onWall = wallLog->First("CollisionEnter")->collision;
  EXPECT_EQ(onWall.collider(), bumper->GetComponent<BoxCollider>()) << "the collider that touched";
  EXPECT_EQ(onWall.rigidbody(), rb);
  // With a body present, transform() is the body's, while collider() still names the child that
  // touched.
  EXPECT_EQ(onWall.transform(), car->transform());
  EXPECT_NEAR(onWall.relativeVelocity.x, 4.0f, 1e-4f);
  EXPECT_LT(car->transform()->position().x, 1.3f) << "the wall stopped the car";
}

TEST_F(CallbackTest, IgnoredLayerPairsStopContacts) {
  struct Case {
    const char* boxLayer;
    const char* groundLayer;
    const char* ignoreA;
    const char* ignoreB;
    bool contact;
  };
  // The first two rows show that the order of the pair does not matter. The third shows that
  // ignoring Vehicle against itself leaves Vehicle against Default alone, and the last that a rule
  // for an uninvolved layer has no effect.
  const Case cases[] = {
      {"Vehicle", "Default", "Vehicle", "Default", false},
      {"Vehicle", "Default", "Default", "Vehicle", false},
      {"Vehicle", "Default", "Vehicle", "Vehicle", true},
      {"Vehicle", "Vehicle", "Vehicle", "Vehicle", false},
      {"Default", "NoCrashSound", "Vehicle", "NoCrashSound", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.boxLayer) + " on " + c.groundLayer + ", ignoring " + c.ignoreA + "/" + c.ignoreB);
    // The third row needs Vehicle and Default to meet again after two rows that ignored them, so
    // the layer matrix must start afresh with the new world.
    ResetWorld();
    GameObject* ground = Ground();
    ground->SetLayer(Layers::NameToLayer(c.groundLayer));
    Rigidbody* box = DynamicBox("Box", {0, 2, 0});
    box->gameObject()->SetLayer(Layers::NameToLayer(c.boxLayer));
    Physics::IgnoreLayerCollision(Layers::NameToLayer(c.ignoreA), Layers::NameToLayer(c.ignoreB));
    // Asks with the two layers swapped, which checks that the matrix is symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::NameToLayer(c.ignoreB), Layers::NameToLayer(c.ignoreA)));
    CallbackRecorder* log = Record(box->gameObject());
    // 60 steps are 1.2 s. At 9.81 m/s² a free fall covers about 7 m in that time, taking the box
    // from y = 2 to just below the -5 checked for an ignored pair.
    Step(60);
    if (c.contact) {
      EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
      EXPECT_EQ(log->Count("CollisionEnter"), 1);
    } else {
      EXPECT_LT(box->transform()->position().y, -5.0f);
      EXPECT_EQ(log->entries.size(), 0u);
    }
    // Ray casts follow their mask, not the matrix.
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Layers::GetMask({c.groundLayer})));
  }
}

TEST_F(CallbackTest, LayerMatrixSwitchesAtRunTime) {
  int vehicle = Layers::NameToLayer("Vehicle");
  Ground();
  // The boxes start stacked and just touching: the lower spans y = 0 to 1, the upper y = 1 to 2.
  Rigidbody* lower = DynamicBox("Lower", {0, 0.5f, 0});
  Rigidbody* upper = DynamicBox("Upper", {0, 1.5f, 0});
  lower->gameObject()->SetLayer(vehicle);
  upper->gameObject()->SetLayer(vehicle);
  CallbackRecorder* upperLog = Record(upper->gameObject());
  Step(30);
  EXPECT_NEAR(upper->transform()->position().y, 1.5f, 0.02f);
  EXPECT_EQ(Phases(*upperLog, "Collision"), "Enter Stay");

  // Vehicles stop meeting: the upper box sinks through the lower one onto the ground.
  Physics::IgnoreLayerCollision(vehicle, vehicle, true);
  Step(60);
  EXPECT_NEAR(upper->transform()->position().y, 0.5f, 0.02f);
  EXPECT_NEAR(lower->transform()->position().y, 0.5f, 0.02f);
  int lowerEnters = 0;
  // Counts the enters with Lower alone, because landing on the ground adds an enter of its own to
  // the same log.
  for (auto& e : upperLog->entries) lowerEnters += e.what == "CollisionEnter" && e.other == "Lower";
  EXPECT_EQ(lowerEnters, 1) << "no new contact with the other vehicle";
  EXPECT_EQ(upperLog->Count("CollisionExit"), 1);

  // And meet again: the overlap is pushed apart.
  Physics::IgnoreLayerCollision(vehicle, vehicle, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(vehicle, vehicle));
  Step(60);
  // Adds the offsets on all three axes because the boxes may separate in any direction. Unit boxes
  // sharing one place need about 1 m along some axis to come apart; 0.9 leaves some slack.
  float gap = std::fabs(upper->transform()->position().y - lower->transform()->position().y) +
              std::fabs(upper->transform()->position().x - lower->transform()->position().x) +
              std::fabs(upper->transform()->position().z - lower->transform()->position().z);
  EXPECT_GT(gap, 0.9f);

  LogCapture log;
  // 32 is the first number past the last layer, and one logged error is the expected answer.
  Physics::IgnoreLayerCollision(3, 32);
  EXPECT_EQ(log.Count("layer numbers must be between 0 and 31", LogType::Error), 1);
}

TEST_F(CallbackTest, CallbacksComeInPairOrderLowerSideFirst) {
  // One list shared by all five objects, since separate logs could not show how callbacks on
  // different objects interleave.
  std::vector<std::string> order;
  struct Shared : Component {
    // Has to be set before the first step, because the callbacks use the pointer without checking
    // it.
    std::vector<std::string>* order = nullptr;
    void OnCollisionEnter(const Collision& c) override {
      order->push_back(gameObject()->name() + "<" + c.gameObject()->name());
    }
    void OnTriggerEnter(Collider* other) override {
      order->push_back(gameObject()->name() + "<" + other->gameObject()->name() + "(trigger)");
    }
  };
  physics().SetGravity(Vector3::zero);
  GameObject* ground = Ground();
  // The zone spans y = -0.5 to 1.5, so it also overlaps the ground. Neither has a rigid body, and
  // the expected list holds no event between them.
  GameObject* zone = Object("Zone", {4, 0.5f, 0});
  Box(zone, {2, 2, 2})->SetIsTrigger(true);
  std::vector<Rigidbody*> boxes;
  // The creation order C, A, B matches neither the alphabet nor the positions along x, so a sort
  // by either would fail the test.
  for (const char* name : {"C", "A", "B"}) {
    float x = name[0] == 'C' ? 4.0f : name[0] == 'A' ? -3.0f : 0.0f;
    // Each box starts 0.2 m above the ground and sinks 0.04 m per step without gravity, so all
    // three land in the same step and their order within it is what gets tested.
    boxes.push_back(DynamicBox(name, {x, 0.7f, 0}));
    boxes.back()->SetVelocity({0, -2, 0});
  }
  for (GameObject* go : {ground, zone, boxes[0]->gameObject(), boxes[1]->gameObject(), boxes[2]->gameObject()})
    go->AddComponent<Shared>()->order = &order;
  Step(10);
  // Creation order Ground, Zone, C, A, B gives the instance-id order; triggers come first.
  EXPECT_EQ(order, (std::vector<std::string>{"Zone<C(trigger)", "C<Zone(trigger)", "Ground<C", "C<Ground",
                                             "Ground<A", "A<Ground", "Ground<B", "B<Ground"}));
}

TEST_F(CallbackTest, CallbacksMayDestroyDeactivateAndThrow) {
  struct Rude : Component {
    std::function<void(const Collision&)> onEnter;
    void OnCollisionEnter(const Collision& c) override { onEnter(c); }
  };
  Ground();
  Rigidbody* doomed = DynamicBox("Doomed", {-3, 0.6f, 0});
  Rigidbody* sleepy = DynamicBox("Sleepy", {0, 0.6f, 0});
  Rigidbody* thrower = DynamicBox("Thrower", {3, 0.6f, 0});
  // The pointer dangles once the object is gone, so the checks below look for it by name.
  doomed->gameObject()->AddComponent<Rude>()->onEnter = [&](const Collision&) { Destroy(doomed->gameObject()); };
  sleepy->gameObject()->AddComponent<Rude>()->onEnter = [&](const Collision&) {
    sleepy->gameObject()->SetActive(false);
  };
  thrower->gameObject()->AddComponent<Rude>()->onEnter = [](const Collision&) {
    throw std::runtime_error("bang");
  };
  // Added after Rude on purpose: the enter reaches Rude first, so this recorder shows what the
  // components behind it still receive after a deactivation or a throw.
  CallbackRecorder* sleepyLog = Record(sleepy->gameObject());
  CallbackRecorder* throwerLog = Record(thrower->gameObject());
  LogCapture log;
  Step(20);
  EXPECT_EQ(log.Count("bang", LogType::Exception), 1);
  EXPECT_EQ(throwerLog->Count("CollisionEnter"), 1) << "the other components still heard it";
  EXPECT_EQ(sleepyLog->Count("CollisionEnter"), 0) << "deactivated by an earlier component";
  EXPECT_EQ(world->Find("Doomed"), nullptr);
  // Doomed is destroyed and Sleepy inactive, which leaves the body of Thrower.
  EXPECT_EQ(physics().bodyCount(), 1);

  // A collider switched off while touching ends the pair for the other side.
  GameObject* ground = world->Find("Ground");
  CallbackRecorder* groundLog = Record(ground);
  // Runs one step with the new recorder while the pair still touches; the exit then follows in the
  // step after the collider is disabled.
  Step();
  thrower->GetComponent<BoxCollider>()->SetEnabled(false);
  Step();
  EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
  EXPECT_EQ(groundLog->First("CollisionExit")->other, "Thrower");
}

}  // namespace
}  // namespace eng::testing
