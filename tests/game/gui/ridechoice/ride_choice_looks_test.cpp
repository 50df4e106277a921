// How the ride-choice screens look at 1920x1080 and 1024x768, against the reference pictures, and
// every text key they show in the English table.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/scroll_rect.h"
#include "engine/data/files.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/rs.h"
#include "game/core/web_access.h"
#include "game/gui/ridechoice/battle_queue_panel.h"
#include "game/gui/ridechoice/select_league_panel.h"
#include "game/gui/ridechoice/select_ride_mode_panel.h"
#include "game/gui/ridechoice/select_track_panel.h"
#include "game/gui/ridechoice/select_training_track_panel.h"
#include "game/progress/gd_manager.h"
#include "ride_choice_test_support.h"
#include "tests/game/progress/progress_test_support.h"

#include <unistd.h>

namespace game::test {
namespace {

// The track pictures come from a local web server holding the shipped picture folder.
class RideChoiceLooksTest : public RideChoiceTest {
 protected:
  void SetUp() override {
    eng::LocalWebServerSettings ws;
    ws.root = std::filesystem::path(KV_SOURCE_DIR) / "assets";
    ws.http = false;
    server = std::make_unique<eng::LocalWebServer>(ws);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    imagesBaseURL = server->httpsUrl("/Images/");
    RideChoiceTest::SetUp();
    persistent = std::filesystem::temp_directory_path() / ("kv_ridechoice_looks_" + std::to_string(::getpid()));
    std::filesystem::remove_all(persistent);
    eng::Files::SetPersistentDataPath(persistent.string());
    eng::HttpClientSettings hs;
    hs.caBundlePath = server->caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(hs);
    WebAccess::SetHttpClient(client.get());
    RS::Init();
  }
  void TearDown() override {
    RS::Reset();
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    server->Stop();
    eng::Files::SetPersistentDataPath("");
    std::filesystem::remove_all(persistent);
    RideChoiceTest::TearDown();
  }
  /// Frames with the web client pumped, for `seconds` of game time, then on until no download is
  /// in flight or waiting to be handed out (at most 30 s of real time: a loaded machine answers late).
  void Wait(float seconds) {
    auto frame = [this] {
      client->Pump();
      world->StepFrame(0.05f, 0.05f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    for (float t = 0; t < seconds; t += 0.05f) frame();
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((client->activeCount() > 0 || client->queuedResults() > 0) && std::chrono::steady_clock::now() < cap) frame();
    for (int i = 0; i < 3; ++i) frame();  // the last answers applied
  }
  template <class P>
  void Look(P* panel, const std::string& name) {
    Wait(1.5f);
    EXPECT_TRUE(AllTextKeysInEnglishTable(panel->gameObject()));
    ExpectScreensMatchReferences(name, eng::UiTestDriver::FindByName(panel->gameObject(), "Window"));
    panel->Hide();
    Step();
  }
  std::unique_ptr<eng::LocalWebServer> server;
  std::unique_ptr<eng::HttpClient> client;
  std::filesystem::path persistent;
};

TEST_F(RideChoiceLooksTest, EveryScreenAtBothSizes) {
  EnterAs(Player(2, 520, 3));
  SelectRideModePanel* modes = manager->Show<SelectRideModePanel>();
  Look(modes, "ride_mode_single");
  modes = manager->Show<SelectRideModePanel>();
  // The screen opens on the single-player family each time, so the other two looks need a step
  // after Show.
  modes->ShowMultiplayerModes();
  Look(modes, "ride_mode_multi");
  modes = manager->Show<SelectRideModePanel>();
  modes->OnBackButtonClick();
  Look(modes, "ride_mode_chooser");
  auto* list = manager->Show<SelectTrainingTrackPanel>();
  list->SetRideMode(RideMode::DRIFT_KING);
  Look(list, "training_tracks");
  // The end of the list, with the locked track.
  list = manager->Show<SelectTrainingTrackPanel>();
  list->SetRideMode(RideMode::GRIND);
  // The cells have to be laid out before the list can be scrolled to its end, since the position
  // is a share of the content's width.
  Wait(0.5f);
  list->trackConfigItemsParent->transform()->parent()->gameObject()->GetComponent<eng::ScrollRect>()->SetHorizontalNormalizedPosition(1);
  Look(list, "drift_tracks_end");
  // The carousel gets no mode from its caller; it is set through the progress manager, so this has
  // to come before Show.
  gd->SetLastSelectedRideMode(RideMode::DRIFT);
  Look(manager->Show<SelectTrackPanel>(), "track_carousel");
  // The grid is fitted to the screen's shape when it shows.
  eng::Screen::SetSize(1920, 1080);
  Look(manager->Show<SelectLeaguePanel>(), "leagues_wide");
  eng::Screen::SetSize(1024, 768);
  Look(manager->Show<SelectLeaguePanel>(), "leagues_narrow");
  gd->GoToBattleQueue();
  auto* queue = manager->GetPanelFromInstances<BattleQueuePanel>();
  Step(2);
  // Prepared here but sent only after the second opening below, so the first picture still shows
  // the search without an opponent.
  auto info = std::make_shared<Protocol::BattleInfoProxy>();
  info->trackId = 5;
  auto me = std::make_shared<Protocol::PlayerInfoProxy>();
  me->isYou = true;
  me->info = std::make_shared<Protocol::UserInfoProxy>();
  me->info->name = "Driver";
  me->car = Car(1, 3);
  auto rival = std::make_shared<Protocol::PlayerInfoProxy>();
  rival->info = std::make_shared<Protocol::UserInfoProxy>();
  rival->info->name = "Bot Nadia";
  rival->info->iconDictId = 2;
  rival->car = Car(2, 4);
  info->players = {me, rival};
  Look(queue, "battle_queue_searching");
  // The look before this one hid the screen, so it is opened again; the same panel pointer is used
  // for both pictures.
  gd->GoToBattleQueue();
  Step(2);
  Answer("battle_start_event", *info);
  Look(queue, "battle_queue_opponent");
}

TEST_F(RideChoiceLooksTest, TheCarouselsCellsTakeTheirPicturesFromTheImageServer) {
  EnterAs(Player(1));
  gd->SetLastSelectedRideMode(RideMode::DRIFT_KING);
  auto* carousel = manager->Show<SelectTrackPanel>();
  ASSERT_EQ(carousel->configItemScriptInstances.size(), 3u);
  Wait(1.0f);
  for (const auto& cell : carousel->configItemScriptInstances) {
    const std::string path = "/Images/" + cell->trackConfig()->backTexturePath;
    EXPECT_EQ(server->RequestCount(path), 1) << path;
    ASSERT_TRUE(cell->backImage->texture()) << path;
    EXPECT_FLOAT_EQ(cell->backImage->color().a, 1.0f);
  }
}

}  // namespace
}  // namespace game::test
