// The generated car models: every shipped tuning record has one with its paint, glass, light,
// trim and decal parts, a decal layout inside the unit square, and the factory's cars wear them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/content/track/car_models.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/vehicle_factory.h"

namespace game::testing {
namespace {

// Checks the generated car models from two sides. The first test goes from the tuning records on
// disk to the model of the same name and inspects its mesh, materials and decal coordinates, so a
// new record without a model fails here. The second builds cars through the factory and searches
// their object trees by name and tag for the parts other code looks for.
TEST(CarModelsTest, EveryShippedRecordHasAModelWithItsPartsAndDecalLayout) {
  const std::string folder = eng::Files::Join(eng::Files::dataPath(), "Settings/Vehicle");
  int records = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++records;
    const CarModelDesc* model = CarModels::Find(name);
    ASSERT_NE(model, nullptr);
    auto mesh = CarModels::BodyMesh(*model);
    const std::string materials = CarModels::BodyMaterials(*model);
    // The materials come as one comma-separated string, so the commas plus one give the number of
    // names: "a,b,c" has two commas and needs three sub-meshes.
    EXPECT_EQ(mesh->subMeshCount(), int(std::count(materials.begin(), materials.end(), ',')) + 1);
    for (int s = 0; s < mesh->subMeshCount(); ++s) EXPECT_FALSE(mesh->triangles(s).empty()) << "sub-mesh " << s;
    ASSERT_EQ(mesh->uv2().size(), mesh->vertices().size());
    for (const auto& uv : mesh->uv2()) {
      EXPECT_GE(uv.x, 0.0f);
      EXPECT_LE(uv.x, 1.0f);
      EXPECT_GE(uv.y, 0.0f);
      EXPECT_LE(uv.y, 1.0f);
    }
    EXPECT_EQ(materials.rfind("car_paint", 0), 0u) << "paint is the first sub-mesh";
  }
  // Guards against an empty or nearly empty folder, where the loop would pass with little or
  // nothing checked.
  EXPECT_GE(records, 3);
  for (const char* rim : {"rim_17", "rim_18", "moto_17"}) EXPECT_EQ(CarModels::WheelMesh(rim, 0.31f)->subMeshCount(), 2);
  EXPECT_NE(CarModels::WheelMesh("rim_17", 0.31f)->triangleCount(), CarModels::WheelMesh("rim_18", 0.31f)->triangleCount())
      << "the rim variants differ";
}

TEST(CarModelsTest, FactoryCarsWearTheirModelAndMarkers) {
  eng::World world;
  eng::PhysicsWorld::Of(world);
  GlobalOverallSettings();
  for (const char* record : {"drift_coupe", "grip_sedan", "sport_bike"}) {
    SCOPED_TRACE(record);
    BaseVehicle* car = VehicleFactory::CreateVehicle({0, 1, 0}, eng::Quaternion::identity, record);
    ASSERT_NE(car, nullptr);
    eng::Transform* body = nullptr;
    for (eng::MeshRenderer* r : car->gameObject()->GetComponentsInChildren<eng::MeshRenderer>())
      if (r->gameObject()->name() == "Body") body = r->transform();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gameObject()->tag(), "body_colored");
    // A car's body hangs from the pivot the game car rolls; the motorcycle has none.
    const bool motorcycle = std::string_view(record) == "sport_bike";
    // Both sides are booleans, so the check works in both directions: a car must have the tagged
    // pivot and the motorcycle must not.
    EXPECT_EQ(body->parent()->gameObject()->CompareTag("car_body_to_rotate"), !motorcycle);
    EXPECT_EQ(body->parent()->gameObject()->name() == "BodyRoll", !motorcycle);
    bool driverPoint = false;
    for (eng::Transform* t : car->gameObject()->GetComponentsInChildren<eng::Transform>())
      driverPoint = driverPoint || t->gameObject()->name() == "DriverPoint";
    EXPECT_TRUE(driverPoint);
    int wheels = 0;
    for (eng::MeshRenderer* r : car->gameObject()->GetComponentsInChildren<eng::MeshRenderer>())
      wheels += r->gameObject()->name() == "Rim";
    EXPECT_GE(wheels, 2);
    // Removed at once so the next record's car does not spawn into this one, as all three use the
    // same position.
    world.DestroyImmediate(car->gameObject());
  }
}

}  // namespace
}  // namespace game::testing
