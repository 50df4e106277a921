// The free-roam room browser: the page chain (pages 1 s after each answer, a refresh cancelling the
// pending one), rows placed by index with the selection kept by room id, joins with and without a
// password and a refusal, the ad gate (membership, no video, one video for the visit), the create
// sub-panel's start values, payload and refusal, the back key, and both sizes rendered.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/game_object.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/ridechoice/main_free_roam_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "ride_choice_test_support.h"
#include "tests/game/progress/hand_ads.h"

namespace game::test {
namespace {

using Room = Protocol::ShortCustomBattleInfoProxy;

class FreeRoamTest : public RideChoiceTest {
 protected:
  void SetUp() override {
    RideChoiceTest::SetUp();
    gd->protocol().onRequestSend = {eng::HandlerKey::Of("free roam sends"),
                                    [this](const std::string& command, const eng::net::TypedObject& o, bool) {
                                      sent.push_back(command);
                                      if (command == "l_cb_rq") lists.emplace_back(o);
                                      if (command == "join_custom_battle_request") joins.emplace_back(o);
                                      if (command == "create_custom_battle_request") creates.emplace_back(o);
                                    }};
  }
  MainFreeRoamPanel* Open(bool member = false) {
    EnterAs(Player(2, 1300, 1, member));
    auto* p = manager->Show<MainFreeRoamPanel>();
    Step();
    return p;
  }
  static RoomInfo MakeRoom(int id, const std::string& name, bool password = false, int now = 1, int max = 4) {
    return std::make_shared<Room>(id, name, BattleModeType::Freeride, password, now, max, true, 3);
  }
  void AnswerPage(std::vector<RoomInfo> rooms, bool last) {
    Answer("l_cb_rs", Protocol::ShortCustomBattleInfoPageProxy(std::move(rooms), last));
    StepSeconds(0.02f, 2);
    Step();  // the new rows take clicks from the next frame
  }
  std::vector<std::string> RowNames(MainFreeRoamPanel* p) const {
    std::vector<std::string> out;
    for (const auto& item : p->rows().items)
      if (auto* row = static_cast<ShortCustomBattleInfoProxyGUIItem*>(item.get())) out.push_back(row->roomNameText->text());
    return out;
  }
  ShortCustomBattleInfoProxyGUIItem* Row(MainFreeRoamPanel* p, int i) const {
    return static_cast<ShortCustomBattleInfoProxyGUIItem*>(p->rows().items.at(std::size_t(i)).get());
  }
  std::vector<Protocol::ListCustomBattlesProxy> lists;
  std::vector<Protocol::JoinCustomBattleProxy> joins;
  std::vector<Protocol::CreateCustomBattleProxy> creates;
};

TEST_F(FreeRoamTest, PagesFollowOneSecondAfterEachAnswerUntilTheLastAndARefreshCancelsThePendingOne) {
  MainFreeRoamPanel* p = Open();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].gameMode, BattleModeType::Freeride);
  EXPECT_EQ(lists[0].page, 0);
  EXPECT_FALSE(lists[0].onlyNotFull);
  p->notFullToggle->SetIsOn(true);
  p->roomNameInputField->SetText("har");
  AnswerPage({MakeRoom(10, "Alpha"), MakeRoom(11, "Bravo")}, false);
  EXPECT_EQ(RowNames(p), (std::vector<std::string>{"Alpha", "Bravo"}));
  StepSeconds(0.9f);
  EXPECT_EQ(lists.size(), 1u) << "the next page waits a second";
  StepSeconds(0.15f);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1].page, 1);
  EXPECT_TRUE(lists[1].onlyNotFull) << "the filters are read again";
  EXPECT_EQ(lists[1].namePart.value_or(""), "har");
  AnswerPage({MakeRoom(12, "Charlie", true, 4, 4)}, false);
  StepSeconds(1.05f);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[2].page, 2);
  AnswerPage({MakeRoom(13, "Delta")}, true);
  StepSeconds(1.5f);
  EXPECT_EQ(lists.size(), 3u) << "the last page ends the chain";
  EXPECT_EQ(RowNames(p), (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta"}));
  EXPECT_FLOAT_EQ(p->tableContentHeight(), 4 * 90.0f);
  for (int i = 0; i < 4; ++i) {
    auto* rt = static_cast<eng::RectTransform*>(Row(p, i)->transform());
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -90.0f * float(i));
    EXPECT_EQ(Row(p, i)->lineBackImage->enabled(), i % 2 == 0);
  }
  EXPECT_EQ(Row(p, 2)->playersCountText->text(), "4 / 4");
  EXPECT_EQ(Row(p, 2)->trackNameText->text(), "Harbour King");
  EXPECT_EQ(Row(p, 2)->collisionsModeText->text(), "ENABLED");

  // A selected room stays selected across a refresh; a pending next page is cancelled.
  ClickNamed(Row(p, 1)->gameObject(), "RoomRow");
  EXPECT_TRUE(p->joinRoomButton->interactable());
  p->OnRefreshButtonClick();
  EXPECT_FALSE(p->refreshButton->interactable());
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[3].page, 0);
  AnswerPage({MakeRoom(11, "Bravo"), MakeRoom(14, "Echo")}, false);
  EXPECT_EQ(p->selectedRow(), Row(p, 0)) << "Bravo again";
  StepSeconds(0.5f);
  EXPECT_TRUE(p->refreshButton->interactable()) << "half a second after the refresh";
  p->OnRefreshButtonClick();  // before the next page is asked for
  const std::size_t before = lists.size();
  StepSeconds(1.2f);
  EXPECT_EQ(lists.size(), before) << "the old chain asks for nothing more";
  AnswerPage({MakeRoom(14, "Echo")}, true);
  EXPECT_EQ(RowNames(p), std::vector<std::string>{"Echo"});
  EXPECT_EQ(p->selectedRow(), nullptr) << "Bravo is gone";
  EXPECT_FALSE(p->joinRoomButton->interactable());
}

