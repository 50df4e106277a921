// The panel registry: one instance per exact type, showing and hiding, the back-key walk, the main
// canvas across scene loads, failed templates and the registry's shared screens.
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/gui_manager.h"

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/device_fold.h"
#include "engine/ui/canvas_group.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "game/garage/store/store_panel.h"
#include "gui_test_kit.h"
#include "test_panels.h"

namespace game::test {
namespace {

// Registers the test panels, loads a BaseCanvas scene and steps one frame, so the registry has a
// main canvas before a test asks for its first panel.
class GuiManagerTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterTestPanels(*world);
    LoadScreensScene<BaseCanvas>();
    Step();
  }
};

TEST_F(GuiManagerTest, OnePanelPerExactTypeInCreationOrder) {
  EXPECT_EQ(manager->GetPanelFromInstances<PanelA>(), nullptr);
  PanelA* got = manager->GetPanel<PanelA>();
  EXPECT_FALSE(got->gameObject()->activeSelf()) << "GetPanel neither shows nor moves";
  PanelA* shown = manager->Show<PanelA>();
  EXPECT_EQ(shown, got);
  EXPECT_EQ(manager->Show<PanelA>(), got);
  EXPECT_EQ(got->transform()->parent(), canvasGO()->transform());

  // A derived type never answers for its base, and the base gets its own instance.
  auto* derived = manager->Show<StoreV2PopupPanel>();
  EXPECT_EQ(manager->GetPanelFromInstances<StorePanel>(), nullptr);
  auto* base = manager->GetPanel<StorePanel>();
  EXPECT_NE(static_cast<StorePanel*>(derived), base);
  // The list keeps creation order: the repeated Show of PanelA neither added a second entry nor
  // moved the first, and the base's instance comes after the derived one.
  EXPECT_EQ(manager->panelsInstances(), (std::vector<BaseGUIPanel*>{got, derived, base}));

  // Never loaded by the lookups that only find.
  EXPECT_EQ(manager->Hide<PanelB>(), nullptr);
  EXPECT_FALSE(manager->IsActive<PanelB>());
  EXPECT_FALSE(manager->IsPanelActive<PanelB>());
  manager->BringToFront<PanelB>();
  EXPECT_EQ(manager->panelsInstances().size(), 3u);
}

TEST_F(GuiManagerTest, ShowAndHideRaiseTheirEventsEveryTimeAndShowDrawsOnTop) {
  std::vector<std::string> seen;
  BaseGUIPanel::onShowPanel().Add(eng::HandlerKey::Of("t"), [&](BaseGUIPanel* p) { seen.push_back("show " + TypeSimpleName(typeid(*p))); });
  BaseGUIPanel::onHidePanel().Add(eng::HandlerKey::Of("t"), [&](BaseGUIPanel* p) { seen.push_back("hide " + TypeSimpleName(typeid(*p))); });
  PanelA* a = manager->Show<PanelA>();
  PanelB* b = manager->Show<PanelB>();
  EXPECT_EQ(b->transform()->GetSiblingIndex(), canvasGO()->transform()->childCount() - 1);
  // PanelA is still active here; showing it again moves it past PanelB and raises the show event a
  // second time.
  manager->Show<PanelA>();
  EXPECT_EQ(a->transform()->GetSiblingIndex(), canvasGO()->transform()->childCount() - 1);
  EXPECT_TRUE(manager->IsActive<PanelA>());
  EXPECT_TRUE(manager->IsPanelActive<PanelA>());
  // Disabling the component leaves its game object active. IsActive looks at the object alone,
  // while IsPanelActive also needs the component enabled.
  a->SetEnabled(false);
  EXPECT_TRUE(manager->IsActive<PanelA>());
  EXPECT_FALSE(manager->IsPanelActive<PanelA>());
  a->SetEnabled(true);
  manager->Hide<PanelA>();
  // Hiding a hidden panel is not filtered out: it raises the hide event again, which gives the
  // record its second "hide PanelA".
  manager->Hide<PanelA>();
  EXPECT_FALSE(manager->IsActive<PanelA>());
  EXPECT_EQ(seen, (std::vector<std::string>{"show PanelA", "show PanelB", "show PanelA", "hide PanelA", "hide PanelA"}));

  // A throwing handler is logged; the show goes on.
  BaseGUIPanel::onShowPanel().Add(eng::HandlerKey::Of("bad"), [](BaseGUIPanel*) { throw std::runtime_error("handler fault"); });
  eng::LogCapture log;
  // The exception does not reach the caller: it is logged once under the Exception type, and the
  // panel still ends up active.
  manager->Show<PanelA>();
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(log.Count("handler fault", eng::LogType::Exception), 1);
}

