// Ray casts: layer masks, triggers, ordering, mesh hits with triangle index and second texture
// coordinate, exclusions, compounds; and the exact primitive intersections behind them.
#include <cmath>

#include "engine/physics/detail/shape_math.h"
#include "tests/engine/physics/physics_fixture.h"

namespace eng::testing {
namespace {

// Casts rays at scenes and shapes of known size and compares the hits with values worked out by
// hand. QueryTest builds a vertical column of colliders on different layers, and most of its tests
// shoot down from y = 10, so the distance alone tells which object was struck. Mesh tests turn the
// hit point back into local space and check it against the linear coordinates of UvQuad. The last
// two tests need no world and call the ray functions and CollisionMesh directly. ExpectNear
// compares vectors one component at a time with an absolute tolerance.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

/// A 4 x 4 quad in the xz plane of its object whose second texture coordinate runs 0..1 across it:
/// u = (x + 2) / 4, v = (z + 2) / 4. Triangle 0 covers z > x, triangle 1 z < x.
std::shared_ptr<const CollisionMesh> UvQuad() {
  // Both triangles share the diagonal from vertex 0 to vertex 2, where x = z. The texture
  // coordinates are listed in vertex order; the point x = -1, z = 0.5 lies in triangle 0 and has u
  // = 0.25, v = 0.625.
  return CollisionMesh::Create({{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}}, {0, 1, 2, 0, 2, 3},
                               {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
}

// A column of things on different layers, all created in this frame (queries sync new colliders).
//   y 8       "Hidden" box on layer "Ignore Raycast"
//   y 5       "Decal" mesh quad on "DecalsEditor"
//   y 2.5-3.5 "Zone" trigger box on "SpecialZone"
//   y 0.5-1.5 "Car" box with a rigid body on "Vehicle"
//   y 0       top of "Ground" on "Default"
class QueryTest : public PhysicsTest {
 public:
  QueryTest() {
    Ground();
    GameObject* car = Object("Car", {0, 1, 0});
    car->SetLayer(Layers::NameToLayer("Vehicle"));
    Box(car);
    // Kinematic, so that the car stays at y = 1 in tests that step the world.
    car->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* zone = Object("Zone", {0, 3, 0});
    zone->SetLayer(Layers::NameToLayer("SpecialZone"));
    Box(zone, {4, 1, 4})->SetIsTrigger(true);
    GameObject* decal = Object("Decal", {0, 5, 0});
    decal->SetLayer(Layers::NameToLayer("DecalsEditor"));
    decal->AddComponent<MeshCollider>()->SetMesh(UvQuad());
    GameObject* hidden = Object("Hidden", {0, 8, 0});
    hidden->SetLayer(Layers::NameToLayer("Ignore Raycast"));
    Box(hidden);
  }
};

TEST_F(QueryTest, RaysHonourLayerMasksAndTriggers) {
  struct Case {
    const char* name;
    int mask;
    QueryTriggerInteraction triggers;
    bool globalHitsTriggers;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  // The zone lies above the ground on this ray, so the result shows whether triggers counted: Zone
  // at 10 - 3.5 = 6.5 or Ground at 10.
  const int zoneAndGround = Layers::GetMask({"SpecialZone", "Default"});
  // Distances are 10 minus the height of the top face, such as 10 - 1.5 = 8.5 for the car. In the
  // rows with Collide and Ignore on the zone the global switch is set the opposite way, to prove
  // that the explicit argument wins.
  const Case cases[] = {
      {"default mask skips Ignore Raycast", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true,
       "Decal", 5.0f},
      {"every layer", Physics::kAllLayers, QueryTriggerInteraction::UseGlobal, true, "Hidden", 1.5f},
      {"Default only", Layers::GetMask({"Default"}), QueryTriggerInteraction::UseGlobal, true, "Ground", 10.0f},
      {"Vehicle only", Layers::GetMask({"Vehicle"}), QueryTriggerInteraction::UseGlobal, true, "Car", 8.5f},
      {"trigger collides", zoneAndGround, QueryTriggerInteraction::Collide, false, "Zone", 6.5f},
      {"trigger ignored", zoneAndGround, QueryTriggerInteraction::Ignore, true, "Ground", 10.0f},
      {"global switch on", zoneAndGround, QueryTriggerInteraction::UseGlobal, true, "Zone", 6.5f},
      {"global switch off", zoneAndGround, QueryTriggerInteraction::UseGlobal, false, "Ground", 10.0f},
      {"a layer with nothing on it", Layers::GetMask({"NoCrashSound"}), QueryTriggerInteraction::Collide, true,
       nullptr, 0},
      {"empty mask", 0, QueryTriggerInteraction::Collide, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set in each row, so that no row depends on what the one before it left behind.
    Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    auto hit = Physics::Raycast({0, 10, 0}, Vector3::down, Physics::kInfinity, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit);
      continue;
    }
    // A failed ASSERT ends the whole test and not just this row; it is needed because the lines
    // below dereference the hit.
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    ExpectNear(hit->point, {0, 10 - c.distance, 0}, 1e-4f);
    ExpectNear(hit->normal, Vector3::up, 1e-5f);
    EXPECT_EQ(hit->layer(), hit->gameObject()->layer());
  }
}

TEST_F(QueryTest, RaycastAllReturnsOneHitPerColliderNearestFirst) {
  auto hits = Physics::RaycastAll({0, 10, 0}, Vector3::down, Physics::kInfinity, Physics::kAllLayers,
                                  QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject()->name());
  // The ray both enters and leaves the boxes, yet each collider appears once. Hidden and Zone are
  // present because this call asks for all layers and for triggers.
  EXPECT_EQ(names, (std::vector<std::string>{"Hidden", "Decal", "Zone", "Car", "Ground"}));
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);

  // A maximum distance cuts the list; the second channel and triangle are reported on the mesh.
  hits = Physics::RaycastAll({0.5f, 10, 1.0f}, Vector3::down, 6.0f);
  // The ray ends at y = 10 - 6 = 4, past the decal at 5 but short of the zone's top at 3.5. Hidden
  // is skipped by the default mask, and its half width of 0.5 would not reach z = 1 anyway.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject()->name(), "Decal");
  // z = 1 is greater than x = 0.5, which puts the point in triangle 0.
  EXPECT_EQ(hits[0].triangleIndex, 0);
  EXPECT_EQ(hits[0].rigidbody(), nullptr);
}

TEST_F(QueryTest, MeshHitsReportTriangleAndSecondTextureCoordinate) {
  // A second quad, turned and scaled, away from the column.
  GameObject* go = Object("Turned", {20, 1, 0});
  go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  // After the quarter turn the quad measures 4 * 0.5 = 2 m along world x and 4 * 2 = 8 m along
  // world z. The ray at z = -3 would miss it if the turn or the scale were ignored.
  go->transform()->SetLocalScale({2, 1, 0.5f});
  go->AddComponent<MeshCollider>()->SetMesh(UvQuad());
  struct Case {
    const char* name;
    GameObject* object;
    Vector3 origin;
    Vector3 direction;
  };
  GameObject* decal = world->Find("Decal");
  // No ray meets the shared diagonal, where either triangle could be reported. The slanted one has
  // a direction that is not of unit length: twice that vector leads from (-2.5, 8, -3) to (-1.5,
  // 5, -1.4), in triangle 0.
  const Case cases[] = {
      {"from above, triangle 0", decal, {-1.0f, 10, 0.5f}, Vector3::down},
      {"from above, triangle 1", decal, {1.5f, 10, -1.0f}, Vector3::down},
      {"from below: triangles have two sides", decal, {0.3f, 4, 1.2f}, Vector3::up},
      {"slanted", decal, {-2.5f, 8, -3}, Vector3(0.5f, -1.5f, 0.8f)},
      {"turned and scaled mesh", go, {19.7f, 6, 0.7f}, Vector3::down},
      {"turned and scaled mesh, other triangle", go, {20.8f, 6, -3.0f}, Vector3::down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = Physics::Raycast(c.origin, c.direction, 100.0f, Layers::GetMask({"DecalsEditor", "Default"}));
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->gameObject(), c.object);
    // Going back through the object's transform lets one formula serve the plain and the turned
    // mesh. For the first ray x = -1 and z = 0.5 give the coordinates 0.25 and 0.625.
    Vector3 local = c.object->transform()->InverseTransformPoint(hit->point);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit->textureCoord2.x, (local.x + 2) / 4, 1e-4f);
    EXPECT_NEAR(hit->textureCoord2.y, (local.z + 2) / 4, 1e-4f);
    EXPECT_EQ(hit->triangleIndex, local.z > local.x ? 0 : 1);
    const Vector3& b = hit->barycentricCoordinate;
    EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
    // The normal faces the side the ray came from.
    EXPECT_LT(Vector3::Dot(hit->normal, c.direction), 0.0f);
    // The absolute value is needed because a hit from below reports a normal opposite to the
    // object's up.
    EXPECT_NEAR(std::fabs(Vector3::Dot(hit->normal, c.object->transform()->up())), 1.0f, 1e-5f);
    // Asked without texture coordinates: the same hit, the coordinates left at zero.
    auto lean = Physics::Raycast(c.origin, c.direction, 100.0f, Layers::GetMask({"DecalsEditor", "Default"}),
                                 QueryTriggerInteraction::UseGlobal, RaycastDetail::NoTextureCoordinates);
    ASSERT_TRUE(lean);
    EXPECT_EQ(lean->gameObject(), hit->gameObject());
    // Compared exactly and without a tolerance: leaving out the texture coordinates must not
    // change how the rest of the hit is computed.
    EXPECT_EQ(lean->point, hit->point);
    EXPECT_EQ(lean->normal, hit->normal);
    EXPECT_EQ(lean->triangleIndex, hit->triangleIndex);
    EXPECT_EQ(lean->barycentricCoordinate, hit->barycentricCoordinate);
    EXPECT_EQ(lean->textureCoord2, Vector2::zero);
  }
}

TEST_F(QueryTest, RaysSkipDisabledInactiveAndEnclosingColliders) {
  GameObject* car = world->Find("Car");
  int vehicle = Layers::GetMask({"Vehicle"});
  // Proves that the ray does hit the car at first; without this the misses below would mean
  // little.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, vehicle));
  // A ray that starts inside a collider does not hit it.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, Vector3::down, 20, vehicle));
  // y = 1.2 is inside the car, which spans 0.5 to 1.5, so the face through which the ray leaves is
  // not reported either.
  EXPECT_FALSE(Physics::Raycast({0, 1.2f, 0}, Vector3::up, 20, vehicle));
  // Nothing for a zero direction, a distance that is not positive, or a hit beyond the distance.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::zero, 20, vehicle));
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 0, vehicle));
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, -5, vehicle));
  // The car's top is 10 - 1.5 = 8.5 m away, and the two lengths lie 0.01 m to either side of it.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 8.49f, vehicle));
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 8.51f, vehicle));

  // Neither switching the collider nor deactivating the object needs a step or a sync here; the
  // very next query has to see the change.
  car->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, vehicle));
  car->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, vehicle));
  car->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, vehicle));
  car->SetActive(true);
  auto hit = Physics::Raycast({0, 10, 0}, Vector3::down, 20, vehicle);
  ASSERT_TRUE(hit);
  // A hit kept after its collider is destroyed reads as gone.
  world->DestroyImmediate(car);
  // The hit outlives its collider, so its accessors must cope with the loss: null for the objects,
  // and -1 for the layer, a number no real layer has.
  EXPECT_EQ(hit->collider(), nullptr);
  EXPECT_EQ(hit->gameObject(), nullptr);
  EXPECT_EQ(hit->tag(), "");
  EXPECT_EQ(hit->layer(), -1);
}

