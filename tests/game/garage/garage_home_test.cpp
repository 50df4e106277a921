// The garage canvas and its home: the ready moment a second after the start (the event, the
// one-shot queue, the rewarded video asked for), the bottom bar (no-ops, cameras, badges), the drag
// catcher's clicks, the home's four slots in slot id order, the free-roam button at both screen
// shapes, the membership gift popup, and every text key of the garage screens in the English table.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/core/localization_manager.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/home/main_top_panel.h"
#include "game/garage/home/player_name_panel.h"
#include "game/garage/home/rotation_helper_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/framework/text_localization.h"
#include "game/gui/settings/settings_panel.h"
#include "game/gui/settings/settings_templates.h"
#include "game/progress/chests_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// The two lookups ask the manager afresh on each call instead of keeping a pointer, so a test that
// enters the garage again or changes screens reads the panel the manager holds at that moment. The
// tests use the result directly, so the garage has to be entered before either one is called.
class GarageHomeTest : public GarageTest {
 protected:
  GarageBottomPanel* bar() const { return manager->GetPanelFromInstances<GarageBottomPanel>(); }
  MainChestPanel* home() const { return manager->GetPanelFromInstances<MainChestPanel>(); }
};

TEST_F(GarageHomeTest, TheGarageIsUpOneSecondAfterItsStartEventFirstThenTheQueueOnce) {
  Login(UserState());
  std::vector<std::string> order;
  // The event handler and the queued actions write into one list, so the expected vectors check
  // their relative order as well as whether each ran.
  GarageCanvas::onGarageGUILoaded().Add(eng::HandlerKey::Of("test"), [&] { order.push_back("event"); });
  GarageCanvas::AddActionOnGarageGUILoaded([&] { order.push_back("first"); });
  // The throwing action stands between two good ones on purpose: "first" has already run by then,
  // while "skipped" must never appear, because an exception ends the run of the queue. The error
  // still has to reach the log and the queue still has to end up empty.
  GarageCanvas::AddActionOnGarageGUILoaded([&] { throw std::runtime_error("broken"); });
  GarageCanvas::AddActionOnGarageGUILoaded([&] { order.push_back("skipped"); });
  eng::LogCapture log;
  world->LoadScene("Garage");
  // Three steps of 0.25 s stop at 0.75 s, short of the one-second mark; the two steps further down
  // bring it to 1.25 s, safely past it.
  StepSeconds(0.25f, 3);
  EXPECT_TRUE(order.empty()) << "0.75 s in";
  EXPECT_EQ(ads.loadRequests, 0);
  StepSeconds(0.25f, 2);
  EXPECT_EQ(order, (std::vector<std::string>{"event", "first"}));
  EXPECT_TRUE(log.Contains("broken"));
  EXPECT_EQ(GarageCanvas::queuedActions(), 0u) << "cleared either way";
  EXPECT_EQ(ads.loadRequests, 1);
  EXPECT_TRUE(log.Contains("Garage scene ready"));
  // The home is up: background, catcher, top bar, bottom bar on the home screen.
  EXPECT_TRUE(manager->IsActive<MainBackgroundPanel>());
  EXPECT_TRUE(manager->IsActive<RotationHelperPanel>());
  EXPECT_TRUE(manager->IsActive<MainTopPanel>());
  EXPECT_TRUE(manager->IsActive<MainChestPanel>());
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kMainButton);

  // A ride and a second garage entry: the event again, the queue not.
  world->RegisterScene("Ride", [](eng::Scene&) {});
  // An empty scene is enough here, since it only has to replace the garage so that the next load
  // is a real second entry.
  world->LoadScene("Ride");
  Step();
  world->LoadScene("Garage");
  // With 30 steps making half a second, a step is about 1/60 s. The 40 steps that follow give 70
  // in all, about 1.17 s, so the event is checked on both sides of the one-second mark.
  Step(30);
  EXPECT_EQ(order, (std::vector<std::string>{"event", "first"})) << "half a second in";
  Step(40);
  EXPECT_EQ(order, (std::vector<std::string>{"event", "first", "event"}));
}

