// The garage home against the local game server (in process, loopback, its clock injected), with
// the game's own start-up: the login reaches the home with its four chest slots, the player-name
// screen renames the player and changes the avatar on the server, a chest is unlocked, finishes on
// the server's clock and is collected (its opening played over the home), and another opens at
// once for a watched video (the desktop ads' card on the screen while it plays).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/chests/opening_chest_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/home/player_name_panel.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/ads_manager.h"
#include "game/progress/chests_controller.h"
#include "game/progress/user_data_controller.h"
#include "tests/game/garage/local_server_garage_fixture.h"

namespace game {
namespace {

constexpr int kSilverChest = 3;   // unlocks in 10 800 s
constexpr int kStarterChest = 7;  // unlocks in 5 s

using State = ChestInstance::ChestState;

class LocalServerGarageTest : public test::LocalServerGarageFixture {
 protected:
  // The stored account this device logs in as: a starter and a silver chest in two centre slots.
  void EditAccount(kvserver::Account& account, const DB& dictionary) override {
    for (const auto& slot : account.state.slots)
      if (slot->dictId == dictionary.chestsDBHelper()->CenterSlotTypeId()) centreSlots.push_back(slot->id);
    ASSERT_EQ(centreSlots.size(), 4u);
    std::sort(centreSlots.begin(), centreSlots.end());
    account.state.chests.push_back(std::make_shared<Protocol::ChestProxy>(centreSlots[1], kStarterChest, false, 0, 0));
    account.state.chests.push_back(std::make_shared<Protocol::ChestProxy>(centreSlots[2], kSilverChest, false, 0, 0));
  }
  MainChestPanel* home() const { return gui->GetPanelFromInstances<MainChestPanel>(); }
  ChestGUIItem* SlotWidget(int index) const { return home()->GetChestGUIItems().at(index).get(); }

  std::vector<int> centreSlots;
};

TEST_F(LocalServerGarageTest, TheLoginReachesTheHomeWithItsFourSlotsInSlotOrder) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  const auto& widgets = home()->GetChestGUIItems();
  ASSERT_EQ(widgets.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(widgets[i]->slot()->id, centreSlots[i]) << i;
  // The stored chests in their slots, closed; the other two slots empty.
  const bool holds[4] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Shown(widgets[i]->gameObject(), "chestAvailableGO"), holds[i]);
    EXPECT_EQ(Shown(widgets[i]->gameObject(), "chestNotAvailableGO"), !holds[i]);
    if (holds[i]) {
      EXPECT_TRUE(Shown(widgets[i]->gameObject(), "startUnlockButtonGO"));
    }
  }
  EXPECT_TRUE(gui->IsActive<MainTopPanel>());
}

TEST_F(LocalServerGarageTest, TheNameScreenRenamesThePlayerAndChangesTheAvatarOnTheServer) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  const std::string oldName = gd->userDataController()->name();
  const int oldIcon = gd->userDataController()->iconDictId();
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<MainTopPanel>()->gameObject(), "ProfileButton"));
  auto* names = gui->GetPanelFromInstances<PlayerNamePanel>();
  ASSERT_NE(names, nullptr);
  ASSERT_TRUE(names->gameObject()->activeSelf());
  EXPECT_EQ(names->userNameInputField->text(), oldName);

  // The new name typed into the field, saved, answered: the account's name, shown on the top bar.
  names->userNameInputField->SetText("Zed2027");
  ASSERT_TRUE(names->saveButton->interactable());
  ASSERT_TRUE(Click(names->gameObject(), "saveButton"));
  ASSERT_TRUE(StepUntil([this] { return gd->userDataController()->name() == "Zed2027"; }));
  EXPECT_EQ(gui->GetPanelFromInstances<MainTopPanel>()->userNameText->text(), "Zed2027");
  EXPECT_EQ(Requests("change_name_request"), 1u);

  // Another avatar chosen: sent when the screen closes; reopened and closed unchanged, nothing more.
  eng::GameObject* cells = names->GetComponentInChildren<AvatarsSubpanel>()->cellsParent.get();
  ASSERT_GE(cells->transform()->childCount(), 2);
  eng::GameObject* other = nullptr;
  for (auto* cell : cells->GetComponentsInChildren<UserIconGUIItem>())
    if (cell->dataItem().id != oldIcon) other = cell->gameObject();
  ASSERT_NE(other, nullptr);
  ui->Click(other);
  ASSERT_TRUE(Click(names->gameObject(), "CloseButton"));
  ASSERT_TRUE(StepUntil([this, oldIcon] { return gd->userDataController()->iconDictId() != oldIcon; }));
  const int newIcon = gd->userDataController()->iconDictId();
  ASSERT_TRUE(Click(gui->GetPanelFromInstances<MainTopPanel>()->gameObject(), "ProfileButton"));
  ASSERT_TRUE(Click(names->gameObject(), "CloseButton"));
  for (int i = 0; i < 30; ++i) ui->Step();
  EXPECT_EQ(Requests("change_user_icon_request"), 1u);

  const kvserver::Account stored = StoredAccount(kUserId);
  EXPECT_EQ(stored.state.name.value_or(""), "Zed2027");
  EXPECT_EQ(stored.state.iconDictId, newIcon);
}

