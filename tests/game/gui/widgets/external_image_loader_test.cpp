// The web picture of a screen: the raw image is invisible until the picture from the dictionary's
// image address arrives from a real loopback HTTPS server, then white with a clamped texture; a
// missing or broken picture leaves it invisible.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/files.h"
#include "engine/image/image_codec.h"
#include "engine/ui/raw_image.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/db.h"
#include "game/content/rs.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/core/web_access.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/panel_templates.h"
#include "game/gui/widgets/image_widgets.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

std::string Png(int w, int h) {
  std::vector<eng::Color32> pixels(std::size_t(w) * h, eng::Color32{200, 40, 30, 255});
  std::string error;
  std::vector<std::uint8_t> png = eng::EncodePng(w, h, pixels, error);
  return std::string(png.begin(), png.end());
}

class ExternalImageLoaderTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    eng::Files::SetPersistentDataPath((folder.path() / "persistent").string());
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    eng::HttpClientSettings settings;
    settings.caBundlePath = server.caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(settings);
    WebAccess::SetHttpClient(client.get());
    TimeHelper::Spawn();
    RS::Init();
    // The dictionary's image address: our server, with the folder's closing slash.
    ASSERT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(
        R"({"commonSettings": {"imagesBaseURL": ")" + server.httpsUrl("/images/") + R"("}})"));
    server.SetContent("/images/promo/offer.png", Png(6, 4), "image/png");
    server.SetContent("/images/promo/broken.png", "not a picture", "image/png");
    LoadScreensScene<BaseCanvas>();
    Step();
  }
  void TearDown() override {
    RS::Reset();
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    server.Stop();
    eng::Files::SetPersistentDataPath("");
    GuiTest::TearDown();
  }
  void Frame() {
    client->Pump();
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  /// Frames until `done` or 10 s of wall time; false on the limit.
  bool RunUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Frame();
    }
    return true;
  }
  /// A raw image with the loader on its object, started at the next frame.
  eng::RawImage* Loader(const std::string& urlEnding) {
    auto* go = PanelLayout::Box(canvasGO()->transform(), urlEnding, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},
                                {200, 100})
                   ->gameObject();
    auto* image = go->AddComponent<eng::RawImage>();
    image->SetColor(eng::Color::white);
    auto* loader = go->AddComponent<ExternalImageLoader>();
    loader->rawImage = image;
    loader->urlEnding = urlEnding;
    return image;
  }

  eng::LocalWebServer server;
  std::unique_ptr<eng::HttpClient> client;
};

TEST_F(ExternalImageLoaderTest, ThePictureShowsWhiteAndClampedOnceItArrives) {
  eng::RawImage* image = Loader("promo/offer.png");
  Frame();  // Start: invisible while the picture is on its way
  EXPECT_EQ(image->color(), eng::Color(0, 0, 0, 0));
  ASSERT_TRUE(RunUntil([&] { return image->color() == eng::Color::white; }));
  ASSERT_TRUE(image->texture());
  EXPECT_EQ(image->texture()->width(), 6);
  EXPECT_EQ(image->texture()->height(), 4);
  EXPECT_EQ(image->texture()->wrapMode(), eng::TextureWrapMode::Clamp);
  EXPECT_EQ(server.RequestCount("/images/promo/offer.png"), 1);
}

TEST_F(ExternalImageLoaderTest, AMissingOrBrokenPictureLeavesTheImageInvisible) {
  eng::LogCapture log;
  eng::RawImage* missing = Loader("promo/gone.png");
  eng::RawImage* broken = Loader("promo/broken.png");
  // Both loads end with the loader's failure line.
  ASSERT_TRUE(RunUntil([&] { return log.Count("request.asset = null! path = ", eng::LogType::Error) == 2; }));
  Frame();
  for (eng::RawImage* image : {missing, broken}) {
    EXPECT_EQ(image->color(), eng::Color(0, 0, 0, 0));
    EXPECT_FALSE(image->texture());
  }
}

TEST_F(ExternalImageLoaderTest, WithoutAnImageNothingIsAsked) {
  auto* go = PanelLayout::Box(canvasGO()->transform(), "None", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10})
                 ->gameObject();
  go->AddComponent<ExternalImageLoader>()->urlEnding = "promo/offer.png";
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(server.totalRequestCount(), 0);
}

}  // namespace
}  // namespace game::test
