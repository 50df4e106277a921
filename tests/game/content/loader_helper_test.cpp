// Web images into raw images through the game's resource storage and its PNG image cache, and
// built-in images, against a local HTTPS server; frames are stepped by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content_test_support.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/image/image_codec.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/loader_helper.h"
#include "game/content/resources/resource_memory_cache.h"
#include "game/content/resources/web_request_loader.h"
#include "game/content/rs.h"
#include "game/core/time_helper.h"
#include "game/core/web_access.h"

namespace game {
namespace {

/// The UI's raw image as these tests need it.
class FakeRawImage : public eng::Component, public eng::IImageTarget {
 public:
  // The pointer is taken by value and moved in, so the image shares ownership of the texture and
  // tests can compare texture() pointers to tell one texture from another.
  void SetTexture(std::shared_ptr<eng::Texture2D> t) override { texture_ = std::move(t); }
  const std::shared_ptr<eng::Texture2D>& texture() const override { return texture_; }
  const eng::Object* imageObject() const override { return this; }

 private:
  std::shared_ptr<eng::Texture2D> texture_;
};

// Tests tell pictures apart by their size, 3 by 2 for a.png and 5 by 4 for the chest, so one
// opaque colour is enough. The width is widened before the multiplication so that the pixel count
// is computed in size_t.
std::string Png(int w, int h) {
  std::vector<eng::Color32> pixels(std::size_t(w) * h, eng::Color32{10, 200, 30, 255});
  std::string error;
  std::vector<std::uint8_t> png = eng::EncodePng(w, h, pixels, error);
  return std::string(png.begin(), png.end());
}

// The HTTP client is pumped and the world stepped only in Frame, so a test that starts an
// asynchronous load must go through RunUntil or Frames before it looks at the result.
class WebImages : public test::ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    std::string error;
    // A fatal failure here skips the test body, but TearDown still runs, so it has to cope with a
    // client that was not created yet.
    ASSERT_TRUE(server.Start(&error)) << error;
    eng::HttpClientSettings settings;
    // The server must be started before this point: the client is given that server's own
    // certificate file so that it can accept its HTTPS addresses.
    settings.caBundlePath = server.caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(settings);
    // WebAccess receives a bare pointer while the fixture keeps ownership, so the pointer must be
    // taken back before the client is destroyed.
    WebAccess::SetHttpClient(client.get());
    TimeHelper::Spawn();
    RS::Init();
    server.SetContent("/img/a.png", Png(3, 2), "image/png");
  }
  // The order mirrors SetUp: the storage is reset first, then the shared pointer is cleared before
  // the client behind it goes, and the server stops only after its client is gone.
  void TearDown() override {
    RS::Reset();
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    server.Stop();
    ContentTest::TearDown();
  }
  // Each frame advances game time by 0.02 seconds but sleeps only about a millisecond, which
  // leaves the server and the network some real time to make progress between pumps.
  void Frame() {
    client->Pump();
    world.StepFrame(0.02f, 0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The condition is tested before the first frame, so one that already holds costs no frame. The
  // limit of ten seconds is real time, not game time, and turns a load that never finishes into a
  // failed assertion instead of a hang.
  bool RunUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Frame();
    }
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  FakeRawImage* NewImage() { return eng::GameObject::Create("icon")->AddComponent<FakeRawImage>(); }
  std::string CacheFile(const std::string& name) const { return LoaderHelper::ImageCacheFolder() + "/" + name; }
  // The cast is unchecked, so this holds only as long as the web loader's memory cache is a
  // ResourceMemoryCache.
  resources::ResourceMemoryCache& memory() {
    auto loader = RS::ResStorage()->GetResourceLoader<resources::WebRequestLoader>();
    return static_cast<resources::ResourceMemoryCache&>(*loader->memoryCache());
  }

  eng::World world;
  eng::LocalWebServer server;
  std::unique_ptr<eng::HttpClient> client;
};

TEST_F(WebImages, ADownloadShowsCachesAndLaterRequestsReadTheFileWithoutTheStorage) {
  eng::LogCapture log;
  FakeRawImage* first = NewImage();
  const std::string url = server.httpsUrl("/img/a.png");
  int calls = 0;
  // The callback must hand back the address exactly as requested and the same image. Its captures
  // are references to locals, which outlive the wait below.
  LoaderHelper::LoadTextureToImageAsyncFromWeb(url, first, [&](const std::string& u, eng::IImageTarget* img) {
    EXPECT_EQ(u, url);
    EXPECT_EQ(img, first);
    ++calls;
  });
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  ASSERT_TRUE(first->texture());
  EXPECT_EQ(first->texture()->width(), 3);
  EXPECT_EQ(first->texture()->wrapMode(), eng::TextureWrapMode::Clamp);
  EXPECT_TRUE(eng::Files::Exists(CacheFile("a.png")));
  EXPECT_EQ(log.Count("File save success!!! " + CacheFile("a.png"), eng::LogType::Log), 1);

  // Another folder and a query: the same cache file; a new texture; the storage is not asked.
  FakeRawImage* second = NewImage();
  // Cutting the query and keeping the text after the last slash gives a.png again, so the file
  // saved by the first request answers this one.
  const std::string other = server.httpsUrl("/elsewhere/a.png?v=7");
  LoaderHelper::LoadTextureToImageAsyncFromWeb(other, second, [&](const std::string&, eng::IImageTarget*) { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
  EXPECT_EQ(server.RequestCount("/img/a.png"), 1);
  EXPECT_EQ(server.RequestCount("/elsewhere/a.png"), 0);
  ASSERT_TRUE(second->texture());
  // The pointers are compared, not the pixels: reading the file builds a separate texture even
  // though the picture is the same.
  EXPECT_NE(second->texture(), first->texture());
  EXPECT_EQ(second->texture()->wrapMode(), eng::TextureWrapMode::Clamp);
  EXPECT_FALSE(RS::ResStorage()->IsResourceCached(other));
  EXPECT_EQ(memory().OwnersOf(url).size(), 1u);

  // A texture for a plain owner object: served by the file as well.
  auto owner = std::make_shared<int>(1);
  std::shared_ptr<eng::Texture2D> got;
  // The texture doubles as the completion flag, so a callback with a null texture would leave the
  // wait below to time out.
  LoaderHelper::LoadTextureAsyncFromWeb(url, owner, [&](const std::string&, std::shared_ptr<eng::Texture2D> t) {
    got = std::move(t);
  });
  ASSERT_TRUE(RunUntil([&] { return got != nullptr; }));
  EXPECT_EQ(server.RequestCount("/img/a.png"), 1);
}

TEST_F(WebImages, CacheFileNamesFollowTheLastSegmentAndUnusableNamesSkipTheDiskCache) {
  struct Case {
    const char* url;
    const char* name;
  };
  // The query is cut before the last slash is sought: a.png?x/y.png gives a.png, where the
  // opposite order would give y.png. Percent escapes are not decoded, so %2e%2e stays an ordinary
  // name, while plain dot names, backslashes and control characters are refused.
  const Case cases[] = {
      {"https://h/img/a.png?v=2", "a.png"}, {"https://h/a.png", "a.png"},       {"a.png", "a.png"},
      {"https://h/a.png?x/y.png", "a.png"}, {"https://h/sub/%2e%2e", "%2e%2e"}, {"", ""},
      {"https://h/img/", ""},               {"https://h/img/..", ""},           {"https://h/.?q", ""},
      {"https://h/a\\b.png", ""},           {"https://h/a\x01.png", ""},        {"https://h/a\x7f", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoaderHelper::ImageCacheFileName(c.url), c.name) << c.url;

  server.SetContent("/img/", Png(2, 2), "image/png");
  FakeRawImage* image = NewImage();
  int calls = 0;
  LoaderHelper::LoadTextureToImageAsyncFromWeb(server.httpsUrl("/img/"), image,
                                               [&](const std::string&, eng::IImageTarget*) { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  EXPECT_TRUE(image->texture());
  // Checking for the folder instead of one file rules out a write under any name.
  EXPECT_FALSE(eng::Files::DirectoryExists(LoaderHelper::ImageCacheFolder())) << "nothing written for such a name";
}

TEST_F(WebImages, FailuresRaiseNoCallbackAndWriteNothing) {
  eng::ServeBehaviour hold;
  // The answer is held back until ReleaseHeld, which lets the test destroy the image at a known
  // point between request and response.
  hold.hold = true;
  hold.body = Png(2, 2);
  server.SetBehaviour("/img/slow.png", hold);
  server.SetContent("/img/broken.png", "<html>not an image</html>", "text/html");
  eng::LogCapture log;
  int calls = 0;
  auto count = [&](const std::string&, eng::IImageTarget*) { ++calls; };

  // The raw image goes while its picture downloads.
  FakeRawImage* doomed = NewImage();
  const std::string slow = server.httpsUrl("/img/slow.png");
  LoaderHelper::LoadTextureToImageAsyncFromWeb(slow, doomed, count);
  // Waiting for the held request proves that the download has begun; without it the image could go
  // before anything was sent.
  ASSERT_TRUE(RunUntil([&] { return server.heldCount() == 1; }));
  world.Destroy(doomed->gameObject());
  Frame();
  server.ReleaseHeld();
  // No callback comes for a failed load, so the log line is the only signal to wait for.
  ASSERT_TRUE(RunUntil([&] { return log.Count("iconImage = null!") == 1; }));
  EXPECT_TRUE(RS::ResStorage()->IsResourceCached(slow)) << "the texture still arrives in the memory cache";
  EXPECT_FALSE(eng::Files::Exists(CacheFile("slow.png")));

  // A download that is no image (mend): no texture, nothing cached anywhere.
  FakeRawImage* image = NewImage();
  const std::string broken = server.httpsUrl("/img/broken.png");
  LoaderHelper::LoadTextureToImageAsyncFromWeb(broken, image, count);
  ASSERT_TRUE(RunUntil([&] { return log.Count("request.asset = null! path = " + broken) == 1; }));
  EXPECT_FALSE(image->texture());
  EXPECT_FALSE(RS::ResStorage()->IsResourceCached(broken));
  EXPECT_FALSE(eng::Files::Exists(CacheFile("broken.png")));

  // An empty address.
  LoaderHelper::LoadTextureToImageAsyncFromWeb("", image, count);
  LoaderHelper::LoadTextureToImageAsync("", image, count);
  LoaderHelper::LoadTextureToImage("", image, count);
  // There is no event to wait for here, so a few frames give an unwanted late callback the chance
  // to show up in the counter.
  Frames(3);
  EXPECT_EQ(log.Count("iconPath is empty!", eng::LogType::Error), 3);
  // The counter is shared by all five loads of this test, so zero covers the destroyed image and
  // the broken picture too.
  EXPECT_EQ(calls, 0);
}

TEST_F(WebImages, ABrokenCacheFileIsIgnoredAndReplacedByTheDownload) {
  // No download has run yet in this test, so the folder has to be made before the bad file can be
  // placed in it.
  ASSERT_TRUE(eng::Files::CreateDirectory(LoaderHelper::ImageCacheFolder()));
  ASSERT_TRUE(eng::Files::WriteText(CacheFile("a.png"), "garbage"));
  FakeRawImage* image = NewImage();
  int calls = 0;
  LoaderHelper::LoadTextureToImageAsyncFromWeb(server.httpsUrl("/img/a.png"), image,
                                               [&](const std::string&, eng::IImageTarget*) { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  EXPECT_EQ(server.RequestCount("/img/a.png"), 1);
  eng::Outcome<std::vector<std::uint8_t>> file = eng::Files::ReadBytes(CacheFile("a.png"));
  ASSERT_TRUE(file);
  eng::DecodedImage decoded;
  std::string error;
  // Decoding the file from disk shows that the garbage was overwritten: a width of 3 matches the
  // served 3 by 2 picture.
  EXPECT_TRUE(eng::DecodeImage(*file, decoded, error)) << error;
  EXPECT_EQ(decoded.width, 3);
}

TEST_F(WebImages, BuiltInImagesLoadByPath) {
  // The file lies under data/ and ends in .png, while the requests below leave out both.
  Write("data/GUI/Icons/chest_gold.png", Png(5, 4));
  eng::LogCapture log;
  FakeRawImage* image = NewImage();
  int calls = 0;
  auto count = [&](const std::string& path, eng::IImageTarget*) {
    EXPECT_EQ(path.substr(0, 4), "GUI/");
    ++calls;
  };
  LoaderHelper::LoadTextureToImageAsync("GUI/Icons/chest_gold", image, count);
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  EXPECT_EQ(image->texture()->width(), 5);
  FakeRawImage* other = NewImage();
  LoaderHelper::LoadTextureToImage("GUI/Icons/chest_gold", other, count);
  // No frame is stepped between the call and this check, so the synchronous load must raise its
  // callback before it returns.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(other->texture()->height(), 4);

  LoaderHelper::LoadTextureToImage("GUI/Icons/missing", other, count);
  EXPECT_EQ(log.Count("texture = null! path = GUI/Icons/missing", eng::LogType::Error), 1);
  LoaderHelper::LoadTextureToImageAsync("GUI/Icons/missing", other, count);
  // The asynchronous path words its error differently from the synchronous one above, so each
  // count belongs to one path.
  ASSERT_TRUE(RunUntil([&] { return log.Count("request.asset = null! path = GUI/Icons/missing") == 1; }));
  EXPECT_EQ(calls, 2);
}

TEST_F(WebImages, InitBuildsOneStorageWithTheHttpLoaderFirst) {
  resources::ResourceStorage* storage = RS::ResStorage();
  // SetUp has already called Init, so this is the second call; it must keep the existing storage,
  // as the pointer comparison shows.
  RS::Init();
  EXPECT_EQ(RS::ResStorage(), storage) << "once per run";
  auto loaders = storage->GetResourceLoaders<resources::WebRequestLoader>();
  ASSERT_EQ(loaders.size(), 2u);
  EXPECT_EQ(loaders[0]->SupportsMask(), "http");
  EXPECT_EQ(loaders[1]->SupportsMask(), "https");
  EXPECT_EQ(storage->workersQueue()->maxSimultaneousResouceWorkers(), 5);
  // The path is appended to the base address without a separator, so the base has to bring its own
  // trailing slash.
  EXPECT_EQ(RS::GetTrackIconURL("port.png"), std::string(CommonSettings::kDefaultImagesBaseURL) + "trackicons/port.png");
  EXPECT_EQ(LoaderHelper::GetFullUrlForWebImage("cars/a.png"),
            std::string(CommonSettings::kDefaultImagesBaseURL) + "cars/a.png");
}

}  // namespace
}  // namespace game
