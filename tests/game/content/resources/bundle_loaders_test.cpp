// The bundle, folder and engine-asset loaders with bundles made by the bundle builder's packing,
// served by a local HTTPS server or read from a fresh folder per test, ticked by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_text.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/files.h"
#include "engine/data/resources.h"
#include "engine/web/background_queue.h"
#include "engine/web/bundle_writer.h"
#include "engine/web/http_client.h"
#include "engine/web/text_assets.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/resources/bundles_loaders.h"
#include "game/content/resources/engine_resource_loaders.h"
#include "game/content/resources/platform_errors.h"
#include "game/content/resources/resource_storage.h"
#include "game/core/web_access.h"
#include "resources_test_support.h"
#include "tests/engine/web/web_test_support.h"

namespace game::resources {
namespace {

// Needs no members, as it only serves as an identity: the storage is given the same owner when a
// resource is loaded and when it is released.
struct Owner {};
using Text = eng::BundleTextAsset;

/// The component of the bundle templates; counts its wakes.
struct DriftCone : eng::Component {
  float height = 1;
  int awakes = 0;
  void Awake() override { ++awakes; }
  template <class V>
  static void Fields(V& v) {
    // Links the field name used in the scene text to the member. The default of 1 differs from the
    // 2.5 in the text, so a test can tell that the value was really read.
    v("height", &DriftCone::height);
  }
};
// Registers the type under the name that the component lines of the scene texts use.
KV_COMPONENT(DriftCone, "DriftCone");

// The child "Tip" is there so that the clone test can check that the whole hierarchy is copied and
// not just the root.
constexpr const char* kConeText = R"(kvscene 1
object "Cone"
  component "DriftCone"
    field "height" 2.5
  end
  object "Tip"
    position 0 2.5 0
  end
end
)";
// The height is a string where the component has a float, so the text reads as a scene but the
// field cannot be set.
constexpr const char* kBrokenText = R"(kvscene 1
object "Broken"
  component "DriftCone"
    field "height" "tall"
  end
end
)";

/// Packs `files` (relative path → content) the way the bundle builder does and writes the bundle.
void BuildBundle(const std::filesystem::path& out, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& files) {
  eng::test::TempDir src;
  for (const auto& [path, content] : files) src.Write(path, content);
  eng::BundleWriter writer(name);
  eng::FolderPackReport report;
  std::string error;
  // ASSERT_TRUE can only be used in a function returning void, so the helper reports its errors
  // through the test and not through a result.
  ASSERT_TRUE(eng::PackFolder(src.path(), writer, report, error)) << error;
  std::filesystem::create_directories(out.parent_path());
  ASSERT_TRUE(writer.WriteFile(out, error)) << error;
}

// Fills one part and merges it into the shared manifest. The manifest lists more than SetUp
// builds: "absent" never gets a file, while "junk" and "props" get their content in the tests that
// use them. Being listed lets such names pass the manifest check, so that they fail or load at a
// later stage.
std::shared_ptr<AssetBundleManifest> MakeManifest() {
  auto m = std::make_shared<AssetBundleManifest>();
  AssetBundleManifest part;
  auto bundle = [&](const std::string& name, std::vector<std::string> assets) {
    auto b = std::make_shared<BundleInfo>();
    b->Name = name;
    b->AssetInfos = std::move(assets);
    part.BundleInfos.Set(name, b);
  };
  // The dependencies of an asset are names of bundles, not of other assets. "road" lies in
  // "tracks" and needs "common", so loading it takes two downloads; "far" lies in the same bundle
  // but needs "slow".
  auto asset = [&](const std::string& name, std::vector<std::string> deps) {
    auto a = std::make_shared<AssetInBundleInfo>(name);
    a->Dependencies = std::move(deps);
    part.AssetInfos.Set(name, a);
  };
  bundle("tracks", {"road", "sky", "far"});
  bundle("common", {"paint"});
  bundle("slow", {});
  bundle("absent", {"nothing"});
  bundle("junk", {});
  bundle("props", {"Props/cone.kvtemplate", "Props/pylon.kvtemplate", "Props/broken.kvtemplate"});
  asset("road", {"common"});
  asset("sky", {});
  asset("far", {"slow"});
  asset("paint", {});
  asset("nothing", {});
  for (const char* t : {"Props/cone.kvtemplate", "Props/pylon.kvtemplate", "Props/broken.kvtemplate"}) asset(t, {});
  m->AddManifestPart(part, false);
  return m;
}

