// Tuning records: defaults, the JSON form, loading by name, refused records and the error texts.
#include <gtest/gtest.h>

#include "engine/core/services.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "game/physics/settings/overall_settings.h"
#include "game/physics/settings/vehicle_settings.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A complete, valid vehicle text; tests replace pieces of it.
const char* kCurve = R"({"extremum":{"slip":0.2,"value":1.2},"asymptote":{"slip":0.8,"value":0.9}})";

// Text of a wheel that loads, with all four friction curves. The extra text goes in after the
// mass, outside simpleSettings, and must begin with a comma. It may repeat a key: with
// ",\"mass\":0" the object holds mass twice, and the refusal tests rely on the later value
// winning.
std::string WheelJson(const std::string& extra = "") {
  std::string curves = std::string("\"raceFrictionForward\":") + kCurve + ",\"raceFrictionSideways\":" + kCurve +
                       ",\"driftFrictionForward\":" + kCurve + ",\"driftFrictionSideways\":" + kCurve;
  return "{\"radius\":0.32,\"mass\":18" + extra + ",\"simpleSettings\":{" + curves + "}}";
}

// Joins the seven records a vehicle text must have; leaving one out gets the vehicle refused. The
// arguments are pasted in as they are, so a test can pass a faulty body or wheel while the rest
// stays valid. The text has no name of its own at the top level.
std::string VehicleJson(const std::string& body, const std::string& frontWheel, const std::string& rearWheel) {
  return "{\"bodySettings\":" + body +
         ",\"engineSettings\":{\"rpmTorquePoints\":[{\"rpm\":1000,\"torque\":200},{\"rpm\":6000,\"torque\":300}]}"
         ",\"transmissionSettings\":{\"gears\":[{\"ratio\":3.5,\"upShiftSpeed\":50,\"maxPossibleSpeed\":77}]}"
         ",\"frontSuspensionSettings\":{\"spring\":30000},\"rearSuspensionSettings\":{\"spring\":28000}"
         ",\"frontWheelsSettings\":" + frontWheel + ",\"rearWheelsSettings\":" + rearWheel + "}";
}

// Gives each test a folder of its own with the data path set to its assets subfolder. The root
// sits one level higher, which leaves room for files that lie outside the resources.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("kv_records_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so leftovers of an aborted run are cleared first;
    // otherwise a stale file could satisfy a test that expects it to be missing.
    fs::remove_all(root_);
    fs::create_directories(root_ / "assets");
    eng::Services::ResetAll();
    eng::Files::SetDataPath((root_ / "assets").string());
  }
  void TearDown() override {
    eng::Services::ResetAll();
    fs::remove_all(root_);
  }
  // Takes a resource path without its extension: "Settings/Vehicle/coupe" becomes
  // assets/Settings/Vehicle/coupe.txt under the root. An existing file is overwritten. The stream
  // is a temporary, so the text is flushed and the file closed before the function returns and a
  // load can follow at once.
  void WriteResource(const std::string& path, const std::string& text) {
    fs::path file = root_ / "assets" / (path + ".txt");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  fs::path root_;
};

