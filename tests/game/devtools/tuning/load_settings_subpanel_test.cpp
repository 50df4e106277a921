// The tuning source list: one cell per dictionary vehicle with its name and tuning record, two a
// line; a choice only logs, and an empty dictionary gives one empty line.
#include "game/devtools/tuning/load_settings_subpanel.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/content/db.h"
#include "core_test_support.h"

namespace game::test {
namespace {

class LoadSettingsSubpanelTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    world = std::make_unique<eng::World>();
  }
  void TearDown() override {
    world.reset();
    CoreTest::TearDown();
  }
  /// The subpanel with its container and cell template, inactive until the test enables it.
  LoadSettingsSubpanel* Build() {
    eng::GameObject* root = world->CreateGameObject<eng::RectTransform>("LoadSettingsSubpanel");
    root->SetActive(false);
    auto* panel = root->AddComponent<LoadSettingsSubpanel>();
    eng::GameObject* parent = world->CreateGameObject<eng::RectTransform>("itemsParent");
    parent->transform()->SetParent(root->transform(), false);
    eng::GameObject* cell = world->CreateGameObject<eng::RectTransform>("Cell");
    cell->transform()->SetParent(root->transform(), false);
    auto* item = cell->AddComponent<LoadSettingsVehicleMetaGUIItem>();
    item->nameText = cell->AddComponent<eng::Text>();
    panel->itemsParent = parent;
    panel->itemTemplate = cell;
    return panel;
  }
  float ParentHeight(LoadSettingsSubpanel* p) {
    return static_cast<eng::RectTransform*>(p->itemsParent->transform())->sizeDelta().y;
  }
  std::unique_ptr<eng::World> world;
};

TEST_F(LoadSettingsSubpanelTest, OneCellPerVehicleAndAChoiceOnlyLogs) {
  ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(R"({"vehicles": [
    {"id": 1, "enabled": true, "name": "Kestrel", "vehicleSettingsName": "kestrel_s13"},
    {"id": 2, "enabled": true, "name": "Marlin", "vehicleSettingsName": "marlin_gt"},
    {"id": 3, "enabled": true, "name": "Osprey", "vehicleSettingsName": "osprey_rs"}]})"));
  LoadSettingsSubpanel* panel = Build();
  panel->gameObject()->SetActive(true);
  ASSERT_EQ(panel->vehicleList.items.size(), 3u);
  EXPECT_FLOAT_EQ(ParentHeight(panel), 240);  // 120 x (3 / 2 + 1)
  auto* cell = dynamic_cast<LoadSettingsVehicleMetaGUIItem*>(panel->vehicleList.items[1].get());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->nameText->text(), "Marlin marlin_gt");
  eng::LogCapture log;
  cell->OnButtonClick();
  EXPECT_EQ(log.Count("OnButtonClick", eng::LogType::Log), 1);
  EXPECT_EQ(log.Count("Total change settings available only in editor mode!", eng::LogType::Warning), 1);
  // Disabled and enabled again: the list rebuilt, not doubled, and one warning per choice.
  panel->gameObject()->SetActive(false);
  world->StepFrames(1);
  panel->gameObject()->SetActive(true);
  world->StepFrames(1);
  EXPECT_EQ(panel->itemsParent->transform()->childCount(), 3);
  log.Clear();
  dynamic_cast<LoadSettingsVehicleMetaGUIItem*>(panel->vehicleList.items[0].get())->OnButtonClick();
  EXPECT_EQ(log.Count("Total change settings available only in editor mode!"), 1);
}

TEST_F(LoadSettingsSubpanelTest, WithoutVehiclesOneEmptyLine) {
  ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(R"({"vehicles": []})"));
  LoadSettingsSubpanel* panel = Build();
  panel->gameObject()->SetActive(true);
  EXPECT_TRUE(panel->vehicleList.items.empty());
  EXPECT_FLOAT_EQ(ParentHeight(panel), 120);
}

}  // namespace
}  // namespace game::test