class BundleLoading : public ::testing::Test {
 protected:
  // The order matters: the client is made after the server because it takes the server's CA
  // certificate for HTTPS, and WebAccess gets its pointers only once the client exists.
  void SetUp() override {
    BuildBundle(served.path() / "bundles" / "tracks", "tracks",
                {{"road.txt", "asphalt"}, {"sky.txt", "blue"}, {"far.txt", "hills"}});
    BuildBundle(served.path() / "bundles" / "common", "common", {{"paint.txt", "red"}});
    BuildBundle(served.path() / "bundles" / "slow", "slow", {{"x.txt", "x"}});
    eng::LocalWebServerSettings settings;
    settings.root = served.path();
    server = std::make_unique<eng::LocalWebServer>(settings);
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
    eng::HttpClientSettings s;
    s.caBundlePath = server->caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(s);
    WebAccess::SetHttpClient(client.get());
    WebAccess::SetBackgroundQueue(&queue);
    manager.SetTimeProvider(&time);
  }
  // The storage is disposed while the client and the queue still exist, since its loads may be
  // using them. WebAccess holds plain pointers, so they are cleared before the client is
  // destroyed.
  void TearDown() override {
    storage.Dispose();
    WebAccess::SetHttpClient(nullptr);
    WebAccess::SetBackgroundQueue(nullptr);
    client.reset();
    server->Stop();
  }
  void UseWebBundles() {
    web = std::make_shared<WebRequestBundlesLoader>(server->httpsUrl("/bundles"), &manager, "bundles", std::nullopt,
                                                    manifest);
    storage.RegisterResourceLoader(web);
    assets = std::make_shared<EngineResourceFromBundleLoader>(&manager, "asset");
    storage.RegisterResourceLoader(assets);
  }
  // One step of the game loop by hand. Web answers and background work are delivered first and
  // then time moves on, so loads make progress only while a test runs frames. The short sleep
  // leaves room for the server and the worker threads.
  void Frame() {
    client->Pump();
    queue.Pump();
    time.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The limit turns a load that never completes into a false result, and so into a failed test
  // instead of a hanging one.
  bool RunUntil(const std::function<bool()>& done) { return eng::test::PumpUntil([this] { Frame(); }, done, 10000); }
  // A worker is either waiting for others or in process, so both lists must be empty before the
  // queue counts as idle.
  bool QueueEmpty() const {
    return storage.workersQueue()->GetAllWorkersInWaitingSate().empty() &&
           storage.workersQueue()->GetAllWorkersInProcessSate().empty();
  }
  // Call this only for a bundle that is already cached, because the web loader throws when asked
  // to load one synchronously.
  std::shared_ptr<eng::AssetBundle> CachedBundle(const std::string& name) {
    return web->LoadResourceImmediately(ResourceType::Of<eng::AssetBundle>(), WeakObject(), "bundles://" + name)
        .As<eng::AssetBundle>();
  }

  eng::test::TempDir served;
  std::unique_ptr<eng::LocalWebServer> server;
  std::unique_ptr<eng::HttpClient> client;
  eng::BackgroundQueue queue;
  test::ManualTimeProvider time;
  CoroutineManager manager;
  // These two lists tell the kinds of failure apart. A request that is refused, or an immediate
  // load that fails, ends up in the first; the second collects errors of loads that had started.
  // They stand before the storage because its callbacks write to them, and members are destroyed
  // in reverse order.
  std::vector<Error> internal, loadErrors;
  ResourceStorage storage{5, [this](const Error& e) { internal.push_back(e); },
                          [this](const Error& e) { loadErrors.push_back(e); }};
  std::shared_ptr<AssetBundleManifest> manifest = MakeManifest();
  std::shared_ptr<WebRequestBundlesLoader> web;
  std::shared_ptr<EngineResourceFromBundleLoader> assets;
};

TEST_F(BundleLoading, AnAssetLoadsFromADownloadedBundleAfterItsDependencies) {
  UseWebBundles();
  auto owner = std::make_shared<Owner>();
  // Nothing has been downloaded yet, and an asset can be loaded immediately only when its bundles
  // are cached.
  EXPECT_FALSE(storage.CanLoadResourceImmediately<Text>(owner, "asset://road"));
  auto op = storage.LoadResource<Text>(owner, "asset://road");
  ASSERT_TRUE(op);
  bool bundlesReadyFirst = false;
  // The check runs inside the callback because only that moment shows the order: by the time
  // RunUntil returns, both bundles would be cached either way. The callback is set before the
  // first frame, so it cannot be missed.
  op->SetOnResourceLoaded([&](const ResourceLoadedEventArgs<Text>&) {
    bundlesReadyFirst = web->IsCached("bundles://tracks") && web->IsCached("bundles://common");
  });
  // No frame has run since the request, so the one waiting worker is the asset itself.
  EXPECT_EQ(storage.workersQueue()->GetAllWorkersInWaitingSate().size(), 1u) << "the asset waits for its bundles";
  ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
  ASSERT_TRUE(op->Resource()) << ErrorMessage(op->Error());
  EXPECT_EQ(op->Resource()->text(), "asphalt");
  EXPECT_TRUE(bundlesReadyFirst);
  EXPECT_EQ(server->RequestCount("/bundles/tracks"), 1);
  EXPECT_EQ(server->RequestCount("/bundles/common"), 1);
  EXPECT_TRUE(QueueEmpty());

  // Both bundles are cached now: another asset of them loads immediately, as any engine object.
  EXPECT_TRUE(storage.CanLoadResourceImmediately<Text>(owner, "asset://sky"));
  // Asked for by the base type, the asset still arrives as its real type, which the cast below
  // confirms.
  auto sky = storage.LoadResourceImmediately<eng::AssetObject>(owner, "asset://sky");
  ASSERT_TRUE(sky);
  EXPECT_EQ(std::dynamic_pointer_cast<Text>(sky)->text(), "blue");
  EXPECT_TRUE(internal.empty()) << ErrorMessage(internal.empty() ? nullptr : internal[0]);
  EXPECT_TRUE(loadErrors.empty());
}

TEST_F(BundleLoading, DestroyingAReleasedAssetUnloadsItsBundleUnlessAnotherLoadWaitsForIt) {
  UseWebBundles();
  eng::ServeBehaviour hold;
  // The server keeps back its answer for "slow" until ReleaseHeld, which holds the load of "far"
  // in its waiting state for as long as the test needs.
  hold.hold = true;
  server->SetBehaviour("/bundles/slow", hold);
  auto owner = std::make_shared<Owner>();
  auto road = storage.LoadResource<Text>(owner, "asset://road");
  ASSERT_TRUE(RunUntil([&] { return road->IsCompleted(); }));
  ASSERT_TRUE(road->Resource());
  // Keeps the bundle object alive on its own, so that its loaded state can still be read after the
  // cache has dropped it.
  std::shared_ptr<eng::AssetBundle> tracks = CachedBundle("tracks");
  ASSERT_TRUE(tracks);

  // "far" is in the same bundle and also waits for the held "slow" bundle.
  auto far = storage.LoadResource<Text>(owner, "asset://far");
  // One held request means that the load of "far" has got as far as its missing dependency.
  ASSERT_TRUE(RunUntil([&] { return server->heldCount() == 1; }));
  EXPECT_TRUE(assets->HasWorkersDependentOnAssetBundle("bundles://tracks"));
  // An empty name must not match any worker, not even while one is waiting.
  EXPECT_FALSE(assets->HasWorkersDependentOnAssetBundle(""));
  // The asset is destroyed at once, but its bundle has to stay: "far" is still to be read from
  // "tracks", and unloading it now would make that load fail.
  storage.ReleaseFromCache(owner, "asset://road", true);
  EXPECT_TRUE(road->Resource()->destroyed());
  EXPECT_TRUE(web->IsCached("bundles://tracks")) << "a waiting load still needs it";
  EXPECT_TRUE(tracks->loaded());

  server->ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return far->IsCompleted(); }));
  ASSERT_TRUE(far->Resource()) << ErrorMessage(far->Error());
  // Now no load waits for "tracks", so releasing its asset also unloads the bundle. The operation
  // still holds the asset object, but its text is gone. "common" was only a dependency of "road"
  // and stays cached.
  storage.ReleaseFromCache(owner, "asset://far", true);
  EXPECT_FALSE(web->IsCached("bundles://tracks"));
  EXPECT_FALSE(tracks->loaded()) << "unloaded";
  EXPECT_EQ(far->Resource()->text(), "") << "destroyed with its release";
  EXPECT_TRUE(web->IsCached("bundles://common")) << "other bundles stay";
  EXPECT_TRUE(internal.empty()) << ErrorMessage(internal.empty() ? nullptr : internal[0]);
}

