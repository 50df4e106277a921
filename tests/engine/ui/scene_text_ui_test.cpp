// Interface trees in scene text: every widget kind written and read back gives the same text, the
// same fields and the same picture; persistent listeners come back bound to the loaded targets,
// run-time listeners are never written, and a listener naming a missing target or method is an
// error naming its line and path that builds nothing. Every interface type clones safely.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/method_registry.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_system.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/effects.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {

/// A listener target: counts clicks and keeps the last value it was given.
class ClickCounter : public Component {
 public:
  int clicks = 0;
  float last = 0;
  void OnClick() { ++clicks; }
  void OnValue(float v) { last = v; }
};

}  // namespace eng::testing

KV_COMPONENT(eng::testing::ClickCounter, "ClickCounter");
KV_METHOD(eng::testing::ClickCounter, OnClick);
KV_METHOD(eng::testing::ClickCounter, OnValue);

namespace eng::testing {
namespace {

class SceneTextUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Screen::SetSize(480, 320);
    Screen::SetSafeArea(Rect(0, 0, 480, 320));
  }

  RectTransform* Corner(Transform* parent, const std::string& name, Vector2 pos, Vector2 size) {
    return Box(parent, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
  }
  Image* Look(Transform* parent, const std::string& name, Vector2 pos, Vector2 size, LookSprite sprite, const Color& c) {
    auto* img = Corner(parent, name, pos, size)->gameObject()->AddComponent<Image>();
    BuiltinLook::Apply(*img, sprite);
    img->SetColor(c);
    return img;
  }
  Text* Label(Transform* parent, const std::string& name, const std::string& s) {
    auto* t = Box(parent, name, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-8, 0})->gameObject()->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = 16;
    t->alignment = TextAnchor::MiddleCenter;
    t->SetColor(Color(0.1f, 0.1f, 0.15f));
    return t;
  }

  /// A screen with every widget kind, fields off their defaults, and a persistent listener.
  GameObject* BuildScreen() {
    Canvas* canvas = MakeCanvas("Screen", 3);
    GameObject* root = canvas->gameObject();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {480, 320};
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<CanvasGroup>()->alpha = 0.95f;
    auto* counter = root->AddComponent<ClickCounter>();
    Transform* r = root->transform();
    Box(r, "Back", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0})->gameObject()->AddComponent<Image>()->SetColor(Color(0.08f, 0.1f, 0.15f));

    Image* window = Look(r, "Window", {8, 8}, {300, 304}, LookSprite::Panel, Color(0.9f, 0.92f, 1));
    window->gameObject()->AddComponent<Mask>()->showMaskGraphic = true;
    window->gameObject()->AddComponent<Shadow>()->effectDistance = {3, -3};
    Transform* w = window->transform();

    Image* play = Look(w, "Play", {12, 240}, {130, 48}, LookSprite::Button, Color(1, 0.62f, 0.15f));
    auto* button = play->gameObject()->AddComponent<Button>();
    button->targetGraphic = play;
    button->colors.pressedColor = Color(0.5f, 0.4f, 0.3f, 1);
    button->onClick.AddPersistentListener(counter, "OnClick", &ClickCounter::OnClick);
    button->onClick.AddListener(HandlerKey::Of("lambda"), [] {});  // run-time: never written
    Text* playLabel = Label(play->transform(), "Label", "PLAY");
    playLabel->gameObject()->AddComponent<Outline>()->effectColor = Color(1, 1, 1, 0.6f);

    Image* off = Look(w, "Off", {154, 240}, {130, 48}, LookSprite::Button, Color(0.6f, 0.6f, 0.65f));
    auto* offButton = off->gameObject()->AddComponent<Button>();
    offButton->targetGraphic = off;
    offButton->transition = Transition::None;
    offButton->navigable = false;
    offButton->SetInteractable(false);
    Label(off->transform(), "Label", "OFF");

    GameObject* toggles = Corner(w, "Toggles", {12, 196}, {272, 36})->gameObject();
    auto* group = toggles->AddComponent<ToggleGroup>();
    group->allowSwitchOff = true;
    auto* row = toggles->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 8;
    row->padding.left = 4;
    row->childForceExpandWidth = false;
    for (int i = 0; i < 2; ++i) {
      Image* box = Look(toggles->transform(), "Toggle" + std::to_string(i), {0, 0}, {36, 36}, LookSprite::ToggleBox, Color::white);
      box->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 36;
      Image* check = Look(box->transform(), "Check", {4, 4}, {28, 28}, LookSprite::Checkmark, Color(0.1f, 0.6f, 0.2f));
      auto* toggle = box->gameObject()->AddComponent<Toggle>();
      toggle->targetGraphic = box;
      toggle->graphic = check;
      toggle->SetGroup(group);
      toggle->SetIsOnWithoutNotify(i == 1);
    }

