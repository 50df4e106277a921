// The small widgets' rules in game time: sprite animations and their callback, pulse and blink
// curves (also with the game paused), the background ratio, index, bar and icon rules, and the
// size-to-content sums.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/ui/layout.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/panel_templates.h"
#include "game/core/states/assets_from_server.h"
#include "game/gui/widgets/animation_player.h"
#include "game/gui/widgets/feedback_widgets.h"
#include "game/gui/widgets/gui_effects.h"
#include "game/gui/widgets/image_widgets.h"
#include "game/gui/widgets/layout_helpers.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

// Drives widget components through real frames of a small world and compares what they leave on
// images, labels and rects with values worked out by hand. The fixture loads a screens scene with
// a canvas, and tests hang boxes under it, attach a component, fill in its public fields and
// advance time with Step or Run. Fields have to be set before the frame or activation that reads
// them, which is why several tests switch the object on last. Time scale and screen size are set
// through static calls, so a test that pauses puts the scale back to 1 before it goes on.
class WidgetsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  // With no parent given the box goes under the canvas. Both anchors are the same centre point, so
  // sizeDelta is the box's own size and tests can compare it directly with the size passed in.
  eng::RectTransform* Box(const std::string& name, eng::Vector2 size = {100, 100}, eng::Transform* parent = nullptr) {
    return PanelLayout::Box(parent ? parent : canvasGO()->transform(), name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, size);
  }
  /// Steps `seconds` of game time in frames of `dt`.
  void Run(float seconds, float dt = 0.01f) {
    // Rounds to the nearest whole frame instead of truncating: 0.35 / 0.01 in floats may land just
    // under 35, and cutting it off would lose a frame.
    world->StepFrames(static_cast<int>(std::lround(seconds / dt)), dt);
  }
};

// Each entry is a separate object, so comparing pointers is enough to tell which frame an image
// shows.
std::vector<std::shared_ptr<eng::Sprite>> Sprites(int n) {
  std::vector<std::shared_ptr<eng::Sprite>> out;
  for (int i = 0; i < n; ++i) out.push_back(std::make_shared<eng::Sprite>());
  return out;
}

TEST_F(WidgetsTest, PlayAnimationShowsEachFrameForItsDelayThenCallsBack) {
  auto* holderTemplate = Box("Holder");
  auto* holder = holderTemplate->gameObject()->AddComponent<AnimationHolder>();
  holder->sprites = Sprites(3);
  holderTemplate->gameObject()->SetActive(false);
  auto* playerGo = Box("Player")->gameObject();
  // The player stays inactive while its template is assigned. Adding the component to an active
  // object would run Init before there was a holder to clone.
  playerGo->SetActive(false);
  auto* player = playerGo->AddComponent<AnimationPlayer>();
  player->animationHolderTemplate = holderTemplate->gameObject();
  playerGo->SetActive(true);  // Init runs when enabled
  auto* image = Box("Target")->gameObject()->AddComponent<eng::Image>();

  float calledAt = -1;
  const float start = eng::Time::time();
  player->PlayAnimation(image, [&] { calledAt = eng::Time::time() - start; });
  EXPECT_EQ(playerGo->transform()->childCount(), 1);  // the holder is cloned once, under the player
  std::vector<eng::Sprite*> shown;
  // Samples before every 0.01 s frame for 0.4 s, longer than the three 0.1 s delays, and records
  // only changes. The list therefore has one entry per sprite shown, and a jump back to the first
  // sprite at the end would add a fourth and fail.
  for (int i = 0; i < 40; ++i) {
    if (shown.empty() || shown.back() != image->sprite.get()) shown.push_back(image->sprite.get());
    Run(0.01f);
  }
  const auto& clip = player->animationHolderInst->sprites;
  EXPECT_EQ(shown, (std::vector<eng::Sprite*>{clip[0].get(), clip[1].get(), clip[2].get()}));
  EXPECT_GE(calledAt, 0.3f - 1e-4f);  // each wait ends on the first frame at or past its delay
  // Three delays of 0.1 s, each late by at most one 0.01 s frame, give 0.33 s at the latest.
  EXPECT_LE(calledAt, 0.3f + 3 * 0.01f + 1e-4f);

  // paused: frames and the callback wait
  calledAt = -1;
  player->PlayAnimation(image, [&] { calledAt = 1; });
  eng::Time::SetTimeScale(0);
  // A hundred frames pass with no game time. The first sprite was already set by PlayAnimation, so
  // it must still be there and the callback must still be pending.
  Run(1);
  EXPECT_EQ(calledAt, -1);
  EXPECT_EQ(image->sprite, clip[0]);
  eng::Time::SetTimeScale(1);
  // 0.3 s for the three delays plus 0.05 s of slack, more than the 0.03 s the waits can overrun.
  Run(0.35f);
  EXPECT_EQ(calledAt, 1);
  // Playing a second time reuses the holder cloned at first; a new clone per play would raise the
  // count to 2.
  EXPECT_EQ(playerGo->transform()->childCount(), 1);

  // no frames: the callback comes at once
  player->animationHolderInst->sprites.clear();
  bool called = false;
  player->PlayAnimation(image, [&] { called = true; });
  // No frame is run between the call and this check, so the callback has to come from inside
  // PlayAnimation itself.
  EXPECT_TRUE(called);
}

