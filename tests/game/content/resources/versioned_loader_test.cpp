// The versioned disk-cached loader against a local HTTPS server started by each test, with a
// fresh cache folder, ticked by hand: keys, memory → disk → download, removal of older versions,
// the immediate path and shared loads of one name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/files.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/resources/file_caching.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_memory_cache.h"
#include "game/content/resources/resource_storage.h"
#include "game/content/resources/versioned_disk_cached_resource_loader.h"
#include "game/core/web_access.h"
#include "resources_test_support.h"
#include "tests/engine/web/web_test_support.h"

namespace game::resources {
namespace {

struct Owner {};
using Text = std::string;

// Shared bytes in the form the disk cache stores.
FileCaching::Bytes B(const std::string& s) { return std::make_shared<std::vector<std::uint8_t>>(s.begin(), s.end()); }

class VersionedLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    eng::HttpClientSettings s;
    // The client is given the local server's own certificate file, so that it accepts its HTTPS
    // connection.
    s.caBundlePath = server.caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(s);
    WebAccess::SetHttpClient(client.get());
    manager.SetTimeProvider(&time);
    // The address ends with a slash because the versioned name is appended to it as it is.
    MakeLoader(server.httpsUrl("/files/"));
  }
  // The global access point is cleared before the client is destroyed, so it never points to a
  // dead client. The server stops last.
  void TearDown() override {
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    server.Stop();
  }
  // Builds both caches here and keeps them in the fixture, so a test can fill and inspect the same
  // objects the loader uses. It runs at the end of SetUp, when the scheduler already has its time
  // provider.
  void MakeLoader(const std::string& serverUrl) {
    disk = std::make_shared<FileCaching>(folder);
    memory = std::make_shared<ResourceMemoryCache>(8);
    loader = std::make_shared<VersionedDiskCachedResourceLoader>(serverUrl, disk, memory, &manager, nullptr, "files");
    loader->RegisterResourceCreator(std::make_shared<StringDataCreator>());
    loader->Manifest.AddManifestPart(AssetFilesManifest::Of({AssetFileInfo("icon", 2, ".png"),
                                                             AssetFileInfo("data", 0, ".json")}));
    storage.RegisterResourceLoader(loader);
  }
  // Pumping comes first so that a response that has arrived is seen by the tick of the same frame.
  // The short sleep gives the server time between frames.
  void Frame() {
    client->Pump();
    time.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool RunUntil(const std::function<bool()>& done) { return eng::test::PumpUntil([this] { Frame(); }, done, 10000); }
  // A load can be in either list, so both have to be empty before it counts as finished.
  bool QueueEmpty() const {
    return storage.workersQueue()->GetAllWorkersInWaitingSate().empty() &&
           storage.workersQueue()->GetAllWorkersInProcessSate().empty();
  }

  eng::LocalWebServer server;
  std::unique_ptr<eng::HttpClient> client;
  test::ManualTimeProvider time;
  CoroutineManager manager;
  eng::test::TempDir dir;
  // Its initializer reads dir, so it has to be declared after it.
  std::string folder = (dir.path() / "versions").string();
  // Declared before the storage, so the callbacks' targets are destroyed after it.
  std::vector<Error> internal, loadErrors;
  ResourceStorage storage{5, [this](const Error& e) { internal.push_back(e); },
                          [this](const Error& e) { loadErrors.push_back(e); }};
  std::shared_ptr<FileCaching> disk;
  std::shared_ptr<ResourceMemoryCache> memory;
  std::shared_ptr<VersionedDiskCachedResourceLoader> loader;
};

// After version 2 arrives, older disk files go whatever their owners, while older memory entries
// go only when no living owner holds them. Both caches get versions 0 and 1 first, to show the
// difference.
TEST_F(VersionedLoading, ADownloadAtAHigherVersionRemovesOlderFilesAndEntries) {
  server.SetContent("/files/icon.2.png", "version two", "text/plain");
  disk->Add(WeakObject(), "files://icon.0.png", B("zero"));
  disk->Add(WeakObject(), "files://icon.1.png", B("one"));
  disk->Add(WeakObject(), "files://data.0.json", B("{}"));
  auto holder = std::make_shared<Owner>();
  // Version 0 has no owner in memory and version 1 has a living one, so the clean-up may take only
  // the first.
  memory->Add(WeakObject(), "files://icon.0.png", AnyResource::Of(std::make_shared<Text>("zero")));
  memory->Add(holder, "files://icon.1.png", AnyResource::Of(std::make_shared<Text>("one")));

  auto owner = std::make_shared<Owner>();
  auto op = storage.LoadResource<Text>(owner, "files://icon");
  ASSERT_TRUE(op);
  ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
  ASSERT_TRUE(op->Resource()) << ErrorMessage(op->Error());
  EXPECT_EQ(*op->Resource(), "version two");
  EXPECT_EQ(server.RequestCount("/files/icon.2.png"), 1) << "the versioned name appended below the folder";
  EXPECT_TRUE(loader->IsCached("files://icon"));
  // data.0.json is still there: the clean-up goes by asset name, not by version number alone.
  EXPECT_EQ(disk->GetAllResorceNames(), (std::vector<std::string>{"files://data.0.json", "files://icon.2.png"}));
  for (const char* old : {"files___icon.0.png", "files___icon.1.png"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / old)) << old;
  EXPECT_FALSE(memory->Contains("files://icon.0.png"));
  EXPECT_TRUE(memory->Contains("files://icon.1.png")) << "a live owner still holds it";
  EXPECT_TRUE(QueueEmpty());
  EXPECT_TRUE(internal.empty() && loadErrors.empty());

  // Version 0 has no older versions: its load removes nothing.
  server.SetContent("/files/data.0.json", "{\"a\":1}", "application/json");
  // Taken off the disk first so that the load has to download. With the file in place it would go
  // to the asynchronous disk read, which this cache does not offer.
  disk->ForceReleaseResource("files://data.0.json");
  auto op0 = storage.LoadResource<Text>(owner, "files://data");
  ASSERT_TRUE(RunUntil([&] { return op0->IsCompleted(); }));
  EXPECT_EQ(disk->GetAllResorceNames().size(), 2u);
  EXPECT_TRUE(memory->Contains("files://icon.1.png"));
}

// A name the manifest does not list has no versioned key. The storage turns that into a null
// operation and an internal error, the loader's queries answer false or empty, and the loader's
// own load calls throw.
TEST_F(VersionedLoading, UnlistedNamesFailBeforeAnyWorkerAndTheQueriesAnswerNo) {
  auto owner = std::make_shared<Owner>();
  EXPECT_FALSE(storage.LoadResource<Text>(owner, "files://ghost"));
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_TRUE(ErrorIs<AssetInFileManifestMissingException>(internal[0]));
  EXPECT_TRUE(QueueEmpty());
  EXPECT_FALSE(loader->IsCached("files://ghost"));
  EXPECT_TRUE(loader->ReleaseFromCache(owner, "files://ghost", true).empty());
  EXPECT_THROW(loader->CanLoadResourceImmediately(ResourceType::Of<Text>(), owner, "files://ghost"),
               AssetInFileManifestMissingException);
  EXPECT_THROW(loader->LoadResourceImmediately(ResourceType::Of<Text>(), owner, "files://ghost"),
               AssetInFileManifestMissingException);
  try {
    // icon is listed, so the manifest check passes. The immediate path never downloads, and with
    // both caches empty it throws, naming the asset without mask or version.
    loader->LoadResourceImmediately(ResourceType::Of<Text>(), owner, "files://icon");
    ADD_FAILURE();
  } catch (const ResourceSystemException& e) {
    EXPECT_STREQ(e.what(), "Asset icon not cached in memory or disk");
  }
}

// Shows the order of the immediate path: memory first, then disk, and what was read from disk is
// put into memory for the next caller.
TEST_F(VersionedLoading, ImmediateLoadsComeFromMemoryThenDiskAndTheAsynchronousDiskReadIsNotOffered) {
  auto first = std::make_shared<Owner>(), second = std::make_shared<Owner>();
  disk->Add(WeakObject(), "files://icon.2.png", B("from disk"));
  // These two answers differ on purpose: an immediate load may use the disk, while IsCached looks
  // at memory only.
  EXPECT_TRUE(loader->CanLoadResourceImmediately(ResourceType::Of<Text>(), first, "files://icon"));
  EXPECT_FALSE(loader->IsCached("files://icon"));

  // On disk, not in memory: the asynchronous path reads through the cache's asynchronous read,
  // which the file cache does not offer.
  auto op = storage.LoadResource<Text>(first, "files://icon");
  // The operation ends with the error and the server sees no request, so a file on disk that
  // cannot be read this way is not replaced by a download. Memory stays empty, which the next
  // immediate load needs.
  ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
  EXPECT_TRUE(ErrorIs<NotImplementedException>(op->Error()));
  EXPECT_EQ(server.RequestCount("/files/icon.2.png"), 0);

  auto a = storage.LoadResourceImmediately<Text>(first, "files://icon");
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, "from disk");
  // Changes the file behind the cache's back. A second disk read would return the new text, so
  // getting the same object as before proves that memory answered.
  ASSERT_TRUE(eng::Files::WriteText(disk->PathFor("files://icon.2.png"), "edited on disk"));
  auto b = storage.LoadResourceImmediately<Text>(second, "files://icon");
  EXPECT_EQ(b, a) << "from memory, without reading the disk again";
  EXPECT_EQ(memory->OwnersOf("files://icon.2.png").size(), 2u) << "the owner is added";
  EXPECT_TRUE(internal.empty());

