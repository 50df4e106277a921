// The popup dialog: every show operation's texts, buttons in order, what each button and the back
// key run; two dialogs in one frame; and captures of each variant at 1920x1080 and 1024x768.
#include "game/garage/home/garage_bottom_panel.h"
#include "game/gui/framework/base_popup_panel.h"

#include <functional>
#include <map>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "game/garage/store/store_panel.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

using Record = std::vector<std::string>;

// Drives the popup dialog through a table in which each row holds one show operation and
// everything it should produce. The show function writes its callbacks' names into a Record, and
// the tests compare that record after a click or the back key. PopupTest presents a row, collects
// the live buttons, clicks them and adds side effects, such as an opened store, to the same
// record. Buttons are made anew on every show, so they must be fetched again after each Present.
struct Variant {
  const char* name;
  std::function<void(BasePopupPanel&, Record&)> show;
  std::string header, message;
  /// Label and template kind (Y yellow, G green, C green with price) of each button, in order.
  std::vector<std::pair<std::string, char>> buttons;
  /// What a click on each button records, in order.
  std::vector<Record> clicks;
  /// What the back key records; "refused" when the dialog ignores it.
  std::optional<Record> back;
};

// The returned callback holds a reference to the record and the bare pointer to the name, so the
// record must outlive the dialog's use of it and the name should be a literal.
BasePopupPanel::Callback Rec(Record& r, const char* what) {
  return [&r, what] { r.push_back(what); };
}

