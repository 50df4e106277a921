// The free-roam room browser by keys and pad alone: the filters down into the rows, the rows down
// past the view (the table scrolls, rows kept off the screen wake), a room chosen and joined
// through the password prompt; the create sub-panel's pickers, fields and create button; the back
// key back to the table with its first control selected.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/ridechoice/main_free_roam_panel.h"
#include "game/progress/gd_manager.h"
#include "ride_choice_test_support.h"

namespace game::test {
namespace {

using Room = Protocol::ShortCustomBattleInfoProxy;

class FreeRoamKeysTest : public RideChoiceTest {
 protected:
  void SetUp() override {
    RideChoiceTest::SetUp();
    gd->protocol().onRequestSend = {eng::HandlerKey::Of("free roam keys"),
                                    [this](const std::string& command, const eng::net::TypedObject& o, bool) {
                                      if (command == "join_custom_battle_request") joins.emplace_back(o);
                                      if (command == "create_custom_battle_request") creates.emplace_back(o);
                                    }};
    EnterAs(Player(2, 1300, 1, /*member=*/true));
    manager->GetPanelFromInstances<MainChestPanel>()->OnFreeroamButtonClick();  // the home's free-roam button
    Step();
    panel = manager->GetPanelFromInstances<MainFreeRoamPanel>();
    ASSERT_TRUE(panel && manager->IsActive<MainFreeRoamPanel>());
  }
  void AnswerRooms(int count, int withPassword) {
    std::vector<RoomInfo> rooms;
    for (int i = 0; i < count; ++i)
      rooms.push_back(std::make_shared<Room>(100 + i, "Room " + std::to_string(i), BattleModeType::Freeride,
                                             i == withPassword, 1, 4, true, 3));
    Answer("l_cb_rs", Protocol::ShortCustomBattleInfoPageProxy(std::move(rooms), true));
    StepSeconds(0.02f, 2);
    Step();
  }
  eng::GameObject* RowObject(int i) const { return panel->rows().items.at(std::size_t(i))->gameObject(); }
  eng::EventSystem& events() const { return eng::UiSystem::ForWorld(*world).eventSystem(); }
  /// The selected control's name, with the row's index for a row ("row 3").
  std::string Selected() const {
    eng::GameObject* go = events().currentSelected();
    if (!go) return "";
    for (std::size_t i = 0; i < panel->rows().items.size(); ++i)
      if (panel->rows().items[i]->gameObject() == go) return "row " + std::to_string(i);
    return go->name();
  }
  void Stick(float x, float y) {
    world->input().SetAxis(eng::EventSystem::kStickXAxis, x);
    world->input().SetAxis(eng::EventSystem::kStickYAxis, y);
    Step();
  }
  struct KeyStep {
    const char* key;       // a key, or "stick down" for a push of the pad's stick
    const char* selected;  // after it
  };
  void Walk(std::initializer_list<KeyStep> steps) {
    for (const KeyStep& s : steps) {
      if (std::string(s.key).empty()) {
        // nothing pressed: the selection as it stands
      } else if (std::string(s.key) == "stick down") {
        Stick(0, -1);
        Stick(0, 0);
      } else {
        ui().PressKey(s.key);
        Step();
      }
      ASSERT_EQ(Selected(), s.selected) << "after " << s.key;
    }
  }
  bool RowInSight(int i) const {
    auto* view = static_cast<eng::RectTransform*>(panel->roomListParent->transform()->parent());
    const eng::Rect r = static_cast<eng::RectTransform*>(RowObject(i)->transform())->worldRect();
    const eng::Rect v = view->worldRect();
    return RowObject(i)->activeInHierarchy() && r.yMin() >= v.yMin() - 0.5f && r.yMax() <= v.yMax() + 0.5f;
  }