TEST(RecordDefaults, ConstructedRecordsHoldTheTabledDefaults) {
  BodySettings body;
  // The default is not a car, which is why the texts in these tests that describe a car state type
  // 1.
  EXPECT_EQ(body.type, BodySettings::BodyType::Motorcycle);
  EXPECT_EQ(body.driveType, BodySettings::DriveType::RWD);
  EXPECT_EQ(body.mass, 1000.0f);
  EXPECT_EQ(body.extentsZ, 3.0f);
  EXPECT_EQ(body.angularDrag, 0.2f);
  EXPECT_EQ(body.frontBrakeAmount, 0.6f);
  EXPECT_EQ(body.handbrakeBrakeTorque, 100000.0f);
  EXPECT_EQ(body.steeringPIDiMin, -5.0f);
  EXPECT_EQ(body.steeringAssistantUpdateStateDelay, 0.02f);
  EXPECT_EQ(body.cheatsMinSpeedKmpHToCheatAngVelocity, 30.0f);
  EXPECT_EQ(body.cheatPhysicsSettings.maxCheatDA, 85.0f);
  // The arguments are the two inputs and then the two outputs, in the order the loading test below
  // pairs them with their keys: input 20 goes with 4 and input 70 with 2.1.
  EXPECT_EQ(body.cheatPhysicsSettings.midSpeedPower, Interpolator4Points(20, 70, 4, 2.1f));
  EXPECT_EQ(body.cheatPhysicsSettings.rotationCoefAdditionByOverspeed, -0.7f);
  EXPECT_EQ(body.cheatPhysicsSettings.steerInputSettings.m_arrowsSteerSmootherToZeroWhenDriftAndPedals, 0.95f);
  // Two series records keep the record defaults; the throttle-release one differs in two fields.
  EXPECT_EQ(body.exhaustExplosionRedlineSettings.seriesExplosionsMax, 1);
  EXPECT_EQ(body.exhaustExplosionThrottleReleaseSettings.seriesExplosionsMax, 4);
  EXPECT_EQ(body.exhaustExplosionThrottleReleaseSettings.subExplosionsMax, 5);
  EXPECT_EQ(body.exhaustExplosionThrottleReleaseSettings.startProbability, 50);
  EXPECT_EQ(body.exhaustExplosionThrottleReleaseSettings.subExplosionDelayMax, 0.15f);

  EngineSettings engine;
  // The constructed torque curve has a single point. A text that gives the array replaces this
  // point and does not add to it.
  ASSERT_EQ(engine.rpmTorquePoints.size(), 1u);
  EXPECT_EQ(engine.rpmTorquePoints[0], RpmTorquePoint(0, 300));
  EXPECT_EQ(engine.maxRpm, 11600.0f);

  TransmissionSettings gearbox;
  const float ratios[] = {4.515f, 3.113f, 2.315f, 1.903f, 1.594f};
  const float upShift[] = {30, 70, 90, 110, 500};
  ASSERT_EQ(gearbox.gears.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(gearbox.gears[i].ratio, ratios[i]);
    EXPECT_EQ(gearbox.gears[i].upShiftSpeed, upShift[i]);
    EXPECT_EQ(gearbox.gears[i].maxPossibleSpeed, 0.0f);
  }
  // Gears are numbered from 1, so gear 1 is element 0, and both 0 and 6 are outside a box of five
  // and give null. The result points into the vector, so it must not be kept across a change of
  // the gear list.
  EXPECT_EQ(gearbox.GetGearSettings(1), &gearbox.gears[0]);
  EXPECT_EQ(gearbox.GetGearSettings(0), nullptr);
  EXPECT_EQ(gearbox.GetGearSettings(6), nullptr);

  SuspensionSettings suspension;
  EXPECT_EQ(suspension.range, 0.2f);
  EXPECT_EQ(suspension.damperThresholdSpeed, 2.5f);
  EXPECT_EQ(suspension.damperFastCompression, 0.0f);

  WheelSettings wheel;
  EXPECT_EQ(wheel.frictionModel, FrictionModel::Simple);
  EXPECT_EQ(wheel.radius, 0.3f);
  EXPECT_TRUE(wheel.inplaneTireDamping.ExactlyEquals(eng::Vector2(1000, 0)));
  EXPECT_TRUE(wheel.inplaneTireStiffness.ExactlyEquals(eng::Vector2(50000, 50000)));
  // The curves have no default although the default model is Simple, so a wheel text that leaves
  // them out is refused when it is loaded.
  EXPECT_FALSE(wheel.simpleSettings.raceFrictionForward.has_value());
  EXPECT_EQ(wheel.simpleSettings.forcesCombinationType, SimpleForcesCombinationType::FERZ);
  EXPECT_EQ(wheel.pacejkaSettingsCar.F_zo, 3500.0f);
  EXPECT_EQ(wheel.pacejkaSettingsCar.r_Vy3, -0.2f);
  EXPECT_EQ(wheel.pacejkaSettingsCarCombined.f_Cx1, 0.001f);
  EXPECT_TRUE(wheel.pacejkaSettingsCarCombined.useSimpleForcesCombination);
  EXPECT_EQ(wheel.pacejkaSettingsMoto.q_sy1, 0.5f);
  EXPECT_EQ(wheel.pacejkaSettingsMoto.r_Cx1, 0.8f);
  EXPECT_TRUE(wheel.pacejkaSettingsClassicCar.a.empty());

  VehicleSettings vehicle;
  // The parts of a vehicle start out absent rather than filled with defaults, which lets a load
  // tell a missing part from one that kept its default values.
  EXPECT_FALSE(vehicle.bodySettings.has_value());
  EXPECT_FALSE(vehicle.rearWheelsSettings.has_value());
}