TEST_F(WidgetsTest, ALoopingPlayerWrapsAndWaitsWithoutFrames) {
  auto* holderTemplate = Box("Holder");
  holderTemplate->gameObject()->AddComponent<AnimationHolder>()->sprites = Sprites(2);
  holderTemplate->gameObject()->SetActive(false);
  auto* playerGo = Box("Player")->gameObject();
  playerGo->SetActive(false);
  auto* player = playerGo->AddComponent<AnimationPlayer>();
  player->animationHolderTemplate = holderTemplate->gameObject();
  // These flags and the target image must be in place before the activation below, because that is
  // what starts the playing.
  player->playOnAwake = player->loop = true;
  player->defaultTargetAnimationImage = Box("Target")->gameObject()->AddComponent<eng::Image>();
  playerGo->SetActive(true);
  // A copy, not a reference: it keeps the sprites alive and stays usable after the clone's own
  // list is emptied further down.
  const auto clip = player->animationHolderInst->sprites;
  std::vector<eng::Sprite*> shown;
  Run(0.05f);  // sample in the middle of each frame's delay
  // Samples fall near 0.05, 0.15, 0.25, 0.35 and 0.45 s. Four waits that each end one frame late
  // drift by 0.04 s, still inside the 0.05 s margin, so the two sprites alternate cleanly.
  for (int i = 0; i < 5; ++i) {
    shown.push_back(player->defaultTargetAnimationImage->sprite.get());
    Run(0.1f);
  }
  EXPECT_EQ(shown, (std::vector<eng::Sprite*>{clip[0].get(), clip[1].get(), clip[0].get(), clip[1].get(), clip[0].get()}));
  player->animationHolderInst->sprites.clear();  // an empty loop waits, and indexes nothing
  Run(0.5f);
  // There is no value to compare: getting here means that 50 frames over an empty list ran without
  // a crash.
  SUCCEED();
}

