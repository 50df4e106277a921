// The web request worker and loader against a local HTTPS server started by each test, ticked
// by hand: shared downloads, operations, progress, cancellation, HTTP errors and request settings.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/texture2d.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/resources/resource_storage.h"
#include "game/content/resources/web_request_loader.h"
#include "game/core/web_access.h"
#include "resources_test_support.h"
#include "tests/engine/web/web_test_support.h"

namespace game::resources {
namespace {

// Follows downloads from the storage through the queue, the worker and the resource creator to the
// cache, against a local server. Nothing moves between calls to Frame, so a test can attach
// callbacks after asking for a load and still see it from the start. Tests that need a load in the
// middle make the server hold its answer, wait until it reports one held request, act, and then
// release it. The last tests use workers and data creators alone, without a storage. Owner is an
// empty type that only tells requesters apart.
struct Owner {};

// Copies by range, so zero bytes in image data do not cut the string short.
std::string Str(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

class WebLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    eng::HttpClientSettings s;
    // Lets the client accept the local server's certificate.
    s.caBundlePath = server.caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(s);
    WebAccess::SetHttpClient(client.get());
    manager.SetTimeProvider(&time);
    loader = std::make_shared<WebRequestLoader>(&manager, "http");
    loader->RegisterResourceCreator(std::make_shared<TextureDataCreator>());
    loader->RegisterResourceCreator(std::make_shared<StringDataCreator>());
    storage.RegisterResourceLoader(loader);
    // The sizes, 4 by 3 and 512 by 256, are what later tests expect of the decoded textures.
    server.SetContent("/img/a.png", Str(eng::test::PatternPng(4, 3)), "image/png");
    server.SetContent("/img/b.jpg", Str(eng::test::FlatJpeg(512, 256, {200, 10, 10, 255})), "image/jpeg");
    server.SetContent("/text/hello.txt", "hello", "text/plain");
  }
  void TearDown() override {
    // Cleared before the client goes, so the global access point never refers to a destroyed
    // client.
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    server.Stop();
  }
  /// One frame: the HTTP client's completions, then the library's tick.
  void Frame() {
    client->Pump();
    time.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool RunUntil(const std::function<bool()>& done) {
    return eng::test::PumpUntil([this] { Frame(); }, done, 10000);
  }
  std::string Url(const std::string& path) const { return server.httpsUrl(path); }
  bool QueueEmpty() const {
    return storage.workersQueue()->GetAllWorkersInWaitingSate().empty() &&
           storage.workersQueue()->GetAllWorkersInProcessSate().empty();
  }
  // An unchecked cast from the cache interface, valid because the web loader's cache is a
  // ResourceMemoryCache. The tests need the concrete type to ask for the owners of an entry.
  ResourceMemoryCache& cache() const { return static_cast<ResourceMemoryCache&>(*loader->memoryCache()); }

  eng::LocalWebServer server;
  std::unique_ptr<eng::HttpClient> client;
  test::ManualTimeProvider time;
  CoroutineManager manager;
  // Placed before the storage so that they outlive the callbacks that write to them.
  std::vector<Error> internal, loadErrors;
  ResourceStorage storage{5, [this](const Error& e) { internal.push_back(e); },
                          [this](const Error& e) { loadErrors.push_back(e); }};
  std::shared_ptr<WebRequestLoader> loader;
};

// One address, two owners: each has its own operation, but there is one worker, one request and
// one texture.
TEST_F(WebLoading, TwoOwnersShareOneDownloadAndCompleteInRegistrationOrder) {
  auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
  const std::string url = Url("/img/a.png");
  std::vector<std::string> order;
  auto opA = storage.LoadResource<eng::Texture2D>(a, url);
  auto opB = storage.LoadResource<eng::Texture2D>(b, url);
  ASSERT_TRUE(opA && opB);
  EXPECT_NE(opA, opB);
  EXPECT_EQ(storage.LoadResource<eng::Texture2D>(a, url), opA) << "one operation per owner";
  // Attached after the requests, which loses nothing here: no frame has run yet, so neither
  // operation can have completed.
  opA->SetOnResourceLoaded([&](const ResourceLoadedEventArgs<eng::Texture2D>&) { order.push_back("a"); });
  opB->SetOnResourceLoaded([&](const ResourceLoadedEventArgs<eng::Texture2D>&) { order.push_back("b"); });
  std::vector<float> steps;
  opB->SetOnLoadStep([&](const ResourceLoadingProgressEventArgs& p) {
    EXPECT_EQ(p.Key, url);
    steps.push_back(p.Progress);
  });

  ASSERT_TRUE(RunUntil([&] { return opA->IsCompleted() && opB->IsCompleted(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(opA->Resource());
  EXPECT_EQ(opA->Resource(), opB->Resource());
  EXPECT_EQ(opA->Resource()->width(), 4);
  EXPECT_EQ(server.RequestCount("/img/a.png"), 1);
  EXPECT_EQ(cache().OwnersOf(url).size(), 2u);
  ASSERT_FALSE(steps.empty()) << "a progress report per step";
  EXPECT_EQ(steps.back(), 1.0f) << "and a last one in the step in which the request is seen done";
  EXPECT_EQ(opB->Progress(), 1.0f);
  EXPECT_TRUE(QueueEmpty());
  // The load routine has ended too, so the scheduler keeps nothing for a finished download.
  EXPECT_EQ(manager.count(), 0u);

  // A release with destruction: one owner left keeps it; the last one destroys it.
  EXPECT_TRUE(loader->ReleaseFromCache(a, url, true).empty());
  // b is the last owner, so the texture is destroyed and its key is returned with an empty value.
  // The caller learns what left without getting a handle to a dead texture; opA still refers to
  // the object, which is how its state can be checked.
  ReleasedResources r = loader->ReleaseFromCache(b, url, true);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(r[url]) << "destroyed entries come back with none";
  EXPECT_TRUE(opA->Resource()->destroyed());
  EXPECT_TRUE(internal.empty() && loadErrors.empty());
}

// Yielding an operation suspends a routine until that operation completes. A text load runs beside
// it through the same storage, to show that each type goes to its own creator.
TEST_F(WebLoading, ARoutineWaitsOnAnOperationAndJpegTextTextureTypesBuild) {
  auto owner = std::make_shared<Owner>();
  std::shared_ptr<eng::Texture2D> got;
  int resumedAtFrame = -1, frame = 0;
  // The lambda captures nothing and gets all it needs as parameters. A coroutine copies its
  // parameters into its own frame, while captures stay in the lambda object, which may be gone
  // when the routine resumes.
  auto routine = [](ResourceStorage* s, std::shared_ptr<Owner> o, std::string u, std::shared_ptr<eng::Texture2D>* out,
                    int* at, int* f) -> Enumerator {
    auto op = s->LoadResource<eng::Texture2D>(o, u);
    co_yield op;
    *out = op->Resource();
    *at = *f;
  };
  manager.StartCoroutine(owner, routine(&storage, owner, Url("/img/b.jpg"), &got, &resumedAtFrame, &frame));
  auto text = storage.LoadResource<std::string>(owner, Url("/text/hello.txt"));
  // got is set only after the routine has resumed, so waiting for it tests the wake-up and not
  // just the download.
  ASSERT_TRUE(RunUntil([&] {
    ++frame;
    return got && text->IsCompleted();
  }));
  EXPECT_EQ(got->width(), 512);
  EXPECT_EQ(got->height(), 256);
  EXPECT_EQ(*text->Resource(), "hello");
}

// Cancelling takes one owner's operation out of the shared load. The download goes on while
// another operation needs it and is aborted with the last one.
TEST_F(WebLoading, CancellingOneOfTwoOwnersKeepsTheDownloadAndTheLastOneAbortsIt) {
  eng::ServeBehaviour hold;
  hold.hold = true;
  hold.body = Str(eng::test::PatternPng(2, 2));
  server.SetBehaviour("/img/slow.png", hold);
  const std::string url = Url("/img/slow.png");
  auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
  auto opA = storage.LoadResource<eng::Texture2D>(a, url);
  auto opB = storage.LoadResource<eng::Texture2D>(b, url);
  int aCallbacks = 0;
  opA->SetOnResourceLoaded([&](const ResourceLoadedEventArgs<eng::Texture2D>& e) {
    ++aCallbacks;
    EXPECT_TRUE(e.IsCanceled);
    EXPECT_FALSE(e.Resource);
  });
  ASSERT_TRUE(RunUntil([&] { return server.heldCount() == 1; }));
  // Completes the operation inside the call: the callback has run, with the cancelled flag and no
  // resource, before the next line. No frame is needed.
  opA->CancelLoading();
  EXPECT_TRUE(opA->IsCompleted());
  EXPECT_TRUE(opA->IsCanceled());
  EXPECT_EQ(aCallbacks, 1);
  opA->CancelLoading();
  EXPECT_EQ(aCallbacks, 1) << "cancelling a completed operation changes nothing";
  server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return opB->IsCompleted(); }));
  EXPECT_TRUE(opB->Resource());
  // a cancelled before the texture arrived, so it holds no claim on the cached entry and b alone
  // decides when it leaves.
  ASSERT_EQ(cache().OwnersOf(url).size(), 1u) << "only the owner that waited is recorded";
  EXPECT_TRUE(cache().OwnersOf(url)[0] == WeakObject(b));

  // The only owner of a slow download cancels: aborted, completed as cancelled, out of the queue.
  server.SetBehaviour("/img/slower.png", hold);
  const std::string slow = Url("/img/slower.png");
  auto c = std::make_shared<Owner>();
  auto opC = storage.LoadResource<eng::Texture2D>(c, slow);
  int cCallbacks = 0;
  opC->SetOnResourceLoaded([&](const ResourceLoadedEventArgs<eng::Texture2D>& e) { cCallbacks += e.IsCanceled; });
  // The first held answer was released above, so a count of one means this second request has
  // reached the server.
  ASSERT_TRUE(RunUntil([&] { return server.heldCount() == 1; }));
  storage.CancelAllRequests(c);
  EXPECT_TRUE(opC->IsCanceled());
  EXPECT_EQ(cCallbacks, 1);
  EXPECT_TRUE(QueueEmpty());
  // A few frames let the scheduler drop the stopped routine before its count is read.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(manager.count(), 0u) << "the load routine was stopped";
  EXPECT_FALSE(loader->IsCached(slow));
  server.ReleaseHeld();
  // Cancelling is not a failure: the caller sees it on the operation, and the load-error callback
  // is not told.
  EXPECT_TRUE(loadErrors.empty());
}

// Two ways to fail: the server answers 404, or the download succeeds and the bytes cannot be
// decoded as an image. Both end alike, with an error, no resource and no cache entry.
TEST_F(WebLoading, FailedAndUndecodableDownloadsCompleteWithAnErrorAndCacheNothing) {
  eng::ServeBehaviour missing;
  missing.failStatus = 404;
  missing.failBody = "no such image";
  server.SetBehaviour("/img/missing.png", missing);
  server.SetContent("/img/broken.png", "this is not an image", "image/png");
  struct Case {
    const char* path;
    int requests;
  };
  for (const Case& c : {Case{"/img/missing.png", 1}, Case{"/img/broken.png", 1}}) {
    SCOPED_TRACE(c.path);
    // Emptied for each case, so that the count of one below belongs to this case alone.
    loadErrors.clear();
    const std::string url = Url(c.path);
    auto owner = std::make_shared<Owner>();
    auto op = storage.LoadResource<eng::Texture2D>(owner, url);
    ASSERT_TRUE(RunUntil([&] { return op->IsCompleted(); }));
    EXPECT_TRUE(op->Error());
    EXPECT_FALSE(op->Resource());
    EXPECT_FALSE(op->IsCanceled());
    ASSERT_EQ(loadErrors.size(), 1u);
    // The operation and the storage's callback carry the same text, so either can be used to
    // report the failure.
    EXPECT_EQ(ErrorMessage(loadErrors[0]), ErrorMessage(op->Error()));
    EXPECT_FALSE(loader->IsCached(url));
    EXPECT_TRUE(QueueEmpty());
    // The same owner asks again. As nothing was cached and the queue is empty, a new worker starts
    // and the server's count for the path rises from one to two.
    auto again = storage.LoadResource<eng::Texture2D>(owner, url);
    ASSERT_TRUE(RunUntil([&] { return again->IsCompleted(); }));
    EXPECT_EQ(server.RequestCount(c.path), 2) << "a failed load is downloaded again";
  }
  EXPECT_TRUE(internal.empty());
}

// A worker builds one type from its bytes, so while a text load is pending its address cannot also
// give a texture.
TEST_F(WebLoading, ASecondResourceTypeForAPendingAddressFailsAtOnce) {
  eng::ServeBehaviour hold;
  hold.hold = true;
  hold.body = "plain";
  server.SetBehaviour("/text/pending.txt", hold);
  const std::string url = Url("/text/pending.txt");
  auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
  auto text = storage.LoadResource<std::string>(a, url);
  auto texture = storage.LoadResource<eng::Texture2D>(b, url);
  auto sameOwner = storage.LoadResource<eng::Texture2D>(a, url);
  // Fails for another owner and for the owner of the pending load alike. An operation still comes
  // back, already completed with the error, and the text load is not disturbed.
  for (auto& op : {texture, sameOwner}) {
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->IsCompleted());
    EXPECT_TRUE(ErrorIs<ResourceSystemException>(op->Error()));
  }
  ASSERT_TRUE(RunUntil([&] { return server.heldCount() == 1; }));
  server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return text->IsCompleted(); }));
  EXPECT_EQ(*text->Resource(), "plain");
}

