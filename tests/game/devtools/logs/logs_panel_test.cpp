// The log capture and its viewer on the screen kit: every kind of entry with its colour, entries
// arriving while the viewer is open (also from another thread), the "LOGS" button clicked as a
// developer would, the re-stacking after a row's height toggle, and nothing with the switch off.
#include "game/devtools/logs/logs_panel.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/devtools/logs/debug_log_manager.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/developer_switch.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

using Type = DebugLogManager::LogType;

class LogsPanelTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    RegisterLogsPanelTemplate(*world);
    LoadScreensScene<BaseCanvas>();
    eng::ImmediateGuiPass::ForWorld(*world);
    logs = DebugLogManager::Install(*world);
    Step();
  }

  /// The "LOGS" button (20, 120, 50 x 50 from the top left) clicked with the mouse.
  void ClickLogsButton() { ui().ClickAt({45, float(eng::Screen::height()) - 145}); }
  LogsPanel* viewer() const { return manager->GetPanelFromInstances<LogsPanel>(); }
  bool ViewerShown() const { return viewer() && viewer()->gameObject()->activeSelf(); }
  LogsEntryGUIItem* LastRow() const { return viewer()->items.empty() ? nullptr : viewer()->items.back().get(); }

  DebugLogManager* logs = nullptr;
};

TEST_F(LogsPanelTest, WithTheSwitchOffTheButtonDoesNothingButEntriesAreKept) {
  DeveloperSwitch::SetEnabled(false);
  eng::Log::Warning("kept while off");
  ClickLogsButton();
  Step();
  EXPECT_FALSE(ViewerShown());
  ASSERT_FALSE(logs->logs.empty());
  EXPECT_EQ(logs->logs.back().condition, "kept while off");
}

TEST_F(LogsPanelTest, LogsButtonOpensAndClosesTheViewerWithEveryKindInItsColour) {
  DeveloperSwitch::SetEnabled(true);
  const std::size_t before = logs->logs.size();
  struct Case {
    eng::LogType written;
    Type kept;
    eng::Color colour;
  };
  const Case cases[] = {
      {eng::LogType::Log, Type::Log, {1, 1, 1, 1}},
      {eng::LogType::Warning, Type::Warning, {1, 0.92156863f, 0.015686275f, 1}},
      {eng::LogType::Error, Type::Error, {1, 0, 0, 1}},
      {eng::LogType::Exception, Type::Exception, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) eng::Log::Write(c.written, std::string("entry ") + eng::LogTypeName(c.written), "at origin");
  ASSERT_EQ(logs->logs.size(), before + std::size(cases));
  EXPECT_EQ(LogsEntryGUIItem::GetColorByLogType(Type::Assert), eng::Color(1, 0, 0, 1));

  ClickLogsButton();
  ASSERT_TRUE(ViewerShown());
  // One row per entry so far, in arrival order, the message over its origin.
  ASSERT_EQ(viewer()->items.size(), logs->logs.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    LogsEntryGUIItem* row = viewer()->items[before + i].get();
    SCOPED_TRACE(eng::LogTypeName(cases[i].written));
    EXPECT_EQ(row->dataItem().type, cases[i].kept);
    EXPECT_EQ(row->logText->text(), std::string("entry ") + eng::LogTypeName(cases[i].written) + "\nat origin");
    EXPECT_EQ(row->logText->color(), cases[i].colour);
  }
  // Written while open: a row at the bottom at once; from another thread: at the next frame.
  eng::Log::Info("while open");
  EXPECT_EQ(LastRow()->logText->text(), "while open\n");
  std::thread([] { eng::Log::Warning("from a worker"); }).join();
  Step();
  EXPECT_EQ(LastRow()->logText->text(), "from a worker\n");
  EXPECT_EQ(viewer()->items.size(), logs->logs.size());

  ClickLogsButton();
  EXPECT_FALSE(ViewerShown());
  eng::Log::Info("while closed");  // no row, and no handler left behind
  Step();
  ClickLogsButton();
  ASSERT_TRUE(ViewerShown());
  EXPECT_EQ(viewer()->items.size(), logs->logs.size());
  EXPECT_EQ(LastRow()->logText->text(), "while closed\n");
}

TEST_F(LogsPanelTest, RowsCloseUpAfterAHeightToggleAtTheNextRestack) {
  DeveloperSwitch::SetEnabled(true);
  for (int i = 0; i < 30; ++i) eng::Log::Info("line " + std::to_string(i));
  manager->Show<LogsPanel>();
  Step();
  const std::size_t n = viewer()->items.size();
  ASSERT_GE(n, 5u);
  auto y = [&](std::size_t i) {
    return static_cast<eng::RectTransform*>(viewer()->items[i]->transform())->anchoredPosition().y;
  };
  const std::size_t toggled = 1;
  EXPECT_FLOAT_EQ(y(toggled + 1) - y(toggled), -100);
  ClickNamed(viewer()->items[toggled]->gameObject(), "SizeButton");  // a new row's first press: big
  EXPECT_FALSE(viewer()->items[toggled]->smallSized);
  EXPECT_FLOAT_EQ(viewer()->items[toggled]->layoutElement->minHeight, 600);
  // Nothing moves until a frame whose number is a multiple of 55.
  EXPECT_FLOAT_EQ(y(toggled + 1) - y(toggled), -100);
  while (eng::Time::frameCount() % LogsPanel::kRestackPeriodFrames != 0) Step();
  Step();
  EXPECT_FLOAT_EQ(y(toggled + 1) - y(toggled), -600);
  EXPECT_FLOAT_EQ(y(toggled + 2) - y(toggled + 1), -100);
  auto* parent = static_cast<eng::RectTransform*>(viewer()->logsParent->transform());
  EXPECT_FLOAT_EQ(parent->size().y, float(n - 1) * 100 + 600 + 200);
  // Rows below the screen are not drawn; the top row is.
  EXPECT_TRUE(viewer()->items.front()->gameObject()->activeSelf());
  EXPECT_FALSE(viewer()->items.back()->gameObject()->activeSelf());
}

TEST_F(LogsPanelTest, LooksRightAtBothSizes) {
  DeveloperSwitch::SetEnabled(true);
  logs->logs.clear();  // whatever the set-up wrote: the picture shows these four alone
  eng::Log::Info("GameClient: connected to 127.0.0.1:9933");
  eng::Log::Warning("Texture not found: cars/coupe_rims.png");
  eng::Log::Error("Cant parse shopItemId");
  eng::Log::Write(eng::LogType::Exception, "std::runtime_error: payload field missing", "Protocol.HandleExtResponse");
  manager->Show<LogsPanel>();
  Step();
  ExpectScreensMatchReferences("logs_panel");
}

}  // namespace
}  // namespace game::test