TEST_F(BundleLoading, UnlistedNamesFailBeforeAnyWorkerAndBundlesNeverLoadImmediately) {
  UseWebBundles();
  auto owner = std::make_shared<Owner>();
  // A name missing from the manifest gives no operation at all: the error is reported at once, no
  // worker is queued and no request reaches the server.
  EXPECT_FALSE(storage.LoadResource<eng::AssetBundle>(owner, "bundles://ghost"));
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_EQ(ErrorMessage(internal[0]), "Manifest not contains bundle with name:ghost");
  EXPECT_TRUE(QueueEmpty());
  EXPECT_EQ(server->RequestCount("/bundles/ghost"), 0);

  auto local = std::make_shared<LocalFolderBundlesLoader>(served.path().string(), &manager, "local", manifest);
  // The loaders are called directly and not through the storage, so that the exception itself
  // reaches the test. "tracks" is listed and its file exists, so the refusal comes from the
  // synchronous call and not from the name.
  for (IResourceLoader* l : std::initializer_list<IResourceLoader*>{web.get(), local.get()}) {
    try {
      l->LoadResourceImmediately(ResourceType::Of<eng::AssetBundle>(), owner, l->SupportsMask() + "://tracks");
      ADD_FAILURE();
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Cannot load WebRequest synchronously");
    }
  }

  // A failed download, or one whose body is no bundle, completes with the client's error and
  // caches nothing.
  server->SetContent("/bundles/junk", "this is not a bundle", "application/octet-stream");
  // Both names are listed, so each load starts and fails later: "absent" has no file on the
  // server, while "junk" arrives but cannot be opened as a bundle.
  for (const char* name : {"absent", "junk"}) {
    SCOPED_TRACE(name);
    const std::string uri = std::string("bundles://") + name;
    auto op = storage.LoadResource<eng::AssetBundle>(owner, uri);
    ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
    EXPECT_FALSE(ErrorMessage(op->Error()).empty());
    EXPECT_FALSE(op->Resource());
    EXPECT_FALSE(web->IsCached(uri));
  }
}