// Uses the worker alone, then checks how settings are carried over to a request. The settings
// function is called directly, so those cases send nothing.
TEST_F(WebLoading, TheWorkerKeepsTheBodyOfAnHttpErrorAndAppliesItsSettings) {
  eng::ServeBehaviour teapot;
  teapot.failStatus = 418;
  teapot.failBody = "short and stout";
  server.SetBehaviour("/err", teapot);
  WebRequestSettings settings;
  settings.Headers = {{"X-First", "1"}, {"X-Second", "2"}};
  settings.Timeout = 4.5f;
  std::string body;
  Error error;
  int completions = 0;
  auto worker = std::make_shared<WebRequestWorker>(
      Url("/err"),
      [&](IResourceWorker& w) {
        ++completions;
        // The callback gets the general worker interface; the cast holds because the worker
        // created here is the one that calls it. The body is copied while the callback runs.
        auto& web = static_cast<WebRequestWorker&>(w);
        body = Str(*web.LoadedData());
        error = w.Error();
      },
      &manager, nullptr, settings);
  worker->StartLoading();
  ASSERT_TRUE(RunUntil([&] { return completions > 0; }));
  EXPECT_EQ(completions, 1);
  // A 418 answer counts as an error, yet its body stays readable, so a caller can show what the
  // server said.
  EXPECT_EQ(body, "short and stout");
  EXPECT_FALSE(ErrorMessage(error).empty());
  const std::vector<eng::ServedRequest> served = server.Requests("/err");
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].method, "GET") << "NotSet leaves the GET request's method";
  EXPECT_EQ(served[0].Header("X-First"), "1");
  EXPECT_EQ(served[0].Header("X-Second"), "2");

  struct Case {
    float timeout;
    int seconds;
  };
  // Timeouts become whole seconds, with halves going to the even neighbour: 2.5 gives 2, 3.5 gives
  // 4 and 0.5 gives 0, while 1.49 simply rounds down to 1. Adding one half and truncating would
  // give 3, 4 and 1 for the halves.
  for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{0.0f, 0}, Case{1.49f, 1}, Case{0.5f, 0}}) {
    eng::WebRequest request("https://h/x");
    WebRequestSettings s;
    s.Timeout = c.timeout;
    WebRequestWorker::ConfigureWebRequest(request, s);
    EXPECT_EQ(request.settings().timeoutSeconds, c.seconds) << c.timeout;
  }
  struct MethodCase {
    const char* initial;
    WebRequestMethod method;
    const char* expected;
  };
  // NotSet leaves the method the request was made with, so a PUT stays a PUT. Any other value
  // replaces it, even a PUT by a GET.
  for (const MethodCase& c : {MethodCase{"GET", WebRequestMethod::NotSet, "GET"},
                              MethodCase{"PUT", WebRequestMethod::NotSet, "PUT"},
                              MethodCase{"GET", WebRequestMethod::Post, "POST"},
                              MethodCase{"PUT", WebRequestMethod::Get, "GET"}}) {
    eng::WebRequest request("https://h/x", c.initial);
    WebRequestSettings s;
    s.Method = c.method;
    s.RedirectsLimit = 3;
    s.ChunkTransfer = false;
    WebRequestWorker::ConfigureWebRequest(request, s);
    EXPECT_EQ(request.method(), c.expected);
    EXPECT_EQ(request.settings().redirectLimit, 3);
    EXPECT_FALSE(request.settings().chunkedTransfer);
  }
}