TEST_F(GuiManagerTest, BackKeyGoesToTheTopmostOpenPanelThatTakesIt) {
  struct Case {
    const char* name;
    bool aOpen, bOpen, cOpen;
    bool cTakes;
    bool aInFront;  // the oldest panel brought in front of the others
    // Expected afterwards: which are still open, and the counting panel's back actions.
    bool aAfter, bAfter;
    int cBacks;
  };
  const Case cases[] = {
      {"topmost takes it", true, true, true, true, false, true, true, 1},
      {"topmost refuses, the next takes it", true, true, true, false, false, true, false, 0},
      {"topmost hidden, the next takes it", true, true, false, true, false, true, false, 0},
      {"only the oldest open", true, false, false, true, false, false, false, 0},
      {"nothing open", false, false, false, true, false, false, false, 0},
      {"an older panel brought in front is asked first", true, true, true, true, true, false, true, 0},
      {"in front but hidden: the topmost open one", false, true, true, true, true, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene: a fresh registry.
    LoadScreensScene<BaseCanvas>();
    Step();
    ASSERT_TRUE(manager->panelsInstances().empty());
    PanelA* a = manager->Show<PanelA>();
    PanelB* b = manager->Show<PanelB>();
    CountingPanel* cp = manager->Show<CountingPanel>();
    cp->canReceiveGlobalBackButtonClick = c.cTakes;
    // Bringing an older panel in front makes it the first asked.
    if (c.aInFront) manager->BringToFront<PanelA>();
    if (!c.aOpen) a->Hide();
    if (!c.bOpen) b->Hide();
    if (!c.cOpen) cp->Hide();
    PressBack();
    EXPECT_EQ(a->gameObject()->activeSelf(), c.aAfter);
    EXPECT_EQ(b->gameObject()->activeSelf(), c.bAfter);
    EXPECT_EQ(cp->backs, c.cBacks);
  }
  // An empty registry: nothing happens.
  LoadScreensScene<BaseCanvas>();
  Step();
  PressBack();
  EXPECT_TRUE(manager->panelsInstances().empty());
}

TEST_F(GuiManagerTest, EscapeOnTheDesktopIsTheBackKey) {
  PanelA* a = manager->Show<PanelA>();
  eng::DeviceFold keyboard(world->input());
  constexpr int kEscapeKeyCode = 27;  // the desktop's Escape key code
  keyboard.Key(kEscapeKeyCode, "escape", true);
  Step();
  EXPECT_FALSE(a->gameObject()->activeSelf());
  // Held down, it is not pressed again.
  manager->Show<PanelA>();
  // The key has been down since the first press. Only the change from up to down counts, so three
  // more frames leave the reopened panel alone.
  Step(3);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  keyboard.Key(kEscapeKeyCode, "escape", false);
  Step();
  EXPECT_TRUE(a->gameObject()->activeSelf());
}

TEST_F(GuiManagerTest, MoneyIconsPreferTheBigSpriteWhenAskedAndSet) {
  auto small = std::make_shared<eng::Sprite>(), big = std::make_shared<eng::Sprite>();
  // Gold gets no big sprite, so asking for the big one falls back to the small; cash has both, so
  // the flag alone decides.
  manager->goldMoneySpriteSmall = small;
  manager->cashMoneySpriteSmall = small;
  manager->cashMoneySpriteBig = big;
  EXPECT_EQ(manager->GetGoldMoneyIconSprite(true), small);
  EXPECT_EQ(manager->GetGoldMoneyIconSprite(false), small);
  EXPECT_EQ(manager->GetCashMoneyIconSprite(true), big);
  EXPECT_EQ(manager->GetCashMoneyIconSprite(false), small);
}

TEST_F(GuiManagerTest, SceneUnloadEmptiesTheRegistryAndTheNextPanelGoesUnderTheNewCanvas) {
  PanelA* old = manager->Show<PanelA>();
  // The reference turns false once its object is destroyed, which lets the test see the old
  // panel's end without touching the raw pointer.
  eng::Ref<PanelA> oldRef(old);
  manager->GetPanel<PanelB>();
  LoadScreensScene<RidingCanvas>("Ride");
  Step();
  EXPECT_FALSE(oldRef);
  EXPECT_TRUE(manager->panelsInstances().empty());
  EXPECT_EQ(manager->mainCanvasGO()->name(), "RideCanvas");
  PanelA* fresh = manager->Show<PanelA>();
  EXPECT_EQ(fresh->transform()->parent(), canvasGO()->transform());
  EXPECT_EQ(manager->panelsInstances().size(), 1u);
  EXPECT_EQ(ads.loadRequests, 1) << "the ride canvas asks for a rewarded video when it starts";
}

TEST_F(GuiManagerTest, TheLastTaggedCanvasOfASceneLoadWinsAndTwoAreReported) {
  // The capture starts before the load because the canvases are found and logged during LoadScene
  // itself; no frame is stepped before the checks.
  eng::LogCapture log;
  world->RegisterScene("TwoCanvases", [](eng::Scene&) {
    for (const char* name : {"FirstCanvas", "SecondCanvas", "UntaggedCanvas"}) {
      eng::GameObject* go = eng::World::current().CreateGameObject<eng::RectTransform>(name);
      // The second argument tags the canvas as a main one. It is false just for UntaggedCanvas,
      // which still gets a BaseCanvas component and must be ignored.
      PrepareCanvas(go, std::string(name) != "UntaggedCanvas");
      go->AddComponent<BaseCanvas>();
    }
  });
  world->LoadScene("TwoCanvases");
  EXPECT_EQ(manager->mainCanvasGO()->name(), "SecondCanvas");
  EXPECT_EQ(log.Count("Canvas founded: FirstCanvas"), 1);
  EXPECT_EQ(log.Count("Canvas founded: SecondCanvas"), 1);
  EXPECT_EQ(log.Count("Canvas founded: UntaggedCanvas"), 0);
  EXPECT_EQ(log.Count("Founded more than 1 main canvases!!111", eng::LogType::Error), 1);
}

TEST_F(GuiManagerTest, FailedTemplatesRegisterNothingAndFailAgain) {
  // The second round shows that a failure is not remembered: the load is tried, throws and logs
  // again. Each round has its own capture, so the counts stay at 1.
  for (int round = 0; round < 2; ++round) {
    eng::LogCapture log;
    EXPECT_THROW(manager->Show<UnbuiltPanel>(), PanelLoadError);
    EXPECT_EQ(log.Count("Cant load panel template GUI/Panels/UnbuiltPanel", eng::LogType::Error), 1);
    // Counted before the mislabelled template is requested and compared right after the throw with
    // no Step between, so a clone left under the canvas until the frame's end would be noticed.
    const int children = canvasGO()->transform()->childCount();
    EXPECT_THROW(manager->GetPanel<MislabelledPanel>(), PanelLoadError);
    EXPECT_EQ(log.Count("Template GUI/Panels/MislabelledPanel has no MislabelledPanel on its root", eng::LogType::Error), 1);
    EXPECT_EQ(canvasGO()->transform()->childCount(), children) << "the clone is destroyed";
    EXPECT_TRUE(manager->panelsInstances().empty());
  }
  EXPECT_EQ(manager->GetPanelFromInstances<PanelA>(), nullptr) << "the mislabelled clone's PanelA is not registered";
}

TEST_F(GuiManagerTest, WithoutACanvasThePanelStaysAtTheRootAndIsStillShown) {
  world->RegisterScene("Bare", [](eng::Scene&) { eng::World::current().CreateGameObject("Nothing"); });
  world->LoadScene("Bare");
  Step();
  eng::LogCapture log;
  PanelA* a = manager->Show<PanelA>();
  // The missing canvas is reported once but is not fatal: nothing is thrown, and the panel is
  // registered and found like one with a parent.
  EXPECT_EQ(log.Count("canvas == null!", eng::LogType::Error), 1);
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_EQ(manager->GetPanelFromInstances<PanelA>(), a);
}

TEST_F(GuiManagerTest, CanvasScaleAndHidingTheWholeInterface) {
  EXPECT_FLOAT_EQ(manager->GetCanvasScale(), 1.0f);
  eng::Screen::SetSize(1024, 768);
  // The scale follows the height against 1080: 768 / 1080 is about 0.711. Following the width
  // would give 1024 / 1920, about 0.533.
  EXPECT_FLOAT_EQ(manager->GetCanvasScale(), 768.0f / 1080.0f);

  manager->Show<PanelA>();
  manager->HideOrUnhideAllGUI();
  auto* group = canvasGO()->GetComponent<eng::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->alpha, 0.0f);
  manager->HideOrUnhideAllGUI();
  EXPECT_EQ(group->alpha, 1.0f);
  // A partly faded interface counts as hidden, so the toggle goes from 0.5 up to 1 and not down to
  // 0.
  group->alpha = 0.5f;
  manager->HideOrUnhideAllGUI();
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(manager->IsActive<PanelA>()) << "only the opacity changes";
}