// Built once and shared by the tests. The rows hold no pointer to a fixture, because the dialog
// and the record are passed in when a row is shown.
const std::vector<Variant>& Variants() {
  static const std::vector<Variant> v = {
      {"ShowMessage",
       [](BasePopupPanel& p, Record& r) { p.ShowMessage("message_progress_sync_done_header", "message_progress_sync_done_body", Rec(r, "ok")); },
       "PROGRESS SYNCED", "Your progress is saved in the cloud.", {{"OK", 'G'}}, {{"ok"}}, Record{"ok"}},
      {"ShowMessageTwoButtons",
       [](BasePopupPanel& p, Record& r) {
         // With two caller-named buttons the back key hides the dialog and runs neither callback,
         // hence the empty Record. The one-button ShowMessage runs its callback instead.
         p.ShowMessage("message_foin_failed_header", "message_foin_failed_body", "common_refresh", Rec(r, "first"),
                       "common_cancel", Rec(r, "second"));
       },
       "JOIN FAILED", "Could not join the room. Please try again.", {{"REFRESH", 'G'}, {"CANCEL", 'G'}},
       {{"first"}, {"second"}}, Record{}},
      {"ShowMessageOneOfTwo",
       [](BasePopupPanel& p, Record& r) {
         // An empty second label leaves that button out, though a callback is given for it. The
         // back key still behaves as in the two-button form and records nothing.
         p.ShowMessage("message_foin_failed_header", "message_foin_failed_body", "common_ok", Rec(r, "first"), "", Rec(r, "second"));
       },
       "JOIN FAILED", "Could not join the room. Please try again.", {{"OK", 'G'}}, {{"first"}}, Record{}},
      {"ShowMessageLocalized",
       [](BasePopupPanel& p, Record& r) { p.ShowMessageLocalized("RIDE ENDED", "The host left the room.", Rec(r, "ok")); },
       "RIDE ENDED", "The host left the room.", {{"OK", 'G'}}, {{"ok"}}, Record{"ok"}},
      {"ShowNoVideoAdsMessage", [](BasePopupPanel& p, Record& r) { p.ShowNoVideoAdsMessage(Rec(r, "ok")); }, "NO VIDEO",
       "There is no video to watch right now, please try again later.", {{"OK", 'G'}}, {{"ok"}}, Record{"ok"}},
      {"ShowSyncIsNotAvailableMessage", [](BasePopupPanel& p, Record& r) { p.ShowSyncIsNotAvailableMessage(Rec(r, "ok")); },
       "SYNC IS NOT AVAILABLE", "", {{"OK", 'G'}}, {{"ok"}}, Record{"ok"}},
      {"ShowNotEnoughCupsWarning", [](BasePopupPanel& p, Record&) { p.ShowNotEnoughCupsWarning(3); }, "NOT ENOUGH CUPS",
       "Win more battles to earn cups.", {{"OK", 'G'}}, {{}}, Record{}},
      {"ShowBuyConfirmation",
       [](BasePopupPanel& p, Record& r) { p.ShowBuyConfirmation("Buy the red paint?", "250", true, Rec(r, "cancel"), Rec(r, "ok")); },
       "BUY ITEM", "Buy the red paint?", {{"CANCEL", 'Y'}, {"250", 'C'}}, {{"cancel"}, {"ok"}}, Record{"cancel"}},
      {"ShowUnlockConfirmation",
       [](BasePopupPanel& p, Record& r) { p.ShowUnlockConfirmation("Rims", "40", Rec(r, "cancel"), Rec(r, "ok")); },
       "UNLOCK ITEM", "Unlock Rims for 40?", {{"CANCEL", 'Y'}, {"UNLOCK", 'G'}}, {{"cancel"}, {"ok"}}, Record{"cancel"}},
      {"ShowNotEnoughMoneyWarningCoins",
       [](BasePopupPanel& p, Record& r) { p.ShowNotEnoughMoneyWarning(60, true, Rec(r, "cancel"), Rec(r, "free"), Rec(r, "ok")); },
       "NEED MORE COINS", "You need 60 more coins.", {{"CANCEL", 'Y'}, {"FREE COINS", 'G'}, {"BUY", 'G'}},
       {{"cancel"}, {"free", "FreeMoneyPanel"}, {"store 3", "ok"}}, Record{"cancel"}},
      {"ShowNotEnoughMoneyWarningGems",
       [](BasePopupPanel& p, Record& r) { p.ShowNotEnoughMoneyWarning(40, false, Rec(r, "cancel"), Rec(r, "free"), Rec(r, "ok")); },
       "NEED MORE GEMS", "You need 40 more gems.", {{"CANCEL", 'Y'}, {"BUY", 'G'}}, {{"cancel"}, {"store 2", "ok"}},
       Record{"cancel"}},
      {"ShowCloseApplicationConfirmation", [](BasePopupPanel& p, Record&) { p.ShowCloseApplicationConfirmation(); },
       "EXIT", "Do you want to quit the game?", {{"EXIT", 'G'}, {"KEEP PLAYING", 'G'}}, {{"quit"}, {}}, Record{}},
      {"ShowSaveOnCloudConfirmation",
       [](BasePopupPanel& p, Record& r) { p.ShowSaveOnCloudConfirmation(Rec(r, "cancel"), Rec(r, "ok")); },
       "PROGRESS SYNC", "Save your progress in the cloud, so you can restore it on another device?",
       {{"SAVE", 'G'}, {"CANCEL", 'Y'}}, {{"ok"}, {"cancel"}}, Record{"cancel"}},
      {"SelectLocalOrCloudProfile",
       [](BasePopupPanel& p, Record& r) { p.SelectLocalOrCloudProfile(Rec(r, "local"), Rec(r, "cloud")); }, "ACCOUNT", "",
       {{"CLOUD PROFILE", 'G'}, {"LOCAL PROFILE", 'Y'}}, {{"cloud"}, {"local"}}, std::nullopt},
      {"ShowCloseTutorialConfirmation",
       [](BasePopupPanel& p, Record& r) { p.ShowCloseTutorialConfirmation(Rec(r, "skip"), Rec(r, "cancel")); }, "TUTORIAL",
       "Do you want to skip the tutorial?", {{"SKIP", 'Y'}, {"CANCEL", 'G'}}, {{"skip"}, {"cancel"}}, Record{"cancel"}},
  };
  return v;
}

class PopupTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
    // The bar counts the store requests that the buy buttons make, which is how NoteSideEffects
    // learns of them.
    bar = manager->GetPanel<GarageBottomPanel>();  // the store entry of the buy buttons
    popup = manager->GetPanel<BasePopupPanel>();
    // A ready video is what gives the coins variant its third button, FREE COINS; without this its
    // row in the table would not match.
    ads.ready = true;
    // The free-money screen closes itself at once here (no server to ask), so its showing is counted.
    BaseGUIPanel::onShowPanel().Add(eng::HandlerKey::Of("popup-test"), [this](BaseGUIPanel* p) {
      if (dynamic_cast<FreeMoneyPanel*>(p)) ++freeMoneyShows;
    });
  }

  /// Shows the variant and lets the labels start and the row lay out.
  void Present(const Variant& v) {
    v.show(*popup, record);
    Step(2);
  }
  // Buttons of an earlier show may still be children of the row while they wait to be destroyed,
  // so those are skipped and only the current ones are returned, in display order.
  std::vector<eng::GameObject*> Buttons() const {
    std::vector<eng::GameObject*> out;
    eng::Transform* row = popup->buttonsParent->transform();
    for (int i = 0; i < row->childCount(); ++i)
      if (!row->GetChild(i)->gameObject()->destroyPending()) out.push_back(row->GetChild(i)->gameObject());
    return out;
  }
  // The true argument lets the search include inactive objects, so a hidden label is found too.
  std::string TextUnder(eng::GameObject* go) const { return go->GetComponentInChildren<eng::Text>(true)->text(); }
  /// What the click added besides the callbacks: opened screens, store sections, exits.
  void NoteSideEffects() {
    // The screen's name goes after the callback's entry, giving {"free", "FreeMoneyPanel"} as the
    // table expects.
    if (freeMoneyShows > 0) {
      record.push_back("FreeMoneyPanel");
      manager->Hide<FreeMoneyPanel>();
      freeMoneyShows = 0;
    }
    // A counter that differs from the last value seen means the click asked for the store, so the
    // seen value is updated for the next click.
    if (bar->storeRequests != storeRequests) {
      storeRequests = bar->storeRequests;
      // The store opens first, then the caller's callback runs.
      record.insert(record.end() - 1, "store " + std::to_string(bar->lastStoreSection));
      manager->Hide<StorePanel>();  // the next variant's back key is the dialog's again
    }
    // Works by comparison with the last count as well. The exit button has no callback of the
    // caller's, so "quit" is the sole entry.
    if (quit.closeRequests != quits) {
      quits = quit.closeRequests;
      record.push_back("quit");
    }
  }

  BasePopupPanel* popup = nullptr;
  GarageBottomPanel* bar = nullptr;
  Record record;
  // The first two hold the counts already noted, and the third the shows not yet noted.
  int storeRequests = 0, quits = 0, freeMoneyShows = 0;
};

TEST_F(PopupTest, EveryVariantShowsItsTextsAndButtonsAndEachButtonHidesThenCallsBack) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.name);
    Present(v);
    EXPECT_EQ(TextUnder(popup->headerTextLocale->gameObject()), v.header);
    // An empty message in the table means that the text is not compared, not that it must be
    // empty.
    if (!v.message.empty()) {
      EXPECT_EQ(TextUnder(popup->messageTextLocale->gameObject()), v.message);
    }
    std::vector<eng::GameObject*> buttons = Buttons();
    // Fatal, since the loop below indexes both lists by the same position.
    ASSERT_EQ(buttons.size(), v.buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(TextUnder(buttons[i]), v.buttons[i].first) << i;
      const std::string& name = buttons[i]->name();
      // The name of a button contains the name of the template it was cloned from, so a substring
      // tells its kind. None of the three names contains another, so the order of the tests does
      // not matter.
      const char kind = name.find("yellowButtonGO") != std::string::npos  ? 'Y'
                       : name.find("greenWithCostButtonGO") != std::string::npos ? 'C'
                       : name.find("greenButtonGO") != std::string::npos         ? 'G'
                                                                                 : '?';
      EXPECT_EQ(kind, v.buttons[i].second) << i << " " << name;
    }
    // The three templates must stay hidden themselves; just their clones are shown in the row.
    EXPECT_FALSE(popup->yellowButtonGO->activeSelf());
    EXPECT_FALSE(popup->greenButtonGO->activeSelf());
    EXPECT_FALSE(popup->greenWithCostButtonGO->activeSelf());

    for (std::size_t i = 0; i < v.clicks.size(); ++i) {
      // The first click uses the dialog that is already open. Each click hides it, so the later
      // ones need it shown again.
      if (i > 0) Present(v);
      // Cleared after presenting and before the click, so that the record holds what this one
      // click caused.
      record.clear();
      ui().Click(Buttons()[i]);
      EXPECT_FALSE(popup->gameObject()->activeSelf()) << "button " << i << " hides the dialog";
      NoteSideEffects();
      EXPECT_EQ(record, v.clicks[i]) << "button " << i;
    }

    Present(v);
    record.clear();
    PressBack();
    NoteSideEffects();
    // An empty Record and no Record differ: the first means that the dialog hides without a
    // callback, the second that it ignores the key and stays open.
    if (v.back) {
      EXPECT_FALSE(popup->gameObject()->activeSelf());
      EXPECT_EQ(record, *v.back);
    } else {
      EXPECT_TRUE(popup->gameObject()->activeSelf()) << "the back key passes on";
      EXPECT_TRUE(record.empty());
      // The dialog is still open in this branch and is closed by hand before the next variant.
      popup->Hide();
    }
  }
}

TEST_F(PopupTest, FreeCoinsOnlyForCoinsWhileAVideoIsReady) {
  const struct {
    bool soft, ready;
    // Three buttons need both coins and a ready video. In the other cases the free button is
    // missing and two remain.
    std::size_t buttons;
  } cases[] = {{true, true, 3}, {true, false, 2}, {false, true, 2}, {false, false, 2}};
  for (const auto& c : cases) {
    ads.ready = c.ready;
    popup->ShowNotEnoughMoneyWarning(10, c.soft, nullptr, nullptr, nullptr);
    Step();
    EXPECT_EQ(Buttons().size(), c.buttons) << c.soft << c.ready;
  }
}