TEST_F(LocalServerGarageTest, AChestUnlocksFinishesOnTheServerClockAndAnotherOpensForAVideo) {
  ASSERT_TRUE(ReachHome());
  ASSERT_TRUE(CloseDailyBonus());
  ChestsController* chests = gd->chestsController();
  ChestGUIItem* starter = SlotWidget(1);
  ChestGUIItem* silver = SlotWidget(2);

  // The starter chest unlocks: its timer and the instant-open offer replace the unlock button.
  ASSERT_TRUE(Click(starter->gameObject(), "startUnlockButtonGO"));
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[1])->state == State::OPENING; }));
  ui->Step();
  EXPECT_TRUE(Shown(starter->gameObject(), "openingTimerGO"));
  EXPECT_FALSE(Shown(starter->gameObject(), "openNowButtonGO"));
  // Its 5 s pass on both clocks: the slot offers collecting at once, and the server agrees.
  clock->Advance(5'000);
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[1])->state == State::OPENING_FINISHED; }, 0.1f));
  EXPECT_TRUE(Shown(starter->gameObject(), "openNowButtonGO"));
  const int softBefore = gd->userDataController()->softMoney();
  ASSERT_TRUE(Click(starter->gameObject(), "openNowButtonGO"));
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[1]) == nullptr; }));
  EXPECT_EQ(Requests("finish_chest_opening_request"), 1u);
  EXPECT_GE(gd->userDataController()->softMoney(), softBefore);
  // The chest opening plays over the home; the back key leaves it, and the slot is empty.
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<OpeningChestPanel>(); }));
  world->input().PushButton("Cancel", true);
  world->input().PushButton("Cancel", false);
  ui->Step(2);
  EXPECT_FALSE(gui->IsActive<OpeningChestPanel>());
  EXPECT_TRUE(Shown(starter->gameObject(), "chestNotAvailableGO"));

  // The silver chest, three hours to go, opens for a watched video instead.
  ASSERT_TRUE(Click(silver->gameObject(), "startUnlockButtonGO"));
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[2])->state == State::OPENING; }));
  ASSERT_TRUE(StepUntil([] { return AdsManager::IsAdvertismentReady(); }));
  ui->Step();
  ASSERT_TRUE(Click(silver->gameObject(), "adsInstantOpenButtonGO"));
  ASSERT_TRUE(StepUntil([this] { return gui->IsActive<AdCardPanel>(); }));
  EXPECT_EQ(Requests("instantly_open_chest_new_request"), 0u) << "not before the video ends";
  adClock->Advance(5.5);
  ASSERT_TRUE(StepUntil([&] { return chests->FindChestBySlotId(centreSlots[2]) == nullptr; }));
  EXPECT_EQ(Requests("instantly_open_chest_new_request"), 1u);
  EXPECT_TRUE(StepUntil([this] { return !gui->IsActive<AdCardPanel>(); }));

  const kvserver::Account stored = StoredAccount(kUserId);
  for (const auto& chest : stored.state.chests) EXPECT_NE(chest->slotId, centreSlots[1]);
  for (const auto& chest : stored.state.chests) EXPECT_NE(chest->slotId, centreSlots[2]);
}

}  // namespace
}  // namespace game