TEST_F(BundleLoading, LocalFolderBundlesLoadAndAMissingFileFailsWithItsPath) {
  auto local = std::make_shared<LocalFolderBundlesLoader>((served.path() / "bundles").string(), &manager, "local",
                                                          manifest);
  storage.RegisterResourceLoader(local);
  auto owner = std::make_shared<Owner>();
  struct Case {
    const char* name;
    bool loads;
  };
  for (const Case& c : {Case{"tracks", true}, Case{"absent", false}}) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the count below belongs to this load alone.
    loadErrors.clear();
    const std::string uri = std::string("local://") + c.name;
    auto op = storage.LoadResource<eng::AssetBundle>(owner, uri);
    ASSERT_TRUE(op);
    ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
    EXPECT_EQ(bool(op->Resource()), c.loads);
    EXPECT_EQ(local->IsCached(uri), c.loads) << "nothing is cached for a missing file";
    if (c.loads) {
      EXPECT_EQ(op->Resource()->name(), "tracks");
      EXPECT_FALSE(op->Error());
    } else {
      // The message carries the full path, which shows where the loader looked and not just which
      // name was asked for.
      EXPECT_EQ(ErrorMessage(op->Error()),
                "bundle file not found: " + (served.path() / "bundles" / "absent").string());
      EXPECT_EQ(loadErrors.size(), 1u);
    }
  }
}