TEST_F(WidgetsTest, ScaleAndBlinkFollowGameTimeAndStopWhilePaused) {
  auto* target = Box("Pulse");
  auto* scale = Box("Anim")->gameObject()->AddComponent<ScaleAnimation>();
  scale->target = target;
  scale->scaleAmplitude = 0.1f;
  auto* blinkImage = Box("Blink")->gameObject()->AddComponent<eng::Image>();
  blinkImage->SetColor(eng::Color(0.2f, 0.4f, 0.6f, 1));
  auto* blink = blinkImage->gameObject()->AddComponent<ImageBlinkHelper>();
  blink->image = blinkImage;
  auto* pulse = Box("Grow")->gameObject()->AddComponent<TransformScaleHelper>();
  Run(0.5f);
  for (int i = 0; i < 3; ++i) {
    const float t = eng::Time::time();
    // The pulse swings around 1 by the amplitude, here between 0.9 and 1.1. The time read above is
    // that of the last frame run, the same one the widgets used.
    EXPECT_NEAR(target->localScale().x, 1 + 0.1f * std::sin(t * 8), 1e-4f);
    // One curve serves both the blink's alpha and the grow helper's scale. It runs from 0.25 to
    // 0.75, so neither the image nor the box ever vanishes.
    const float s = std::sin(t * 2) * 0.25f + 0.5f;
    EXPECT_NEAR(blinkImage->color().a, s, 1e-4f);
    EXPECT_FLOAT_EQ(blinkImage->color().r, 0.2f);  // only the alpha moves
    EXPECT_NEAR(pulse->transform()->localScale().y, s, 1e-4f);
    Run(0.37f);
  }
  eng::Time::SetTimeScale(0);
  const float frozenScale = target->localScale().x, frozenAlpha = blinkImage->color().a;
  Run(1);
  // Compared exactly, without a tolerance: the curves depend on game time alone, and that stands
  // still.
  EXPECT_EQ(target->localScale().x, frozenScale);
  EXPECT_EQ(blinkImage->color().a, frozenAlpha);
  eng::Time::SetTimeScale(1);
  scale->ResetScale();
  scale->enabled();
  EXPECT_EQ(target->localScale(), (eng::Vector3{1, 1, 1}));
  // the random phase stays inside one period
  for (float x : {2.0f, 0.0f, 0.5f}) {
    // The bound is one full period of sin(x * t): about 3.14 for x = 2 and 12.57 for x = 0.5. An x
    // of 0 has no period, and dividing by it must not leak infinity, so the phase then stays below
    // one plain turn.
    const float p = RandomSinPhase(x);
    EXPECT_GE(p, 0);
    EXPECT_LT(p, x == 0 ? 6.2831855f : 6.2831855f / x);
  }
}

TEST_F(WidgetsTest, TextBlinksInTheFirstHalfOfItsWindow) {
  auto* text = PanelLayout::Label(Box("T"), "Label", 30, eng::Color::white);
  auto* anim = text->gameObject()->AddComponent<TextAnimation>();
  anim->animatedText = text;
  anim->baseColor = eng::Color(0, 0, 0, 1);
  anim->blinkColor = eng::Color(1, 1, 1, 1);
  // Equal limits take the chance out of the random delay, so the first blink is due 1 s after the
  // start.
  anim->minDelay = anim->maxDelay = 1;
  Step();
  EXPECT_EQ(text->color(), anim->baseColor);
  const float start = anim->nextStartBlinkTime;
  EXPECT_NEAR(start - eng::Time::time(), 1, 0.02f);
  // Run rounds to whole frames; taking off 0.005 s, half a frame, makes it stop at or just before
  // the peak, not after it.
  Run(start - eng::Time::time() + 0.125f - 0.005f);  // a quarter into the window: the peak
  EXPECT_NEAR(text->color().r, 1, 0.02f);
  Run(0.25f);  // the second half stays at the base colour
  EXPECT_NEAR(text->color().r, 0, 1e-5f);
  Run(0.2f);
  // The window lasts 0.5 s and the next delay of 1 s is counted from its end, hence 1.5 s from
  // start to start. By now 0.575 s of it have passed, so the new time has been set.
  EXPECT_NEAR(anim->nextStartBlinkTime - start, 1.5f, 0.03f);  // the next blink is a delay after the window
}

