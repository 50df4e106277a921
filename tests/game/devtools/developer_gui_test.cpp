// The developer switch: the pass and its corner box only where installed, folded and unfolded by
// clicks through the input queue.
#include "game/devtools/developer_gui.h"

#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/ui_test_driver.h"

namespace game {
namespace {

class DeveloperGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Services::ResetAll();
    world_ = std::make_unique<eng::World>();
    eng::Screen::SetSize(400, 200);
  }
  void TearDown() override {
    world_.reset();
    eng::Services::ResetAll();
  }
  std::unique_ptr<eng::World> world_;
};

TEST_F(DeveloperGuiTest, OffUnlessInstalledThenFoldsAndUnfoldsByClicks) {
  world_->StepFrames(2);
  EXPECT_EQ(world_->GetSystem<eng::ImmediateGuiPass>(), nullptr);

  DeveloperGui* gui = DeveloperGui::Install(*world_);
  EXPECT_EQ(DeveloperGui::Install(*world_), gui);  // once
  eng::UiTestDriver d(*world_);
  d.Step(2);
  auto* pass = world_->GetSystem<eng::ImmediateGuiPass>();
  ASSERT_NE(pass, nullptr);
  std::size_t full = pass->drawList().vertices().size();
  EXPECT_GT(full, 0u);
  // "Hide" (top-left 340, 52, 44 x 22) folds the box to its "DEV" button, which brings it back.
  d.ClickAt({362, 200 - 63});
  EXPECT_TRUE(gui->folded());
  d.Step();
  EXPECT_LT(pass->drawList().vertices().size(), full);
  d.ClickAt({365, 200 - 23});
  EXPECT_FALSE(gui->folded());
}

}  // namespace
}  // namespace game
