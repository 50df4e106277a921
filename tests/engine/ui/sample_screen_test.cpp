// The sample screen of docs/ui.md, built in code: a tab bar of toggles over a scrolling list of
// items with a scrollbar, and a popup an item opens. Driven through the event system and captured.
#include <filesystem>

#include "engine/render/render_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

// The capture checks at the end of the test depend on these values: the lit tab must be far redder
// than it is blue, and the unlit one dark once dimmed.
const Color kPanel(0.16f, 0.18f, 0.26f), kRow(0.26f, 0.3f, 0.42f), kTabOn(0.95f, 0.65f, 0.1f), kTabOff(0.3f, 0.32f, 0.4f);

// Holds the sample screen and the handles the test needs. Build must run before the tabs, list or
// popup are touched, since their pointers are null until then.
class SampleScreenTest : public UiTest {
 protected:
  // The base set-up runs first so that the sizes set here are the ones that hold. Screen, safe
  // area and render device must agree on 480 × 320, because the pixel checks take canvas units as
  // pixels.
  void SetUp() override {
    UiTest::SetUp();
    Screen::SetSize(480, 320);
    Screen::SetSafeArea(Rect(0, 0, 480, 320));
    RenderDeviceSettings s;
    s.kind = RenderDeviceKind::Headless;
    s.width = 480;
    s.height = 320;
    std::unique_ptr<RenderDevice> device;
    try {
      device = CreateRenderDevice(s);
    } catch (const std::exception& e) {
      // FAIL returns from SetUp and GoogleTest then skips the test body, so render_ is not used
      // while it is null.
      FAIL() << "no headless GL device: " << e.what();
    }
    render_ = world_->AddSystem(std::make_unique<RenderSystem>(std::move(device)));
  }

  // Adds text that fills its parent with a margin of 6 units on the left and right.
  Text* Label(Transform* parent, const std::string& s, float size, TextAnchor align = TextAnchor::MiddleCenter) {
    auto* t = Box(parent, "Label", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-12, 0})->gameObject()->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = size;
    t->alignment = align;
    // Lets clicks pass through the text to the toggle or button beneath it.
    t->raycastTarget = false;
    return t;
  }

  // The whole screen under "Canvas".
  void Build() {
    Canvas* canvas = MakeCanvas();
    Transform* root = canvas->transform();
    Box(root, "Background", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>()->SetColor(kPanel);

    // Tabs: three toggles in a row along the top, one always on.
    RectTransform* bar = Box(root, "Tabs", {0, 1}, {1, 1}, {.5f, 1}, {0, -8}, {-16, 40});
    auto* row = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 6;
    auto* group = bar->gameObject()->AddComponent<ToggleGroup>();
    const char* names[] = {"Cars", "Parts", "Paint"};
    for (int i = 0; i < 3; ++i) {
      RectTransform* tab = Box(bar, names[i], {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
      auto* img = tab->gameObject()->AddComponent<Image>();
      // The first colour is set by hand, because SetIsOnWithoutNotify below raises no notice that
      // would set it.
      img->SetColor(i == 0 ? kTabOn : kTabOff);
      Label(tab, names[i], 18);
      auto* toggle = tab->gameObject()->AddComponent<Toggle>();
      toggle->SetGroup(group);
      toggle->SetIsOnWithoutNotify(i == 0);
      toggle->onValueChanged.AddListener(HandlerKey::Of("tab"), [this, img, i](bool on) {
        img->SetColor(on ? kTabOn : kTabOff);
        // A switch raises two notices, off and on. Only the tab turning on writes shownTab_, so
        // the result doesn't depend on their order.
        if (on) shownTab_ = i;
      });
      tabs_[i] = toggle;
    }

    // The list: rows in a column that grows with them, inside a masked view with a scrollbar.
    RectTransform* view = Box(root, "List", {0, 0}, {1, 1}, {0, 0}, {8, 8}, {-40, -64});
    view->gameObject()->AddComponent<Image>()->SetColor(Color(0.1f, 0.11f, 0.16f));
    view->gameObject()->AddComponent<RectMask>();
    // Starts with no height; the fitter makes it 12 × 36 + 11 × 4 + 12 = 488 once laid out. The
    // view shows 256 of that, so the list can scroll by 232.
    RectTransform* content = Box(view, "Content", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0});
    auto* column = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->padding = {6, 6, 6, 6};
    column->spacing = 4;
    column->childForceExpandHeight = false;
    content->gameObject()->AddComponent<ContentSizeFitter>();
    for (int i = 0; i < 12; ++i) {
      RectTransform* item = Box(content, "Item " + std::to_string(i + 1), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
      item->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 36;
      item->gameObject()->AddComponent<Image>()->SetColor(kRow);
      std::string name = "Item " + std::to_string(i + 1) + (i % 3 == 0 ? "   <color=#ffcc33>new</color>" : "");
      Label(item, name, 16, TextAnchor::MiddleLeft);
      // popup_ and popupText_ are still null at this point. The handler captures this and reads
      // them when clicked, by which time Build has filled them in.
      item->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("item"), [this, i] {
        popupText_->SetText("Item " + std::to_string(i + 1));
        popup_->SetActive(true);
      });
    }
    scroll_ = view->gameObject()->AddComponent<ScrollRect>();
    scroll_->content = content;
    scroll_->movementType = MovementType::Elastic;
    scroll_->inertia = true;
    RectTransform* track = Box(root, "Scrollbar", {1, 0}, {1, 1}, {1, 0}, {-8, 8}, {16, -64});
    track->gameObject()->AddComponent<Image>()->SetColor(Color(0.1f, 0.11f, 0.16f));
    // Anchored over the whole track, 2 units in on each side; the scrollbar then sizes and moves
    // it as its handleRect.
    RectTransform* handle = Box(track, "Handle", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-4, 0});
    handle->gameObject()->AddComponent<Image>()->SetColor(Color(0.6f, 0.62f, 0.7f));
    auto* bar2 = track->gameObject()->AddComponent<Scrollbar>();
    bar2->handleRect = handle;
    scroll_->verticalScrollbar = bar2;

    // The popup: a dimmer over everything that blocks clicks, a panel, a title and a close button.
    RectTransform* dim = Box(root, "Popup", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    dim->gameObject()->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0.55f));
    RectTransform* panel = Box(dim, "Panel", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {260, 150});
    panel->gameObject()->AddComponent<Image>()->SetColor(Color(0.93f, 0.93f, 0.96f));
    popupText_ = Label(panel, "", 26);
    popupText_->SetColor(Color(0.1f, 0.1f, 0.15f));
    RectTransform* close = Box(panel, "Close", {.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 12}, {110, 34});
    close->gameObject()->AddComponent<Image>()->SetColor(kTabOn);
    Label(close, "Close", 18);
    close->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("close"), [this] { popup_->SetActive(false); });
    // popup_ is the dimmer, the parent of the panel, so switching this one object shows or hides
    // the whole popup and stops or restores clicks on what lies beneath.
    popup_ = dim->gameObject();
    popup_->SetActive(false);
  }

  // The world owns the render system and the screen's objects; these are plain pointers into them.
  RenderSystem* render_ = nullptr;
  Toggle* tabs_[3] = {};
  ScrollRect* scroll_ = nullptr;
  GameObject* popup_ = nullptr;
  Text* popupText_ = nullptr;
  // Starts at 0 to match the first tab, which is turned on without a notice.
  int shownTab_ = 0;
};

