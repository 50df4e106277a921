// The driving tuning panel on a ride's player car: opened by the HUD's tuning button only with the
// developer switch, its rows and their order for both kinds of front tyres, the rows with more than
// one effect, the mass rescale, and the saved tuning record.
#include "game/devtools/tuning/driving_tuning_panel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/files.h"
#include "engine/data/text_format.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "game/core/settings_manager.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/ride/ride_top_panel.h"
#include "game/physics/car.h"
#include "game/physics/settings/settings_json.h"
#include "game/physics/settings/settings_proxy.h"
#include "game/physics/wheel.h"
#include "game/physics/vehicle_factory.h"
#include "game/physics/wheel_suspension_physics.h"
#include "game/progress/gd_manager.h"
#include "game/ride/my_auto_cam.h"
#include "game/ride/ride_manager.h"
#include "developer_ride_test.h"

namespace game::test {
namespace {

class DrivingTuningPanelTest : public DeveloperRideTest {
 protected:
  void BeforeRide() override {
    // One folder per test process: ctest runs the tests of this file side by side.
    dataDir = std::filesystem::path(::testing::TempDir()) / ("kv_tuning_saves_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    eng::Files::SetPersistentDataPath(dataDir.string());
  }
  void TearDown() override {
    eng::Files::SetPersistentDataPath("");
    std::filesystem::remove_all(dataDir);
    DeveloperRideTest::TearDown();
  }

  DrivingTuningPanel* panel() const { return Panel<DrivingTuningPanel>(); }

  /// F9 opens the developer subpanel (unless open); its tuning button is clicked with the mouse.
  void ClickTuningButton() {
    if (!hud()->cheatsControlsSubpanel->activeInHierarchy()) PressF9();
    eng::UiTestDriver ui(*world);
    if (hud()->cheatsTuningButton && hud()->cheatsTuningButton->gameObject()->activeInHierarchy())
      ui.Click(hud()->cheatsTuningButton->gameObject());
    Step(2);
  }
  DrivingTuningPanel* Open() {
    DeveloperSwitch::SetEnabled(true);
    ClickTuningButton();
    return panel();
  }
  /// The first text of each row, in order.
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    for (eng::Transform* row : panel()->itemsParent->transform()->children())
      out.push_back(row->gameObject()->GetComponentInChildren<eng::Text>(true)->text());
    return out;
  }
  ButtonsSliderGUIItem* Stepped(const std::string& label) const {
    for (auto& row : panel()->buttonsSliderItems)
      if (row->sliderNameText->text() == label) return row.get();
    ADD_FAILURE() << "no stepped row " << label;
    return nullptr;
  }
  SliderGUIItem* Slider(const std::string& label) const {
    for (auto& row : panel()->sliderItems)
      if (row->sliderNameText->text() == label) return row.get();
    ADD_FAILURE() << "no slider row " << label;
    return nullptr;
  }
  std::vector<std::filesystem::path> SavedFiles() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dataDir))
      if (e.path().extension() == ".json" && e.path().filename().string().find('_') != std::string::npos)
        out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path dataDir;
};

bool IsSeparator(const std::string& s) { return s.rfind("---------", 0) == 0; }

TEST_F(DrivingTuningPanelTest, TheTuningButtonOpensItOnlyWithTheDeveloperSwitchAndItPausesTheRide) {
  DeveloperSwitch::SetEnabled(false);
  ClickTuningButton();
  EXPECT_TRUE(panel() == nullptr || !panel()->gameObject()->activeSelf());
  EXPECT_FALSE(gd->isPaused());

  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(panel()->gameObject()->activeSelf());
  EXPECT_TRUE(gd->isPaused());
  CaptureBoth("driving_tuning_panel");
  eng::UiTestDriver(*world).Click(eng::UiTestDriver::FindByName(panel()->gameObject(), "CloseButton"));
  Step(2);
  EXPECT_FALSE(panel()->gameObject()->activeSelf());
  EXPECT_FALSE(gd->isPaused());
}

