// Tyre presets on the steering-assist tuning panel of a ride's player car: the list downloaded from
// the local game server's web part at every showing, the selector's entries, a choice putting the
// preset onto the car and the rows re-reading it, later edits reaching the preset, the choice shown
// again (not applied again) after a new download, "Save for web" storing the car's live records by
// name, and files that are refused (not the list, non-finite or absurd numbers) or presets that
// cannot run on the car, none of which changes anything.
#include "game/devtools/tuning/wheel_settings_changer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/core/web_access.h"
#include "game/devtools/ride/ride_cheats_panel.h"
#include "game/devtools/tuning/driving_tuning_panel.h"
#include "game/devtools/tuning/steering_assist_tuning_panel.h"
#include "game/gui/framework/developer_switch.h"
#include "game/physics/wheel.h"
#include "developer_ride_test.h"
#include "server/game_server.h"
#include "tests/server/server_fixture.h"

namespace game::test {
namespace {

constexpr const char* kStreet = "street_grip 12/1/2026 10:00 AM";
constexpr const char* kLoose = "loose_drift 12/2/2026 4:30 PM";

class TyrePresetsTest : public DeveloperRideTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DeveloperRideTest::SetUp());
    DeveloperSwitch::SetEnabled(true);
  }
  void TearDown() override {
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    if (web) web->Stop();
    if (server) server->Stop();
    DeveloperRideTest::TearDown();
  }
  /// The local game server, serving the shipped preset list; the game's downloads trust it.
  void StartGameServer() {
    server = std::make_unique<kvserver::GameServer>(kvserver::test::TestSettings(dir.path()));
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    const std::string hosts = server->hostsUrl();
    ASSERT_TRUE(WheelSettingsChanger::SetContentHost(hosts.substr(0, hosts.rfind('/'))));
    Trust(server->caCertificateFile());
  }
  /// A bare web server answering the preset path with whatever a case sets.
  void StartWebServer() {
    eng::LocalWebServerSettings ws;
    ws.http = false;
    web = std::make_unique<eng::LocalWebServer>(ws);
    std::string error;
    ASSERT_TRUE(web->Start(&error)) << error;
    ASSERT_TRUE(WheelSettingsChanger::SetContentHost(web->httpsUrl("")));
    Trust(web->caCertificateFile());
  }
  void Trust(const std::filesystem::path& ca) {
    eng::HttpClientSettings hs;
    hs.caBundlePath = ca.string();
    client = std::make_unique<eng::HttpClient>(hs);
    WebAccess::SetHttpClient(client.get());
  }

  SteeringAssistTuningPanel* panel() const { return Panel<SteeringAssistTuningPanel>(); }
  eng::Dropdown* selector() const {
    eng::GameObject* go = panel()->tiresDDInstance.get();
    return go ? go->GetComponent<eng::Dropdown>() : nullptr;
  }
  /// Shows the panel (from the ride cheats' button the first time) and waits for its download.
  void ShowAndWait() {
    if (!panel()) {
      gui()->Show<RideCheatsPanel>();
      Step();
      eng::UiTestDriver(*world).Click(eng::UiTestDriver::FindByName(Panel<RideCheatsPanel>()->gameObject(), "SATuningButton"));
    } else {
      panel()->Show();
    }
    Step();
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(selector(), nullptr);
    // Hidden until the list has arrived.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!selector()->gameObject()->activeSelf() && std::chrono::steady_clock::now() < until) {
      if (client) client->Pump();
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(selector()->gameObject()->activeSelf()) << "the preset list never came";
  }
  void Hide() {
    panel()->Hide();
    Step(2);
  }
  WheelSettings& front() const { return *car()->frontWheelLeft()->settings(); }
  WheelSettings& rear() const { return *car()->rearWheelLeft()->settings(); }
  TiresHolder::TireHolder* Preset(const std::string& name) const {
    return panel()->wheelSettingsChanger->tires->GetTireSettingsByName(name);
  }

  kvserver::test::TempDir dir;
  std::unique_ptr<kvserver::GameServer> server;
  std::unique_ptr<eng::LocalWebServer> web;
  std::unique_ptr<eng::HttpClient> client;
};