TEST_F(PopupTest, ThePriceButtonShowsTheIconOfItsCurrency) {
  // Both currencies go through the same dialog, so the second pass also shows that the icon of the
  // first does not stay on.
  for (bool hard : {true, false}) {
    popup->ShowBuyConfirmation("Buy?", "99", hard, nullptr, nullptr);
    Step();
    // The price button comes second, after CANCEL.
    eng::GameObject* price = Buttons().at(1);
    EXPECT_EQ(eng::UiTestDriver::FindByName(price, "gemsIcon")->activeSelf(), hard);
    EXPECT_EQ(eng::UiTestDriver::FindByName(price, "coinsIcon")->activeSelf(), !hard);
  }
  // The header's upper-case flag stays set for later dialogs.
  popup->ShowMessageLocalized("plain header", "body", nullptr);
  EXPECT_TRUE(popup->headerTextLocale->uppercase);
  EXPECT_EQ(TextUnder(popup->headerTextLocale->gameObject()), "plain header") << "a ready text is never upper-cased";
}

TEST_F(PopupTest, TwoDialogsInOneFrameLeaveOnlyTheSecondsButtons) {
  popup->ShowMessage("message_disconnect_header", "message_disconnect_body", Rec(record, "first ok"));
  // No frame runs between the two calls, so the first dialog's button has not yet had a frame in
  // which to go away.
  popup->ShowSaveOnCloudConfirmation(Rec(record, "second cancel"), Rec(record, "second ok"));
  Step(2);
  std::vector<eng::GameObject*> buttons = Buttons();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(popup->buttonsParent->transform()->childCount(), 2) << "the first dialog's button is gone";
  ui().Click(buttons[0]);
  // The click has already hidden the dialog, so the back key must not add "second cancel" to the
  // record.
  PressBack();
  EXPECT_EQ(record, (Record{"second ok"}));
}

TEST_F(PopupTest, ACallbackThatThrowsIsLoggedAfterTheDialogHid) {
  // The exception must not reach the test: it is logged, and the dialog is already hidden by then,
  // so a failing callback cannot leave it on the screen.
  popup->ShowMessage("message_disconnect_header", "message_disconnect_body", [] { throw std::runtime_error("callback fault"); });
  Step(2);
  eng::LogCapture log;
  ui().Click(Buttons().at(0));
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  EXPECT_EQ(log.Count("callback fault", eng::LogType::Exception), 1);
  EXPECT_EQ(log.Count("button!! 2"), 1);
}

TEST_F(PopupTest, CapturesOfEveryVariantAtBothScreenSizes) {
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}}) {
    // The dialog is not hidden between variants, so each one replaces the content of the one
    // before.
    for (const Variant& v : Variants()) {
      Present(v);
      std::string path = Capture(std::string("popup_") + v.name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
      ASSERT_FALSE(path.empty());
      // The window stays inside the screen at both sizes.
      eng::Rect r = ui().ScreenRect(eng::UiTestDriver::FindByName(popup->gameObject(), "Window"));
      EXPECT_GE(r.x, 0);
      EXPECT_LE(r.x + r.width, float(w));
    }
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(PopupTest, ButtonsAnswerTouchAndKeyboard) {
  popup->ShowSaveOnCloudConfirmation(Rec(record, "cancel"), Rec(record, "ok"));
  Step(2);
  // The buttons are SAVE and then CANCEL, so index 1 records "cancel".
  ui().Tap(Buttons().at(1), 3);
  EXPECT_EQ(record, (Record{"cancel"}));
  EXPECT_FALSE(popup->gameObject()->activeSelf());

  record.clear();
  popup->ShowSaveOnCloudConfirmation(Rec(record, "cancel"), Rec(record, "ok"));
  Step(2);
  ui().PressKey("return");
  EXPECT_EQ(record, (Record{"ok"})) << "the shown dialog selects its first button, Enter presses it";

  record.clear();
  popup->ShowSaveOnCloudConfirmation(Rec(record, "cancel"), Rec(record, "ok"));
  Step(2);
  // The dialog has selected SAVE by itself, so a single Tab is enough to reach CANCEL.
  ui().PressKey("tab");
  ui().PressKey("return");
  EXPECT_EQ(record, (Record{"cancel"})) << "Tab moves on to the second button";
}

}  // namespace
}  // namespace game::test
