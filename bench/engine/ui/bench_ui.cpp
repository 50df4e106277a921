// One interface frame of a screen of rows (a background image, a button image and a label with a
// coloured number: three widgets and one text a row): the pass's layout, event dispatch and draw
// submission (no GPU), when nothing changed and when one text changes every frame; 100 rows
// (300 widgets) and 333 rows (999 widgets).
//
// The peer is Dear ImGui drawing a comparable window in the same process: per row a filled
// background, a label with a coloured number and a button, built and turned into draw lists
// (ImGui::Render) every frame, in a display tall enough that no row is clipped away. The
// BM_UiVsImGui cases print our cost as a ratio of the peer's (bench/peer_ratio.h).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/peer_ratio.h"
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

struct RowScreen {
  std::unique_ptr<World> world;
  UiSystem* ui = nullptr;
  Text* changing = nullptr;
  int rows = 0;
  int n = 0;

  explicit RowScreen(int rowCount) : rows(rowCount) {
    Services::ResetAll();
    world = std::make_unique<World>();
    Screen::SetSize(1280, 720);
    GameObject* root = world->CreateGameObject<RectTransform>("Canvas");
    root->AddComponent<Canvas>();
    GameObject* list = world->CreateGameObject<RectTransform>("List", root->transform());
    static_cast<RectTransform*>(list->transform())->Stretch();
    list->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
    const float rowHeight = 7.2f;  // 100 rows fill the screen; more run on below it, drawn all the same
    for (int i = 0; i < rows; ++i) {
      GameObject* row = world->CreateGameObject<RectTransform>("Row", list->transform());
      row->AddComponent<LayoutElement>()->preferredHeight = rowHeight;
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
      if (i == rows / 2) changing = t;
    }
    ui = world->GetSystem<UiSystem>();
    world->StepFrames(2);
  }

  void Frame() {
    ui->OnFrameStart();  // canvases, layout and events
    ui->OnRender();      // canvases, layout and draw submission
  }
  void FrameWithNewText() {
    changing->SetText("Item " + std::to_string(rows / 2) + " <color=#ffcc00>" + std::to_string(n++) + "</color>");
    Frame();
  }
};

/// The same rows as Dear ImGui widgets, one window over a display that holds every row.
struct ImGuiScreen {
  ImGuiContext* context = nullptr;
  int rows = 0;
  int n = 0;
  int vertices = 0;

  explicit ImGuiScreen(int rowCount) : rows(rowCount) {
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, float(rows) * 24 + 64);
    io.DeltaTime = 1.0f / 60;
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t(1)));
    Frame(-1);
    Frame(-1);
  }
  ~ImGuiScreen() { ImGui::DestroyContext(context); }

  void Frame(int changingValue) {
    ImGui::SetCurrentContext(context);
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("List", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float width = ImGui::GetContentRegionAvail().x;
    char label[32];
    for (int i = 0; i < rows; ++i) {
      ImGui::PushID(i);
      ImVec2 at = ImGui::GetCursorScreenPos();
      draw->AddRectFilled(at, ImVec2(at.x + width, at.y + ImGui::GetFrameHeight()), IM_COL32(128, 128, 128, 255));
      ImGui::AlignTextToFramePadding();
      ImGui::Text("Item %d", i);
      ImGui::SameLine();
      std::snprintf(label, sizeof label, "%d", i == rows / 2 && changingValue >= 0 ? changingValue : 1200);
      ImGui::TextColored(ImVec4(1, 0.8f, 0, 1), "%s", label);
      ImGui::SameLine(width - 80);
      ImGui::Button("Buy", ImVec2(80, 0));
      ImGui::PopID();
    }
    ImGui::End();
    ImGui::Render();
    vertices = ImGui::GetDrawData()->TotalVtxCount;
  }
  void FrameWithNewText() { Frame(n++); }
};

void BM_UiFrameNothingChanged(benchmark::State& state) {
  RowScreen s(int(state.range(0)));
  for (auto _ : state) s.Frame();
  state.counters["quads"] = double(s.ui->drawList().quadCount());
}
BENCHMARK(BM_UiFrameNothingChanged)->Arg(100)->Arg(333)->Unit(benchmark::kMicrosecond);

void BM_UiFrameOneTextChanges(benchmark::State& state) {
  RowScreen s(int(state.range(0)));
  for (auto _ : state) s.FrameWithNewText();
}
BENCHMARK(BM_UiFrameOneTextChanges)->Arg(100)->Arg(333)->Unit(benchmark::kMicrosecond);

void BM_ImGuiFrameNothingChanged(benchmark::State& state) {
  ImGuiScreen s(int(state.range(0)));
  for (auto _ : state) s.Frame(-1);
  state.counters["vertices"] = double(s.vertices);
}
BENCHMARK(BM_ImGuiFrameNothingChanged)->Arg(100)->Arg(333)->Unit(benchmark::kMicrosecond);

void BM_UiVsImGuiNothingChanged(benchmark::State& state) {
  RowScreen ours(int(state.range(0)));
  ImGuiScreen peer(int(state.range(0)));
  const std::string what = "interface frame, " + std::to_string(state.range(0) * 3) + " widgets, nothing changed";
  for (auto _ : state)
    bench::ReportPeerRatio(state, what.c_str(),
                           bench::MeasurePeerRatio([&] { ours.Frame(); }, [&] { peer.Frame(-1); }, 20));
}
BENCHMARK(BM_UiVsImGuiNothingChanged)->Arg(100)->Arg(333)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UiVsImGuiOneTextChanges(benchmark::State& state) {
  RowScreen ours(int(state.range(0)));
  ImGuiScreen peer(int(state.range(0)));
  const std::string what = "interface frame, " + std::to_string(state.range(0) * 3) + " widgets, one text changing";
  for (auto _ : state)
    bench::ReportPeerRatio(state, what.c_str(),
                           bench::MeasurePeerRatio([&] { ours.FrameWithNewText(); }, [&] { peer.FrameWithNewText(); }, 20));
}
BENCHMARK(BM_UiVsImGuiOneTextChanges)->Arg(100)->Arg(333)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
