#pragma once
// A time-attack ride on the test track with every developer screen registered, for the developer
// tools that work on a ride's player car (the tuning panels, the ride cheats and replay). The
// developer switch is left as the reset leaves it (off); a test turns it on where it needs it.
//
//   class MyTest : public DeveloperRideTest {};
//   TEST_F(MyTest, X) { DeveloperSwitch::SetEnabled(true); PressF9(); ... car() ... }
//
// A fixture that must prepare something before the ride starts (after the reset of every global,
// which the base SetUp runs) overrides BeforeRide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/devtools/developer_tools.h"
#include "game/devtools/tuning/settings_list_base_panel.h"
#include "game/gui/ride/ride_top_panel.h"
#include "game/online/connection/server_manager.h"
#include "game/physics/car.h"
#include "game/ride/ride_manager.h"
#include "ride_hud_test_support.h"

namespace game::test {

class DeveloperRideTest : public RideScreensTestBase {
 protected:
  void SetUp() override {
    RideScreensTestBase::SetUp();
    RegisterDeveloperPanelTemplates(*world);
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(R"({
      "vehicles": [{"id": 1, "enabled": true, "vehicleSettingsName": "drift_coupe"}],
      "tracks": [{"id": 2, "enabled": true, "name": "Test Short", "sceneName": "track_port", "configPrefabName": "cfg_a",
                  "rideDurationSeconds": 90, "lapsCount": 1}],
      "commonSettings": {"commonRideDurationSeconds": 20}
    })"));
    ASSERT_NO_FATAL_FAILURE(BeforeRide());
    ReachGarage();
    eng::GameObject* go = eng::GameObject::Create("ServerManager");
    world->DontDestroyOnLoad(go);
    DI::DependencyInjector::UpdateRegisteredObject(go->AddComponent<ServerManager>());
    StartRiding(RideMode::TIME_ATTACK, 2);
    ASSERT_NE(car(), nullptr);
  }
  virtual void BeforeRide() {}

  /// The first text of each row of a list panel, in order (a row that is no value row, such as the
  /// tyre preset selector, is skipped when given as `skip`).
  static std::vector<std::string> RowLabels(const SettingsListBasePanel* panel, const eng::GameObject* skip = nullptr) {
    std::vector<std::string> out;
    for (eng::Transform* row : panel->itemsParent->transform()->children())
      if (row->gameObject() != skip) out.push_back(row->gameObject()->GetComponentInChildren<eng::Text>(true)->text());
    return out;
  }
  /// The continuous slider row of that label; fails the test when there is none.
  static SliderGUIItem* SliderRow(const SettingsListBasePanel* panel, const std::string& label) {
    for (auto& row : panel->sliderItems)
      if (row->sliderNameText->text() == label) return row.get();
    ADD_FAILURE() << "no slider row " << label;
    return nullptr;
  }

  Car* car() const { return dynamic_cast<Car*>(ride()->playerVehicleInst()); }
  RideTopPanel* hud() const { return Panel<RideTopPanel>(); }
  /// F9 (down, a frame, up, a frame): toggles the HUD's developer subpanel.
  void PressF9() {
    world->input().PushKey("f9", true);
    Step();
    world->input().PushKey("f9", false);
    Step();
  }
};

}  // namespace game::test