TEST(RecordDefaults, OverallSettingsHasFiveSurfacesAndDigitalControl) {
  OverallSettings overall;
  EXPECT_EQ(overall.name, "overallSettings");
  EXPECT_EQ(overall.controlType, OverallSettings::ControlType::Digital);
  EXPECT_EQ(overall.AmbientTemperature, 20.0f);
  EXPECT_EQ(overall.SkidmarksMaxSpeed, 8.0f);
  struct Row {
    const char* tag;
    bool skidmarks;
    SkidSmokeType smoke;
  } rows[] = {{"surface_default", false, SkidSmokeType::ASPHALT},
              {"surface_asphalt", true, SkidSmokeType::ASPHALT},
              {"surface_grass", false, SkidSmokeType::GRASS},
              {"surface_mud", false, SkidSmokeType::MUD},
              {"surface_snow", false, SkidSmokeType::SNOW}};
  // The size is asserted before the loop, since the loop indexes the list up to 4.
  ASSERT_EQ(overall.surfaces.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(overall.surfaces[i].tag, rows[i].tag);
    EXPECT_EQ(overall.surfaces[i].skidmarksEnabled, rows[i].skidmarks);
    EXPECT_EQ(overall.surfaces[i].skidSmokeType, rows[i].smoke);
    EXPECT_TRUE(overall.surfaces[i].Lambda_mu.ExactlyEquals(eng::Vector2(1, 1)));
    EXPECT_EQ(overall.surfaces[i].Lambda_muV, 0.0f);
    EXPECT_EQ(overall.surfaces[i].Lambda_My, 1.0f);
  }
  // Exact, case-sensitive tag match; anything else gets the first record; no list gives none.
  EXPECT_EQ(overall.GetPhysParamsForTag("surface_grass")->skidSmokeType, SkidSmokeType::GRASS);
  // The fallback is whichever record stands first, not one looked up by its tag, so moving
  // surface_default from the front of the list would change the grip of every untagged surface.
  EXPECT_EQ(overall.GetPhysParamsForTag("Surface_Grass")->tag, "surface_default");
  EXPECT_EQ(overall.GetPhysParamsForTag("Untagged")->tag, "surface_default");
  // Clearing the list destroys the records that earlier results pointed to. The lookup has to cope
  // with having no first record to fall back on.
  overall.surfaces.clear();
  EXPECT_EQ(overall.GetPhysParamsForTag("surface_grass"), nullptr);
}

