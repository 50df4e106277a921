// The track carousel, on its own (nothing in the game opens it): the cells of the selected ride
// mode in guiSort order, the starting selection, the glide to a chosen cell and its stop, a drag
// stopping the glide, the centre snap only on every 15th frame, a single cell, the go button.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/scroll_rect.h"
#include "game/gui/ridechoice/select_track_panel.h"
#include "game/content/track_meta.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "ride_choice_test_support.h"

namespace game::test {
namespace {

class CarouselTest : public RideChoiceTest {
 protected:
  SelectTrackPanel* ShowCarousel(RideMode mode, int lastTrack) {
    gd->SetLastSelectedRideMode(mode);
    gd->SetLastSelectedTrackId(lastTrack);
    auto* panel = manager->Show<SelectTrackPanel>();
    return panel;
  }
  static std::vector<int> Ids(SelectTrackPanel* panel) {
    std::vector<int> ids;
    for (const auto& cell : panel->configItemScriptInstances) ids.push_back(cell->trackConfig()->id);
    return ids;
  }
  /// Frames of 1/60 s until the glide stops (at most `limit`); how many it took.
  int GlideFrames(int limit = 600) {
    auto* panel = manager->GetPanelFromInstances<SelectTrackPanel>();
    int n = 0;
    while (panel->targetNormalizedScrollPos && n < limit) {
      world->StepFrame(1.0f / 60, 1.0f / 60);
      ++n;
    }
    return n;
  }
};

TEST_F(CarouselTest, TheCellsOfTheModeInOrderStartOnTheLastTrackAndGlideThere) {
  EnterAs(Player(1));
  SelectTrackPanel* panel = ShowCarousel(RideMode::DRIFT, 12);
  EXPECT_EQ(Ids(panel), (std::vector<int>{13, 14, 12}));
  ASSERT_TRUE(panel->selectedTrackConfig);
  EXPECT_EQ(panel->selectedTrackConfig->id, 12);
  EXPECT_TRUE(panel->configItemScriptInstances[2]->selected());
  EXPECT_FLOAT_EQ(panel->configItemScriptInstances[2]->transform()->localScale().x, 1.1f);
  EXPECT_FLOAT_EQ(panel->configItemScriptInstances[0]->transform()->localScale().x, 1.0f);
  ASSERT_TRUE(panel->targetNormalizedScrollPos);
  EXPECT_FLOAT_EQ(*panel->targetNormalizedScrollPos, 1.0f);
  // The glide approaches by a share of 3 per second and stops below a change of 0.0001.
  const int frames = GlideFrames();
  EXPECT_GT(frames, 60);
  EXPECT_LT(frames, 600);
  EXPECT_NEAR(panel->scrollRect->horizontalNormalizedPosition(), 1.0f, 0.01f);
  // An unknown last track starts on the first cell; the rewards follow the mode unless training.
  panel->Hide();
  Step();
  panel = ShowCarousel(RideMode::DRIFT, 77);
  EXPECT_EQ(panel->selectedTrackConfig->id, 13);
  EXPECT_TRUE(panel->configItemScriptInstances[0]->rewardsInfoPanelGO->activeSelf());
  EXPECT_EQ(panel->configItemScriptInstances[0]->goldCupRequirementText->text(), "8000 DP");
  EXPECT_EQ(panel->configItemScriptInstances[0]->configNameText->text(), "Harbour Drift DRIFT");
}

TEST_F(CarouselTest, ADragStopsTheGlideAndTheCentreSnapWaitsForEveryFifteenthFrame) {
  EnterAs(Player(1));
  SelectTrackPanel* panel = ShowCarousel(RideMode::DRIFT, 12);
  ASSERT_TRUE(panel->targetNormalizedScrollPos);
  ASSERT_TRUE(panel->scrollDetector);
  eng::PointerEventData drag;
  panel->scrollDetector->OnDrag(drag);
  EXPECT_FALSE(panel->targetNormalizedScrollPos);
  // With the row at its start, the centre cell is the first: it becomes the selection, but only on
  // a frame whose number is a multiple of 15.
  panel->scrollRect->SetHorizontalNormalizedPosition(0);
  while (eng::Time::frameCount() % 15 != 13) Step();
  Step();  // frame ...14
  EXPECT_EQ(panel->selectedTrackConfig->id, 12);
  Step(2);  // frame ...15 and one more
  EXPECT_EQ(panel->selectedTrackConfig->id, 13);
  EXPECT_FALSE(panel->targetNormalizedScrollPos) << "the snap does not glide";
  // A tap on another cell glides to it; a tap on the selected one rides it.
  panel->configItemScriptInstances[1]->OnSelectButtonClick();
  EXPECT_EQ(panel->selectedTrackConfig->id, 14);
  EXPECT_FLOAT_EQ(*panel->targetNormalizedScrollPos, 0.5f);
  gd->SetLastSelectedIsTraningRide(false);
  panel->configItemScriptInstances[1]->OnSelectButtonClick();
  EXPECT_TRUE(gd->lastSelectedIsTraningRide());
  EXPECT_EQ(gd->lastSelectedTrackId(), 14);
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::DRIFT);
  EXPECT_EQ(DirectorNeighbours::recordingApp().calls.back(), "Change RideState");
}

TEST_F(CarouselTest, OneCellIsSelectedWithoutAGlideAndAModeWithoutTracksLeavesTheRowEmpty) {
  EnterAs(Player(1));
  SelectTrackPanel* panel = ShowCarousel(RideMode::TIME_ATTACK, 0);
  EXPECT_EQ(Ids(panel), (std::vector<int>{11}));
  EXPECT_EQ(panel->selectedTrackConfig->id, 11);
  EXPECT_FALSE(panel->targetNormalizedScrollPos);
  EXPECT_EQ(panel->configItemScriptInstances[0]->goldCupRequirementText->text(), "01:05");
  panel->Hide();
  Step();
  eng::LogCapture log;
  panel = ShowCarousel(RideMode::DRIFT_KNOCKOUT, 0);
  EXPECT_TRUE(panel->configItemScriptInstances.empty());
  EXPECT_EQ(log.Count("Cant find config for ride mode=DRIFT_KNOCKOUT", eng::LogType::Error), 1);
  // Go without a selection does nothing.
  const std::size_t calls = DirectorNeighbours::recordingApp().calls.size();
  panel->OnGoButtonClick();
  EXPECT_EQ(DirectorNeighbours::recordingApp().calls.size(), calls);
}

}  // namespace
}  // namespace game::test