TEST_F(GarageHomeTest, TheControllersKnowTheGarageScreensAsTheCanvas) {
  EXPECT_EQ(gd->garageScreens(), &GarageCanvas::screens());
  EXPECT_TRUE(GarageCanvas::screens().IsGarageStateCurrent());
  int raised = 0;
  // The handler is added through the screens object but the event is raised through the canvas's
  // static method. A count of exactly 1 shows that both lead to the same event.
  GarageCanvas::screens().onGarageGUILoaded().Add(eng::HandlerKey::Of("test"), [&] { ++raised; });
  GarageCanvas::RaiseGarageGUILoaded();
  EXPECT_EQ(raised, 1);
}

TEST_F(GarageHomeTest, CentreSlotsGoToTheWidgetsInSlotIdOrder) {
  // Only slots 11 and 13 get a chest, so the widgets must alternate between empty and filled.
  // Widget i belongs to slot 10 + i: index 0 is slot 10 with no chest, index 1 is slot 11, index 3
  // is slot 13. A wrong order would therefore also put a chest on the wrong widget.
  Login(UserState({Chest(11, 3), Chest(13, 4, true, 60000)}));
  EnterGarage();
  const auto& items = home()->GetChestGUIItems();
  ASSERT_EQ(items.size(), 4u);
  std::vector<int> ids;
  for (const auto& item : items) ids.push_back(item->slot()->id);
  EXPECT_EQ(ids, (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(items[0]->GetChestInstance(), nullptr);
  ASSERT_NE(items[1]->GetChestInstance(), nullptr);
  EXPECT_EQ(items[1]->GetChestInstance()->chestProxy->slotId, 11);
  EXPECT_EQ(items[3]->GetChestInstance()->state, ChestInstance::ChestState::OPENING);
  // The comparer: a missing record first, then by id.
  MainChestPanel::SlotProxyComparer less;
  auto a = std::make_shared<Protocol::SlotProxy>(3, 3);
  // Two missing records have to count as equal, so neither goes before the other. Standard sorting
  // needs such a strict ordering; a comparer that returned true for equal elements would make the
  // sort undefined.
  EXPECT_TRUE(less(nullptr, a));
  EXPECT_FALSE(less(a, nullptr));
  EXPECT_FALSE(less(nullptr, nullptr));
}

TEST_F(GarageHomeTest, NotFourCentreSlotsIsAnErrorAndTheRestIsNotSetUp) {
  auto state = UserState();
  // The slot is removed before the login, so the controllers start out with the short list and the
  // home meets it while it is being set up.
  state->slots.erase(state->slots.begin());
  Login(state);
  // The capture has to exist before the garage is entered, because the error is logged during that
  // entry.
  eng::LogCapture log;
  EnterGarage();
  EXPECT_TRUE(log.Contains("Center slots!=4"));
  EXPECT_TRUE(home()->GetChestGUIItems().empty());
}

TEST_F(GarageHomeTest, TheFreeRoamButtonFollowsTheScreenShapeAndItsPointerTheLeagueAndFirstPress) {
  struct Case {
    int width, height;
    eng::Vector2 position;
  } cases[] = {{1920, 1080, {336, -268}}, {1024, 768, {0, -466}}};
  auto state = UserState();
  state->league = 2;
  Login(state);
  EnterGarage();
  for (const Case& c : cases) {
    // The two sizes have different shapes, 16:9 (about 1.78) and 4:3 (about 1.33). Showing the
    // main panel again after the resize gives the home the chance to place the button for the new
    // shape before its position is read.
    eng::Screen::SetSize(c.width, c.height);
    bar()->ShowMainPanel();
    EXPECT_EQ(home()->freeroamButtonPanel->anchoredPosition(), c.position) << c.width;
  }
  EXPECT_TRUE(home()->freeroamPointerGO->activeSelf()) << "league 2, never pressed";
  home()->OnFreeroamButtonClick();
  // The press is remembered by the class, not by one panel, and the pointer is checked only after
  // the home has been shown again.
  EXPECT_TRUE(MainChestPanel::freeroamButtonWasPressed());
  bar()->ShowMainPanel();
  EXPECT_FALSE(home()->freeroamPointerGO->activeSelf());
}

TEST_F(GarageHomeTest, ALeagueOnePlayerNeverSeesTheFreeRoamPointer) {
  Login(UserState());
  EnterGarage();
  EXPECT_FALSE(home()->freeroamPointerGO->activeSelf());
}

TEST_F(GarageHomeTest, TheFreeMoneyOfferFollowsTheAdWithinASecond) {
  Login(UserState());
  EnterGarage();
  EXPECT_FALSE(home()->freeSoftCurrencyPanelGO->activeSelf());
  // Only the flag changes and no event is raised, so the home has to notice the ad by itself as
  // time passes. Three steps of 0.5 s give it 1.5 s, more than the second it is allowed, in both
  // directions.
  ads.ready = true;
  StepSeconds(0.5f, 3);
  EXPECT_TRUE(home()->freeSoftCurrencyPanelGO->activeSelf());
  ads.ready = false;
  StepSeconds(0.5f, 3);
  EXPECT_FALSE(home()->freeSoftCurrencyPanelGO->activeSelf());
}

TEST_F(GarageHomeTest, PlayNeedsAnOwnedCar) {
  Login(UserState());
  EnterGarage();
  // An unowned car can be selected, so the play button itself has to refuse it: it logs the reason
  // and the home stays up.
  gd->SetLastSelectedCarId(5);  // not owned
  eng::LogCapture log;
  home()->OnPlayButtonClick();
  EXPECT_TRUE(log.Contains("car is not bought!"));
  EXPECT_TRUE(manager->IsActive<MainChestPanel>());
}

TEST_F(GarageHomeTest, BottomBarButtonsSelectTheirTabCamerasAndNoOps) {
  Login(UserState());
  EnterGarage();
  GarageCanvas* canvas = GarageCanvas::current();
  ASSERT_NE(canvas, nullptr);
  // The test supplies both cameras itself, so that the checks below can read which of them each
  // tab leaves enabled.
  eng::GameObject* cams = world->CreateGameObject("Cameras");
  canvas->camera3D = cams->AddComponent<eng::Camera>();
  canvas->cameraGUI = cams->AddComponent<eng::Camera>();
  struct Case {
    void (GarageBottomPanel::*click)();
    int selected;
    bool camera3D;
    MainBackgroundPanel::BackState back;
  } cases[] = {
      {&GarageBottomPanel::OnUpgradesButtonClick, 1, false, MainBackgroundPanel::BackState::MAIN},
      {&GarageBottomPanel::OnMarketButtonClick, 3, false, MainBackgroundPanel::BackState::MAIN},
      {&GarageBottomPanel::OnSingleplayerButtonClick, 4, false, MainBackgroundPanel::BackState::MAIN},
      {&GarageBottomPanel::OnGarageButtonClick, 0, true, MainBackgroundPanel::BackState::NONE},
      {&GarageBottomPanel::OnMainScreenButtonClick, 2, true, MainBackgroundPanel::BackState::NONE},
  };
  // The order of the cases matters. The home is already up, so its own button would do nothing if
  // it came first; placed last, it is a real change and leaves the bar on the home for the checks
  // after the loop.
  for (const Case& c : cases) {
    (bar()->*c.click)();
    EXPECT_EQ(bar()->selectedButton(), c.selected);
    EXPECT_EQ(canvas->camera3D->enabled(), c.camera3D) << c.selected;
    EXPECT_EQ(canvas->cameraGUI->enabled(), !c.camera3D) << c.selected;
    EXPECT_EQ(manager->GetPanelFromInstances<MainBackgroundPanel>()->currentState, c.back) << c.selected;
    for (int i = 0; i < GarageBottomPanel::kButtonsCount; ++i)
      EXPECT_EQ(bar()->mainButtons[i].activeImage->activeSelf(), i == c.selected);
  }
  // The home button on the home and the store button on the store do nothing.
  eng::LogCapture log;
  bar()->OnMainScreenButtonClick();
  EXPECT_FALSE(log.Contains("OnMainScreenButtonClick"));
  bar()->OnMarketButtonClick();
  // The count is taken after the first click, which really opens the store, so only the repeated
  // click is measured.
  const int requests = bar()->storeRequests;
  bar()->OnMarketButtonClick();
  EXPECT_EQ(bar()->storeRequests, requests);
  EXPECT_EQ(bar()->lastStoreSection, 2);
}

TEST_F(GarageHomeTest, BadgesCountUpgradableCarsAndOffersPlusTheMembership) {
  Login(UserState());
  EnterGarage();
  EXPECT_TRUE(bar()->offersBadgeGO->activeSelf()) << "no offers, no membership: the membership offer";
  // The 1 comes from the membership alone: no offers plus one for the missing membership.
  EXPECT_EQ(bar()->offersBadgeText->text(), "1");
  EXPECT_FALSE(bar()->upgradesBadgeGO->activeSelf());
}

TEST_F(GarageHomeTest, ATapAfterADragDoesNotOpenTheCustomisationEvenOnTheCar) {
  Login(UserState());
  EnterGarage();
  // A car body under the screen's centre, in front of the main camera.
  eng::GameObject* cam = world->CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<eng::Camera>();
  eng::GameObject* car = world->CreateGameObject("Car");
  car->SetLayer(eng::Layers::NameToLayer("Vehicle"));
  // The box is 2 units deep around z = 5, so it reaches from 4 to 6, straight ahead of a camera
  // left at the origin. The click at the screen's centre therefore has a car to hit.
  car->transform()->SetPosition({0, 0, 5});
  car->AddComponent<eng::BoxCollider>()->SetSize({2, 2, 2});
  Step();
  RotationHelperPanel* catcher = manager->GetPanelFromInstances<RotationHelperPanel>();
  eng::PointerEventData at;
  at.position = {float(eng::Screen::width()) / 2, float(eng::Screen::height()) / 2};
  catcher->OnBeginDrag(at);
  catcher->OnEndDrag(at);
  eng::LogCapture log;
  catcher->OnPointerClick(at);
  EXPECT_FALSE(log.Contains("OnGarageButtonClick")) << "within 0.3 s of the drag";
  // Two steps of 0.2 s make 0.4 s, past the 0.3 s pause after a drag. The second click uses the
  // same point, so only the elapsed time can explain the different result.
  StepSeconds(0.2f, 2);
  catcher->OnPointerClick(at);
  EXPECT_TRUE(log.Contains("OnGarageButtonClick"));
  EXPECT_EQ(bar()->selectedButton(), GarageBottomPanel::kCustomizeButton);
}

TEST_F(GarageHomeTest, AMembershipStatusWithAGiftShowsTheRewardEvenWhenInactive) {
  Login(UserState());
  EnterGarage();
  auto status = std::make_shared<Protocol::SubscriptionStatusProxy>();
  status->isActive = false;
  status->addedMoney = Money(100, 0);
  gd->userDataController()->setSubscriptionStatus(status);
  auto* reward = manager->GetPanelFromInstances<EarnedRewardPanel>();
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(reward->gameObject()->activeSelf());
  EXPECT_EQ(reward->softCurrency, 100);
  // The popup has to be hidden first; otherwise it would still be active from the first status and
  // the last check could not tell whether the bare one had opened it.
  reward->Hide();
  // A status without money or cars (and staying inactive) shows nothing.
  auto bare = std::make_shared<Protocol::SubscriptionStatusProxy>();
  gd->userDataController()->setSubscriptionStatus(bare);
  EXPECT_FALSE(reward->gameObject()->activeSelf());
}

TEST_F(GarageHomeTest, TheNetworkButtonShowsOnlyWithTheDeveloperSwitchOn) {
  Login(UserState());
  for (const bool developer : {false, true}) {
    // The switch is set before the garage is entered, and the top panel is fetched anew in each
    // round, so the button is read as that entry left it.
    DeveloperSwitch::SetEnabled(developer);
    EnterGarage();
    auto* top = manager->GetPanelFromInstances<MainTopPanel>();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->networkButtonGO->activeSelf(), developer) << (developer ? "switch on" : "switch off");
  }
}

TEST_F(GarageHomeTest, TheTopBarsSettingsButtonOpensTheSettingsScreen) {
  RegisterSettingsPanelTemplates(*world);
  Login(UserState());
  EnterGarage();
  auto* top = manager->GetPanelFromInstances<MainTopPanel>();
  ASSERT_NE(top, nullptr);
  eng::GameObject* button = eng::UiTestDriver::FindByName(top->gameObject(), "SettingsButton");
  ASSERT_NE(button, nullptr);
  button->GetComponent<eng::Button>()->onClick.Invoke();
  Step();
  EXPECT_TRUE(manager->IsActive<SettingsPanel>());
}

TEST_F(GarageHomeTest, TheCupsMarkPulsesOnceAndComesBackToRest) {
  Login(UserState());
  EnterGarage();
  auto* top = manager->GetPanelFromInstances<MainTopPanel>();
  ASSERT_NE(top->cupAnimator.get(), nullptr);
  eng::Transform* mark = top->cupAnimator->transform();
  top->PlayCupsAnimation();
  // At 0.2 s the pulse is still running and the mark is clearly enlarged. Five more steps bring it
  // to 0.7 s, when the state must have been left and the scale must be exactly 1 again, not stuck
  // partway.
  StepSeconds(0.1f, 2);
  EXPECT_EQ(top->cupAnimator->currentState(), MainTopPanel::kCupsNotEnoughState);
  EXPECT_GT(mark->localScale().x, 1.2f);
  StepSeconds(0.1f, 5);
  EXPECT_NE(top->cupAnimator->currentState(), MainTopPanel::kCupsNotEnoughState);
  EXPECT_FLOAT_EQ(mark->localScale().x, 1.0f);
}

TEST_F(GarageHomeTest, TheLeaderboardButtonHidesWhereThePlatformHasNoLeaderboards) {
  Login(UserState());
  EnterGarage();
  eng::GameObject* button = eng::UiTestDriver::FindByName(home()->gameObject(), "LeaderboardButton");
  // Finding the button first keeps the two cases apart: it must exist and be switched off, not
  // simply be absent from the home.
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->activeSelf()) << "this desktop client has no platform leaderboards";
}

TEST_F(GarageHomeTest, EveryTextKeyOfTheGarageScreensIsInTheEnglishTable) {
  Login(UserState());
  EnterGarage();
  // The name panel is requested explicitly so that its texts are also in the world when the search
  // below runs.
  manager->GetPanel<PlayerNamePanel>();
  std::vector<std::string> missing;
  // A lookup that gives back the key itself is taken as having no entry, so a text whose English
  // wording equals its key would be listed too. Texts with an empty key are passed over. The keys
  // are collected first, so one failure names them all.
  for (TextLocalization* text : world->FindObjectsOfType<TextLocalization>(true))
    if (!text->key.empty() && LocalizationManager::GetLocale(text->key) == text->key) missing.push_back(text->key);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace game::test
