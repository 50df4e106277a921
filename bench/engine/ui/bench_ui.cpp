// One interface frame of a 300-widget screen with 100 texts: the pass's layout, event dispatch and
// draw submission (no GPU), when nothing changed and when one text changes every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/screen.h"
#include "engine/core/services.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace eng;

struct Screen300 {
  std::unique_ptr<World> world;
  UiSystem* ui = nullptr;
  Text* changing = nullptr;

  Screen300() {
    Services::ResetAll();
    world = std::make_unique<World>();
    Screen::SetSize(1280, 720);
    GameObject* root = world->CreateGameObject<RectTransform>("Canvas");
    root->AddComponent<Canvas>();
    GameObject* list = world->CreateGameObject<RectTransform>("List", root->transform());
    static_cast<RectTransform*>(list->transform())->Stretch();
    list->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
    // 100 rows: a background image, a button image and a label (300 widgets, 100 texts).
    for (int i = 0; i < 100; ++i) {
      GameObject* row = world->CreateGameObject<RectTransform>("Row", list->transform());
      row->AddComponent<LayoutElement>()->preferredHeight = 7.2f;
      row->AddComponent<Image>()->SetColor(Color::gray);
      GameObject* b = world->CreateGameObject<RectTransform>("Buy", row->transform());
      auto* brt = static_cast<RectTransform*>(b->transform());
      brt->SetAnchors({1, 0}, {1, 1});
      brt->SetSizeDelta({80, 0});
      b->AddComponent<Image>();
      b->AddComponent<Button>();
      GameObject* l = world->CreateGameObject<RectTransform>("Label", row->transform());
      static_cast<RectTransform*>(l->transform())->Stretch();
      auto* t = l->AddComponent<Text>();
      t->SetText("Item " + std::to_string(i) + " <color=#ffcc00>1200</color>");
      t->fontSize = 5;
      if (i == 50) changing = t;
    }
    ui = world->GetSystem<UiSystem>();
    world->StepFrames(2);
  }

  void Frame() {
    ui->OnFrameStart();  // canvases, layout and events
    ui->OnRender();      // canvases, layout and draw submission
  }
};

void BM_UiFrameNothingChanged(benchmark::State& state) {
  Screen300 s;
  for (auto _ : state) s.Frame();
  state.counters["quads"] = double(s.ui->drawList().quadCount());
}
BENCHMARK(BM_UiFrameNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_UiFrameOneTextChanges(benchmark::State& state) {
  Screen300 s;
  int n = 0;
  for (auto _ : state) {
    s.changing->SetText("Item 50 <color=#ffcc00>" + std::to_string(n++) + "</color>");
    s.Frame();
  }
}
BENCHMARK(BM_UiFrameOneTextChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