TEST_F(TyrePresetsTest, TheServedListFillsTheSelectorAndAChoicePutsItsTyresOnTheCarWhereEditsReachIt) {
  ASSERT_NO_FATAL_FAILURE(StartGameServer());
  const float radius = front().radius;
  const float sideways = front().simpleSettings.raceFrictionSideways->extremum.value;
  ASSERT_NO_FATAL_FAILURE(ShowAndWait());
  EXPECT_EQ(selector()->options, (std::vector<std::string>{"Select tires:", kStreet, kLoose}));
  EXPECT_EQ(selector()->value(), 0);
  EXPECT_EQ(panel()->itemsParent->transform()->children().front()->gameObject(), panel()->tiresDDInstance.get())
      << "the selector heads the list";
  panel()->tireSettingsNameInput->SetText("wet_test");
  CaptureBoth("steering_assist_tyre_presets");

  // The prompt changes nothing; entry 1 is the first preset.
  selector()->SetValue(0);
  EXPECT_EQ(front().simpleSettings.raceFrictionSideways->extremum.value, sideways);
  selector()->SetValue(1);
  EXPECT_EQ(panel()->lastSelectedTires, 1);
  EXPECT_FLOAT_EQ(front().simpleSettings.raceFrictionSideways->extremum.value, 4114);
  EXPECT_FLOAT_EQ(rear().simpleSettings.raceFrictionSideways->extremum.value, 3927);
  EXPECT_FLOAT_EQ(front().pacejkaSettingsCar.F_zo, 3600);
  EXPECT_FLOAT_EQ(front().radius, radius) << "only the tyre model records change";
  SliderGUIItem* combine = SliderRow(panel(), "f_minDAToCombine");
  ASSERT_NE(combine, nullptr);
  EXPECT_FLOAT_EQ(combine->slider->value(), 6) << "the rows re-read the car";

  // An edit of the car's records is the chosen preset's too; the next choice leaves it with them.
  combine->slider->SetValue(9);
  EXPECT_FLOAT_EQ(Preset("street_grip")->wheelFront->simpleSettings.f_minDAToCombine, 9);
  EXPECT_FLOAT_EQ(Preset("street_grip")->wheelRear->simpleSettings.f_minDAToCombine, 9);
  selector()->SetValue(2);
  EXPECT_FLOAT_EQ(front().simpleSettings.f_minDAToCombine, 3);
  EXPECT_FLOAT_EQ(rear().simpleSettings.f_minDAToCombine, 2);
  EXPECT_FLOAT_EQ(Preset("street_grip")->wheelFront->simpleSettings.f_minDAToCombine, 9);
  combine->slider->SetValue(4);
  EXPECT_FLOAT_EQ(Preset("loose_drift")->wheelFront->simpleSettings.f_minDAToCombine, 4);
  EXPECT_FLOAT_EQ(Preset("street_grip")->wheelFront->simpleSettings.f_minDAToCombine, 9);

  // The next showing downloads again and shows the last choice without putting it on again.
  Hide();
  ASSERT_NO_FATAL_FAILURE(ShowAndWait());
  EXPECT_EQ(selector()->value(), 2);
  EXPECT_FLOAT_EQ(front().simpleSettings.f_minDAToCombine, 4);
  EXPECT_EQ(Preset("loose_drift")->wheelFront->simpleSettings.f_minDAToCombine, 3) << "the list was replaced";
}

TEST_F(TyrePresetsTest, SaveForWebStoresTheCarsLiveRecordsUnderTheNameInMemory) {
  // No host: the list never loads and the selector holds the prompt alone.
  eng::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(ShowAndWait());
  EXPECT_EQ(log.Count("Canl not load tires!"), 1);
  EXPECT_EQ(selector()->options, std::vector<std::string>{"Select tires:"});

  eng::ManualUtcClock clock(1'700'000'000'000LL);
  panel()->wheelSettingsChanger->clock = &clock;
  auto save = [&](const std::string& name) {
    panel()->tireSettingsNameInput->SetText(name);
    eng::UiTestDriver(*world).Click(eng::UiTestDriver::FindByName(panel()->gameObject(), "SaveForWebButton"));
    Step();
  };
  save("");
  EXPECT_EQ(log.Count("Set name first!", eng::LogType::Error), 1);
  EXPECT_FALSE(panel()->wheelSettingsChanger->tires);

  save("mine");
  EXPECT_EQ(log.Count("carTires = null!", eng::LogType::Error), 1);
  EXPECT_EQ(log.Count("Cant find mine", eng::LogType::Error), 1);
  ASSERT_EQ(panel()->wheelSettingsChanger->tires->carTires.size(), 1u);
  TiresHolder::TireHolder* mine = Preset("mine");
  EXPECT_EQ(mine->date, TiresHolder::ShortDateTime(1'700'000'000'000LL));
  EXPECT_EQ(mine->wheelFront.get(), &front()) << "the car's live record";
  EXPECT_EQ(mine->wheelRear.get(), &rear());
  front().simpleSettings.f_Cy1 = 0.35f;
  EXPECT_FLOAT_EQ(Preset("mine")->wheelFront->simpleSettings.f_Cy1, 0.35f);

  // The same name again: its place kept, a new date.
  save("other");
  clock.Advance(3'600'000);
  save("mine");
  ASSERT_EQ(panel()->wheelSettingsChanger->tires->carTires.size(), 2u);
  EXPECT_EQ(panel()->wheelSettingsChanger->tires->carTires[0].tireName, "mine");
  EXPECT_EQ(Preset("mine")->date, TiresHolder::ShortDateTime(1'700'003'600'000LL));
  EXPECT_EQ(panel()->wheelSettingsChanger->GetTireNames()[1], "other " + TiresHolder::ShortDateTime(1'700'000'000'000LL));
}

