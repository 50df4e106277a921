// The steering-assist tuning panel on a ride's player car, opened from the ride cheats by mouse:
// its rows by front tyre model and combination type, the Magic Formula rows writing one axle or
// both, the inertia tensor restored after a change and back (and left alone from a multiplier of
// 0), the whole-number averaging count.
#include "game/devtools/tuning/steering_assist_tuning_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "game/devtools/ride/ride_cheats_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/physics/car.h"
#include "game/physics/wheel.h"
#include "game/progress/gd_manager.h"
#include "game/ride/acceleration_helper.h"
#include "game/ride/input_manager.h"
#include "game/ride/ride_manager.h"
#include "developer_ride_test.h"

namespace game::test {
namespace {

class SteeringAssistTuningPanelTest : public DeveloperRideTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DeveloperRideTest::SetUp());
    DeveloperSwitch::SetEnabled(true);
  }
  SteeringAssistTuningPanel* panel() const { return Panel<SteeringAssistTuningPanel>(); }

  /// The ride cheats, then their "Steering tuning" button clicked.
  SteeringAssistTuningPanel* Open() {
    gui()->Show<RideCheatsPanel>();
    Step();
    eng::UiTestDriver(*world).Click(eng::UiTestDriver::FindByName(Panel<RideCheatsPanel>()->gameObject(), "SATuningButton"));
    Step(2);
    return panel();
  }
  std::vector<std::string> Labels() const { return RowLabels(panel(), panel()->tiresDDInstance.get()); }
  SliderGUIItem* Slider(const std::string& label) const { return SliderRow(panel(), label); }
  void Close() {
    panel()->Hide();
    Step(2);
  }
};

const std::vector<std::string> kCommon = {"opt angl Enabled", "SA enable da", "SA enable steer", "Sensivity",
                                          "Dead zone", "SA Max DA"};
const std::vector<std::string> kClosing = {"Torque[0]", "Torque[1]", "Torque[2]", "Torque[3]", "Accel Smooth",
                                           "Mass", "InertiaTensorCoef"};

TEST_F(SteeringAssistTuningPanelTest, RowsByFrontTyreModelAndCombinationType) {
  struct Case {
    const char* what;
    FrictionModel front;
    SimpleForcesCombinationType combination;
    std::vector<std::string> tyreRows;
  };
  const Case cases[] = {
      {"magic formula", FrictionModel::PacejkaCar, SimpleForcesCombinationType::FERZ,
       {"F_z0", "V_o", "P_Ky1", "P_Ey1", "P_Dy1_fr", "P_Dy1_rear", "P_Cy1", "R_By1", "R_By2", "R_Cy1", "P_Dx1",
        "P_\u0421x1", "P_Ex1", "R_Cx1", "R_Bx1", "R_Bx2"}},
      {"simple without combination", FrictionModel::Simple, SimpleForcesCombinationType::NONE,
       {"f_minDAToCombine", "f_minSteerToCombine"}},
      {"simple with FERZ", FrictionModel::Simple, SimpleForcesCombinationType::FERZ,
       {"f_minDAToCombine", "f_minSteerToCombine", "f_Cx1", "f_Cy1", "f_Bx1", "f_By1", "f_Rx1", "f_Ry1",
        "CheatsMinSteerToDrift", "CheatsMinThrottleToDrift"}},
      {"another model", FrictionModel::PacejkaCarCombined, SimpleForcesCombinationType::FERZ, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car()->frontWheelLeft()->settings()->frictionModel = c.front;
    car()->frontWheelLeft()->settings()->simpleSettings.forcesCombinationType = c.combination;
    eng::LogCapture log;
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(gd->isPaused());
    std::vector<std::string> expected = kCommon;
    expected.insert(expected.end(), c.tyreRows.begin(), c.tyreRows.end());
    expected.insert(expected.end(), kClosing.begin(), kClosing.end());
    std::vector<std::string> labels = Labels();
    // The follow-spline rows come with the car's follow-spline component; the averaging count last.
    ASSERT_GE(labels.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + std::ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(labels.back(), "AccelAvgCount");
    EXPECT_EQ(log.Count("Cant get initial value!"), 0);
    Close();
  }
}

TEST_F(SteeringAssistTuningPanelTest, MagicFormulaRowsWriteOneAxleOrBoth) {
  car()->frontWheelLeft()->settings()->frictionModel = FrictionModel::PacejkaCar;
  Open();
  WheelSettingsPacejkaCar& front = car()->frontWheelLeft()->settings()->pacejkaSettingsCar;
  WheelSettingsPacejkaCar& rear = car()->rearWheelLeft()->settings()->pacejkaSettingsCar;
  const float rearDy = rear.p_Dy1, frontDy = front.p_Dy1;
  Slider("P_Dy1_fr")->slider->SetValue(-1.5f);
  EXPECT_FLOAT_EQ(front.p_Dy1, -1.5f);
  EXPECT_FLOAT_EQ(rear.p_Dy1, rearDy);
  Slider("P_Dy1_rear")->slider->SetValue(-1.25f);
  EXPECT_FLOAT_EQ(rear.p_Dy1, -1.25f);
  EXPECT_FLOAT_EQ(front.p_Dy1, -1.5f);
  EXPECT_NE(frontDy, -1.5f);
  Slider("R_Bx2")->slider->SetValue(-7);
  EXPECT_FLOAT_EQ(front.r_Bx2, -7);
  EXPECT_FLOAT_EQ(rear.r_Bx2, -7);
  Slider("P_\u0421x1")->slider->SetValue(1.75f);
  EXPECT_FLOAT_EQ(front.p_Cx1, 1.75f);
  EXPECT_FLOAT_EQ(rear.p_Cx1, 1.75f);
  CaptureBoth("steering_assist_tuning_panel");
}

TEST_F(SteeringAssistTuningPanelTest, InertiaChangeAndBackRestoresTheTensorAndTheCountIsWhole) {
  Open();
  eng::Rigidbody* body = car()->rigidbody();
  car()->settings()->inertiaTensorMultiplier = 1;
  const eng::Vector3 before = body->inertiaTensor();
  SliderGUIItem* inertia = Slider("InertiaTensorCoef");
  inertia->RefreshValues();
  inertia->slider->SetValue(2);
  EXPECT_NEAR(body->inertiaTensor().x, before.x * 2, before.x * 1e-5f);
  inertia->slider->SetValue(1);
  EXPECT_NEAR(body->inertiaTensor().x, before.x, before.x * 1e-5f);
  EXPECT_NEAR(body->inertiaTensor().y, before.y, before.y * 1e-5f);
  EXPECT_NEAR(body->inertiaTensor().z, before.z, before.z * 1e-5f);
  EXPECT_FLOAT_EQ(car()->settings()->inertiaTensorMultiplier, 1);
  // From a multiplier of 0 there is no ratio: the multiplier is stored, the tensor kept.
  SteeringAssistTuningPanel::RescaleInertia(*car(), 1.5f, 0);
  EXPECT_FLOAT_EQ(car()->settings()->inertiaTensorMultiplier, 1.5f);
  EXPECT_NEAR(body->inertiaTensor().x, before.x, before.x * 1e-5f);

  AccelerationHelper* helper = DI::DependencyInjector::Resolve<InputManager>()->accelerationHelper();
  ASSERT_NE(helper, nullptr);
  Slider("AccelAvgCount")->slider->SetValue(7.9f);
  EXPECT_EQ(helper->msCountToAverage, 7);
}

}  // namespace
}  // namespace game::test