TEST_F(WidgetsTest, BackgroundGrowsBeyondSeventeenByNine) {
  struct Case { int w, h; int period; float factor; };
  // The factor is the screen's aspect divided by 17/9, and never below 1. 2340 / 1080 = 2.1667,
  // divided by 1.8889, gives 1.147; 1920 / 1080 = 1.778 is narrower than 17/9, so the size stays.
  for (const Case& c : {Case{2340, 1080, 100, 1.1470588f}, Case{1920, 1080, 100, 1}, Case{1024, 768, 0, 1},
                        Case{2400, 1000, -5, 2.4f / 1.8888888f}}) {
    eng::Screen::SetSize(c.w, c.h);
    auto* rt = Box("Back", {300, 200});
    auto* adj = rt->gameObject()->AddComponent<BackgroundAdjuster>();
    adj->adjustFramePeriod = c.period;
    Step();
    EXPECT_NEAR(rt->sizeDelta().x, 300 * c.factor, 1e-3f) << c.w;
    EXPECT_NEAR(rt->sizeDelta().y, 200 * c.factor, 1e-3f) << c.w;
    if (c.period <= 0) {  // a period of 0 or below checks every frame
      eng::Screen::SetSize(2340, 1080);
      Step();
      // The new size is worked out from the original 300, not from the current width. After the
      // 2400 by 1000 case the rect is about 381 wide and has to shrink to 344; scaling the scaled
      // width would give 437.
      EXPECT_NEAR(rt->sizeDelta().x, 300 * 1.1470588f, 1e-2f);
    }
  }
}

TEST_F(WidgetsTest, IndexPickersClampAndEmptyListsChangeNothing) {
  auto* image = Box("I")->gameObject()->AddComponent<eng::Image>();
  auto* colors = image->gameObject()->AddComponent<ImageColorSetterFromList>();
  auto* sprites = image->gameObject()->AddComponent<ImageSetterFromList>();
  colors->image = sprites->image = image;
  image->SetColor(eng::Color::blue);
  // Clamping cannot help here, since an empty list has no valid index at all; the image has to
  // keep its blue.
  colors->SetColorByIndex(1);  // empty list
  EXPECT_EQ(image->color(), eng::Color::blue);
  colors->colors = {eng::Color::red, eng::Color::green, eng::Color::black};
  sprites->sprites = Sprites(3);
  struct Case { int index; int expected; };
  // With three entries, -1 is pulled up to the first and 7 down to the last.
  for (const Case& c : {Case{-1, 0}, Case{1, 1}, Case{7, 2}}) {
    colors->SetColorByIndex(c.index);
    sprites->SetImageByIndex(c.index);
    EXPECT_EQ(image->color(), colors->colors[c.expected]) << c.index;
    EXPECT_EQ(image->sprite, sprites->sprites[c.expected]) << c.index;
  }
}

TEST_F(WidgetsTest, ProgressBarClampsValueAndWidth) {
  ProgressBar bar;
  bar.SetValue(0.5f);  // without rects: stored only
  EXPECT_EQ(bar.Value(), 0.5f);
  auto* back = Box("Back", {400, 30});
  auto* active = Box("Active", {10, 24});
  bar.Initialize(back, active);
  EXPECT_EQ(active->sizeDelta().x, 10);  // Initialize draws nothing
  struct Case { float set, stored, width; };
  // The width is the clamped value times the back rect's width: 0.25 * 400 = 100. The height of 24
  // belongs to the active rect and is kept.
  for (const Case& c : {Case{1.7f, 1, 400}, Case{-0.2f, 0, 0}, Case{0.25f, 0.25f, 100}}) {
    bar.SetValue(c.set);
    EXPECT_EQ(bar.Value(), c.stored);
    EXPECT_EQ(active->sizeDelta(), (eng::Vector2{c.width, 24}));
  }
}

TEST_F(WidgetsTest, MoneyIconSitsAfterTheAmount) {
  auto* text = PanelLayout::Label(Box("Amount"), "Value", 30, eng::Color::white);
  auto* icon = Box("Icon", {40, 40});
  icon->SetAnchoredPosition({0, 7});
  auto* helper = text->gameObject()->AddComponent<MoneyIconPositionHelper>();
  helper->moneyValueText = text;
  helper->moneyIconRect = icon;
  helper->letterWidth = 10;
  struct Case { const char* text; float x; };
  // x is half the text's width plus 20, which matches half of the 40 wide icon. "12345" gives 5 *
  // 10 / 2 + 20 = 45, and an empty text leaves just the 20. The y of 7 must survive every move.
  for (const Case& c : {Case{"12345", 45}, Case{"1234", 40}, Case{"", 20}, Case{"7", 25}}) {
    text->SetText(c.text);
    Step();
    EXPECT_EQ(icon->anchoredPosition(), (eng::Vector2{c.x, 7})) << c.text;
  }
}