// Runs the rounding through a real request: 1.4 becomes 1, and the worker completes with an error
// although the server never answered.
TEST_F(WebLoading, TheRoundedTimeOutEndsAHeldDownloadWithANetworkError) {
  eng::ServeBehaviour hold;
  hold.hold = true;
  hold.body = "late";
  server.SetBehaviour("/held", hold);
  WebRequestSettings settings;
  settings.Timeout = 1.4f;  // one whole second
  Error error;
  bool done = false;
  auto worker = std::make_shared<WebRequestWorker>(
      Url("/held"),
      [&](IResourceWorker& w) {
        error = w.Error();
        done = true;
      },
      &manager, nullptr, settings);
  worker->StartLoading();
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_TRUE(error) << "the request gave up while the server still held its answer";
  // The answer is still held, so the error can only come from the client's side. It is released
  // afterwards so that no request is left hanging when the server stops.
  EXPECT_EQ(server.heldCount(), 1);
  server.ReleaseHeld();
}

// The first call has both a null scheduler and an empty address and must name the scheduler, which
// fixes the order of the checks. The second corrects only the scheduler, so the address is
// reported next.
TEST(RequestWorker, ConstructionChecksTheSchedulerFirstThenTheAddress) {
  CoroutineManager manager;
  try {
    WebRequestWorker w("", nullptr, nullptr, nullptr, std::nullopt);
    FAIL();
  } catch (const ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "coroutineManager");
  }
  try {
    WebRequestWorker w("", nullptr, &manager, nullptr, std::nullopt);
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_STREQ(e.what(), "Uri is null or empty");
    EXPECT_EQ(e.ParamName(), "uri");
  }
}

