// The ride's screens by name: a ride panel registered at start-up is opened through the registry
// under the ride scene's canvas and goes with the ride; a name without a template is an error.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/ride_panel_templates.h"
#include "game/ride/ride_neighbours.h"
#include "ride_flow_test_support.h"

namespace game {

class TestRideScreenPanel : public BaseGUIPanel {};

namespace test {
namespace {

class RideScreensTest : public RideTest {
 protected:
  void SetUp() override {
    RideTest::SetUp();
    RegisterRidePanel<TestRideScreenPanel>(*world, [this] {
      auto* panel = PanelLayout::PanelRoot<TestRideScreenPanel>(*world);
      panel->gameObject()->SetActive(false);
      return panel->gameObject();
    });
  }
  GUIManager* gui() const { return DI::DependencyInjector::Resolve<GUIManager>(); }
};

TEST_F(RideScreensTest, ARegisteredPanelOpensUnderTheRideCanvasAndGoesWithTheRide) {
  ReachGarage();
  StartRiding(RideMode::TIME_ATTACK, 2);
  IRideScreens& screens = RideNeighbours::screens();
  EXPECT_FALSE(screens.IsActive("TestRideScreenPanel"));

  screens.Show("TestRideScreenPanel");
  auto* panel = gui()->GetPanelFromInstances<TestRideScreenPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(screens.IsActive("TestRideScreenPanel"));
  eng::Transform* parent = panel->transform()->parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_NE(parent->gameObject()->GetComponent<RidingCanvas>(), nullptr);
  EXPECT_EQ(parent->gameObject()->tag(), GUIManager::MAIN_CANVAS_TAG);
  // Every show is recorded, whichever screen answered it; the loading panel hid itself.
  EXPECT_EQ(Count("GUIManager.Show TrackLoadingInfoPanel"), 1);
  EXPECT_FALSE(screens.IsActive("TrackLoadingInfoPanel"));
  EXPECT_EQ(Count("GUIManager.Show TestRideScreenPanel"), 1);
  EXPECT_FALSE(screens.IsActive("RidePauseMenuPanel"));

  screens.Hide("TestRideScreenPanel");
  EXPECT_FALSE(screens.IsActive("TestRideScreenPanel"));
  EXPECT_FALSE(panel->gameObject()->activeSelf());

  test::LogCapture log;
  screens.Show("UnregisteredRidePanel");
  EXPECT_TRUE(log.Has(eng::LogType::Error, "No ride panel UnregisteredRidePanel"));
  EXPECT_FALSE(screens.IsActive("UnregisteredRidePanel"));

  ride()->ExitFromRaceToGarage();
  ASSERT_TRUE(StepUntil([&] { return InGarage(); }));
  EXPECT_EQ(gui()->GetPanelFromInstances<TestRideScreenPanel>(), nullptr);
  EXPECT_FALSE(screens.IsActive("TestRideScreenPanel"));
}

}  // namespace
}  // namespace test
}  // namespace game
