// The workers queue, the memory caches and the storage facade on their edge cases, with stub
// workers and loaders (no network).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/web/bundle_writer.h"
#include "engine/image/texture2d.h"
#include "game/content/resources/bundles_memory_cache.h"
#include "game/content/resources/resource_memory_cache.h"
#include "game/content/resources/resource_storage.h"
#include "game/content/resources/web_request_loader.h"
#include "resources_test_support.h"

namespace game::resources {
namespace {

// Drives the workers queue, both memory caches, the loader resolvers and ResourceStorage directly,
// with no download behind them. StubWorker is the load the queue handles: starting it only writes
// its address to a list, so it counts as running until the test itself calls LoadingComplete. Its
// dependsOn text links queue and bundles cache, because the queue passes over such a worker and
// StubBundleAssetLoader reports its bundle as needed. The Facade tests put resources straight into
// a loader's memory cache, so the storage can answer within the call. Owner has no data; only its
// identity and its lifetime count.
struct Owner {};

/// A worker that records when it is started and otherwise does nothing.
class StubWorker final : public IResourceWorker {
 public:
  // The list is borrowed, not owned, and has to outlive the worker. Workers that share one list
  // record their start order relative to each other.
  StubWorker(std::string uri, std::vector<std::string>* started) : uri_(std::move(uri)), started_(started) {}
  const std::vector<LoadingOperationPtr>& LoadingOperations() const override { return ops_; }
  const resources::Error& Error() const override { return error_; }
  bool IsLoadingCanceled() const override { return false; }
  // Read anew on each question, so clearing dependsOn makes a queued worker ready. Writing the
  // field notifies nobody: the queue notices only when it next looks for a worker to start.
  bool IsWaitDependentResource() const override { return !dependsOn.empty(); }
  const std::string& Uri() const override { return uri_; }
  // Operations are only collected. The unregister and remove calls below do nothing, so the list
  // never shrinks, whatever the caller cancels.
  void RegisterLoadingOperation(const LoadingOperationPtr& op) override { ops_.push_back(op); }
  void UnregisterLoadingOperation(const LoadingOperationPtr&) override {}
  void RemoveLoadingOperation(const WeakObject&) override {}
  // No operation is ever found for an owner, even after one was registered.
  LoadingOperationPtr GetLoadingOperationByOwner(const WeakObject&) const override { return nullptr; }
  // Never reports completion. A started worker therefore keeps its place under the queue's limit
  // until a test passes its pointer to LoadingComplete.
  void StartLoading() override { started_->push_back(uri_); }
  void CancelLoading() override { ++cancels; }
  void Dispose() override {}
  std::type_index RequestedType() const override { return typeid(void); }

  // Public so that a test can change it while the worker is queued; empty means ready to start.
  std::string dependsOn;  ///< a bundle this worker waits for
  // A counter rather than a flag, so that a second cancellation of the same worker would show.
  int cancels = 0;