// Each creator turns the same kind of input, shared bytes, into its own type, and decides what
// destroying that type means.
TEST(DataCreators, BuildTheirTypesOnly) {
  auto bytes = [](std::vector<std::uint8_t> v) { return std::make_shared<ByteArray>(std::move(v)); };
  TextureDataCreator texture;
  StringDataCreator text;
  ByteArrayDataCreator raw;
  EXPECT_TRUE(texture.Supports(typeid(eng::Texture2D)));
  EXPECT_FALSE(texture.Supports(typeid(std::string)));
  auto onePixel = texture.Create(typeid(eng::Texture2D), bytes(eng::test::PatternPng(1, 1))).As<eng::Texture2D>();
  ASSERT_TRUE(onePixel);
  EXPECT_EQ(onePixel->width(), 1);
  EXPECT_EQ(onePixel->height(), 1);
  // Three bytes are no image: the creator throws instead of returning an empty resource, and in a
  // load this becomes the operation's error.
  EXPECT_THROW(texture.Create(typeid(eng::Texture2D), bytes({1, 2, 3})), ResourceSystemException);

  // Empty input is valid text and gives an empty string, not a null resource.
  EXPECT_EQ(*text.Create(typeid(std::string), bytes({})).As<std::string>(), "");
  auto empty = bytes({});
  // The same shared object comes back, not a copy, so a change to it would be seen by each holder.
  EXPECT_EQ(raw.Create(typeid(ByteArray), empty).As<ByteArray>(), empty) << "the bytes themselves";
  AnyResource s = text.Create(typeid(std::string), bytes({'o', 'k'}));
  // Destroying a string resource leaves it as it was; it is freed with its last reference. A
  // texture, in contrast, is marked destroyed while handles to it still exist.
  text.Destroy(s);
  EXPECT_EQ(*s.As<std::string>(), "ok");
  texture.Destroy(AnyResource::Of(onePixel));
  EXPECT_TRUE(onePixel->destroyed());
}