    Image* track = Look(w, "Slider", {12, 160}, {272, 20}, LookSprite::SliderTrack, Color::white);
    RectTransform* fill = Box(track->transform(), "Fill", {0, 0}, {0.4f, 1}, {0, .5f}, {0, 0}, {0, 0});
    BuiltinLook::Apply(*fill->gameObject()->AddComponent<Image>(), LookSprite::SliderFill);
    Image* handle = Look(track->transform(), "Handle", {100, -4}, {28, 28}, LookSprite::SliderHandle, Color::white);
    auto* slider = track->gameObject()->AddComponent<Slider>();
    slider->minValue = 2;
    slider->maxValue = 12;
    slider->wholeNumbers = true;
    slider->fillRect = fill;
    slider->handleRect = Rt(handle);
    slider->SetValueWithoutNotify(6);
    slider->onValueChanged.AddPersistentListener(counter, "OnValue", &ClickCounter::OnValue);

    // The name field's text is an object after the field in the text.
    Image* nameBack = Look(w, "Name", {12, 112}, {272, 40}, LookSprite::InputField, Color::white);
    auto* field = nameBack->gameObject()->AddComponent<InputField>();
    Text* fieldText = Label(nameBack->transform(), "Text", "");
    fieldText->alignment = TextAnchor::MiddleLeft;
    field->textComponent = fieldText;
    field->characterLimit = 12;
    field->contentType = ContentType::Name;
    field->caretColor = Color(1, 0, 0, 1);
    field->SetText("driver one");

    Image* choice = Look(w, "Choice", {12, 64}, {272, 40}, LookSprite::Button, Color(0.85f, 0.9f, 1));
    auto* dropdown = choice->gameObject()->AddComponent<Dropdown>();
    dropdown->captionText = Label(choice->transform(), "Caption", "");
    dropdown->options = {"Grip", "Drift \"pro\"", "Tandem"};
    dropdown->itemHeight = 26;
    dropdown->SetValueWithoutNotify(2);
    dropdown->RefreshShownValue();

    Text* note = Label(w, "Note", "Best fit keeps a long line inside its box");
    Rt(note)->SetAnchors({0, 0}, {1, 0});
    Rt(note)->SetSizeDelta({-24, 44});
    Rt(note)->SetAnchoredPosition({0, 34});
    note->resizeTextForBestFit = true;
    note->resizeTextMinSize = 8;
    note->resizeTextMaxSize = 22;
    note->horizontalOverflow = HorizontalWrapMode::Wrap;
    note->verticalOverflow = VerticalWrapMode::Overflow;
    note->lineSpacing = 0.9f;
    note->supportRichText = false;

    // A scrolled list: viewport with a rect mask, content laid out in a grid, a bar.
    GameObject* list = Corner(r, "List", {320, 60}, {150, 252})->gameObject();
    GameObject* viewport = Box(list->transform(), "Viewport", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {-16, 0})->gameObject();
    viewport->AddComponent<RectMask>();
    RectTransform* content = Box(viewport->transform(), "Content", {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0});
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {60, 40};
    grid->cellSpacing = {6, 6};
    grid->constraint = GridConstraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->padding.top = 4;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 12; ++i)
      Look(content, "Cell" + std::to_string(i), {0, 0}, {60, 40}, LookSprite::Button,
           Color(0.3f + 0.05f * float(i), 0.5f, 0.9f - 0.05f * float(i)));
    Image* bar = Look(list->transform(), "Bar", {134, 0}, {16, 252}, LookSprite::ScrollbarTrack, Color::white);
    Image* barHandle = Look(bar->transform(), "Handle", {0, 0}, {16, 60}, LookSprite::ScrollbarHandle, Color::white);
    auto* scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
    scrollbar->handleRect = Rt(barHandle);
    scrollbar->direction = ScrollbarDirection::BottomToTop;
    scrollbar->SetSize(0.4f);
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->viewport = Rt(viewport);
    scroll->verticalScrollbar = scrollbar;
    scroll->movementType = MovementType::Elastic;
    scroll->inertia = true;

    GameObject* icons = Corner(r, "Icons", {320, 8}, {150, 44})->gameObject();
    icons->AddComponent<VerticalLayoutGroup>()->childControlHeight = false;
    GameObject* coins = Corner(icons->transform(), "Coins", {0, 0}, {44, 44})->gameObject();
    BuiltinLook::Apply(*coins->AddComponent<Image>(), LookIcon::Coins);
    auto* fitter = coins->AddComponent<AspectRatioFitter>();
    fitter->aspectMode = AspectMode::HeightControlsWidth;
    fitter->aspectRatio = 1;
    Corner(icons->transform(), "Raw", {60, 0}, {40, 40})->gameObject()->AddComponent<RawImage>()->SetColor(Color(0, 0, 0, 0));
    return root;
  }

  /// The screen drawn alone (others under the canvas' parent switched off by the caller).
  std::shared_ptr<Texture2D> Draw(RenderSystem* render, const std::string& png) {
    Step(2);
    UiTestDriver ui(*world_);
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(ui.CapturePng((dir / png).string()));
    return render->CaptureScreen();
  }
};