TEST_F(BundleLoading, TheFakeLoaderCompletesAtOnceWithNothing) {
  storage.RegisterResourceLoader(std::make_shared<FakeBundlesLoader>("fake"));
  auto owner = std::make_shared<Owner>();
  auto op = storage.LoadResource<eng::AssetBundle>(owner, "fake://anything");
  ASSERT_TRUE(op);
  // No frame has run, so the operation was completed inside the call. Having neither a resource
  // nor an error is the expected result here, so code that uses this loader cannot take a missing
  // resource as a sign of failure.
  EXPECT_TRUE(op->IsCompleted());
  EXPECT_FALSE(op->Resource());
  EXPECT_FALSE(op->Error());
  EXPECT_TRUE(QueueEmpty());
}

TEST_F(BundleLoading, BuiltInResourcesLoadImmediatelyAndAsynchronously) {
  eng::test::TempDir data;
  data.Write("Texts/hello.txt", "hello");
  // The data path is global state. It points to this test's temporary folder and has to be reset
  // at the end, before that folder goes away.
  eng::Files::SetDataPath(data.path().string());
  auto folder = std::make_shared<EngineResourceFolderLoader>(&manager, "builtin");
  storage.RegisterResourceLoader(folder);
  auto owner = std::make_shared<Owner>();
  auto op = storage.LoadResource<eng::TextAsset>(owner, "builtin://Texts/hello");
  ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
  ASSERT_TRUE(op->Resource()) << ErrorMessage(op->Error());
  EXPECT_EQ(op->Resource()->text(), "hello");
  // The immediate load returns the very object that the asynchronous one produced, not a second
  // copy.
  EXPECT_EQ(storage.LoadResourceImmediately<eng::TextAsset>(owner, "builtin://Texts/hello"), op->Resource());

  auto missing = storage.LoadResource<eng::TextAsset>(owner, "builtin://Texts/none");
  ASSERT_TRUE(RunUntil([&] { return missing->IsCompleted(); }));
  EXPECT_EQ(ErrorMessage(missing->Error()), "Asset not in engine resource folder path:builtin://Texts/none");
  // The loader throws when called directly, and its message names the wanted type, while the
  // asynchronous load above stores a different text in its operation.
  try {
    folder->LoadResourceImmediately(ResourceType::Of<eng::TextAsset>(), owner, "builtin://Texts/none");
    ADD_FAILURE();
  } catch (const ResourceSystemException& e) {
    EXPECT_STREQ(e.what(), "You try to load 'builtin://Texts/none' of type TextAsset. This resource not found in project.");
  }
  // Drops the loaded texts before the path is reset, so that nothing from the temporary folder is
  // left for later tests.
  eng::Resources::UnloadAll();
  eng::Files::SetDataPath("");
}

}  // namespace
}  // namespace game::resources