/// A record marked as a JSON resource.
struct GarageRecord : IJsonResource {
  std::string name;
  // The test's JSON has 3, so this default cannot pass for a value that was read.
  int slots = 1;
  // Ties each JSON name to a member. The visitor v decides what to do with the pair, so one list
  // can serve for reading and for writing.
  template <class V>
  static void Fields(V& v) {
    v("name", &GarageRecord::name);
    v("slots", &GarageRecord::slots);
  }
};
// Has neither the marker nor a registration, so the creator must say that it does not support it.
struct UnmarkedRecord {
  int x = 0;
};

/// Decodes the bytes as UTF-8 and fails like the engine serializer does.
class TextSerializer final : public ISerializer {
 public:
  std::vector<std::uint8_t> Serialize(std::string_view text, const std::string&) override {
    return {text.begin(), text.end()};
  }
  // The view covers the caller's bytes without a copy, so the reader must not keep it after the
  // call. A false result from the reader becomes an exception that names the type and the reader's
  // own error text.
  void Deserialize(std::span<const std::uint8_t> data, const RecordReader& reader, const std::string& type) override {
    std::string error;
    if (!reader(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error))
      throw std::runtime_error("Failed to deserialize to object of type " + type + ": " + error);
  }
};

// Support comes from registration: GarageRecord is accepted, while the marker type and an
// unregistered record are refused.
TEST(DataCreators, TheJsonCreatorBuildsTheRegisteredJsonResourceTypes) {
  JsonDataCreator json(std::make_shared<TextSerializer>());
  json.Register<GarageRecord>();
  EXPECT_TRUE(json.Supports(typeid(GarageRecord)));
  EXPECT_FALSE(json.Supports(typeid(IJsonResource))) << "the marker itself is no record";
  EXPECT_FALSE(json.Supports(typeid(UnmarkedRecord)));
  const std::string text = R"({"name":"North","slots":3})";
  auto record = json.Create(typeid(GarageRecord), std::make_shared<ByteArray>(text.begin(), text.end()))
                    .As<GarageRecord>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->name, "North");
  EXPECT_EQ(record->slots, 3);
  // A string where slots needs a number makes the reader fail. The serializer throws, and the
  // creator lets that exception through instead of returning a half-filled record.
  const std::string bad = R"({"slots":"many"})";
  EXPECT_THROW(json.Create(typeid(GarageRecord), std::make_shared<ByteArray>(bad.begin(), bad.end())),
               std::runtime_error);
}

}  // namespace
}  // namespace game::resources