TEST_F(SceneTextUiTest, EveryWidgetKindReadsBackToTheSameTextFieldsAndPicture) {
  RenderSystem* render = AddHeadlessRender(480, 320);
  ASSERT_NE(render, nullptr);
  GameObject* original = BuildScreen();
  const std::string text = WriteSceneText({original});
  {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / "kv_ui";
    std::filesystem::create_directories(dir, ec);
    std::ofstream(dir / "scene_text_widgets.kvscene") << text;  // to read beside the pictures
  }
  EXPECT_EQ(text.find("OnClick"), text.rfind("OnClick")) << "one persistent listener line, the lambda is not written";

  SceneTextResult loaded = LoadSceneText(*world_, text);
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  ASSERT_EQ(loaded.roots.size(), 1u);
  GameObject* copy = loaded.roots[0];
  EXPECT_EQ(WriteSceneText({copy}), text);

  // Fields that are kept behind setters or in records, references to later objects, the transform kind.
  auto find = [&](const char* path) { return copy->transform()->Find(path)->gameObject(); };
  ASSERT_NE(dynamic_cast<RectTransform*>(copy->transform()), nullptr);
  auto* note = find("Window/Note")->GetComponent<Text>();
  EXPECT_EQ(note->text(), "Best fit keeps a long line inside its box");
  EXPECT_TRUE(note->resizeTextForBestFit);
  EXPECT_EQ(note->resizeTextMaxSize, 22);
  EXPECT_EQ(note->verticalOverflow, VerticalWrapMode::Overflow);
  EXPECT_EQ(Rt(note)->anchorMax(), Vector2(1, 0));
  EXPECT_EQ(Rt(note)->sizeDelta(), Vector2(-24, 44));
  auto* play = find("Window/Play")->GetComponent<Image>();
  EXPECT_EQ(play->sprite, BuiltinLook::Get(LookSprite::Button));
  EXPECT_EQ(play->type, ImageType::Sliced);
  EXPECT_EQ(play->color(), Color(1, 0.62f, 0.15f));
  EXPECT_EQ(find("Icons/Coins")->GetComponent<Image>()->sprite, BuiltinLook::Get(LookIcon::Coins));
  auto* button = find("Window/Play")->GetComponent<Button>();
  EXPECT_EQ(button->targetGraphic.get(), play);
  EXPECT_EQ(button->colors.pressedColor, Color(0.5f, 0.4f, 0.3f, 1));
  EXPECT_EQ(button->onClick.runtimeListenerCount(), 0u);
  auto* off = find("Window/Off")->GetComponent<Button>();
  EXPECT_FALSE(off->interactable());
  EXPECT_FALSE(off->navigable);
  EXPECT_EQ(off->transition, Transition::None);
  auto* field = find("Window/Name")->GetComponent<InputField>();
  EXPECT_EQ(field->textComponent.get(), find("Window/Name/Text")->GetComponent<Text>());
  EXPECT_EQ(field->text(), "Driver One") << "the name rules apply once";
  EXPECT_EQ(field->characterLimit, 12);
  auto* dropdown = find("Window/Choice")->GetComponent<Dropdown>();
  EXPECT_EQ(dropdown->options, (std::vector<std::string>{"Grip", "Drift \"pro\"", "Tandem"}));
  EXPECT_EQ(dropdown->value(), 2);
  auto* slider = find("Window/Slider")->GetComponent<Slider>();
  EXPECT_EQ(slider->value(), 6);
  EXPECT_EQ(slider->fillRect.get(), Rt(find("Window/Slider/Fill")));
  auto* toggle = find("Window/Toggles/Toggle1")->GetComponent<Toggle>();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(toggle->group(), find("Window/Toggles")->GetComponent<ToggleGroup>());
  EXPECT_EQ(find("List")->GetComponent<ScrollRect>()->verticalScrollbar.get(), find("List/Bar")->GetComponent<Scrollbar>());
  EXPECT_EQ(find("List/Bar")->GetComponent<Scrollbar>()->size(), 0.4f);
  EXPECT_EQ(find("List/Viewport/Content")->GetComponent<GridLayoutGroup>()->padding.top, 4);

  // The persistent listeners call the loaded screen's own target.
  auto* counter = copy->GetComponent<ClickCounter>();
  button->onClick.Invoke();
  slider->SetValue(9);
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_EQ(counter->last, 9);
  EXPECT_EQ(original->GetComponent<ClickCounter>()->clicks, 0);
  slider->SetValueWithoutNotify(6);

  // The same picture: each drawn alone.
  copy->SetActive(false);
  auto before = Draw(render, "scene_text_widgets.png");
  original->SetActive(false);
  copy->SetActive(true);
  auto after = Draw(render, "scene_text_widgets_loaded.png");
  ASSERT_TRUE(before && after);
  int differing = 0, lit = 0;
  for (int y = 0; y < before->height(); ++y)
    for (int x = 0; x < before->width(); ++x) {
      Color32 a = before->GetPixel(x, y), b = after->GetPixel(x, y);
      differing += a.r != b.r || a.g != b.g || a.b != b.b;
      lit += a.r > 100;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(lit, 2000) << "the screen is drawn";
}

TEST_F(SceneTextUiTest, AListenerNamingAMissingTargetOrMethodIsAnErrorAndBuildsNothing) {
  const std::string head =
      "kvscene 1\n"
      "object \"Root\"\n"
      "  component \"RectTransform\"\n"
      "  end\n"
      "  component \"ClickCounter\"\n"
      "  end\n"
      "  object \"Go\"\n"
      "    component \"RectTransform\"\n"
      "    end\n"
      "    component \"Button\"\n";
  const std::string tail = "    end\n  end\nend\n";
  struct Case {
    const char* listener;
    const char* error;
  };
  for (const Case& c : {
           Case{"listener \"Root\" \"ClickCounter.OnClick\"", ""},
           Case{"listener \"Root/Gone\" \"ClickCounter.OnClick\"", "line 11 (Root/Go: Button.onClick): no object at 'Root/Gone' in this text"},
           Case{"listener \"Root\" \"ClickCounter.OnMissing\"", "line 11 (Root/Go: Button.onClick): no registered method 'ClickCounter.OnMissing'"},
           Case{"listener \"Root\" \"ClickCounter.OnValue\"", "line 11 (Root/Go: Button.onClick): 'ClickCounter.OnValue' takes other arguments than this event gives"},
           Case{"listener \"Root/Go\" \"ClickCounter.OnClick\"", "line 11 (Root/Go: Button.onClick): the object at 'Root/Go' has no ClickCounter"},
           Case{"listener \"Root\" \"NoSuchType.OnClick\"", "line 11 (Root/Go: Button.onClick): 'NoSuchType.OnClick' does not name a registered Type.Method"},
           Case{"listener \"Root\"", "line 11 (Root/Go: Button.onClick): not listener \"path\" \"Type.Method\""},
       }) {
    SCOPED_TRACE(c.listener);
    const std::size_t before = world_->objectCount();
    SceneTextResult r = LoadSceneText(*world_, head + "      field \"onClick\" " + c.listener + "\n" + tail);
    EXPECT_EQ(r.error, c.error);
    if (!r.ok()) {
      EXPECT_TRUE(r.roots.empty());
      EXPECT_EQ(world_->objectCount(), before);
      continue;
    }
    auto* b = r.roots[0]->transform()->Find("Go")->gameObject()->GetComponent<Button>();
    b->onClick.Invoke();
    EXPECT_EQ(r.roots[0]->GetComponent<ClickCounter>()->clicks, 1);
  }
}

TEST_F(SceneTextUiTest, EveryInterfaceTypeClonesSafely) {
  for (const ComponentType* t : TypeRegistry::all()) EXPECT_EQ(CheckCloneSafety(*world_, *t), "") << t->name;
}

}  // namespace
}  // namespace eng::testing