 private:
  std::string uri_;
  std::vector<std::string>* started_;
  std::vector<LoadingOperationPtr> ops_;
  resources::Error error_;
};

// Eight workers meet a limit of five: u1 to u5 start at once in the order they were added, u6 to
// u8 wait. Each completion then frees one place, and the choice among the waiting ones goes from
// newest to oldest, leaving out those that still depend on something. The resulting start order is
// u1 to u5, u7, u8, u6.
TEST(WorkersQueue, StartsInRequestOrderUnderTheLimitThenTheNewestReadyWaitingWorker) {
  std::vector<std::string> started;
  WorkersQueue queue(5);
  std::vector<std::shared_ptr<StubWorker>> workers;
  for (int i = 1; i <= 8; ++i) {
    workers.push_back(std::make_shared<StubWorker>("u" + std::to_string(i), &started));
    // With five running, u8 would wait in any case. The dependency matters later, when a place is
    // free and u8, though the newest, must be passed over.
    if (i == 8) workers.back()->dependsOn = "bundle";
    queue.AddToQueue(workers.back());
  }
  EXPECT_EQ(started, (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5"}));
  EXPECT_EQ(queue.GetAllWorkersInWaitingSate().size(), 3u);
  // The lookup covers both lists: u7 is still waiting here and u2 is already running.
  EXPECT_EQ(queue.GetExistResourceWorker<StubWorker>("u7"), workers[6]);
  EXPECT_EQ(queue.GetExistResourceWorker<StubWorker>("u2"), workers[1]);
  EXPECT_EQ(queue.GetExistResourceWorker<StubWorker>("U2"), nullptr) << "addresses compare exactly";

  // u1 leaves and one place is free. Seen from the newest, u8 depends on "bundle" and is skipped,
  // so u7 starts before the older u6.
  queue.LoadingComplete(workers[0].get());
  EXPECT_EQ(started.back(), "u7") << "the newest waiting worker that does not wait for a dependency";
  // This alone starts nothing. The completion of u2 makes the queue choose again, and now u8 is
  // both ready and newer than u6.
  workers[7]->dependsOn.clear();
  queue.LoadingComplete(workers[1].get());
  EXPECT_EQ(started.back(), "u8");
  queue.LoadingComplete(workers[2].get());
  EXPECT_EQ(started.back(), "u6");

  // After three completions the running workers are u4, u5, u7, u8 and u6, and nothing waits any
  // more. The check on workers[4] looks at u5, which ran from the beginning and was never
  // completed, so its one cancellation comes from this call.
  queue.CancelAllRequests();
  EXPECT_TRUE(queue.GetAllWorkersInWaitingSate().empty());
  EXPECT_TRUE(queue.GetAllWorkersInProcessSate().empty());
  EXPECT_EQ(workers[4]->cancels, 1);
}

/// A texture as a cached resource.
AnyResource Tex(int w = 2) { return AnyResource::Of(std::make_shared<eng::Texture2D>(w, 1)); }

// An entry lives as long as it has a living owner. The steps follow one cache through shared
// ownership, owners that vanish without releasing, forced release and the final release of the
// rest. Each step builds on the entries the previous one left, so moving a step changes the
// expected counts.
TEST(ResourceMemoryCache, OwnersDecideWhatLeavesAndEveryReleaseReturnsIt) {
  eng::World world;
  ResourceMemoryCache cache(200);
  auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
  const AnyResource first = Tex(1), second = Tex(2);

  cache.Add(a, "k", first);
  cache.Add(b, "k", second);
  EXPECT_EQ(cache.Get(b, "k"), first) << "a second add keeps the first resource";
  EXPECT_EQ(cache.OwnersOf("k").size(), 2u) << "the second add only added its owner";

  // A release first takes away the caller's claim. The entry leaves the cache, and comes back in
  // the returned map, only when that was the last claim; here b's is left, so the map is empty.
  EXPECT_TRUE(cache.ReleaseResource(a, "k").empty()) << "b still holds it";
  EXPECT_TRUE(cache.Contains("k"));
  // The last claim goes, so the map holds "k" with the resource of the first add; the second
  // texture was never stored.
  ResourceMemoryCache::Released r = cache.ReleaseResource(b, "k");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r["k"], first);
  EXPECT_FALSE(cache.Contains("k"));

  // Gone owners: a destroyed engine object and a freed shared object hold nothing.
  eng::GameObject* image = eng::GameObject::Create("image");
  // The cache must hold its owners weakly: if it kept this object alive, the reset below would not
  // make the owner count as gone.
  auto freed = std::make_shared<Owner>();
  cache.Add(image, "img", Tex());
  cache.Add(freed, "shared", Tex());
  cache.Add(a, "kept", Tex());
  // "kept" already exists, so the empty resource is ignored and the call only adds a second owner,
  // which the scan later has to prune.
  cache.Add(freed, "kept", AnyResource());
  // Both owners have to be gone before the scan: the image through Destroy and a frame step, the
  // shared object by dropping its only strong pointer.
  world.Destroy(image);
  world.StepFrame(0.02f, 0.02f);
  freed.reset();
  std::vector<std::string> unused = cache.GetUnusedResourceNames();
  // Sorted because the test does not rely on the order in which the cache lists its names.
  std::sort(unused.begin(), unused.end());
  EXPECT_EQ(unused, (std::vector<std::string>{"img", "shared"}));
  // The name query changes the cache. "kept" had the owners a and freed; after the query only a is
  // recorded, although the entry itself stays.
  EXPECT_EQ(cache.OwnersOf("kept").size(), 1u) << "the scan prunes gone owners of entries still in use";
  // Removes the two entries without a living owner. "kept" stays because a still holds it, and it
  // turns up again in the release of everything below.
  r = cache.ReleaseUnusedResources();
  EXPECT_EQ(r.size(), 2u);
  EXPECT_TRUE(r.count("img") && r.count("shared"));

  cache.Add(a, "forced", Tex());
  cache.Add(b, "forced", Tex());
  EXPECT_EQ(cache.ForceReleaseResource("forced").size(), 1u) << "forced whatever its owners";
  // Releasing an unknown key is no error and gives an empty map, while Get on an unknown key
  // throws.
  EXPECT_TRUE(cache.ReleaseResource(a, "missing").empty());

  // An entry may hold an empty resource. The cache now has "kept" and "none", which makes the two
  // keys expected from the full release.
  cache.Add(a, "none", AnyResource());
  r = cache.ReleaseAllResources();
  EXPECT_EQ(r.size(), 2u) << "every key, also one whose resource is none";
  EXPECT_TRUE(r.count("none") && r.count("kept"));
  EXPECT_TRUE(cache.GetAllResorceNames().empty());

  // Caught by hand instead of with EXPECT_THROW, because the text is compared letter for letter,
  // including the name asked for.
  try {
    cache.Get(a, "nothing");
    FAIL();
  } catch (const ResourceMemoryCacheException& e) {
    EXPECT_STREQ(e.what(), "Missing resource in cach. Resource name: nothing");
  }
  // This cache works synchronously only; its asynchronous pair throws instead of falling back to
  // the plain calls.
  EXPECT_THROW(cache.GetAsync(a, "x"), ResourceSystemNotSupportedException);
  EXPECT_THROW(cache.AddAsync(a, "x", Tex()), ResourceSystemNotSupportedException);
}

/// The asset-from-bundle loader as the bundles cache asks it: a bundle is needed while a waiting
/// stub worker of the storage's queue depends on it.
class StubBundleAssetLoader final : public WebRequestLoader, public IBundleDependentWorkers {
 public:
  // Takes the address of the test's queue pointer and follows it at each question, so that pointer
  // variable has to live as long as the loader is asked.
  StubBundleAssetLoader(ICoroutineManager* m, WorkersQueue** queue) : WebRequestLoader(m, "bundleasset"), queue_(queue) {}
  bool HasWorkersDependentOnAssetBundle(const std::string& bundleUri) const override {
    // Only waiting workers count; one that already runs no longer holds its bundle back here. The
    // check for an empty address is needed because a ready worker has an empty dependsOn: without
    // it, "" would equal "" and the bundle cached under the empty key could not be released while
    // any ready stub waited.
    for (const ResourceWorkerPtr& w : (*queue_)->GetAllWorkersInWaitingSate())
      if (auto s = std::dynamic_pointer_cast<StubWorker>(w); s && !bundleUri.empty() && s->dependsOn == bundleUri)
        return true;
    return false;
  }

 private:
  WorkersQueue** queue_;
};

// Writes a bundle with one two-byte text asset to memory and loads it back from those bytes, so
// the tests need no bundle file. Callers that depend on the result check it for null.
std::shared_ptr<eng::AssetBundle> MakeBundle(const std::string& name) {
  eng::BundleWriter writer(name);
  std::string error;
  writer.Add("readme", eng::AssetKind::Text, {'h', 'i'}, error);
  return eng::AssetBundle::LoadFromMemory(writer.ToBytes());
}

// Before it lets a bundle go, the cache asks the storage for a loader that knows which waiting
// workers depend on bundles. The test goes through three states: no such loader, a loader with a
// dependent worker, and the same worker with its dependency cleared.
TEST(BundlesMemoryCache, RefusesToReleaseABundleThatAWaitingLoadNeeds) {
  std::vector<Error> internal;
  ResourceStorage storage(5, [&](const Error& e) { internal.push_back(e); }, nullptr);
  CoroutineManager manager;
  BundlesMemoryCache cache(&storage, 200);
  auto bundle = MakeBundle("tracks");
  ASSERT_TRUE(bundle);
  // A null owner and an empty key are both accepted. This entry later shows that the empty key can
  // be released like any other.
  cache.Add(nullptr, "", bundle);
  cache.Add(nullptr, "tracks", bundle);
  cache.Add(nullptr, "tracks", MakeBundle("other"));
  EXPECT_EQ(cache.Get(nullptr, "tracks"), bundle) << "an existing key keeps its bundle";

  // Without the loader the question cannot be answered, so the release fails instead of guessing:
  // the storage reports one internal error, the cache throws, and the entry stays.
  EXPECT_THROW(cache.ReleaseResource(nullptr, "tracks"), std::exception) << "no asset-from-bundle loader";
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_EQ(ErrorMessage(internal[0]),
            "Loader type not found type:game::resources::IBundleDependentWorkers");
  EXPECT_TRUE(cache.Contains("tracks"));

  // A named variable because the stub loader keeps its address; it must stay in scope while the
  // cache may ask.
  WorkersQueue* queue = storage.workersQueue();
  storage.RegisterResourceLoader(std::make_shared<StubBundleAssetLoader>(&manager, &queue));
  std::vector<std::string> started;
  auto running = std::make_shared<StubWorker>("busy", &started);
  auto waiting = std::make_shared<StubWorker>("asset", &started);
  waiting->dependsOn = "tracks";
  // "busy" and the four others take all five places, so "asset" has to wait for a place as well as
  // for its bundle.
  queue->AddToQueue(running);
  for (int i = 0; i < 4; ++i) queue->AddToQueue(std::make_shared<StubWorker>("other" + std::to_string(i), &started));
  queue->AddToQueue(waiting);
  ASSERT_EQ(queue->GetAllWorkersInWaitingSate().size(), 1u) << "it waits for its bundle";

  // The refusal is silent: an empty map and an untouched entry, not an exception. A caller has to
  // look at the map to learn whether the bundle left.
  EXPECT_TRUE(cache.ReleaseResource(nullptr, "tracks").empty());
  EXPECT_TRUE(cache.ForceReleaseResource("tracks").empty()) << "forced or not";
  EXPECT_TRUE(cache.Contains("tracks"));
  // These two broad releases also leave the entry under the empty key, although no worker waits
  // for it: the later release still gets both keys.
  EXPECT_TRUE(cache.ReleaseAllOwnerResources(nullptr).empty());
  EXPECT_TRUE(cache.ReleaseUnusedResources().empty());

  // The worker goes on waiting in the queue; only its claim on the bundle ends, and that is enough
  // for the release to succeed.
  waiting->dependsOn.clear();
  // Three names give two entries, because the repeated "tracks" finds its entry already taken out
  // and adds nothing.
  BundlesMemoryCache::Released r = cache.ReleaseResources(nullptr, {"tracks", "", "tracks"});
  EXPECT_EQ(r.size(), 2u);
  EXPECT_EQ(r["tracks"], bundle);
  EXPECT_FALSE(cache.Contains(""));
  try {
    cache.Get(nullptr, "tracks");
    FAIL();
  } catch (const ResourceMemoryCacheException& e) {
    EXPECT_STREQ(e.what(), "Missing bundle in cache. Bundle name: tracks");
  }
}

/// A bundles loader and a file-manifest loader listing the given names.
class BundleListing : public WebRequestLoader, public IBundlesLoader {
 public:
  // The mask is the address prefix the loader answers to, and the name is the single resource it
  // lists. The two are independent, so a test can give a loader a mask that also fits addresses it
  // does not list.
  BundleListing(ICoroutineManager* m, std::string mask, std::string name)
      : WebRequestLoader(m, std::move(mask)), name_(std::move(name)) {}
  bool IsResourceExistInBundles(const std::string& n) const override { return n == name_; }

 private:
  std::string name_;
};
class FileListing : public WebRequestLoader, public IFileManifestLoader {
 public:
  FileListing(ICoroutineManager* m, std::string mask, std::string name)
      : WebRequestLoader(m, std::move(mask)), name_(std::move(name)) {}
  // Same exact comparison as in BundleListing. What separates the two classes for a resolver is
  // the interface they implement.
  bool HasResource(const std::string& n) const override { return n == name_; }

 private:
  std::string name_;
};

// The plain resolver goes by the mask alone and leaves the address unchanged. The two manifest
// resolvers first look for a loader that lists the name, then try masks, and put the chosen
// loader's mask and "://" before the address.
TEST(LoaderChoice, ResolversPickTheirLoaderAndAddress) {
  CoroutineManager m;
  // The bundles loader's mask "c" prefixes "cars/...": the plain resolver takes it, the manifest
  // resolvers' second pass skips bundles loaders.
  std::vector<ResourceLoaderPtr> loaders = {std::make_shared<BundleListing>(&m, "c", "track_port"),
                                            std::make_shared<FileListing>(&m, "files", "cars/a.json"),
                                            std::make_shared<WebRequestLoader>(&m, "http")};
  SimpleListLoaderChoiceResolver simple;
  BundleManifestBasedLoaderChoiceResolver bundles;
  VersionedDIskCachedManifestBasedLoaderChoiceResolver files;
  struct Case {
    ILoaderChoiceResolver* resolver;
    std::string uri;
    // Index into loaders: 0 lists bundles, 1 lists files, 2 is the plain web loader. -1 means that
    // Resolve must throw.
    int loader;
    std::string resolved;
  };
  const Case cases[] = {
      {&simple, "cars/a.json", 0, "cars/a.json"},
      {&simple, "https://h/a.png", 2, "https://h/a.png"},
      {&bundles, "track_port", 0, "c://track_port"},
      {&bundles, "cars/a.json", -1, ""},
      {&bundles, "http://h/a.png", 2, "http://http://h/a.png"},
      {&files, "cars/a.json", 1, "files://cars/a.json"},
      {&files, "track_port", -1, ""},
      {&files, "https://h/x", 2, "http://https://h/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    // The resolver is given the address of the list, so the list has to outlive its use, and Init
    // has to come before Resolve.
    c.resolver->Init(&loaders);
    std::string resolved;
    if (c.loader < 0) {
      try {
        c.resolver->Resolve(c.uri, resolved);
        ADD_FAILURE() << "resolved";
      } catch (const LoaderNotRegisteredException& e) {
        EXPECT_EQ(std::string(e.what()), "Loader not resolved for uri:" + c.uri);
      }
      continue;
    }
    // Compares the loader objects themselves, since two loaders could share a mask.
    EXPECT_EQ(c.resolver->Resolve(c.uri, resolved), loaders[std::size_t(c.loader)]);
    EXPECT_EQ(resolved, c.resolved);
  }
}

// A storage with two web loaders and both error callbacks recorded. No test here ticks the time
// provider, so whatever these tests observe happens inside the call they make.
class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.SetTimeProvider(&time);
    http = std::make_shared<WebRequestLoader>(&manager, "http");
    https = std::make_shared<WebRequestLoader>(&manager, "https");
    for (auto& l : {http, https}) {
      l->RegisterResourceCreator(std::make_shared<TextureDataCreator>());
      l->RegisterResourceCreator(std::make_shared<StringDataCreator>());
      storage.RegisterResourceLoader(l);
    }
  }
  std::string LastInternal() const { return internal.empty() ? "<none>" : ErrorMessage(internal.back()); }

  test::ManualTimeProvider time;
  CoroutineManager manager;
  // Declared before the storage, whose callbacks write to them, so they are destroyed after it.
  std::vector<Error> internal, loadErrors;
  ResourceStorage storage{5, [this](const Error& e) { internal.push_back(e); },
                          [this](const Error& e) { loadErrors.push_back(e); }};
  std::shared_ptr<WebRequestLoader> http, https;
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

// The storage does not let these errors reach the caller as exceptions: the call returns a null,
// empty or plain result, and the error goes to the internal callback.
TEST_F(Facade, EveryErrorGoesToTheInternalErrorCallbackWithItsText) {
  struct Case {
    const char* name;
    std::function<bool()> call;  // true when the neutral result came back
    std::string message;
  };
  const Case cases[] = {
      {"no owner", [&] { return !storage.LoadResource<eng::Texture2D>(nullptr, "http://h/a.png"); },
       "Owner can not be null"},
      {"empty address", [&] { return !storage.LoadResource<eng::Texture2D>(owner, ""); },
       "Resource name can not be null or empty"},
      {"no loader", [&] { return !storage.LoadResource<eng::Texture2D>(owner, "ftp://h/a.png"); },
       "Loader not resolved for uri:ftp://h/a.png"},
      {"no creator", [&] { return !storage.LoadResource<ByteArray>(owner, "http://h/a.bin"); },
       "Bind creator for std::vector<unsigned char, std::allocator<unsigned char> > - not found in "
       "ResourcesStorage.You need implement IResourceDataCreator for type std::vector<unsigned char, "
       "std::allocator<unsigned char> > and registry in _resourceStorage. Use method "
       "RegisterResourceCreator<T>(). URI: http://h/a.bin"},
      {"not cached", [&] { return !storage.LoadResourceImmediately<eng::Texture2D>(owner, "http://h/a.png"); },
       "Cannot load WebRequest synchronously"},
      {"no loader of a type", [&] { return storage.GetResourceLoaders<StubBundleAssetLoader>().empty(); },
       "Loader type not found type:game::resources::(anonymous namespace)::StubBundleAssetLoader"},
      {"release without owner", [&] { storage.ReleaseFromCache(nullptr, "http://h/a.png", true); return true; },
       "Owner can not be null"},
      {"cancel without owner", [&] { storage.CancelAllRequests(nullptr); return true; }, "Owner can not be null"},
      {"forced release of nothing", [&] { storage.ForceReleaseFromCache("", true); return true; },
       "Resource name can not be null or empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Errors pile up over the cases, so each one is measured against the count before its call:
    // exactly one more, neither none nor two.
    const std::size_t before = internal.size();
    EXPECT_TRUE(c.call());
    EXPECT_EQ(internal.size(), before + 1);
    EXPECT_EQ(LastInternal(), c.message);
  }
  EXPECT_TRUE(storage.workersQueue()->GetAllWorkersInWaitingSate().empty());
  EXPECT_TRUE(storage.workersQueue()->GetAllWorkersInProcessSate().empty()) << "nothing was queued";
  EXPECT_THROW(storage.IsResourceCached(""), ResourceNameException) << "the one query that lets its error through";
  EXPECT_THROW(storage.IsResourceCached("ftp://x"), LoaderNotRegisteredException);
  // The load callback stays silent, because these requests fail before there is a load to report
  // on.
  EXPECT_TRUE(loadErrors.empty());
}

// The form with callbacks has no operation to return, so an impossible request is told through the
// loaded callback, with an error and no resource, and through the load-error callback. Both happen
// before LoadResource returns, since nothing is ticked here.
TEST_F(Facade, AnImpossibleLoadWithCallbacksIsReportedToBoth) {
  std::vector<std::string> loaded;
  storage.LoadResource<eng::Texture2D>(
      nullptr, "http://h/a.png",
      [&](const ResourceLoadedEventArgs<eng::Texture2D>& a) {
        EXPECT_FALSE(a.Resource);
        EXPECT_TRUE(ErrorIs<ImpossibleToLoadResourceException>(a.Error));
        loaded.push_back(ErrorMessage(a.Error));
      },
      nullptr);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], "ResourceType:eng::Texture2D Owner:null Url:http://h/a.png");
  ASSERT_EQ(loadErrors.size(), 1u);
  EXPECT_EQ(ErrorMessage(loadErrors[0]), loaded[0]);
}

// One cached texture with two owners is followed through loading, releasing and unloading, with no
// request sent.
TEST_F(Facade, TheHttpLoaderServesHttpsAddressesAndReleasesGoThroughIt) {
  const std::string url = "https://h/img/a.png";
  const AnyResource texture = Tex();
  auto other = std::make_shared<Owner>();
  http->memoryCache()->Add(other, url, texture);
  EXPECT_TRUE(storage.IsResourceCached(url));
  EXPECT_FALSE(https->IsCached(url));

  auto op = storage.LoadResource<eng::Texture2D>(owner, url);
  ASSERT_TRUE(op);
  EXPECT_TRUE(op->IsCompleted()) << "answered from the memory cache in the same call";
  EXPECT_EQ(op->Resource(), texture.As<eng::Texture2D>());
  EXPECT_FALSE(op->keepWaiting());
  // Progress stays at zero although the operation is complete, because no download step ever
  // reported any. Completion must be read from IsCompleted.
  EXPECT_EQ(op->Progress(), 0.0f);
  EXPECT_EQ(storage.LoadResourceImmediately<eng::Texture2D>(owner, url), texture.As<eng::Texture2D>());
  // A cached resource of another type gives null without an error; the internal list is still
  // empty at the end.
  EXPECT_EQ(storage.LoadResourceImmediately<std::string>(owner, url), nullptr) << "seen as another type";
  int answered = 0, steps = 0;
  storage.LoadResource<eng::Texture2D>(
      owner, url, [&](const ResourceLoadedEventArgs<eng::Texture2D>& a) { answered += a.Resource ? 1 : 0; },
      [&](const ResourceLoadingProgressEventArgs&) { ++steps; });
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(steps, 0);

  // The loads above made owner a second holder beside other, so this release only drops one claim.
  storage.ReleaseFromCache(owner, url, true);
  EXPECT_TRUE(storage.IsResourceCached(url)) << "the other owner still holds it";
  storage.UnloadUnusedResources(false, true);
  EXPECT_TRUE(storage.IsResourceCached(url));
  // The last holder vanishes without a release. The entry stays until the next unload finds it
  // without a living owner.
  other.reset();
  storage.UnloadUnusedResources(false, true);
  EXPECT_FALSE(storage.IsResourceCached(url));
  // The local handle still keeps the object, so its destroyed state can be read after the cache
  // has let it go.
  EXPECT_TRUE(texture.As<eng::Texture2D>()->destroyed()) << "destroyed through its creator";
  EXPECT_TRUE(internal.empty()) << LastInternal();
}

TEST_F(Facade, ADisposedStorageLogsItsErrors) {
  http->memoryCache()->Add(owner, "http://h/a", Tex());
  storage.Dispose();
  EXPECT_FALSE(http->IsCached("http://h/a")) << "disposal unloads everything";
  // Capture starts after disposal, so only the failed load below is counted. The loaders are gone
  // by then, and even an address that worked before no longer resolves.
  eng::LogCapture log;
  EXPECT_FALSE(storage.LoadResource<eng::Texture2D>(owner, "http://h/a"));
  EXPECT_EQ(log.Count("Loader not resolved for uri:http://h/a", eng::LogType::Exception), 1);
  EXPECT_TRUE(storage.isDisposed());
}

}  // namespace
}  // namespace game::resources