  // Older versions by uri with the mask, and the whole disk cache.
  disk->Add(WeakObject(), "files://icon.1.png", B("one"));
  // Takes the plain name and finds the current version, 2, in the manifest, so version 1 counts as
  // old.
  loader->RemoveOldResourceFromDiskCache("files://icon");
  EXPECT_FALSE(disk->Contains("files://icon.1.png"));
  loader->RemoveAllResourcesFromDiskCache();
  EXPECT_TRUE(disk->GetAllResorceNames().empty());
}

// Two owners ask for one name while its download is held. They get separate operations on one
// worker, one request and one shared resource.
TEST_F(VersionedLoading, ASecondRequestWhileTheFirstLoadsJoinsItsWorker) {
  eng::ServeBehaviour hold;
  hold.hold = true;
  hold.body = "shared";
  server.SetBehaviour("/files/icon.2.png", hold);
  auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
  auto opA = storage.LoadResource<Text>(a, "files://icon");
  // Waiting until the server holds the request makes sure that the second load comes in the middle
  // of the first and not after it.
  ASSERT_TRUE(RunUntil([&] { return server.heldCount() == 1; }));
  auto opB = storage.LoadResource<Text>(b, "files://icon");
  ASSERT_TRUE(opA && opB);
  EXPECT_NE(opA, opB);
  // The sum of both lists is compared, since only the number of workers matters and not which
  // state they are in.
  EXPECT_EQ(storage.workersQueue()->GetAllWorkersInWaitingSate().size() +
                storage.workersQueue()->GetAllWorkersInProcessSate().size(),
            1u);
  server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return opA->IsCompleted() && opB->IsCompleted(); }));
  ASSERT_TRUE(opA->Resource());
  EXPECT_EQ(opA->Resource(), opB->Resource()) << "one resource made";
  EXPECT_EQ(server.RequestCount("/files/icon.2.png"), 1);
  EXPECT_EQ(memory->OwnersOf("files://icon.2.png").size(), 2u);
}

