// The ride's minimap with the game's own start-up against the local game server (in process,
// loopback), which serves the shipped pictures under "/images/" and points the dictionary's image
// address there: a time attack on the harbour track loads the track's minimap picture from the
// server (the same pixels as the shipped file) and shows it beside the HUD and the on-screen
// controls, every text key of which is in the English table. Drawn headless to
// "$TMPDIR/kv_gui/minimap_served_<w>x<h>.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image/texture2d.h"
#include "engine/render/render_system.h"
#include "engine/ui/raw_image.h"
#include "game/app/ride_state.h"
#include "game/content/db.h"
#include "game/content/loader_helper.h"
#include "game/content/track_meta.h"
#include "game/core/dependency_injector.h"
#include "game/core/states/states.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/ride/input_panel.h"
#include "game/gui/ride/minimap.h"
#include "game/gui/ride/ride_top_panel.h"
#include "game/progress/gd_manager.h"
#include "game/ride/ride_manager.h"
#include "gui_test_kit.h"
#include "tests/game/app/local_server_game.h"

namespace game {
namespace {

constexpr const char* kUserId = "5d1f0a7e-3c42-4b9e-9e0d-2a6c8f4b1e73";
constexpr int kHarbourTimeAttack = 1;

class LocalServerMiniMapTest : public test::LocalServerGameTest {
 protected:
  void SetUp() override {
    LocalServerGameTest::SetUp();
    settings.imagesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Images";
    StoreAccount(kUserId);
    SkipTutorial();
    ASSERT_TRUE(StartServer());
    StartGame(&RegisterRideScenes);
    ASSERT_TRUE(ReachHome());
  }
  RideManager* ride() const { return world->FindObjectOfType<RideManager>(); }

  eng::RenderSystem* render = nullptr;
};

TEST_F(LocalServerMiniMapTest, TheHarbourRidesMinimapShowsThePictureTheServerServes) {
  const TrackMeta* track = DI::DependencyInjector::Resolve<DB>()->GetTrackById(kHarbourTimeAttack);
  ASSERT_NE(track, nullptr);
  ASSERT_FALSE(track->minimapTexturePath.empty());
  // The dictionary the server handed out points its pictures at the server.
  const std::string url = LoaderHelper::GetFullUrlForWebImage(track->minimapTexturePath);
  const std::string dictionary = server->dictionaryUrl();
  const std::string origin = dictionary.substr(0, dictionary.find('/', std::string("https://").size()));
  EXPECT_EQ(url, origin + "/images/" + track->minimapTexturePath);

  gd->SetLastSelectedRideMode(RideMode::TIME_ATTACK);
  gd->SetLastSelectedTrackId(kHarbourTimeAttack);
  gd->SetLastSelectedIsTraningRide(false);
  States::Change<RideState>();
  ASSERT_TRUE(StepUntil([&] { return ride() && ride()->currentRideState() == RideManager::RideState::riding; }));
  MapCanvasController* map = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    map = MapCanvasController::Instance();
    return map && map->roadImage && map->roadImage->texture() && map->roadImage->color().a > 0;
  })) << "the minimap's picture did not load from " << url;

  // The shipped picture, pixel for pixel.
  std::ifstream in(settings.imagesDir / track->minimapTexturePath, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  eng::Texture2D shipped(1, 1);
  ASSERT_TRUE(shipped.LoadImage(bytes));
  const std::shared_ptr<eng::Texture2D>& shown = map->roadImage->texture();
  ASSERT_EQ(shown->width(), shipped.width());
  ASSERT_EQ(shown->height(), shipped.height());
  EXPECT_TRUE(std::equal(shown->GetPixels32().begin(), shown->GetPixels32().end(), shipped.GetPixels32().begin()));
  EXPECT_EQ(map->roadCanvasSize, float(shipped.width()));

  // Every text key of the ride's HUD, controls and minimap is in the English table.
  GUIManager* screens = DI::DependencyInjector::Resolve<GUIManager>();
  ASSERT_NE(screens, nullptr);
  auto* hud = screens->GetPanelFromInstances<RideTopPanel>();
  auto* controls = screens->GetPanelFromInstances<InputPanel>();
  ASSERT_TRUE(hud && controls);
  for (eng::GameObject* panel : {hud->gameObject(), controls->gameObject(), map->gameObject()})
    EXPECT_TRUE(test::AllTextKeysInEnglishTable(panel)) << panel->name();

  for (const test::CaptureSize& size : test::CaptureSizes())
    EXPECT_FALSE(test::CaptureWorld(*world, render, "minimap_served_" + size.Suffix() + ".png", size.width, size.height,
                                    [this] { world->StepFrames(2, 1.0f / 60); })
                     .empty());
}

}  // namespace
}  // namespace game
