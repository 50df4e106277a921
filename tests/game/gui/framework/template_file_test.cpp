// Panel templates from scene files: the free-money overlay's file holds the very tree its code
// builder makes (the same text, fields and persistent listeners, which call the shown panel), and a
// missing or faulty file leaves the template missing with an error naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/files.h"
#include "engine/core/log.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/framework/shared_panels.h"
#include "gui_test_kit.h"

namespace game::test {

namespace {

class TemplateFileTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    LoadScreensScene<BaseCanvas>();
    Step();
  }
};

TEST_F(TemplateFileTest, TheFreeMoneyFileHoldsTheTreeItsCodeBuilderMakes) {
  world->RegisterTemplate("Test/FreeMoneyFromCode", [this] { return BuildFreeMoney(*world); });
  eng::GameObject* fromCode = world->GetTemplate("Test/FreeMoneyFromCode");
  eng::GameObject* fromFile = world->GetTemplate(GUIManager::TemplatePath<FreeMoneyPanel>());
  ASSERT_NE(fromCode, nullptr);
  const std::string codeText = eng::WriteSceneText({fromCode});
  {
    // Written beside the captures: after a deliberate change of the builder, this is the new file.
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec) / "kv_gui";
    std::filesystem::create_directories(dir, ec);
    std::ofstream(dir / "FreeMoneyPanel.kvscene", std::ios::binary) << codeText;
  }
  ASSERT_NE(fromFile, nullptr) << "the file loads";
  EXPECT_EQ(eng::WriteSceneText({fromFile}), codeText)
      << "assets/" << kFreeMoneyPanelFile << " differs from BuildFreeMoney: copy $TMPDIR/kv_gui/FreeMoneyPanel.kvscene over it";
  EXPECT_NE(codeText.find("listener \"FreeMoneyPanel\" \"FreeMoneyPanel.OnCloseButtonClick\""), std::string::npos);
  // Nothing of the code's tree is left out of its text: every component is of a registered type.
  std::vector<eng::GameObject*> stack{fromCode};
  while (!stack.empty()) {
    eng::GameObject* go = stack.back();
    stack.pop_back();
    for (const auto& c : go->components()) EXPECT_NE(eng::TypeRegistry::Of(*c), nullptr) << go->name();
    for (eng::Transform* child : go->transform()->children()) stack.push_back(child->gameObject());
  }

  // The shown panel is the file's, and its buttons call it.
  auto* panel = manager->GetPanel<FreeMoneyPanel>();
  ASSERT_NE(panel->closeButtonGO.get(), nullptr);
  EXPECT_TRUE(panel->closeButtonGO->transform()->IsChildOf(panel->transform()));
  panel->gameObject()->SetActive(true);
  panel->closeButtonGO->GetComponent<eng::Button>()->onClick.Invoke();
  EXPECT_FALSE(panel->gameObject()->activeSelf()) << "the close button hid the panel";
}

TEST_F(TemplateFileTest, AMissingOrFaultyFileLeavesTheTemplateMissingAndSaysWhy) {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec) / "kv_gui_templates";
  std::filesystem::create_directories(dir / "GUI", ec);
  eng::Files::SetDataPath(dir.string());
  struct Case {
    const char* text;  // null: no file
    const char* error;
  };
  for (const Case& c : {
           Case{nullptr, "Panel template file GUI/FilePanel.kvscene is missing or empty"},
           Case{"kvscene 1\nobject \"FilePanel\"\n  component \"Nope\"\n  end\nend\n",
                "Panel template file GUI/FilePanel.kvscene: line 3 (FilePanel): unknown component type 'Nope'"},
           Case{"kvscene 1\nobject \"A\"\nend\nobject \"B\"\nend\n", "Panel template file GUI/FilePanel.kvscene holds 2 roots, not one"},
       }) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove(dir / "GUI" / "FilePanel.kvscene", ec);
    if (c.text) std::ofstream(dir / "GUI" / "FilePanel.kvscene", std::ios::binary) << c.text;
    // Each case reads the file afresh (a template file is read once and not kept).
    const std::size_t objects = world->objectCount();
    eng::LogCapture log;
    EXPECT_EQ(LoadPanelTemplateFile(*world, "GUI/FilePanel.kvscene"), nullptr);
    EXPECT_EQ(world->objectCount(), objects) << "nothing is left behind";
    EXPECT_EQ(log.Count(c.error, eng::LogType::Error), 1);
  }
}

}  // namespace
}  // namespace game::test