namespace game::resources {
namespace {

// Templates live in the world but are not part of the running scene. The test follows them from
// the bundle through loading and cloning, then checks that a text that cannot be built gives the
// same error on both load paths.
TEST_F(BundleLoading, ATemplateLoadsUnwokenAndClonesWhileAFaultyTextFailsWithTheLoadersError) {
  eng::World world;
  eng::BundleWriter writer("props");
  std::string error;
  // The texts are added directly as scene descriptions, under the exact names that the manifest
  // lists. Cone and pylon share one text, so the second can be loaded later from the cached bundle
  // without having been touched before.
  for (const auto& [name, text] : {std::pair{"Props/cone.kvtemplate", kConeText}, std::pair{"Props/pylon.kvtemplate", kConeText},
                                   std::pair{"Props/broken.kvtemplate", kBrokenText}})
    ASSERT_TRUE(writer.Add(name, eng::AssetKind::SceneDescription,
                           std::vector<std::uint8_t>(text, text + std::char_traits<char>::length(text)), error))
        << error;
  // The server is already running, but the bundle is written before the first request for it.
  ASSERT_TRUE(writer.WriteFile(served.path() / "bundles" / "props", error)) << error;
  UseWebBundles();
  auto owner = std::make_shared<Owner>();

  auto op = storage.LoadResource<eng::GameObject>(owner, "asset://Props/cone.kvtemplate");
  ASSERT_TRUE(op);
  ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
  std::shared_ptr<eng::GameObject> cone = op->Resource();
  ASSERT_TRUE(cone) << ErrorMessage(op->Error());
  // The loaded resource is the world's own template and not a copy, so a change to it would show
  // in later clones.
  EXPECT_EQ(cone.get(), world.GetTemplate("Props/cone.kvtemplate"));
  EXPECT_EQ(cone->name(), "Cone");
  DriftCone* part = cone->GetComponent<DriftCone>();
  ASSERT_TRUE(part);
  EXPECT_EQ(part->height, 2.5f);
  EXPECT_EQ(part->awakes, 0) << "template objects are never woken";
  // Searching the world does not find template objects, so only clones are counted further down.
  EXPECT_TRUE(world.FindObjectsOfType<DriftCone>(true).empty());

  // Each clone takes the loaded height of 2.5 and the child, and is woken exactly once. The
  // template's own count must stay at 0 after both rounds.
  for (int i = 0; i < 2; ++i) {
    eng::GameObject* clone = world.Instantiate(cone.get());
    ASSERT_TRUE(clone);
    ASSERT_NE(clone, cone.get());
    DriftCone* clonePart = clone->GetComponent<DriftCone>();
    ASSERT_TRUE(clonePart);
    EXPECT_EQ(clonePart->height, 2.5f);
    EXPECT_EQ(clonePart->awakes, 1);
    ASSERT_EQ(clone->transform()->childCount(), 1);
    EXPECT_EQ(clone->transform()->GetChild(0)->gameObject()->name(), "Tip");
  }
  EXPECT_EQ(world.FindObjectsOfType<DriftCone>().size(), 2u);
  EXPECT_EQ(part->awakes, 0);

  // The bundle is cached now: asked immediately for the component type, a template gives the
  // component on its root.
  DriftCone* pylonPart = storage.LoadResourceImmediately<DriftCone>(owner, "asset://Props/pylon.kvtemplate").get();
  ASSERT_TRUE(pylonPart) << ErrorMessage(internal.empty() ? nullptr : internal[0]);
  EXPECT_EQ(pylonPart->gameObject(), world.GetTemplate("Props/pylon.kvtemplate"));
  EXPECT_EQ(pylonPart->awakes, 0);

  // A faulty text builds nothing and fails the load, on either path, with the loader's error.
  const std::string loaderError = eng::LoadSceneText(world, kBrokenText).error;
  // Without this check an empty error would turn the comparisons below into a test of the prefix
  // alone.
  ASSERT_FALSE(loaderError.empty());
  const std::string expected = "Template Props/broken.kvtemplate: " + loaderError;
  // The immediate path has no operation to carry the error, so it returns null and reports through
  // the internal callback. The asynchronous path below returns an operation that completes with
  // the same text.
  EXPECT_FALSE(storage.LoadResourceImmediately<eng::GameObject>(owner, "asset://Props/broken.kvtemplate"));
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_EQ(ErrorMessage(internal[0]), expected);
  auto broken = storage.LoadResource<eng::GameObject>(owner, "asset://Props/broken.kvtemplate");
  ASSERT_TRUE(broken);
  ASSERT_TRUE(RunUntil([&] { return broken->IsCompleted(); }));
  EXPECT_FALSE(broken->Resource());
  EXPECT_EQ(ErrorMessage(broken->Error()), expected);
  // The object's name was read before the bad field, so this makes sure that no half-built object
  // is left in the world.
  EXPECT_EQ(world.Find("Broken"), nullptr);
  // The three templates were all served by one download, including the two failed attempts.
  EXPECT_EQ(server->RequestCount("/bundles/props"), 1);
}

}  // namespace
}  // namespace game::resources
