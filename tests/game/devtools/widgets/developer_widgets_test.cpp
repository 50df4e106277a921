// The small developer widgets: the screenshot key's numbering after files already there and its
// four-times picture, the keys doing nothing with the switch off, and the function plotter's
// sampling, range texts and a zero-length range.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/image/texture2d.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/devtools/widgets/graph_panel_item.h"
#include "game/devtools/widgets/take_screenshot.h"
#include "game/devtools/widgets/test_cells.h"
#include "game/gui/framework/developer_switch.h"
#include "core_test_support.h"

namespace game::test {
namespace {

class DeveloperWidgetsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    world = std::make_unique<eng::World>();
    dir = std::filesystem::path(::testing::TempDir()) / ("kv_screenshots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    world.reset();
    std::filesystem::remove_all(dir);
    CoreTest::TearDown();
  }
  /// A 3 x 2 frame with a red bottom-left pixel.
  static std::shared_ptr<eng::Texture2D> Frame() {
    auto t = std::make_shared<eng::Texture2D>(3, 2);
    t->SetPixel(0, 0, eng::Color32(255, 0, 0, 255));
    return t;
  }
  TakeScreenshot* Shooter() {
    TakeScreenshot* shot = TakeScreenshot::Install(*world);
    shot->folder = dir.string();
    shot->captureScreen = [] { return Frame(); };
    return shot;
  }
  void PressKey(const char* key) {
    world->input().PushKey(key, true);
    world->StepFrames(1);
    world->input().PushKey(key, false);
    world->StepFrames(1);
  }
  bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }

  std::unique_ptr<eng::World> world;
  std::filesystem::path dir;
};

