// The web services inside the frame: a pump per frame and bundle scenes loadable by name.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/world.h"
#include "engine/web/asset_bundle.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/fake_pinger.h"
#include "engine/web/web_system.h"
#include "web_test_support.h"

namespace eng {
namespace {

// Follows a scene from a packed folder into the world. The file name without its extension becomes
// the scene name, the bundle makes that name loadable, and unloading the bundle takes it away
// again.
TEST(WebSystemTest, BundleScenesLoadByNameAndResultsArriveInTheFrame) {
  World world;
  test::TempDir dir;
  dir.Write("track_port_night.scene", std::string("scene track_port_night\nobject Road\n"));
  BundleWriter writer("tracks");
  FolderPackReport report;
  std::string error;
  ASSERT_TRUE(PackFolder(dir.path(), writer, report, error)) << error;
  const auto file = dir.path() / "tracks.bundle";
  ASSERT_TRUE(writer.WriteFile(file, error)) << error;

  auto services = std::make_unique<WebServices>(WebServicesSettings{}, SteadyWebClock(), std::make_unique<FakePinger>());
  // The services move into the installed system, so from here on they are reached through
  // web->services().
  WebSystem* web = WebSystem::Install(world, std::move(services));
  ASSERT_EQ(WebSystem::Get(), web);

  EXPECT_FALSE(world.CanLoadScene("track_port_night")) << "no bundle holds it yet";
  auto load = AssetBundle::LoadFromFileAsync(file, web->services().background());
  // Nothing here pumps the services directly, so StepFrame has to do it. At most 5000 frames with
  // a sleep of 1 ms each bound the wait if the load never ends.
  for (int i = 0; i < 5000 && !load->isDone(); ++i) {
    world.StepFrame(0.01f, 0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the load runs on a worker thread
  }
  ASSERT_TRUE(load->isDone()) << "completed by the frame's pump";
  ASSERT_TRUE(load->succeeded()) << load->error();

  std::string seen;
  // The builder is set before LoadScene, which calls it with the scene and the bundle's text. It
  // must have run by the time LoadScene returns, as seen is checked straight after.
  web->SetSceneDescriptionBuilder([&](Scene& scene, std::string_view text) {
    seen = std::string(text);
    GameObject::Create("Road");
    EXPECT_EQ(scene.name(), "track_port_night");
  });
  ASSERT_TRUE(world.LoadScene("track_port_night"));
  EXPECT_EQ(seen, "scene track_port_night\nobject Road\n");
  EXPECT_NE(world.Find("Road"), nullptr);
  load->assetBundle()->Unload(true);
  EXPECT_FALSE(world.CanLoadScene("track_port_night"));
}

// No description builder is set here, so the objects must come from the system's own reading of
// the .kvscene text.
TEST(WebSystemTest, ABundleSceneOfSceneTextBuildsItsObjects) {
  World world;
  test::TempDir dir;
  dir.Write("track_canal.kvscene", std::string("kvscene 1\nobject \"Canal\"\n  tag \"surface_asphalt\"\n"
                                               "  object \"Bridge\"\n  end\nend\n"));
  // The object block has no closing end. Packing takes the file all the same, and the mistake
  // comes out only when the scene is loaded.
  dir.Write("track_broken.kvscene", std::string("kvscene 1\nobject \"Broken\"\n"));
  BundleWriter writer("tracks");
  FolderPackReport report;
  std::string error;
  ASSERT_TRUE(PackFolder(dir.path(), writer, report, error)) << error;
  const auto file = dir.path() / "tracks.bundle";
  ASSERT_TRUE(writer.WriteFile(file, error)) << error;
  auto services = std::make_unique<WebServices>(WebServicesSettings{}, SteadyWebClock(), std::make_unique<FakePinger>());
  WebSystem* web = WebSystem::Install(world, std::move(services));
  auto load = AssetBundle::LoadFromFileAsync(file, web->services().background());
  for (int i = 0; i < 5000 && !load->isDone(); ++i) {
    world.StepFrame(0.01f, 0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(load->succeeded()) << load->error();

  ASSERT_TRUE(world.LoadScene("track_canal"));
  GameObject* canal = world.Find("Canal");
  ASSERT_NE(canal, nullptr);
  EXPECT_EQ(canal->tag(), "surface_asphalt");
  EXPECT_EQ(canal->scene(), world.GetScene("track_canal"));
  // Bridge is looked up below Canal's transform, which shows that a nested object block becomes a
  // child and not a second root.
  EXPECT_NE(canal->transform()->Find("Bridge"), nullptr);

  LogCapture capture;
  // The scene itself still loads; its broken text leaves no half-built object behind and is
  // reported in the log.
  ASSERT_TRUE(world.LoadScene("track_broken"));
  EXPECT_EQ(world.Find("Broken"), nullptr);
  EXPECT_TRUE(capture.Contains("Scene 'track_broken' from its asset bundle: "));
  load->assetBundle()->Unload(true);
}

}  // namespace
}  // namespace eng