TEST(RecordDefaults, FieldListsAreCompleteAndInTableOrder) {
  // The body record has 82 fields of its own after the two of the base.
  EXPECT_EQ(eng::FieldCount<BodySettings>(), 2u + 82u);
  EXPECT_EQ(eng::FieldCount<WheelSettingsPacejkaCar>(), 79u);
  EXPECT_EQ(eng::FieldCount<WheelSettingsPacejkaCarCombined>(), 86u);
  EXPECT_EQ(eng::FieldCount<WheelSettingsPacejkaMoto>(), 69u);
  EXPECT_EQ(eng::FieldCount<WheelSettingsSimple>(), 25u);
  EXPECT_EQ(eng::FieldCount<CheatPhysicsSettings>(), 52u);
  EXPECT_EQ(eng::FieldCount<SteerInputRelatedSettings>(), 12u);
  EXPECT_EQ(eng::FieldCount<ExhaustExplosionSeriesSettings>(), 9u);
  EXPECT_EQ(eng::FieldCount<VehicleSettings>(), 2u + 7u);

  // Forty float fields carry a slider range; none of them clamps.
  std::size_t ranged = SliderLimitsOf<BodySettings>().size() + SliderLimitsOf<EngineSettings>().size() +
                       SliderLimitsOf<TransmissionSettings>().size() +
                       SliderLimitsOf<SuspensionSettings>().size() + SliderLimitsOf<WheelSettings>().size();
  EXPECT_EQ(ranged, 40u);
  // Limits are looked up by field name, and a field without a slider gives an empty result. The
  // limits only describe the slider: a mass of 5000 still loads unchanged in a test below,
  // although the maximum is 3000.
  auto massRange = GetSliderLimits<BodySettings>("mass");
  ASSERT_TRUE(massRange.has_value());
  EXPECT_EQ(massRange->minValue, 1.0f);
  EXPECT_EQ(massRange->maxValue, 3000.0f);
  EXPECT_FALSE(GetSliderLimits<BodySettings>("inertiaTensorMultiplier").has_value());

  // The first and the last body fields, and the first fields of the base.
  std::vector<std::string> names;
  BodySettings body;
  // The visitor is generic because the fields differ in type; only their names are kept, in the
  // order of the list.
  eng::ForEachField(body, [&](std::string_view n, auto&, eng::FieldFlags) { names.emplace_back(n); });
  EXPECT_EQ(names[0], "name");
  EXPECT_EQ(names[1], "prefabPath");
  EXPECT_EQ(names[2], "type");
  // Pins a position in the middle as well: index 12 is the eleventh field of the body's own, after
  // the two of the base. A field inserted or moved ahead of it would shift this.
  EXPECT_EQ(names[12], "cheatPhysicsSettings");
  EXPECT_EQ(names.back(), "exhaustExplosionThrottleReleaseSettings");
}

TEST(RecordDefaults, TorquePointEqualityIsExactAndCopiesAreIndependent) {
  RpmTorquePoint a(300, 250);
  EXPECT_TRUE(a.Equals(&a));
  // Floats near 300 are about 0.00003 apart, so 300.0001 is stored as a different number, some
  // three steps away. A comparison with a tolerance would call the two points equal.
  RpmTorquePoint b(300.0001f, 250);
  EXPECT_FALSE(a.Equals(&b));
  std::unique_ptr<ICopyable> copy = a.DeepCopy();
  EXPECT_TRUE(a.Equals(copy.get()));
  // The copy comes back as its interface, owned by the caller. The cast is valid because the
  // object behind it is again a torque point; writing to it must leave the source at 250.
  static_cast<RpmTorquePoint&>(*copy).torque = 1;
  EXPECT_EQ(a.torque, 250.0f);
}

TEST_F(RecordsTest, LoadsByNameKeepingDefaultsOfMissingKeysAndValuesOutsideTheirRange) {
  // mass 5000 is outside its slider range and loads unchanged; the body text has no
  // steerInputSettings inside its cheatPhysicsSettings.
  std::string body = R"({"name":"coupe","type":1,"mass":5000,"CoM":{"x":0,"y":0.1,"z":-0.2},
                         "cheatPhysicsSettings":{"maxCheatDA":70,"lowSpeedPower":{"minInput":0,"maxInput":20,"minOutput":3,"maxOutput":5}},
                         "someUnknownKey":[1,2,3]})";
  WriteResource("Settings/Vehicle/coupe", VehicleJson(body, WheelJson(), WheelJson()));
  std::shared_ptr<VehicleSettings> v = BaseSettings::LoadSettings<VehicleSettings>("coupe");
  ASSERT_TRUE(v);
  // The vehicle text has no name at its top level, so this one comes from the argument of the
  // load. The body's name below is in its own text.
  EXPECT_EQ(v->name, "coupe");
  ASSERT_TRUE(v->bodySettings);
  const BodySettings& b = *v->bodySettings;
  EXPECT_EQ(b.name, "coupe");
  EXPECT_EQ(b.type, BodySettings::BodyType::Car);
  EXPECT_EQ(b.mass, 5000.0f);
  EXPECT_EQ(b.CoM.z, -0.2f);
  // Not in the text, so the constructed value stays.
  EXPECT_EQ(b.drag, 0.0f);
  // Defaults survive inside nested records too: the text gives only two fields of this one, and
  // the others, including the whole steering record within it, keep what construction gave them.
  // The unknown key in the body is passed over without failing the load.
  EXPECT_EQ(b.cheatPhysicsSettings.maxCheatDA, 70.0f);
  EXPECT_EQ(b.cheatPhysicsSettings.lowSpeedPower, Interpolator4Points(0, 20, 3, 5));
  EXPECT_EQ(b.cheatPhysicsSettings.hiSpeedPower, Interpolator4Points(70, 100, 2.1f, 1.4f));
  EXPECT_EQ(b.cheatPhysicsSettings.steerInputSettings.m_steerSmoother, 40.0f);
  EXPECT_EQ(b.exhaustExplosionThrottleReleaseSettings.seriesExplosionsMax, 4);
  // Arrays in the text replace the constructed ones; a given maxPossibleSpeed stays.
  ASSERT_EQ(v->engineSettings->rpmTorquePoints.size(), 2u);
  EXPECT_EQ(v->engineSettings->rpmTorquePoints[1], RpmTorquePoint(6000, 300));
  ASSERT_EQ(v->transmissionSettings->gears.size(), 1u);
  EXPECT_EQ(v->transmissionSettings->gears[0].maxPossibleSpeed, 77.0f);
  EXPECT_EQ(v->frontSuspensionSettings->spring, 30000.0f);
  // The suspension texts give only a spring, so the range is the default.
  EXPECT_EQ(v->rearSuspensionSettings->range, 0.2f);
  EXPECT_EQ(v->frontWheelsSettings->radius, 0.32f);
  EXPECT_EQ(v->frontWheelsSettings->simpleSettings.driftFrictionSideways->asymptote.value, 0.9f);
}