  MainFreeRoamPanel* panel = nullptr;
  std::vector<Protocol::JoinCustomBattleProxy> joins;
  std::vector<Protocol::CreateCustomBattleProxy> creates;
};

TEST_F(FreeRoamKeysTest, ArrowsAndThePadReachTheRowsPastTheViewAndJoinThroughThePasswordPrompt) {
  AnswerRooms(12, /*withPassword=*/10);
  ASSERT_EQ(Selected(), "noPassToggle") << "the browser opens on its first control";
  Walk({{"down", "row 0"}, {"pad_dpad_down", "row 1"}, {"stick down", "row 2"}});
  for (int i = 3; i <= 10; ++i) {
    ui().PressKey("down");
    Step();
  }
  ASSERT_EQ(Selected(), "row 10");
  EXPECT_TRUE(RowInSight(10)) << "the table scrolled to the row";
  EXPECT_LT(panel->roomListParent->transform()->parent()->gameObject()->GetComponent<eng::ScrollRect>()->verticalNormalizedPosition(), 1.0f);
  ui().PressKey("pad_a");  // the room is chosen
  Step();
  ASSERT_EQ(panel->selectedRow(), panel->rows().items[10].get());
  // Past the last row the keys go on to the buttons under the table, and back up into it.
  Walk({{"down", "row 11"}, {"down", "CreateRoomButton"}, {"up", "row 11"}, {"down", "CreateRoomButton"},
        {"right", "JoinRoomButton"}});
  ui().PressKey("return");
  Step();
  auto* prompt = manager->GetPanelFromInstances<EnterPasswordPanel>();
  ASSERT_TRUE(prompt && manager->IsActive<EnterPasswordPanel>());
  EXPECT_EQ(Selected(), "passwordInputField") << "the prompt opens on its field, ready to type";
  ui().Type("s3cret");
  Walk({{"return", "passwordInputField"}, {"down", "BackButton"}, {"right", "JoinButton"}});
  ui().PressKey("return");
  Step();
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].id, 110);
  EXPECT_EQ(joins[0].password.value_or(""), "s3cret");
  EXPECT_FALSE(manager->IsActive<EnterPasswordPanel>());
  EXPECT_EQ(Selected(), "noPassToggle") << "the browser takes the keys back";
}

TEST_F(FreeRoamKeysTest, TheCreateSubPanelByKeysFromItsPickersThroughItsFieldsToCreateAndTheBackKey) {
  AnswerRooms(0, -1);
  Walk({{"down", "BackButton"}, {"right", "CreateRoomButton"}});
  ui().PressKey("return");
  Step();
  ASSERT_TRUE(panel->createRoomPanel->activeSelf());
  auto* sub = panel->createRoomPanel->GetComponent<CreateCustomBattleRoomSubpanel>();
  Walk({{"", "maxPlayersLeftButton"}});
  ui().PressKey("return");  // 4 players to 3
  Walk({{"right", "maxPlayersRightButton"}, {"down", "trackRightButton"}, {"down", "collisionsRightButton"}});
  ui().PressKey("return");  // collisions off
  Walk({{"left", "collisionsLeftButton"}, {"down", "roomNameInputField"}});
  ui().Type("Night Run");
  Walk({{"return", "roomNameInputField"}, {"down", "passwordInputField"}});
  ui().Type("pw");
  Walk({{"return", "passwordInputField"}, {"down", "CreateButton"}});
  ui().PressKey("return");
  Step();
  ASSERT_EQ(creates.size(), 1u);
  ASSERT_NE(creates[0].settings, nullptr);
  EXPECT_EQ(creates[0].settings->maxPlayers, 3);
  EXPECT_FALSE(creates[0].settings->collisions);
  EXPECT_EQ(creates[0].settings->name.value_or(""), "Night Run");
  EXPECT_EQ(creates[0].settings->password.value_or(""), "pw");
  EXPECT_EQ(sub->selectedMaxPlayersCountText->text(), "3");
  PressBack();
  EXPECT_TRUE(panel->roomsTablePanel->activeSelf());
  EXPECT_EQ(Selected(), "noPassToggle") << "back on the table, on its first control";
}

}  // namespace
}  // namespace game::test