TEST(VersionedLoaderUrl, TheVersionedNameIsAppendedWithoutASeparator) {
  // Without a server: the worker's address shows where the download would go.
  struct Case {
    const char* server;
    const char* url;
  };
  test::ManualTimeProvider time;
  CoroutineManager manager;
  manager.SetTimeProvider(&time);
  eng::test::TempDir dir;
  for (const Case& c : {Case{"https://h/files/", "https://h/files/icon.2.png"},
                        Case{"https://h/files", "https://h/filesicon.2.png"}}) {
    ResourceStorage storage(5, nullptr, nullptr);
    // This constructor takes the cache folder first and then the server address, both as strings,
    // so swapping them would still compile. In MakeLoader the server address comes first.
    auto loader = std::make_shared<VersionedDiskCachedResourceLoader>((dir.path() / "c").string(), c.server, &manager,
                                                                      nullptr, "files");
    loader->RegisterResourceCreator(std::make_shared<StringDataCreator>());
    loader->Manifest.AddManifestPart(AssetFilesManifest::Of({AssetFileInfo("icon", 2, ".png")}));
    storage.RegisterResourceLoader(loader);
    auto owner = std::make_shared<Owner>();
    auto op = storage.LoadResource<Text>(owner, "files://icon");
    ASSERT_TRUE(op);
    std::vector<std::string> uris;
    // The address is read from the worker itself, whichever list holds it, because no frame is run
    // and no request is followed.
    for (const auto* list : {&storage.workersQueue()->GetAllWorkersInWaitingSate(),
                             &storage.workersQueue()->GetAllWorkersInProcessSate()})
      for (const auto& w : *list) uris.push_back(w->Uri());
    EXPECT_EQ(uris, std::vector<std::string>{c.url});
    // Ends the load before this round's storage and loader go out of scope; the scheduler lives on
    // into the next round.
    op->CancelLoading();
  }
}

}  // namespace
}  // namespace game::resources
