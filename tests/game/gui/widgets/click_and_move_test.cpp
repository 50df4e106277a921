// The button click sound as the player hears it (the voices the audio device is asked to play, per
// click through the event system), and the random drift of a screen element frame by frame: the
// step rule, the new target only once close to the current one and always inside the disc around
// the start, the clamp of large steps, and no movement while the game is paused.
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_device.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/app/music_manager.h"
#include "game/core/dependency_injector.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/widgets/feedback_widgets.h"
#include "game/gui/widgets/gui_effects.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

std::shared_ptr<eng::AudioClip> Clip(const char* name, int frames) {
  return eng::AudioClip::FromSamples(name, std::vector<std::int16_t>(std::size_t(frames), 2000), 1, 44100);
}

class ButtonClickSoundTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    auto owned = std::make_unique<eng::RecordingAudioDevice>();
    device = owned.get();
    eng::AudioSystem::Of(*world).SetDevice(std::move(owned));
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  /// The scene's sound manager with its own click sound (30000 frames).
  SoundManager* AddSoundManager() {
    eng::GameObject* go = world->CreateGameObject("SoundManager");
    auto* sound = go->AddComponent<SoundManager>();
    sound->buttonClickAS = go->AddComponent<eng::AudioSource>();
    sound->buttonClicks = {Clip("manager_click", 30000)};
    DI::DependencyInjector::UpdateRegisteredObject(sound);
    return sound;
  }
  eng::GameObject* AddButton(const std::string& name, std::vector<std::shared_ptr<eng::AudioClip>> clips) {
    auto* rt = PanelLayout::Box(canvasGO()->transform(), name, {.5f, .5f}, {.5f, .5f}, {.5f, .5f},
                                {float(buttons++) * 250 - 500, 0}, {200, 100});
    rt->gameObject()->AddComponent<eng::Image>();
    rt->gameObject()->AddComponent<eng::Button>();
    rt->gameObject()->AddComponent<ButtonClickSound>()->randomClickSound = std::move(clips);
    return rt->gameObject();
  }
  /// Clicks and returns the lengths (sample frames) of the sounds the device started meanwhile.
  std::vector<std::int64_t> ClickAndListen(eng::GameObject* button) {
    device->ClearCalls();
    ui().Click(button);
    Step(2);
    std::vector<std::int64_t> heard;
    for (const auto& call : device->calls()) {
      if (call.what != "Play") continue;
      const auto* voice = device->voice(call.handle);
      if (!voice || voice->queue.empty()) continue;
      if (const auto* buffer = device->buffer(voice->queue.front())) heard.push_back(buffer->frames);
    }
    return heard;
  }

  eng::RecordingAudioDevice* device = nullptr;
  int buttons = 0;
};

TEST_F(ButtonClickSoundTest, EachClickPlaysTheButtonsOwnClipOrTheManagersOnce) {
  AddSoundManager();
  eng::GameObject* own = AddButton("Own", {Clip("own_click", 20000)});
  eng::GameObject* plain = AddButton("Plain", {});
  Step();
  using Heard = std::vector<std::int64_t>;
  EXPECT_EQ(ClickAndListen(own), Heard{20000});
  EXPECT_EQ(ClickAndListen(plain), Heard{30000});
  // The listener was added once: hiding and showing the button adds no second sound.
  own->SetActive(false);
  Step();
  own->SetActive(true);
  Step();
  EXPECT_EQ(ClickAndListen(own), Heard{20000});
}

TEST_F(ButtonClickSoundTest, AButtonClonedAfterItStartedClicksWithItsOwnSound) {
  AddSoundManager();
  eng::GameObject* own = AddButton("Own", {Clip("own_click", 20000)});
  Step();
  eng::GameObject* copy = world->Instantiate(own, canvasGO()->transform());
  copy->GetComponent<eng::RectTransform>()->SetAnchoredPosition({500, 0});
  Step();
  using Heard = std::vector<std::int64_t>;
  EXPECT_EQ(ClickAndListen(copy), Heard{20000});
  EXPECT_EQ(ClickAndListen(own), Heard{20000});
}

TEST_F(ButtonClickSoundTest, WithoutASoundManagerAClickIsSilent) {
  eng::GameObject* own = AddButton("Own", {Clip("own_click", 20000)});
  int clicks = 0;
  own->GetComponent<eng::Button>()->onClick.AddListener(eng::HandlerKey::Of("count"), [&clicks] { ++clicks; });
  Step();
  EXPECT_TRUE(ClickAndListen(own).empty());
  EXPECT_EQ(clicks, 1);
}

class RandomMoveTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    go = world->CreateGameObject("Mover");
    go->transform()->SetPosition(eng::Vector3(100, 50, 7));
    mover = go->AddComponent<RandomMoveGUIControl>();
    mover->maxPosDelta = 40;
    mover->epsilon = 1;
    mover->speedCoef = 2;
  }
  eng::GameObject* go = nullptr;
  RandomMoveGUIControl* mover = nullptr;
};

TEST_F(RandomMoveTest, StepsTowardsTheTargetAndDrawsANewOneOnlyWhenClose) {
  const eng::Vector3 start(100, 50, 7);
  world->StepFrame(0.02f, 0.02f);  // Start, then the first step: already at the target, so a new one
  EXPECT_EQ(mover->startPos, start);
  std::set<std::tuple<float, float>> targets;
  for (int frame = 0; frame < 2000; ++frame) {
    const eng::Vector3 pos = go->transform()->position();
    const eng::Vector3 target = mover->targetPos;
    ASSERT_LE((target - start).magnitude(), 40.0f + 1e-3f);
    ASSERT_EQ(target.z, start.z);
    targets.insert({target.x, target.y});
    world->StepFrame(0.02f, 0.02f);
    const eng::Vector3 now = go->transform()->position();
    const eng::Vector3 expected = pos + (target - pos) * 0.04f;
    ASSERT_NEAR((now - expected).magnitude(), 0.0f, 1e-3f) << frame;
    // The target stays until the element has come within epsilon of it.
    if ((target - now).magnitude() > 1.0f) {
      ASSERT_EQ(mover->targetPos, target) << frame;
    }
    ASSERT_LE((now - start).magnitude(), 40.0f + 1e-3f);
  }
  EXPECT_GT(targets.size(), 5u);  // it keeps wandering
}

TEST_F(RandomMoveTest, LargeStepsLandOnTheTargetAndAPausedGameHoldsStill) {
  mover->speedCoef = 5;
  mover->epsilon = 0.01f;
  world->StepFrame(0.02f, 0.02f);
  for (int i = 0; i < 5; ++i) {
    const eng::Vector3 target = mover->targetPos;
    world->StepFrame(0.3f, 0.3f);  // 0.3 s x 5 clamps to the whole way
    EXPECT_NEAR((go->transform()->position() - target).magnitude(), 0.0f, 1e-4f);
  }
  eng::Time::SetTimeScale(0);
  const eng::Vector3 held = go->transform()->position();
  const eng::Vector3 target = mover->targetPos;
  for (int i = 0; i < 50; ++i) world->StepFrame(0.02f, 0.02f);
  EXPECT_EQ(go->transform()->position(), held);
  if ((target - held).magnitude() > mover->epsilon) {
    EXPECT_EQ(mover->targetPos, target);
  }
}

}  // namespace
}  // namespace game::test