TEST_F(WidgetsTest, SizeToContentSumsItsActiveChildren) {
  struct Case {
    bool simple; int columns, rows; bool width; float expected;
  };
  // Five active cells of 100 by 50, spacing 10, padding 5. Two fixed rows need 3 columns: 5 + 3 *
  // 110 - 10 + 5 = 330, where the -10 drops the spacing after the last cell. The simple sum
  // ignores spacing and padding: 5 * 100 = 500. Two fixed columns need 3 rows, giving a height of
  // 180.
  for (const Case& c : {Case{false, 0, 2, true, 330}, Case{false, 0, 0, true, 5 + 110 * 5 - 10 + 5}, Case{true, 0, 0, true, 500},
                        Case{false, 2, 0, false, 5 + 60 * 3 - 10 + 5}, Case{false, 0, 2, false, 5 + 60 * 2 - 10 + 5}}) {
    auto* rt = Box("Grid", {1, 80});
    auto* adj = rt->gameObject()->AddComponent<SizeToContentAdjuster>();
    adj->simpleTotalSumAdjust = c.simple;
    adj->fixedColumnsCount = c.columns;
    adj->fixedRowsCount = c.rows;
    adj->spacingHorizontal = adj->spacingVertical = 10;
    adj->paddingLeft = adj->paddingRight = adj->paddingTop = adj->paddingBottom = 5;
    adj->fixedHeight = 0;
    for (int i = 0; i < 6; ++i) {
      auto* child = Box("Cell" + std::to_string(i), {1, 1}, rt);
      auto* e = child->gameObject()->AddComponent<eng::LayoutElement>();
      e->minWidth = 100;
      e->minHeight = 50;
      if (i == 5) child->gameObject()->SetActive(false);  // inactive children do not count
    }
    (c.width ? adj->adjustWidth : adj->adjustHeight) = true;
    adj->AdjustSize();
    EXPECT_EQ(c.width ? rt->sizeDelta().x : rt->sizeDelta().y, c.expected);
    EXPECT_EQ(c.width ? rt->sizeDelta().y : rt->sizeDelta().x, c.width ? 80 : 1);  // the other side is kept
  }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(WidgetsTest, LoadingPictureLoadsOnceAndTheLoadingLabelFollowsTheDownloads) {
  auto* go = Box("Loading", {1920, 1080})->gameObject();
  go->SetActive(false);
  auto* image = go->AddComponent<eng::RawImage>();
  auto* loader = go->AddComponent<LoadingScreenImageLoader>();
  loader->loadingScreenImage = image;
  EXPECT_EQ(image->color().a, 0);  // transparent until loaded
  go->SetActive(true);
  ASSERT_TRUE(image->texture());
  EXPECT_EQ(image->texture()->width(), 1920);
  EXPECT_EQ(image->color(), eng::Color::white);
  image->SetTexture(nullptr);
  go->SetActive(false);
  go->SetActive(true);  // only the first enable loads
  EXPECT_FALSE(image->texture());

  auto* text = PanelLayout::Label(Box("Label"), "Text", 30, eng::Color::white);
  text->gameObject()->AddComponent<DownloadIndicator>()->loadingText = text;
  for (bool fromServer : {true, false}) {
    AssetsFromServer::SetLoading(fromServer);  // as the ride state does while its track downloads
    Step();
    EXPECT_EQ(text->text(), fromServer ? "Loading from server..." : "Loading...");
  }
}

}  // namespace
}  // namespace game::test