TEST_F(QueryTest, CompoundChildHitsNameTheChildAndTheBody) {
  GameObject* body = Object("Truck", {10, 1, 10});
  body->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  Rigidbody* rb = body->AddComponent<Rigidbody>();
  // Without this the truck would start to fall during the three steps, and the heights checked
  // below would be off.
  rb->SetUseGravity(false);
  GameObject* cabin = Object("Cabin", {10, 2, 10}, body->transform());
  // The tag sits on the child. The hit must return it from there even though transform() gives the
  // body's transform.
  cabin->SetTag("body_colored");
  cabin->AddComponent<SphereCollider>()->SetRadius(0.5f);
  GameObject* bed = Object("Bed", {10, 1, 10}, body->transform());
  auto* capsule = bed->AddComponent<CapsuleCollider>();
  capsule->SetDirection(CapsuleDirection::Z);
  capsule->SetHeight(3);
  capsule->SetRadius(0.4f);
  Step(3);

  auto hit = Physics::Raycast({10, 10, 10}, Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider(), cabin->GetComponent<SphereCollider>());
  EXPECT_EQ(hit->rigidbody(), rb);
  EXPECT_EQ(hit->transform(), body->transform());
  EXPECT_EQ(hit->tag(), "body_colored");
  // The sphere's top is at y = 2 + 0.5 = 2.5, and 10 - 2.5 = 7.5.
  EXPECT_NEAR(hit->distance, 7.5f, 1e-4f);
  // The capsule runs along the body's turned z axis; 1 m out along it its top is 0.4 m up.
  Vector3 alongBed = body->transform()->forward() * 1.0f;
  // One metre along the bed clears the cabin's 0.5 m radius. It is still over the capsule's
  // straight part, which reaches 1.5 - 0.4 = 1.1 m from the centre even if the height of 3
  // includes the caps.
  hit = Physics::Raycast(Vector3(10, 10, 10) + alongBed, Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider(), capsule);
  EXPECT_NEAR(hit->point.y, 1.4f, 1e-4f);
  // The collider's own ray cast ignores everything else.
  auto own = capsule->Raycast(Vector3(10, 10, 10), Vector3::down, 100);
  ASSERT_TRUE(own);
  // The same ray through the whole world stopped at the cabin at y = 2.5; here it passes on to the
  // capsule's top at 1 + 0.4.
  EXPECT_NEAR(own->point.y, 1.4f, 1e-4f);
}