TEST_F(GuiManagerTest, IdleOrUnknownConnectionLossOpensTheReconnectScreen) {
  Step();  // the registry subscribes when it starts
  for (const char* reason : {"kick", "ban", "overflow"}) connection.Lose(reason);
  EXPECT_EQ(manager->GetPanelFromInstances<ReconnectPanel>(), nullptr);
  connection.Lose("idle");
  EXPECT_TRUE(manager->IsActive<ReconnectPanel>());
  // Closed in between, so the next check proves that the "unknown" reason opens the screen by
  // itself.
  manager->Hide<ReconnectPanel>();
  connection.Lose("unknown");
  EXPECT_TRUE(manager->IsActive<ReconnectPanel>());
}

TEST_F(GuiManagerTest, StoreAndCentrePanelsGoThroughTheBottomBar) {
  {
    eng::LogCapture log;
    // Without a bottom bar there is nothing to pass the section to: the call logs an error and
    // does not load the bar on its own.
    manager->ShowStore(3);
    EXPECT_EQ(log.Count("Cant find GarageBottomPanel in instances!", eng::LogType::Error), 1);
    EXPECT_EQ(manager->GetPanelFromInstances<GarageBottomPanel>(), nullptr);
  }
  auto* bar = manager->Show<GarageBottomPanel>();
  manager->ShowStore(2);
  EXPECT_EQ(bar->lastStoreSection, 2);

  auto* store = manager->Show<StorePanel>();
  auto* other = manager->Show<PanelA>();
  // The flag says whether the bottom bar is hidden too. With false the store closes and the bar
  // stays; PanelA does not count as a centre panel and is left open.
  manager->HideCenterPanels(false);
  EXPECT_FALSE(store->gameObject()->activeSelf());
  EXPECT_TRUE(other->gameObject()->activeSelf());
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  manager->HideCenterPanels(true);
  EXPECT_FALSE(bar->gameObject()->activeSelf());
  EXPECT_EQ(manager->GetPanelFromInstances<StoreV2PopupPanel>(), nullptr) << "nothing is loaded for hiding";
}