TEST_F(RecordsTest, TwoLoadsOfOneNameAreIndependent) {
  WriteResource("Settings/Vehicle/coupe", VehicleJson(R"({"type":1})", WheelJson(), WheelJson()));
  auto first = BaseSettings::LoadSettings<VehicleSettings>("coupe");
  auto second = BaseSettings::LoadSettings<VehicleSettings>("coupe");
  ASSERT_TRUE(first && second);
  // The body text gives only a type, so both records start at the default 85 and the first becomes
  // 95. A loader that handed out one cached record would show 95 in both.
  first->bodySettings->cheatPhysicsSettings.maxCheatDA += 10;  // a level bonus on one car
  // Reaches deeper, into a curve held by an optional inside the wheel, so a copy that shared its
  // inner parts would be caught as well.
  first->frontWheelsSettings->simpleSettings.raceFrictionForward->extremum.slip = 0.5f;
  EXPECT_EQ(second->bodySettings->cheatPhysicsSettings.maxCheatDA, 85.0f);
  EXPECT_EQ(second->frontWheelsSettings->simpleSettings.raceFrictionForward->extremum.slip, 0.2f);
}

TEST_F(RecordsTest, FailuresLogTheirErrorTextsAndGiveNone) {
  // One capture serves all the steps, so each expected text has to be specific enough not to match
  // the message of another step.
  eng::LogCapture log;
  EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>("missing"));
  EXPECT_EQ(log.Count("Could not load VehicleSettings from Settings/Vehicle/missing", eng::LogType::Error), 1);

  // The text stops after the colon. The error quotes it, so the log shows what was read and not
  // just which record failed.
  WriteResource("Settings/Vehicle/broken", "{\"bodySettings\": ");
  EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>("broken"));
  EXPECT_EQ(log.Count("Could not deserialize VehicleSettings from the text '{\"bodySettings\": '", eng::LogType::Error),
            1);

  // A type mismatch anywhere fails the whole record.
  WriteResource("Settings/overallSettings", R"({"AmbientTemperature":"warm"})");
  EXPECT_FALSE(BaseSettings::LoadSettings<OverallSettings>("overallSettings"));
  EXPECT_EQ(log.Count("Could not deserialize OverallSettings from the text", eng::LogType::Error), 1);

  // This type is part of another record and has no path of its own, so the lookup logs an error
  // and gives an empty optional. Callers have to check before they dereference.
  EXPECT_FALSE(BaseSettings::GetSettingsFilePath("x", typeid(SurfacePhysParameters)));
  EXPECT_EQ(log.Count("Unknown settings type", eng::LogType::Error), 1);
  // Building a path does not need the file to exist; no such wheel has been written here.
  EXPECT_EQ(*BaseSettings::GetSettingsFilePath<WheelSettings>("slick"), "Settings/Wheel/slick");
}