TEST_F(DrivingTuningPanelTest, RowsAndOrderForSimpleAndOtherFrontTyres) {
  struct Case {
    FrictionModel front;
    std::vector<std::string> separators;
    std::size_t valueRows;
    std::map<std::size_t, std::string> labelAt;  // value row number (from 1) -> label
  } cases[] = {
      {FrictionModel::Simple,
       {"Input", "Cheats", "Steering Assistant", "WHEELS", "CENTER MASS", "REAR WHEELS drift_coupe",
        "FRONT WHEELS drift_coupe", "ENGINE", "OTHER"},
       116,
       {{1, "DRIFT_MODE_ENABLED"}, {23, "lowSpeedPower.maxInput"}, {33, "Save settings"},
        {65, "<b>velocitySteerSpeedBySpeedLow</b>.<color=#2FC10C><i>maxInput</i></color>"}, {84, "inertiaTensorCoef"},
        {87, "Sensivity"}, {89, "Steer Buttons Coef"}, {90, "cm.z"}, {91, "cm.y"}, {92, "f_startDA1"},
        {97, "maxDeltaFy"}, {107, "maxDeltaFy2"}, {111, "sidewaysAsymValue"}, {112, "Torque[0]"}, {115, "Torque[3]"},
        {116, "Mass"}}},
      {FrictionModel::PacejkaCar,
       {"Input", "Cheats", "Steering Assistant", "WHEELS", "ENGINE", "OTHER"},
       94,
       {{1, "DRIFT_MODE_ENABLED"}, {89, "Steer Buttons Coef"}, {90, "Torque[0]"}, {94, "Mass"}}},
  };
  for (const Case& c : cases) {
    car()->frontWheelLeft()->settings()->frictionModel = c.front;
    eng::LogCapture log;
    Open();
    std::vector<std::string> separators, values;
    for (const std::string& label : Labels()) {
      if (IsSeparator(label))
        separators.push_back(label.substr(9, label.size() - 19));
      else
        values.push_back(label);
    }
    EXPECT_EQ(separators, c.separators);
    ASSERT_EQ(values.size(), c.valueRows);
    for (const auto& [n, label] : c.labelAt) EXPECT_EQ(values[n - 1], label) << "row " << n;
    // Every row is bound: no missing field or getter.
    EXPECT_EQ(log.Count("no field"), 0);
    EXPECT_EQ(log.Count("Cant get initial value!"), 0);
    EXPECT_EQ(panel()->sliderItems.size(), 2u);  // "Sensivity" and "Mass"
    EXPECT_EQ(panel()->toggleItems.size(), 1u);
    panel()->Hide();
    Step(2);
  }
}

TEST_F(DrivingTuningPanelTest, ChainedRowsTheDisableSpeedGuardAndTheCameraRow) {
  Open();
  CheatPhysicsSettings& cheat = car()->settings()->cheatPhysicsSettings;
  Stepped("lowSpeedPower.maxInput")->AddValue(5);
  EXPECT_EQ(cheat.midSpeedPower.minInput, cheat.lowSpeedPower.maxInput);
  Stepped("<b>velocitySteerSpeedBySpeedLow</b>.maxOutput")->AddValue(-1);
  EXPECT_EQ(cheat.velocitySteerSpeedBySpeedHigh.minOutput, cheat.velocitySteerSpeedBySpeedLow.maxOutput);
  // The mid band shows no minInput row of its own.
  for (const std::string& label : Labels()) EXPECT_NE(label, "midSpeedPower.minInput");

  cheat.minDriftEnabledSpeedKmPHAuto = 30;
  cheat.maxDriftDisableSpeedInstantKmPH = 20;
  Stepped("maxDriftDisableSpeedInstantKmPH")->RefreshValues();
  for (int i = 0; i < 3; ++i) Stepped("maxDriftDisableSpeedInstantKmPH")->AddValue(5);  // 25, 30, 35
  EXPECT_EQ(cheat.maxDriftDisableSpeedInstantKmPH, 25);

  SettingsManager* prefs = DI::DependencyInjector::Resolve<SettingsManager>();
  prefs->isDynamicCameraEnabled().SetValue(false);
  Stepped("DYNAMIC_CAMERA_ON_COEF_VALUE")->AddValue(0.1f);
  EXPECT_FLOAT_EQ(MyAutoCam::DYNAMIC_CAMERA_ON_COEF_VALUE, 0.5f);
  EXPECT_TRUE(prefs->isDynamicCameraEnabled().GetValue());
}

TEST_F(DrivingTuningPanelTest, AMassChangeAndBackRestoresTyreLoadAndSuspension) {
  Open();
  Car* c = car();
  auto snapshot = [c] {
    const SuspensionSettings* f = c->frontLeftWSP()->suspensionSettings();
    const SuspensionSettings* r = c->rearLeftWSP()->suspensionSettings();
    return std::vector<float>{c->frontWheelLeft()->settings()->pacejkaSettingsCar.F_zo,
                              c->rearWheelLeft()->settings()->pacejkaSettingsCar.F_zo,
                              f->spring, f->damperCompression, f->damperRelaxation, f->antiRollBarStiffness,
                              r->spring, r->damperCompression, r->damperRelaxation, r->antiRollBarStiffness};
  };
  c->settings()->mass = 1000;
  const std::vector<float> before = snapshot();
  SliderGUIItem* mass = Slider("Mass");
  mass->slider->SetValue(1200);
  std::vector<float> scaled = snapshot();
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(scaled[i], before[i] * 1.2f, before[i] * 1e-5f) << i;
  EXPECT_FLOAT_EQ(c->rigidbody()->mass(), 1200);
  mass->slider->SetValue(900);
  mass->slider->SetValue(1000);
  std::vector<float> back = snapshot();
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(back[i], before[i], before[i] * 1e-5f) << i;

  // A recorded mass of 0 gives no ratio: the mass is taken, nothing else changes.
  c->settings()->mass = 0;
  mass->slider->SetValue(1500);
  EXPECT_EQ(c->settings()->mass, 1500);
  EXPECT_EQ(snapshot(), back);
}