TEST_F(TyrePresetsTest, RefusedFilesAndPresetsThatCannotRunChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWebServer());
  const std::string good = R"({"carTires": [{"tireName": "a", "date": "d",
      "wheelFront": {"simpleSettings": {"f_Cy1": 0.3}}, "wheelRear": {"simpleSettings": {"f_Cy1": 0.4}}}]})";
  web->SetContent(WheelSettingsChanger::kTiresPath, good, "text/plain");
  ASSERT_NO_FATAL_FAILURE(ShowAndWait());
  ASSERT_EQ(selector()->options.size(), 2u);
  const std::vector<std::string> loaded = selector()->options;

  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* logged;
  };
  const Case cases[] = {
      {"not JSON", "<html>moved</html>", 0, "Could not deserialize TireHolder from the text '<html>moved</html>'"},
      {"not finite", R"({"carTires": [{"tireName": "n", "wheelFront": {"pacejkaSettingsCar": {"p_Dy1": "NaN"}}}]})", 0,
       "Could not deserialize TireHolder"},
      {"absurd", R"({"carTires": [{"tireName": "x", "wheelRear": {"simpleSettings": {"f_Bx1": 1e9}}}]})", 0,
       "wheelRear.simpleSettings.f_Bx1 is beyond"},
      {"no nominal load", R"({"carTires": [{"tireName": "z", "wheelFront": {"pacejkaSettingsCar": {"F_zo": 0}}}]})", 0,
       "pacejkaSettingsCar.F_zo must be above 0"},
      {"absurd curve", R"({"carTires": [{"tireName": "c", "wheelFront": {"simpleSettings": {"raceFrictionForward":
           {"extremum": {"slip": 0.1, "value": -3e7}, "asymptote": {"slip": 1, "value": 1}}}}}]})", 0,
       "raceFrictionForward.extremum.value is beyond"},
      {"not found", "gone", 404, "Canl not load tires!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::ServeBehaviour b;
    if (c.status) {
      b.failStatus = c.status;
      b.failBody = c.body;
    } else {
      b.body = c.body;
    }
    web->SetBehaviour(WheelSettingsChanger::kTiresPath, b);
    Hide();
    eng::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(ShowAndWait());
    EXPECT_EQ(log.Count(c.logged), 1);
    EXPECT_EQ(selector()->options, loaded) << "the list stays";
  }

  // A preset without the simple model's curves parses, but this car's simple tyres cannot run on it.
  eng::ServeBehaviour noCurves;
  noCurves.body = R"({"carTires": [{"tireName": "bare", "date": "d"}]})";
  web->SetBehaviour(WheelSettingsChanger::kTiresPath, noCurves);
  Hide();
  ASSERT_NO_FATAL_FAILURE(ShowAndWait());
  ASSERT_EQ(selector()->options, (std::vector<std::string>{"Select tires:", "bare d"}));
  const float cy = front().simpleSettings.f_Cy1;
  eng::LogCapture log;
  selector()->SetValue(1);
  EXPECT_EQ(log.Count("Tyre preset 'bare' cannot run on this car: simpleSettings has no raceFrictionForward"), 1);
  EXPECT_TRUE(front().simpleSettings.raceFrictionForward.has_value());
  EXPECT_FLOAT_EQ(front().simpleSettings.f_Cy1, cy);
  Step(3);  // and the car still steps
}

TEST(TyrePresetHost, OnlyHttpsIsTakenAndTheQueryIsTheLocalTimeInTicks) {
  eng::Services::ResetAll();
  EXPECT_FALSE(WheelSettingsChanger::SetContentHost("http://127.0.0.1:8080"));
  EXPECT_TRUE(WheelSettingsChanger::contentHost().empty());
  auto changer = std::make_shared<WheelSettingsChanger>();
  EXPECT_EQ(changer->TiresUrl(), "") << "no host, no download";
  ASSERT_TRUE(WheelSettingsChanger::SetContentHost("https://content.example:8443/"));
  eng::ManualUtcClock clock(1'700'000'000'000LL);
  changer->clock = &clock;
  EXPECT_EQ(changer->TiresUrl(), "https://content.example:8443/quendle/carTiresHelper.txt?" +
                                     std::to_string(DrivingTuningPanel::LocalTicks(1'700'000'000'000LL)));
  eng::Services::ResetAll();
  EXPECT_TRUE(WheelSettingsChanger::contentHost().empty()) << "part of the reset";
}

}  // namespace
}  // namespace game::test