TEST_F(FreeRoamTest, AMemberJoinsWithoutAPasswordAtOnceAndWithOneThroughThePrompt) {
  MainFreeRoamPanel* p = Open(/*member=*/true);
  for (const auto& icon : p->adIcons) EXPECT_FALSE(icon->activeSelf()) << "no ad marks for a member";
  AnswerPage({MakeRoom(10, "Open"), MakeRoom(11, "Locked", true, 2, 6)}, true);
  ClickNamed(Row(p, 0)->gameObject(), "RoomRow");
  ClickNamed(p->gameObject(), "JoinRoomButton");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].id, 10);
  EXPECT_EQ(joins[0].password.value_or("?"), "");
  EXPECT_EQ(gd->lastSelectedRideMode(), RideMode::MULTIPLAYER_FREEROAM);
  ASSERT_NE(gd->lastSelectedServerRoom, nullptr);
  EXPECT_EQ(gd->lastSelectedServerRoom->id, 10);
  Answer("join_custom_battle_response", Protocol::SuccessProxy(true, std::nullopt));

  ClickNamed(Row(p, 1)->gameObject(), "RoomRow");
  EXPECT_FALSE(Row(p, 0)->selected());
  ClickNamed(p->gameObject(), "JoinRoomButton");
  auto* prompt = manager->GetPanelFromInstances<EnterPasswordPanel>();
  ASSERT_TRUE(prompt && manager->IsActive<EnterPasswordPanel>());
  EXPECT_EQ(prompt->passwordInputField->text(), "");
  EXPECT_EQ(joins.size(), 1u);
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(prompt->gameObject()));
  ExpectScreensMatchReferences("free_roam_password", prompt->gameObject()->transform()->Find("Window")->gameObject());
  prompt->passwordInputField->SetText("s3cret");
  ClickNamed(prompt->gameObject(), "JoinButton");
  ASSERT_EQ(joins.size(), 2u);
  EXPECT_EQ(joins[1].id, 11);
  EXPECT_EQ(joins[1].password.value_or(""), "s3cret");
  EXPECT_EQ(gd->lastSelectedFreeroamRoomCapacity.value_or(0), 6);
  // A refusal: the join-failed dialog.
  Answer("join_custom_battle_response", Protocol::SuccessProxy(false, std::string("wrong password")));
  Step();
  auto* popup = manager->GetPanelFromInstances<BasePopupPanel>();
  ASSERT_TRUE(popup && manager->IsActive<BasePopupPanel>());
  popup->Hide();
  // The prompt's back leaves the browser as it was.
  ClickNamed(p->gameObject(), "JoinRoomButton");
  PressBack();
  EXPECT_FALSE(manager->IsActive<EnterPasswordPanel>());
  EXPECT_TRUE(manager->IsActive<MainFreeRoamPanel>());
  EXPECT_EQ(joins.size(), 2u);
}

