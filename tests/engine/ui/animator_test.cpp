// The animator stand-in: a popup opened and closed by buttons clicked through the event system.
#include "engine/ui/animator.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::testing {
namespace {

// A popup with four animator states is driven by two buttons clicked through the event system,
// while frames are stepped by hand. The open button sets a bool and a trigger, the close button
// clears the bool, and timed clips carry the popup between its two resting states. The checks read
// the current state, the group's alpha, the popup's scale and the list of finished states.
class AnimatorTest : public UiTest {};

// Scale follows alpha as 0.5 + alpha / 2, so fading 0 to 1 grows the popup from half to full size.
// With zero seconds both keys fall at time 0, which suits the looping states that hold one value.
AnimationClip Fade(float from, float to, float seconds, bool loop = false) {
  AnimationClip clip;
  clip.curves.push_back({AnimatedProperty::CanvasGroupAlpha, {{0, from}, {seconds, to}}});
  clip.curves.push_back({AnimatedProperty::Scale, {{0, 0.5f + from / 2}, {seconds, 0.5f + to / 2}}});
  clip.loop = loop;
  return clip;
}

TEST_F(AnimatorTest, APopupOpensAndClosesThroughItsStates) {
  Canvas* canvas = MakeCanvas();
  RectTransform* open = Box(canvas->transform(), "open", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 40});
  open->gameObject()->AddComponent<Image>();
  RectTransform* popup = Box(canvas->transform(), "popup", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
  auto* group = popup->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  RectTransform* close = Box(popup, "close", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {30, 30});
  close->gameObject()->AddComponent<Image>();

  auto* anim = popup->gameObject()->AddComponent<Animator>();
  anim->AddState("Hidden", Fade(0, 0, 0, true));
  anim->AddState("Opening", Fade(0, 1, 0.25f));
  anim->AddState("Open", Fade(1, 1, 0, true));
  anim->AddState("Closing", Fade(1, 0, 0.25f));
  anim->AddTransition({.from = "Hidden", .to = "Opening", .trigger = "Open", .boolName = {}});
  anim->AddTransition({.from = "Opening", .to = "Open", .trigger = {}, .boolName = {}, .onFinish = true});
  // Open is left as soon as Visible is false, so Visible must be true before the popup gets there.
  anim->AddTransition({.from = "Open", .to = "Closing", .trigger = {}, .boolName = "Visible", .boolValue = false});
  anim->AddTransition({.from = "Closing", .to = "Hidden", .trigger = {}, .boolName = {}, .onFinish = true});
  std::vector<std::string> finished;
  anim->onStateFinished.AddListener(HandlerKey::Of("f"), [&](std::string s) { finished.push_back(s); });
  open->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("open"), [anim] {
    anim->SetBool("Visible", true);
    anim->SetTrigger("Open");
  });
  close->gameObject()->AddComponent<Button>()->onClick.AddListener(HandlerKey::Of("close"), [anim] {
    anim->SetBool("Visible", false);
  });
  Step();
  EXPECT_EQ(anim->currentState(), "Hidden");

  UiTestDriver ui(*world_);
  ui.Click(open->gameObject());
  EXPECT_EQ(anim->currentState(), "Opening");
  float part = group->alpha;
  EXPECT_GT(part, 0);
  EXPECT_LT(part, 1);
  EXPECT_NEAR(popup->localScale().x, 0.5f + part / 2, 1e-4);  // both curves of the clip move
  Step(30);  // half a second: past the 0.25 s clip
  EXPECT_EQ(anim->currentState(), "Open");
  EXPECT_EQ(group->alpha, 1);
  EXPECT_EQ(popup->localScale().x, 1);
  EXPECT_EQ(finished, std::vector<std::string>{"Opening"});

  ui.Click(close->gameObject());
  Step(30);
  EXPECT_EQ(anim->currentState(), "Hidden");
  EXPECT_EQ(group->alpha, 0);
  // The looping Hidden and Open states are expected to report no finish, though both were played.
  EXPECT_EQ(finished, (std::vector<std::string>{"Opening", "Closing"}));

  // A trigger waits for a state that uses it; a reset one is gone.
  anim->Play("Open");
  // The close click left Visible false; without this line the next step would leave Open.
  anim->SetBool("Visible", true);
  anim->SetTrigger("Open");
  Step(5);
  EXPECT_EQ(anim->currentState(), "Open");
  anim->SetBool("Visible", false);
  // At 60 steps a second, Closing takes about 15 of these 20, leaving about 5 for Opening, which
  // is too few to finish its own 15.
  Step(20);
  EXPECT_EQ(anim->currentState(), "Opening");  // Closing, Hidden, then the waiting trigger
  anim->Play("Hidden");
  anim->SetTrigger("Open");
  // No step runs between set and reset, so Hidden never sees the trigger.
  anim->ResetTrigger("Open");
  Step(5);
  EXPECT_EQ(anim->currentState(), "Hidden");
}

}  // namespace
}  // namespace eng::testing