TEST_F(DrivingTuningPanelTest, EverySaveWritesANewRecordFileThatReadsBackWithTheMarkersCentreOfMass) {
  eng::ManualUtcClock clock(1'700'000'000'000LL);
  Open()->clock = &clock;
  car()->comMarker->SetLocalPosition({0.1f, 0.4f, -0.2f});
  Stepped("SA Kb")->AddValue(1);
  eng::LogCapture log;
  const std::string first = panel()->SaveSettings();
  clock.Advance(1000);
  // A name from downloaded data cannot leave the persistent folder.
  car()->settings()->name = "../../evil/na me";
  const std::string second = panel()->SaveSettings();
  EXPECT_EQ(log.Count("Save settings Onclick! path=" + first), 1);
  ASSERT_EQ(SavedFiles().size(), 2u);
  EXPECT_EQ(first, eng::Format("{0}/drift_coupe_{1}.json", dataDir.string(),
                               DrivingTuningPanel::LocalTicks(1'700'000'000'000LL)));
  EXPECT_EQ(std::filesystem::path(second).parent_path(), dataDir);
  EXPECT_EQ(std::filesystem::path(second).filename().string().rfind("evilname_", 0), 0u) << second;

  auto text = eng::Files::ReadText(first);
  ASSERT_TRUE(text.ok());
  auto saved = ParseSettingsJson<VehicleSettings>(*text);
  ASSERT_TRUE(saved.ok());
  ASSERT_TRUE(saved->bodySettings);
  EXPECT_FLOAT_EQ(saved->bodySettings->CoM.y, 0.4f);
  EXPECT_FLOAT_EQ(saved->bodySettings->CoM.z, -0.2f);
  EXPECT_FLOAT_EQ(saved->bodySettings->steeringAssistantKb, car()->settings()->steeringAssistantKb);
  EXPECT_NE(text->find("\n    "), std::string::npos) << "indented";
}

TEST_F(DrivingTuningPanelTest, ASavedRecordReloadsAsAVehicleTuningResourceWithItsEdits) {
  Open();
  car()->comMarker->SetLocalPosition({0, 0.35f, -0.1f});
  Stepped("SA Kb")->AddValue(1);
  Slider("Mass")->slider->SetValue(1300);
  const float kb = car()->settings()->steeringAssistantKb;
  const float load = car()->frontWheelLeft()->settings()->pacejkaSettingsCar.F_zo;
  const std::string saved = panel()->SaveSettings();
  ASSERT_FALSE(saved.empty());

  // The saved file as the tuning text resource of a new name, in a resource folder of its own.
  const std::filesystem::path root = dataDir / "resources";
  std::filesystem::create_directories(root / "Settings" / "Vehicle");
  std::filesystem::copy_file(std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Settings" / "overallSettings.txt",
                             root / "Settings" / "overallSettings.txt");
  std::filesystem::copy_file(saved, root / "Settings" / "Vehicle" / "tuned_coupe.txt");
  const std::string resources = eng::Files::dataPath();
  eng::Files::SetDataPath(root.string());
  BaseVehicle* built = VehicleFactory::CreateVehicle({40, 2, 40}, eng::Quaternion(0, 0, 0, 1), "tuned_coupe");
  eng::Files::SetDataPath(resources);
  auto* tuned = dynamic_cast<Car*>(built);
  ASSERT_NE(tuned, nullptr);
  EXPECT_FLOAT_EQ(tuned->settings()->mass, 1300);
  EXPECT_FLOAT_EQ(tuned->rigidbody()->mass(), 1300);
  EXPECT_FLOAT_EQ(tuned->settings()->steeringAssistantKb, kb);
  EXPECT_FLOAT_EQ(tuned->settings()->CoM.y, 0.35f);
  EXPECT_FLOAT_EQ(tuned->frontWheelLeft()->settings()->pacejkaSettingsCar.F_zo, load) << "the rescaled tyre load";
  EXPECT_NE(tuned->settings(), car()->settings()) << "records of its own";
  world->DestroyImmediate(tuned->gameObject());
}

// A tick is 100 nanoseconds, so a second has 10,000,000. 1,700,000,000 seconds add
// 17,000,000,000,000,000 ticks to the epoch's 621,355,968,000,000,000, giving about
// 638,355,968,000,000,000: 18 digits whatever the local offset.
TEST(DrivingTuningTicks, LocalTimeInTicksIsAnEighteenDigitNumberFromYearOne) {
  const std::int64_t ticks = DrivingTuningPanel::LocalTicks(0);
  // The Unix epoch in ticks, give or take the local offset (at most 14 hours).
  EXPECT_LE(std::llabs(ticks - 621355968000000000LL), 14LL * 3600 * 10'000'000);
  EXPECT_EQ(std::to_string(DrivingTuningPanel::LocalTicks(1'700'000'000'000LL)).size(), 18u);
}

}  // namespace
}  // namespace game::test