TEST_F(SampleScreenTest, TabsListAndPopupWorkThroughClicksAndDrawIntoTheCapture) {
  Build();
  UiTestDriver ui(*world_);
  // Lets the layout place the tabs and rows before anything is clicked; until then they have their
  // 10 × 10 starting boxes.
  ui.Step(2);
  ui.Click(ui.Find("Canvas/Tabs/Parts"));
  EXPECT_EQ(shownTab_, 1);
  EXPECT_FALSE(tabs_[0]->isOn());
  // Flick the list up, let it settle, then open the item now at the top of the view.
  ui.Drag({200, 80}, {200, 200}, 4);
  // The list is elastic and has inertia, so it may keep moving after release. The checks and the
  // next click need it at rest and back within its ends.
  ui.Step(120);
  EXPECT_LT(scroll_->verticalNormalizedPosition(), 0.9f);
  EXPECT_GE(scroll_->verticalNormalizedPosition(), 0);
  GameObject* third = ui.Find("Canvas/List/Content/Item 3");
  ui.Click(ui.Find("Canvas/List/Content/Item 12"));
  ASSERT_TRUE(popup_->activeSelf());
  EXPECT_EQ(ui.TextOf(ui.Find("Canvas/Popup/Panel/Label")), "Item 12");
  ui.Click(third);  // under the dimmer: the popup blocks it
  // A click that reached the row would have changed this to "Item 3".
  EXPECT_EQ(ui.TextOf(ui.Find("Canvas/Popup/Panel/Label")), "Item 12");
  ui.Click(ui.Find("Canvas/Popup/Panel/Close"));
  EXPECT_FALSE(popup_->activeSelf());
  // Opens the popup again, as the pixel checks below expect the dimmer and the panel to be on
  // screen.
  ui.Click(ui.Find("Canvas/List/Content/Item 12"));

  std::error_code ec;
  // The error_code overloads report failure without throwing, so the test goes on to the assertion
  // on CapturePng.
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
  std::filesystem::create_directories(dir, ec);
  ASSERT_TRUE(ui.CapturePng((dir / "sample_screen.png").string()));
  auto shot = render_->CaptureScreen();
  ASSERT_TRUE(shot);
  // Pixel rows count from the bottom: 320 - 28 = 292 is the middle of the tab bar. The dimmer's
  // alpha of 0.55 leaves 45 %, so the lit tab's red is about 0.95 × 0.45 × 255 = 109.
  Color32 tab = shot->GetPixel(240, 320 - 28);  // the middle tab, on, under the dimmer
  EXPECT_GT(tab.r, 90);
  EXPECT_GT(tab.r, 2 * tab.b);
  // An unlit tab has red 0.3, about 34 after dimming, so the limit of 50 also shows that the first
  // tab lost its lit colour.
  EXPECT_LT(shot->GetPixel(80, 320 - 28).r, 50);  // the first, off
  // The panel covers y 85 to 235, so y = 210 lies above both the centred title and the close
  // button. It is drawn over the dimmer and keeps its full blue, about 245.
  Color32 panel = shot->GetPixel(240, 160 + 50);  // the popup's light panel
  EXPECT_GT(panel.b, 220);
  // A row's blue is about 107 undimmed and 48 under the dimmer, so 60 tells the two apart.
  Color32 dimmed = shot->GetPixel(30, 30);  // the list under the dimmer
  EXPECT_LT(dimmed.b, 60);
}

}  // namespace
}  // namespace eng::testing