TEST_F(RecordsTest, NamesThatLeaveTheResourceFolderAreRefused) {
  // A file outside the assets folder that a crafted name would reach.
  std::ofstream(root_ / "secret.txt") << VehicleJson(R"({"type":1})", WheelJson(), WheelJson());
  eng::LogCapture log;
  EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>("../../../secret"));
  EXPECT_EQ(log.Count("Could not load VehicleSettings from Settings/Vehicle/../../../secret", eng::LogType::Error), 1);
}

TEST_F(RecordsTest, RecordsTheSimulationCannotRunAreRefused) {
  // Each text is well-formed JSON with the right types, so it passes reading and is stopped by the
  // later check of the values. That is why the message says refused and not that it could not be
  // deserialized.
  struct Case {
    const char* what;
    std::string front;
    const char* reason;
  } cases[] = {
      {"zero wheel mass", WheelJson(",\"mass\":0"), "wheel mass 0 and radius 0.32 must both be positive"},
      {"negative radius", WheelJson(",\"radius\":-0.3"), "wheel mass 18 and radius -0.3 must both be positive"},
      {"one zero stiffness axis", WheelJson(",\"inplaneTireStiffness\":{\"x\":0,\"y\":40000}"),
       "inplaneTireStiffness (0, 40000) is zero on one axis only"},
      {"unknown tyre model", WheelJson(",\"frictionModel\":7"), "unknown frictionModel 7"},
      {"simple model without curves", R"({"frictionModel":0})", "simpleSettings has no raceFrictionForward"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the front wheel is at fault, which fixes the part named in the message. The same file
    // is rewritten for each case, so every load has to read it afresh.
    WriteResource("Settings/Vehicle/bad", VehicleJson(R"({"type":1})", c.front, WheelJson()));
    eng::LogCapture log;
    EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>("bad"));
    EXPECT_EQ(log.Count(std::string("Refused VehicleSettings 'bad': frontWheelsSettings: ") + c.reason,
                        eng::LogType::Error),
              1);
  }
  // Both stiffness axes zero is the carcass-free tyre and loads.
  WriteResource("Settings/Vehicle/rigid",
                VehicleJson(R"({"type":1})", WheelJson(",\"inplaneTireStiffness\":{\"x\":0,\"y\":0}"), WheelJson()));
  EXPECT_TRUE(BaseSettings::LoadSettings<VehicleSettings>("rigid"));

  // A vehicle text without one of its seven records.
  WriteResource("Settings/Vehicle/partial", R"({"bodySettings":{"type":1}})");
  eng::LogCapture log;
  EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>("partial"));
  EXPECT_EQ(log.Count("Refused VehicleSettings 'partial': no engineSettings", eng::LogType::Error), 1);
}