// Builds one part of a prize. The prize amount is soft + hard, so a chest with 999 and 0 carries
// 999, while addedMoney keeps the two currencies apart. Each id in cars becomes a car with that
// dictId.
std::shared_ptr<ProtocolPayloads::PrizePartProxy> Part(PrizeType type, int soft, int hard, std::vector<int> cars = {}) {
  auto part = std::make_shared<ProtocolPayloads::PrizePartProxy>();
  part->prize = std::make_shared<ProtocolPayloads::PrizeProxy>(type, soft + hard, type == PrizeType::Chest ? 4 : 0);
  part->addedMoney = std::make_shared<ProtocolPayloads::MoneyStateProxy>(soft, hard, 0);
  for (int id : cars) {
    auto car = std::make_shared<ProtocolPayloads::CarProxy>();
    car->dictId = id;
    part->newCars.push_back(car);
  }
  return part;
}

TEST_F(GuiManagerTest, EarnedPrizesShowMoneyAndCarsFirstThenTheChests) {
  // With chests alone there is nothing to show first, so they are passed on at once and the reward
  // panel is not even created.
  PrizeParts onlyChests{Part(PrizeType::Chest, 0, 0)};
  manager->ShowEarnedPrizes(onlyChests);
  ASSERT_EQ(chests.calls.size(), 1u);
  EXPECT_EQ(chests.calls[0].size(), 1u);
  EXPECT_EQ(manager->GetPanelFromInstances<EarnedRewardPanel>(), nullptr);

  // The chest's own money is not added; coins, gems and cars of the other parts are.
  PrizeParts mixed{Part(PrizeType::SoftMoney, 150, 0), Part(PrizeType::Chest, 999, 0), Part(PrizeType::Car, 0, 5, {7, 9})};
  manager->ShowEarnedPrizes(mixed);
  auto* reward = manager->GetPanelFromInstances<EarnedRewardPanel>();
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(reward->gameObject()->activeSelf());
  // 150 comes from the first part; with the chest's 999 it would be 1149. The hard 5 comes from
  // the car part, whose money counts as well as its cars.
  EXPECT_EQ(reward->softCurrency, 150);
  EXPECT_EQ(reward->hardCurrency, 5);
  EXPECT_EQ(reward->carIds, (std::vector<int>{7, 9}));
  EXPECT_EQ(chests.calls.size(), 1u) << "the chests wait for the reward screen";
  Step();
  // Closing the reward screen is what releases the chests: the recorded calls go from one to two.
  ClickNamed(reward->gameObject(), "CloseButton");
  ASSERT_EQ(chests.calls.size(), 2u);
  ASSERT_EQ(chests.calls[1].size(), 1u);
  EXPECT_EQ(chests.calls[1][0], mixed[1]);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(GuiManagerTest, SharedScreensCaptureAtBothSizes) {
  wallet.soft = 30;
  wallet.hard = 10;
  // The wallet holds 30 and 10 against a price of 100 and 50, so neither currency covers it and
  // the not-enough-money panel opens. Cancelling it below has to work with null callbacks.
  manager->TryToSpendMoneyV2(100, 50, nullptr, nullptr);
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    ASSERT_FALSE(Capture("NotEnoughMoneyPanel_" + size + ".png", w, h).empty());
    eng::Rect r = ui().ScreenRect(eng::UiTestDriver::FindByName(canvasGO(), "Window"));
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, float(w));
  }
  ClickNamed(manager->GetPanelFromInstances<NotEnoughMoneyPanel>()->gameObject(), "CancelButton");
  EXPECT_FALSE(manager->IsActive<NotEnoughMoneyPanel>());
}

}  // namespace
}  // namespace game::test