TEST_F(FreeRoamTest, WithoutAVideoNothingGoesAndOneWatchedVideoOpensBothJoinAndCreateForTheVisit) {
  MainFreeRoamPanel* p = Open();
  AnswerPage({MakeRoom(10, "Open")}, true);
  ClickNamed(Row(p, 0)->gameObject(), "RoomRow");
  for (const auto& icon : p->adIcons) EXPECT_TRUE(icon->activeSelf());
  ClickNamed(p->gameObject(), "JoinRoomButton");
  EXPECT_TRUE(joins.empty());
  ASSERT_TRUE(manager->IsActive<BasePopupPanel>()) << "the no-video message";
  manager->GetPanelFromInstances<BasePopupPanel>()->Hide();

  auto hand = std::make_shared<HandAds>();
  AdsManager::InitAdsSdk(hand, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  ASSERT_TRUE(AdsManager::IsAdvertismentReady());
  ClickNamed(p->gameObject(), "JoinRoomButton");
  EXPECT_EQ(hand->rewarded->shows, 1);
  HandAds::FromAdThread([&] { hand->rewarded->events.rewarded("DefaultRewardedVideo"); });
  for (int i = 0; i < 200 && joins.empty(); ++i) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(joins.size(), 1u);
  for (const auto& icon : p->adIcons) EXPECT_FALSE(icon->activeSelf());
  ClickNamed(p->gameObject(), "CreateRoomButton");
  EXPECT_EQ(hand->rewarded->shows, 1) << "one video for the visit";
  EXPECT_TRUE(p->createRoomPanel->activeSelf());
  // A new visit asks again.
  p->Hide();
  manager->Show<MainFreeRoamPanel>();
  EXPECT_TRUE(p->NeedToShowAds());
}

TEST_F(FreeRoamTest, TheCreatePanelOpensOnFourPlayersCollisionsTheFirstDriftKingTrackAndThePlayersName) {
  MainFreeRoamPanel* p = Open(/*member=*/true);
  ClickNamed(p->gameObject(), "CreateRoomButton");
  ASSERT_NE(p->createRoomPanel.get(), nullptr);
  auto* sub = p->createRoomPanel->GetComponent<CreateCustomBattleRoomSubpanel>();
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(p->createRoomPanel->activeSelf());
  ASSERT_TRUE(sub->selectedMaxPlayersCountText && sub->selectedTrackText && sub->selectedCollisionModeText &&
              sub->roomNameInputField && sub->passwordInputField && sub->wrongNamePanel)
      << bool(sub->selectedMaxPlayersCountText) << bool(sub->selectedTrackText) << bool(sub->selectedCollisionModeText)
      << bool(sub->roomNameInputField) << bool(sub->passwordInputField) << bool(sub->wrongNamePanel);
  EXPECT_EQ(sub->selectedMaxPlayersCountText->text(), "4");
  EXPECT_EQ(sub->selectedTrackText->text(), "Harbour King");
  EXPECT_EQ(sub->selectedCollisionModeText->text(), "ENABLED");
  EXPECT_EQ(sub->roomNameInputField->text(), "Driver");
  EXPECT_TRUE(test::AllTextKeysInEnglishTable(p->gameObject()));
  ExpectScreensMatchReferences("free_roam_create");
  ClickNamed(p->createRoomPanel.get(), "maxPlayersRightButton");
  ClickNamed(p->createRoomPanel.get(), "collisionsRightButton");
  ClickNamed(p->createRoomPanel.get(), "trackLeftButton");  // wraps to the last drift-king track
  EXPECT_EQ(sub->selectedTrackText->text(), "Canyon Duel");
  sub->passwordInputField->SetText("pw");
  ClickNamed(p->createRoomPanel.get(), "CreateButton");
  ASSERT_EQ(creates.size(), 1u);
  ASSERT_NE(creates[0].settings, nullptr);
  EXPECT_EQ(creates[0].settings->maxPlayers, 5);
  EXPECT_FALSE(creates[0].settings->collisions);
  EXPECT_EQ(creates[0].settings->trackId, 9);
  EXPECT_EQ(creates[0].settings->name.value_or(""), "Driver");
  EXPECT_EQ(creates[0].settings->password.value_or(""), "pw");
  EXPECT_FALSE(creates[0].settings->nonPublic);
  ASSERT_NE(gd->lastSelectedServerRoom, nullptr);
  EXPECT_EQ(gd->lastSelectedServerRoom->id, -1);
  EXPECT_EQ(gd->lastSelectedServerRoom->name.value_or(""), "xz");
  EXPECT_TRUE(gd->lastSelectedServerRoom->hasPassword);
  Answer("create_custom_battle_response", Protocol::SuccessProxy(false, std::nullopt));
  EXPECT_TRUE(sub->wrongNamePanel->activeSelf());
  // The back key goes back to the table, then leaves the browser.
  PressBack();
  EXPECT_TRUE(p->roomsTablePanel->activeSelf());
  EXPECT_TRUE(manager->IsActive<MainFreeRoamPanel>());
  PressBack();
  EXPECT_FALSE(manager->IsActive<MainFreeRoamPanel>());
}

TEST_F(FreeRoamTest, TheHomesAndTheRideModeScreensFreeRoamButtonsOpenTheBrowser) {
  EnterAs(Player(2, 1300));
  manager->GetPanelFromInstances<MainChestPanel>()->OnFreeroamButtonClick();
  Step();
  EXPECT_TRUE(manager->IsActive<MainFreeRoamPanel>());
  AnswerPage({MakeRoom(10, "Alpha"), MakeRoom(11, "Bravo", true, 3, 8)}, true);
  ClickNamed(Row(manager->GetPanelFromInstances<MainFreeRoamPanel>(), 1)->gameObject(), "RoomRow");
  ExpectScreensMatchReferences("free_roam_table");
  manager->GetPanelFromInstances<MainFreeRoamPanel>()->Hide();
  manager->Show<SelectRideModePanel>()->OnFreeRoamButtonClick();
  EXPECT_TRUE(manager->IsActive<MainFreeRoamPanel>());
  EXPECT_FALSE(manager->IsActive<SelectRideModePanel>());
}

}  // namespace
}  // namespace game::test