TEST_F(QueryTest, MovedStaticCollidersAreSeenAfterASyncOrAStep) {
  GameObject* ground = world->Find("Ground");
  int mask = Layers::GetMask({"Default"});
  // Moves the ground's top from 0 to -2. The query that follows still reports 0, so moving a
  // collider's transform does not by itself update what rays see.
  ground->transform()->SetPosition({0, -2.5f, 0});
  auto hit = Physics::Raycast({0, 10, 0}, Vector3::down, 100, mask);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f) << "not yet";
  Physics::SyncTransforms();
  hit = Physics::Raycast({0, 10, 0}, Vector3::down, 100, mask);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, -2.0f, 1e-4f);
  ground->transform()->SetPosition({0, -4.5f, 0});
  // No explicit sync this time: the step has to pick up the move to a top of -4 by itself.
  Step();
  hit = Physics::Raycast({0, 10, 0}, Vector3::down, 100, mask);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, -4.0f, 1e-4f);
}

// --- exact primitive intersections ---------------------------------------------------------------

TEST(ShapeRayTest, SphereBoxAndCapsule) {
  using detail::RayBox;
  using detail::RayCapsule;
  using detail::RaySphere;
  // The hits are computed while the table is being built, so the loop below only compares. A
  // negative distance marks a row that must miss.
  struct Case {
    const char* name;
    std::optional<detail::ShapeRayHit> hit;
    float distance;  // < 0: no hit expected
    Vector3 normal;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Vector3 diag = Vector3(1, 0, 1).normalized();
  const Quaternion q45 = Quaternion::Euler(0, 45, 0);
  // The ends of the capsule's inner segment. With the radius of 0.5 used below, the capsule
  // reaches from y = -1.5 to 1.5.
  const Vector3 c0(0, -1, 0), c1(0, 1, 0);
  // A ray that just grazes the sphere counts as a hit. The box sizes are half extents: from y = 5
  // to a top at 2 is 3. In the row that meets the end sphere from the side, the ray passes 0.3
  // above that sphere's centre, so it enters at x = -sqrt(0.25 - 0.09) = -0.4, after 4.6 m, with
  // the normal (-0.8, 0.6, 0).
  const Case cases[] = {
      {"sphere, head on", RaySphere({0, 0, -5}, {0, 0, 1}, {0, 0, 0}, 1, inf), 4, {0, 0, -1}},
      {"sphere, grazing", RaySphere({0, 1, -5}, {0, 0, 1}, {0, 0, 0}, 1, inf), 5, {0, 1, 0}},
      {"sphere, passing by", RaySphere({0, 2, -5}, {0, 0, 1}, {0, 0, 0}, 1, inf), -1, {}},
      {"sphere, from inside", RaySphere({0, 0, 0.5f}, {0, 0, 1}, {0, 0, 0}, 1, inf), -1, {}},
      {"sphere, behind", RaySphere({0, 0, 5}, {0, 0, 1}, {0, 0, 0}, 1, inf), -1, {}},
      {"sphere, too short", RaySphere({0, 0, -5}, {0, 0, 1}, {0, 0, 0}, 1, 3.9f), -1, {}},
      {"sphere, far away", RaySphere({0, 0, -1e6f}, {0, 0, 1}, {0, 0, 0}, 1, inf), 1e6f - 1, {0, 0, -1}},
      {"turned box, onto a face", RayBox({-5, 0, -5}, diag, {0, 0, 0}, q45, {1, 1, 1}, inf),
       5 * std::sqrt(2.0f) - 1, -diag},
      {"box, top face", RayBox({0.3f, 5, 0.2f}, {0, -1, 0}, {0, 0, 0}, Quaternion::identity, {1, 2, 1}, inf), 3,
       {0, 1, 0}},
      {"box, parallel outside", RayBox({0, 5, 0}, {1, 0, 0}, {0, 0, 0}, Quaternion::identity, {1, 1, 1}, inf), -1,
       {}},
      {"box, from inside", RayBox({0.5f, 0, 0}, {1, 0, 0}, {0, 0, 0}, Quaternion::identity, {1, 1, 1}, inf), -1,
       {}},
      {"capsule, side", RayCapsule({-5, 0, 0}, {1, 0, 0}, c0, c1, 0.5f, inf), 4.5f, {-1, 0, 0}},
      {"capsule, end cap", RayCapsule({0, 5, 0}, {0, -1, 0}, c0, c1, 0.5f, inf), 3.5f, {0, 1, 0}},
      {"capsule, end sphere from the side", RayCapsule({-5, 1.3f, 0}, {1, 0, 0}, c0, c1, 0.5f, inf),
       5 - std::sqrt(0.25f - 0.09f), Vector3(-std::sqrt(0.25f - 0.09f), 0.3f, 0).normalized()},
      {"capsule, along the axis beside it", RayCapsule({0.6f, 5, 0}, {0, -1, 0}, c0, c1, 0.5f, inf), -1, {}},
      {"capsule, from inside", RayCapsule({0, 0.9f, 0}, {1, 0, 0}, c0, c1, 0.5f, inf), -1, {}},
      {"capsule, degenerate to a sphere", RayCapsule({-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, inf), 4,
       {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.distance < 0) {
      EXPECT_FALSE(c.hit);
      continue;
    }
    ASSERT_TRUE(c.hit);
    // The tolerance is 1e-4 up to a distance of 100 and grows in proportion beyond it. At a
    // million metres it is about 1, as neighbouring floats are already 0.06 apart there.
    EXPECT_NEAR(c.hit->distance, c.distance, std::max(1e-4f, c.distance * 1e-6f));
    ExpectNear(c.hit->normal, c.normal, 1e-4f);
  }
}

TEST(CollisionMeshTest, RefusesUnusableDataAndInterpolates) {
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector2> uv2;
    const char* error;  // nullptr: accepted
  };
  const std::vector<Vector3> tri = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  // The expected errors are fragments of the message and not its full text. Index 3 is the first
  // one past three vertices, and -1 tests the lower end of the range.
  const Case cases[] = {
      {"a triangle", tri, {0, 1, 2}, {}, nullptr},
      {"with a second channel", tri, {0, 1, 2}, {{0, 0}, {0, 1}, {1, 0}}, nullptr},
      {"no triangles", tri, {}, {}, "at least one triangle"},
      {"index count", tri, {0, 1, 2, 0}, {}, "not a multiple of 3"},
      {"index out of range", tri, {0, 1, 3}, {}, "outside the 3 vertices"},
      {"negative index", tri, {0, -1, 2}, {}, "outside the 3 vertices"},
      {"non-finite vertex", {{0, 0, 0}, {0, std::nanf(""), 1}, {1, 0, 0}}, {0, 1, 2}, {}, "vertex 1 is not finite"},
      {"second channel length", tri, {0, 1, 2}, {{0, 0}}, "do not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so a message from an earlier row cannot satisfy the search in this
    // one.
    std::string error;
    auto mesh = CollisionMesh::Create(c.vertices, c.triangles, c.uv2, &error);
    if (!c.error) {
      ASSERT_TRUE(mesh) << error;
      continue;
    }
    EXPECT_FALSE(mesh);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  auto mesh = CollisionMesh::Create(tri, {0, 1, 2}, {{0, 0}, {0, 1}, {1, 0}});
  Vector3 w = mesh->Barycentric(0, {0.25f, 0.7f, 0.5f});  // projected onto the triangle's plane
  // Vertex 1 lies at z = 1 and vertex 2 at x = 1, so their weights are the point's z = 0.5 and x =
  // 0.25. Vertex 0 gets the remaining 0.25, and the height of 0.7 plays no part.
  ExpectNear(w, {0.25f, 0.5f, 0.25f}, 1e-6f);
  Vector2 uv = mesh->InterpolateUV2(0, w);
  // 0.25 * (0, 0) + 0.5 * (0, 1) + 0.25 * (1, 0) = (0.25, 0.5).
  EXPECT_NEAR(uv.x, 0.25f, 1e-6f);
  EXPECT_NEAR(uv.y, 0.5f, 1e-6f);
  // The mesh has one triangle, so index 5 is out of range and must give zero instead of reading
  // past the data.
  EXPECT_EQ(mesh->InterpolateUV2(5, w), Vector2::zero);
}

}  // namespace
}  // namespace eng::testing