TEST_F(DeveloperWidgetsTest, ScreenshotsTakeTheNextFreeNumberAtFourTimesTheSize) {
  for (const char* existing : {"screenshot1.png", "screenshot2.png"}) std::ofstream(dir / existing) << "x";
  TakeScreenshot* shot = Shooter();
  DeveloperSwitch::SetEnabled(false);
  PressKey("k");
  EXPECT_FALSE(Exists("screenshot3.png"));

  DeveloperSwitch::SetEnabled(true);
  PressKey("k");
  ASSERT_TRUE(Exists("screenshot3.png"));
  PressKey("k");
  EXPECT_TRUE(Exists("screenshot4.png"));
  EXPECT_EQ(shot->screenshotCount(), 4);
  std::ifstream in(dir / "screenshot3.png", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  eng::Texture2D read(1, 1);
  ASSERT_TRUE(read.LoadImage(bytes));
  EXPECT_EQ(read.width(), 12);
  EXPECT_EQ(read.height(), 8);
  EXPECT_EQ(read.GetPixel(3, 3).r, 255);
  EXPECT_EQ(read.GetPixel(4, 3).r, 0);
}

TEST_F(DeveloperWidgetsTest, TheCameraKeyTogglesTheUICameraOrSaysItIsMissing) {
  Shooter();
  DeveloperSwitch::SetEnabled(true);
  {
    eng::LogCapture log;
    PressKey("j");
    EXPECT_EQ(log.Count("Camera is null", eng::LogType::Error), 1);
  }
  eng::GameObject* go = eng::GameObject::Create("UI Camera");
  auto* camera = go->AddComponent<eng::Camera>();
  PressKey("j");
  EXPECT_FALSE(camera->enabled());
  PressKey("j");
  EXPECT_TRUE(camera->enabled());
  DeveloperSwitch::SetEnabled(false);
  PressKey("j");
  EXPECT_TRUE(camera->enabled());
}

TEST_F(DeveloperWidgetsTest, ThePlotterSamplesWidensItsRangesAndSurvivesAConstant) {
  eng::GameObject* go = world->CreateGameObject<eng::RectTransform>("Graph");
  static_cast<eng::RectTransform*>(go->transform())->SetSizeDelta({200, 100});
  auto* graph = go->AddComponent<GraphPanelItem>();
  graph->graphImage = go->AddComponent<eng::RawImage>();
  auto text = [&](const char* name) {
    eng::GameObject* t = world->CreateGameObject<eng::RectTransform>(name);
    return t->AddComponent<eng::Text>();
  };
  graph->xMinText = text("xMin");
  graph->xMaxText = text("xMax");
  graph->yMinText = text("yMin");
  graph->yMaxText = text("yMax");
  graph->freezedMinPoint = {0, 0};
  graph->freezedMaxPoint = {10, 10};

  // y = x over 0..10: x = 0, 0.05, ..., 9.95, shown widened by 5 %.
  const std::vector<eng::Vector2> samples = graph->Sample([](float x) { return x; }, 0, 10);
  ASSERT_EQ(samples.size(), 200u);
  EXPECT_FLOAT_EQ(samples[1].x, 0.05f);
  EXPECT_FLOAT_EQ(samples.back().x, 9.95f);
  graph->UpdateGraph([](float x) { return x; }, 5);
  EXPECT_EQ(graph->xMinText->text(), "-0.50");
  EXPECT_EQ(graph->xMaxText->text(), "10.45");
  EXPECT_EQ(graph->yMinText->text(), "-0.50");
  std::shared_ptr<eng::Texture2D> tex = graph->graphImage->texture();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 200);
  EXPECT_EQ(tex->height(), 100);
  // The marker at x = 5 is green, a sample on the line red.
  const int markerX = int((5 - graph->currentMinPoint.x) * (200 / (graph->currentMaxPoint.x - graph->currentMinPoint.x)));
  EXPECT_EQ(tex->GetPixel(markerX, 50).g, 255);
  const eng::Vector2 px = GraphPanelItem::GetPixelByPoint(
      {2, 2}, graph->currentMinPoint, graph->currentMaxPoint,
      {200 / (graph->currentMaxPoint.x - graph->currentMinPoint.x), 100 / (graph->currentMaxPoint.y - graph->currentMinPoint.y)});
  EXPECT_EQ(tex->GetPixel(int(px.x), int(px.y)).r, 255);

  // A constant: its y range would have no length; it is widened by 1 on each side instead.
  graph->UpdateGraph([](float) { return 3.0f; }, 0);
  EXPECT_EQ(graph->yMinText->text(), "2.00");
  EXPECT_EQ(graph->yMaxText->text(), "4.00");
  EXPECT_EQ(graph->graphImage->texture(), tex);  // the same texture, redrawn
  // Several graphs over the widest x range given, with a fixed y scale.
  graph->freezeScale = true;
  GraphPanelItem::UpdateGraphInfo a{[](float x) { return x; }, 0, eng::Vector2{-5, 5}, {1, 0, 0, 1}};
  GraphPanelItem::UpdateGraphInfo b{[](float x) { return -x; }, 0, eng::Vector2{0, 20}, {0, 0, 1, 1}};
  graph->UpdateGraph(std::vector<GraphPanelItem::UpdateGraphInfo>{a, b});
  EXPECT_EQ(graph->yMinText->text(), "-0.50");
  EXPECT_EQ(graph->yMaxText->text(), "10.50");
  EXPECT_LT(graph->currentMinPoint.x, -5);
  EXPECT_GT(graph->currentMaxPoint.x, 19);
}

TEST_F(DeveloperWidgetsTest, MoneyLabelShowsTheCurrencyMark) {
  eng::GameObject* go = world->CreateGameObject<eng::RectTransform>("Money");
  auto* money = go->AddComponent<MoneyGUIItem>();
  money->moneyValueText = go->AddComponent<eng::Text>();
  money->SetupScript(250, true);
  EXPECT_EQ(money->moneyValueText->text(), "250 s");
  money->SetupScript(7, false);
  EXPECT_EQ(money->moneyValueText->text(), "7 h");
  EXPECT_EQ(money->moneyValue, 7);
}

}  // namespace
}  // namespace game::test