TEST_F(RecordsTest, NumbersThatAreNotFiniteRefuseTheRecordWithTheirPath) {
  // The largest float is about 3.4e38 and the largest double about 1.8e308. So 1e39 gets through
  // the parser and is stopped at its field, where the path is known, while 1e400 already fails in
  // the parser and has no path to report.
  struct Case {
    const char* what;
    std::string extra;
    const char* detail;
  } cases[] = {
      {"beyond the float range", ",\"mass\":1e39", "$.frontWheelsSettings.mass: expected a finite number, got the number 1E+39"},
      {"beyond the double range (the parser refuses it)", ",\"mass\":1e400", "malformed JSON"},
      {"a NaN text", ",\"radius\":\"NaN\"", "$.frontWheelsSettings.radius: expected a finite number"},
      {"an Infinity text", ",\"radius\":\"-Infinity\"", "$.frontWheelsSettings.radius: expected a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteResource("Settings/Vehicle/huge", VehicleJson(R"({"type":1})", WheelJson(c.extra), WheelJson()));
    eng::LogCapture log;
    EXPECT_FALSE(BaseSettings::LoadSettings<VehicleSettings>("huge"));
    // A failure gives two messages: an error that names the record type, and a warning with the
    // exact place and cause.
    EXPECT_EQ(log.Count("Could not deserialize VehicleSettings", eng::LogType::Error), 1);
    EXPECT_EQ(log.Count(std::string("VehicleSettings: ") + c.detail, eng::LogType::Warning), 1) << c.detail;
  }
}

TEST_F(RecordsTest, SavedRecordsReadBackAndAMissingSavedFileFallsBackToTheResource) {
  WriteResource("Settings/Vehicle/coupe", VehicleJson(R"({"type":1,"mass":1234})", WheelJson(), WheelJson()));
  eng::LogCapture log;
  // Nothing has been saved yet, so the shipped resource is used. That counts as a warning, not an
  // error, and the caller gets a normal record.
  auto fallback = BaseSettings::LoadSavedSettingsOrDefault<VehicleSettings>("coupe");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->bodySettings->mass, 1234.0f);
  EXPECT_EQ(log.Count("Could not read external settings file: ", eng::LogType::Warning), 1);

  fallback->bodySettings->mass = 999;
  // With false the record goes to the external file, the one LoadSavedSettingsOrDefault tries
  // first. The resource keeps 1234, so reading 999 below proves that the saved file takes
  // precedence.
  BaseSettings::SaveSettings(*fallback, false);
  std::string external = *BaseSettings::GetSettingsExternalFilePath("coupe", typeid(VehicleSettings));
  EXPECT_EQ(log.Count("Saved VehicleSettings to the " + external, eng::LogType::Log), 1);
  auto saved = BaseSettings::LoadSavedSettingsOrDefault<VehicleSettings>("coupe");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->bodySettings->mass, 999.0f);
  EXPECT_EQ(saved->name, "coupe");

  // The internal path is the shipped resource itself: the next load sees the saved record.
  saved->bodySettings->mass = 777;
  BaseSettings::SaveSettings(*saved, true);
  // The external file still holds 999 at this point, so 777 also shows that LoadSettings reads the
  // resource and does not look at saved files.
  EXPECT_EQ(BaseSettings::LoadSettings<VehicleSettings>("coupe")->bodySettings->mass, 777.0f);

  // A record whose name would leave the settings folders is not written.
  saved->name = "../../outside";
  BaseSettings::SaveSettings(*saved, false);
  EXPECT_EQ(log.Count("Could not save: unsafe settings name '../../outside'", eng::LogType::Error), 1);
}

TEST(ShippedContent, EveryShippedCarAndTheGlobalRecordLoad) {
  // The fixture above points the data path at temporary folders, so this test sets it for itself
  // and does not depend on which tests ran before.
  eng::Files::SetDataPath("");  // the real assets folder
  eng::LogCapture log;
  auto overall = BaseSettings::LoadSettings<OverallSettings>("overallSettings");
  ASSERT_TRUE(overall);
  ASSERT_EQ(overall->surfaces.size(), 5u);
  // The first surface is the fallback for unknown tags, so its place in the shipped file matters
  // and not just its presence.
  EXPECT_EQ(overall->surfaces[0].tag, "surface_default");
  for (const char* name : {"drift_coupe", "grip_sedan"}) {
    SCOPED_TRACE(name);
    auto v = BaseSettings::LoadSettings<VehicleSettings>(name);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->bodySettings->name, name);  // the body carries its vehicle's name
    EXPECT_EQ(v->bodySettings->type, BodySettings::BodyType::Car);
  }
  auto drift = BaseSettings::LoadSettings<VehicleSettings>("drift_coupe");
  auto grip = BaseSettings::LoadSettings<VehicleSettings>("grip_sedan");
  // Compares the two cars with each other rather than with fixed numbers, so their masses can be
  // tuned freely as long as the coupe stays the lighter one.
  EXPECT_LT(drift->bodySettings->mass, grip->bodySettings->mass);
  EXPECT_EQ(drift->bodySettings->driveType, BodySettings::DriveType::RWD);
  // Loading the shipped files must not log an error, even where a record was still returned.
  EXPECT_EQ(log.Count("", eng::LogType::Error), 0);
}

}  // namespace
}  // namespace game
