// The shipped motorcycle record: it loads with a usable motorcycle tyre and templates the factory
// knows, and broken copies of it are refused (by the loader or the factory) with the same error
// texts as car records, leaving nothing behind in the scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/motorcycle_templates.h"
#include "game/physics/settings/vehicle_settings.h"
#include "game/physics/tyres/pacejka_moto_friction_model.h"
#include "game/physics/wheel.h"
#include "tests/game/physics/motorcycle/bike_rig.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using bike_testing::kShippedBike;
using bike_testing::Scene;

std::string ShippedText() {
  std::ifstream in(fs::path(KV_SOURCE_DIR) / "assets" / "Settings" / "Vehicle" / (std::string(kShippedBike) + ".txt"));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A temporary assets folder for edited copies of the shipped record (the data path points at it
/// while the object lives).
struct RecordFolder {
  fs::path root;
  RecordFolder() {
    root = fs::temp_directory_path() / ("kv_bike_records_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "Settings" / "Vehicle");
    // The global record stays the shipped one.
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "assets" / "Settings" / "overallSettings.txt",
                  root / "Settings" / "overallSettings.txt");
    eng::Files::SetDataPath(root.string());
  }
  ~RecordFolder() {
    eng::Files::SetDataPath("");
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  /// Writes the shipped text under `name` with the `occurrence`-th (from 0) `from` replaced by `to`;
  /// false when the text has no such occurrence.
  bool WriteEdited(const std::string& name, const std::string& from, const std::string& to, int occurrence = 0) const {
    std::string text = ShippedText();
    std::size_t at = text.find(from);
    for (int k = 0; k < occurrence && at != std::string::npos; ++k) at = text.find(from, at + 1);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    std::ofstream(root / "Settings" / "Vehicle" / (name + ".txt")) << text;
    return true;
  }
};

bool NothingBuilt(eng::World& world) {
  return world.FindObjectsOfType<Car>(true).empty() && world.FindObjectsOfType<Wheel>(true).empty() &&
         world.FindObjectsOfType<eng::Rigidbody>(true).size() == 0;
}

TEST(MotorcycleRecord, TheShippedRecordLoadsWithAUsableTyreAndKnownTemplates) {
  eng::LogCapture log;
  auto v = BaseSettings::LoadSettings<VehicleSettings>(kShippedBike);
  ASSERT_TRUE(v);
  const BodySettings& body = *v->bodySettings;
  EXPECT_EQ(body.name, kShippedBike);  // the body carries its vehicle's name
  EXPECT_EQ(body.type, BodySettings::BodyType::Motorcycle);
  EXPECT_GT(body.maxLeaningAngle, 0);
  auto known = [](auto list, const std::string& path) {
    return std::any_of(list.begin(), list.end(), [&](const auto& t) { return t.path == path; });
  };
  EXPECT_TRUE(known(MotorcycleTemplates::bodies(), body.prefabPath)) << body.prefabPath;

  for (WheelSettings* wheel : {&*v->frontWheelsSettings, &*v->rearWheelsSettings}) {
    SCOPED_TRACE(wheel->name);
    EXPECT_TRUE(known(MotorcycleTemplates::wheels(), wheel->prefabPath)) << wheel->prefabPath;
    ASSERT_EQ(wheel->frictionModel, FrictionModel::PacejkaMoto);
    // Unlike the record defaults (no lateral force upright), the shipped tyre grips upright, within
    // its friction limit and against the slide, and passes the model's parameter checks.
    PacejkaMoto tyre(*wheel, true);
    BaseFrictionModel::Inputs in;
    in.F_z = 560;
    in.V_c = {15, -0.6f};
    in.V_s = {0.1f, -0.6f};
    in.baseTemperature = in.wheelTemperature = 20;
    in.wheelAngVel = 15 / wheel->radius;
    const BaseFrictionModel::Result r = tyre.Calculate(in);
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_GT(r.F.y, 0.1f * in.F_z);
    EXPECT_LT(r.F.y, 1.5f * in.F_z);
    EXPECT_LT(r.F.x, 0);  // the tyre turns slower than the road: it brakes
    EXPECT_TRUE(std::isfinite(r.M_y));
  }
  EXPECT_EQ(log.Count("", eng::LogType::Error), 0);
  EXPECT_EQ(log.Count("", eng::LogType::Warning), 0);
}

TEST(MotorcycleRecord, BrokenCopiesAreRefusedLikeCarRecordsAndBuildNothing) {
  struct Case {
    const char* name;
    std::string from, to;
    int occurrence;
    std::string error;
  } cases[] = {
      {"weightless", "\"mass\": 9,", "\"mass\": 0,", 0,
       "Refused VehicleSettings 'weightless': frontWheelsSettings: wheel mass 0 and radius 0.3 must both be positive"},
      {"onesided", "\"inplaneTireStiffness\": {\"x\": 30000, \"y\": 30000}",
       "\"inplaneTireStiffness\": {\"x\": 30000, \"y\": 0}", 1,
       "Refused VehicleSettings 'onesided': rearWheelsSettings: inplaneTireStiffness (30000, 0) is zero on one axis only"},
      {"unknowntyre", "\"frictionModel\": 1,", "\"frictionModel\": 9,", 1,
       "Refused VehicleSettings 'unknowntyre': rearWheelsSettings: unknown frictionModel 9"},
      {"noengine", "\"engineSettings\"", "\"engine\"", 0, "Refused VehicleSettings 'noengine': no engineSettings"},
      {"wordy", "\"maxLeaningAngle\": 55,", "\"maxLeaningAngle\": \"steep\",", 0,
       "Could not deserialize VehicleSettings from the text"},
      {"cut", "\"rearWheelsSettings\"", "\"rearWheelsSettings\": {", 0,
       "Could not deserialize VehicleSettings from the text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    RecordFolder folder;
    ASSERT_TRUE(folder.WriteEdited(c.name, c.from, c.to, c.occurrence));
    {
      eng::LogCapture log;
      EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>(c.name));
      EXPECT_EQ(log.Count(c.error, eng::LogType::Error), 1) << "expected error: " << c.error;
      EXPECT_EQ(log.Count("", eng::LogType::Error), 1);
    }
    eng::LogCapture log;
    EXPECT_EQ(VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, c.name), nullptr);
    EXPECT_EQ(log.Count(c.error, eng::LogType::Error), 1);
    EXPECT_TRUE(NothingBuilt(scene.world));
  }
}

TEST(MotorcycleRecord, TheFactoryRefusesMotorcycleTemplatesItCannotUse) {
  struct Case {
    const char* name;
    std::string from, to;
    std::string error;
  } cases[] = {
      {"carbody", "Vehicles/sport_bike", "Vehicles/drift_coupe",
       "Template for Motorcycle from path Vehicles/drift_coupe does not contain required script Motorcycle"},
      {"nobody", "Vehicles/sport_bike", "Vehicles/nothing", "Could not load template for Motorcycle from path Vehicles/nothing"},
      {"nowheel", "Vehicles/Wheels/moto_17", "Vehicles/Wheels/nothing",
       "Could not load template for Wheel from path Vehicles/Wheels/nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    RecordFolder folder;
    ASSERT_TRUE(folder.WriteEdited(c.name, c.from, c.to));
    eng::LogCapture log;
    EXPECT_EQ(VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, c.name), nullptr);
    EXPECT_EQ(log.Count(c.error, eng::LogType::Error), 1) << "expected error: " << c.error;
    EXPECT_TRUE(NothingBuilt(scene.world));
  }
  // The unedited copy builds.
  Scene scene;
  RecordFolder folder;
  ASSERT_TRUE(folder.WriteEdited("copy", "\"type\": 0", "\"type\": 0"));
  EXPECT_NE(dynamic_cast<Motorcycle*>(VehicleFactory::CreateVehicle({0, 0.7f, 0}, eng::Quaternion::identity, "copy")),
            nullptr);
}

}  // namespace
}  // namespace game
