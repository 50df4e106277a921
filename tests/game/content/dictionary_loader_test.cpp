// The dictionary's download and device cache against a local HTTPS server, driven the way the
// login sequence drives it: a ".json" address from the login answer becomes ".gzip", DB turns
// "http://" into "https://", and the text arrives from the cache at once or after a download.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "content_test_support.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/digest.h"
#include "engine/data/files.h"
#include "engine/data/gzip.h"
#include "engine/web/http_client.h"
#include "engine/webserver/local_web_server.h"
#include "game/content/dictionary_loader.h"
#include "game/core/time_helper.h"
#include "game/core/try_catch_prefs.h"
#include "game/core/web_access.h"

namespace game {
namespace {

// Compressed data may contain zero bytes, so the string is built from the iterator range and not
// from a character pointer.
std::string GzipText(const std::string& text) {
  std::vector<std::uint8_t> gz = eng::Gzip::CompressText(text);
  return std::string(gz.begin(), gz.end());
}

/// The part of the login sequence that loads the dictionary: it subscribes (remove, then add) and
/// asks DB for the address of the login answer.
struct LoginDriver {
  // Not owned. SetUp fills it in after the services have been reset and the DB can be resolved.
  DB* db = nullptr;
  int loads = 0;
  // An address ending in "a.json" becomes one ending in "a.gzip" before it reaches the DB; other
  // endings pass unchanged. The handler is in place before the load is requested, because a cached
  // dictionary raises the event inside that call.
  void OnLogin(std::string clientDictUrl, int clientDictVersion) {
    const std::string json = ".json";
    if (clientDictUrl.size() >= json.size() && clientDictUrl.ends_with(json))
      clientDictUrl.replace(clientDictUrl.size() - json.size(), json.size(), ".gzip");
    const eng::HandlerKey key = eng::HandlerKey::Of("login-sequence");
    // The fixed key lets a repeated login replace its own handler, so loads rises by one for each
    // dictionary however often OnLogin has run.
    db->onLoadDictionaries.Remove(key);
    db->onLoadDictionaries.Add(key, [this] { ++loads; });
    db->LoadDictionaries(clientDictVersion, clientDictUrl, false);
  }
};

// The two texts differ in the car's name alone, which is how CarName() tells which dictionary is
// in force.
const char* kDictA = R"({"vehicles": [{"id": 1, "name": "Kestrel S13", "enabled": true}]})";
const char* kDictB = R"({"vehicles": [{"id": 1, "name": "Kestrel S13 Mk2", "enabled": true}]})";

class DictionaryDownload : public test::ContentTest {
 protected:
  // The base goes first, because it resets the services that the later lines fill. The server must
  // run before the client is built, since the client is told to trust the server's own certificate
  // file.
  void SetUp() override {
    ContentTest::SetUp();
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    eng::HttpClientSettings settings;
    settings.caBundlePath = server.caCertificateFile().string();
    client = std::make_unique<eng::HttpClient>(settings);
    WebAccess::SetHttpClient(client.get());
    TimeHelper::Spawn();
    login.db = &db();
    // A clock set by hand makes the tick suffix of each request predictable.
    utc.Set(1'700'000'000'000LL);
    DictionaryLoader::SetClock(&utc);
    Serve("/dict/a.gzip", GzipText(kDictA));
    Serve("/dict/b.gzip", GzipText(kDictB));
  }
  // Takes things down in reverse: the client is detached from WebAccess before it is destroyed,
  // then the server stops, and the base comes last because it removes the services and the folder.
  void TearDown() override {
    WebAccess::SetHttpClient(nullptr);
    client.reset();
    server.Stop();
    ContentTest::TearDown();
  }

  void Serve(const std::string& path, std::string body) { server.SetContent(path, std::move(body)); }
  /// The address as the login answer gives it: plain http, ".json", the HTTPS server's port.
  std::string LoginUrl(const std::string& name) const {
    // The scheme is http but the port is the HTTPS one. A request can therefore succeed only if
    // the DB has changed the scheme.
    return "http://127.0.0.1:" + std::to_string(server.httpsPort()) + "/dict/" + name + ".json";
  }
  // The form in which the loader keeps the address: https, ".gzip" and no tick suffix.
  std::string CachedUrl(const std::string& name) const { return server.httpsUrl("/dict/" + name + ".gzip"); }

  /// Runs frames (pumping the HTTP client) until the condition holds or five seconds pass.
  bool RunUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first frame, so one that already holds runs no frame at
    // all. A timeout answers false and leaves the failure to the caller's ASSERT.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Frame();
      // World time moves by fixed steps, but the transfer runs in real time and needs the pause to
      // make progress.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  /// A few frames with real time passing, for requests that must not complete anything.
  void Settle() {
    // 50 rounds of at least 4 ms give about 200 ms, in which an unwanted request or a late event
    // would show up.
    for (int i = 0; i < 50; ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
  void Frame() {
    // Pumping before the step lets a response that has just finished be noticed in the same frame.
    client->Pump();
    world.StepFrame(0.02f, 0.02f);
  }
  std::string CacheFileText() const {
    eng::Outcome<std::string> t = eng::Files::ReadText(DictionaryLoader::GetDictionaryCachedFilePath());
    // The placeholder makes a missing file compare unequal to any expected text without ending the
    // case.
    return t ? *t : std::string("<no cache file>");
  }
  std::string CarName() const {
    // db() is not const, hence the cast. Before the first load this lookup also logs the
    // not-loaded error.
    const VehicleMeta* car = const_cast<DictionaryDownload*>(this)->db().GetVehicleById(1);
    return car ? car->name : std::string("<none>");
  }

  eng::World world;
  eng::LocalWebServer server;
  std::unique_ptr<eng::HttpClient> client;
  eng::ManualUtcClock utc;
  LoginDriver login;
};

TEST_F(DictionaryDownload, FirstLoginDownloadsUnpacksParsesAndCachesUnderTheAddressWithoutSuffix) {
  eng::LogCapture log;
  login.OnLogin(LoginUrl("a"), 12);
  EXPECT_EQ(login.loads, 0) << "nothing cached yet: the text arrives on a later frame";
  // The loader keeps the address without the ticks. The cache is matched on it, and an address
  // that changed with the time would not match again.
  EXPECT_EQ(db().dictionaryLoader()->dictionaryUrl(), CachedUrl("a"));
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  EXPECT_EQ(server.RequestCount("/dict/a.gzip"), 1);
  EXPECT_EQ(CarName(), "Kestrel S13");

  EXPECT_TRUE(log.Contains("dictionaryUrl=" + CachedUrl("a") + ", dictionaryVersion=12, useLocalDBFileInEditor=False"));
  // The manual clock has not moved since the login, so the ticks computed here equal those of the
  // request.
  const std::string ticks = std::to_string(DictionaryLoader::LocalTimeTicks(utc.NowMs()));
  EXPECT_EQ(log.Count("url=" + CachedUrl("a") + "?" + ticks, eng::LogType::Log), 1);
  const std::vector<eng::ServedRequest> served = server.Requests("/dict/a.gzip");
  ASSERT_EQ(served.size(), 1u);
  // The login address said http, so this shows that the request really went out over TLS.
  EXPECT_TRUE(served[0].https);

  // The cache holds the unpacked text, and the digest is taken over that same text. A later login
  // can thus check the file without compressing it again.
  EXPECT_EQ(CacheFileText(), kDictA);
  EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryUrl"), CachedUrl("a"));
  EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryHash"), eng::Md5Hex(std::string_view(kDictA)));
  EXPECT_EQ(log.Count(DictionaryLoader::GetDictionaryCachedFilePath() + " saved!"), 1);
}

// Runs the whole path with the real dictionary, including its size and characters. The cached text
// must equal the source exactly, and the second login is served within the call, so the request
// count stays at 1.
TEST_F(DictionaryDownload, TheShippedSampleDownloadsGzippedAndComesBackFromTheCache) {
  const std::string sample = SampleText();
  Serve("/dict/dictionaries_korvessa.gzip", GzipText(sample));
  login.OnLogin(LoginUrl("dictionaries_korvessa"), 40);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  EXPECT_GE(db().GetAllVehicles().size(), 5u);
  EXPECT_EQ(CacheFileText(), sample);
  login.OnLogin(LoginUrl("dictionaries_korvessa"), 40);
  EXPECT_EQ(login.loads, 2);
  EXPECT_EQ(server.RequestCount("/dict/dictionaries_korvessa.gzip"), 1);
  EXPECT_TRUE(db().GetTrackById(1));
}

TEST_F(DictionaryDownload, OutsideTextWithAByteOrderMarkOrStrayBytesLoadsThroughTheDownloadAndTheCache) {
  // Each row gives the served text, the name expected after decoding and the warning expected on
  // the way.
  struct Case {
    const char* name;
    std::string text;
    std::string carName;
    const char* warning;  // logged once while downloading; null: none
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // The raw literals are broken around the single byte because escapes are not processed inside
  // them. In the last row the surrogate escape stays six plain characters and is decoded by the
  // JSON reader, so it brings a different warning from the stray byte, which is replaced when the
  // text is unpacked.
  const std::vector<Case> cases = {
      {"bom", "\xEF\xBB\xBF" + std::string(kDictA), "Kestrel S13", nullptr},
      {"latin1", R"({"vehicles": [{"id": 1, "name": "Caf)" "\xE9" R"( S13", "enabled": true}]})", "Caf" + fffd + " S13",
       "1 byte sequence of the unpacked text not UTF-8, replaced with U+FFFD"},
      {"surrogate", R"({"vehicles": [{"id": 1, "name": "Kestrel \ud800 S13", "enabled": true}]})",
       "Kestrel " + fffd + " S13", "1 lone surrogate escape in a JSON text replaced with U+FFFD"},
  };
  // Counts the loads expected so far. login.loads runs on through all rows, so each wait has to be
  // relative to it.
  int loads = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(std::string("/dict/") + c.name + ".gzip", GzipText(c.text));
    eng::LogCapture log;
    login.OnLogin(LoginUrl(c.name), 3);
    ASSERT_TRUE(RunUntil([&] { return login.loads == loads + 1; }));
    ++loads;
    EXPECT_EQ(CarName(), c.carName);
    if (c.warning) {
      EXPECT_EQ(log.Count(c.warning, eng::LogType::Warning), 1);
    }
    // Replacing bad characters counts as a repair and not as a failure, so the text must still be
    // accepted.
    EXPECT_EQ(log.Count("was not accepted"), 0);
    // The next login reads the cached copy, without a request.
    login.OnLogin(LoginUrl(c.name), 3);
    // The cache is read within OnLogin, so no frames are run. This works only if the digest was
    // stored for the same text that was written to the file; a mismatch from the repaired bytes
    // would force a download.
    EXPECT_EQ(login.loads, ++loads);
    EXPECT_EQ(log.Count("Dictionaries loaded from cache!"), 1);
    EXPECT_EQ(server.RequestCount(std::string("/dict/") + c.name + ".gzip"), 1);
    EXPECT_EQ(CarName(), c.carName);
  }
}

// The address and the digest must both match for the cache to be used. The served body is swapped
// in between, so a hidden second download would change the car's name as well as the request
// count.
TEST_F(DictionaryDownload, SameAddressAndDigestIsServedFromTheCacheWithinTheCallAndWithoutARequest) {
  login.OnLogin(LoginUrl("a"), 1);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  Serve("/dict/a.gzip", GzipText(kDictB));  // would show if it were fetched again

  eng::LogCapture log;
  login.OnLogin(LoginUrl("a"), 1);
  EXPECT_EQ(login.loads, 2) << "a cache hit hands the text over before LoadDictionaries returns";
  EXPECT_EQ(log.Count("Dictionaries loaded from cache!"), 1);
  // Leaves time for a request in the background, which the immediate checks above could not see.
  Settle();
  EXPECT_EQ(server.RequestCount("/dict/a.gzip"), 1);
  EXPECT_EQ(login.loads, 2);
  EXPECT_EQ(CarName(), "Kestrel S13");
}

TEST_F(DictionaryDownload, AnEditedCacheFileIsDownloadedAgainAndReplaced) {
  login.OnLogin(LoginUrl("a"), 1);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  // The file is changed while the stored digest stays. The new text is a valid dictionary, so
  // nothing but the digest comparison can tell it apart.
  ASSERT_TRUE(eng::Files::WriteText(DictionaryLoader::GetDictionaryCachedFilePath(),
                                    R"({"vehicles": [{"id": 1, "name": "Tampered", "enabled": true}]})"));
  eng::LogCapture log;
  login.OnLogin(LoginUrl("a"), 1);
  // The edited text must not be announced even for a moment; the count rises only after the
  // download.
  EXPECT_EQ(login.loads, 1);
  EXPECT_EQ(log.Count("Wrong hash from cache! Load dictionaries from server"), 1);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 2; }));
  EXPECT_EQ(server.RequestCount("/dict/a.gzip"), 2);
  EXPECT_EQ(CarName(), "Kestrel S13");
  EXPECT_EQ(CacheFileText(), kDictA);
}

TEST_F(DictionaryDownload, ANewAddressIsDownloadedAlthoughACachedCopyExists) {
  login.OnLogin(LoginUrl("a"), 1);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  // Moves the clock by a minute, so the ticks in the second request differ from those of the
  // first.
  utc.Advance(60'000);
  eng::LogCapture log;
  // The address is compared before the file is hashed, which is why neither of the two cache
  // messages appears.
  login.OnLogin(LoginUrl("b"), 2);
  EXPECT_EQ(login.loads, 1);
  EXPECT_EQ(log.Count("Dictionaries loaded from cache!") + log.Count("Wrong hash from cache!"), 0)
      << "another address goes on to the download without a message";
  ASSERT_TRUE(RunUntil([&] { return login.loads == 2; }));
  EXPECT_EQ(CarName(), "Kestrel S13 Mk2");
  EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryUrl"), CachedUrl("b"));
  // There is one cache slot: the new text, address and digest replace the old ones, so going back
  // to the first address would mean another download.
  EXPECT_EQ(CacheFileText(), kDictB);
  const std::string ticks = std::to_string(DictionaryLoader::LocalTimeTicks(utc.NowMs()));
  EXPECT_TRUE(log.Contains("url=" + CachedUrl("b") + "?" + ticks));
}

TEST_F(DictionaryDownload, ABrokenDownloadKeepsTheOldDictionaryAndNeverPoisonsTheCache) {
  login.OnLogin(LoginUrl("a"), 1);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  // Kept so the checks below can show that the stored digest still belongs to the first
  // dictionary.
  const std::string hashA = TryCatchPrefs::GetString("lastCachedDictionaryHash");

  struct Case {
    const char* what;
    std::string body;
    int failStatus;
    const char* logged;
  };
  // One failure for each stage: parsing, unpacking and the transfer itself. A failStatus of 0
  // means the body is served normally.
  const Case cases[] = {
      {"gzip of a text that does not parse", GzipText(R"({"vehicles": [{"id": null}]})"), 0,
       "Cant finish load dictionaries msg = "},
      {"a body that is not gzip", "{\"vehicles\": []}", 0, "Could not unpack the dictionary"},
      {"an HTTP error", "", 503, "LoadDictionariesCoroutine uwr.error="},
  };
  // The server counts requests per path over the whole case, so the expected number grows by one
  // for each row.
  int requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.failStatus) {
      eng::ServeBehaviour fail;
      fail.failStatus = c.failStatus;
      fail.failBody = "busy";
      server.SetBehaviour("/dict/b.gzip", fail);
    } else {
      Serve("/dict/b.gzip", c.body);
    }
    eng::LogCapture log;
    login.OnLogin(LoginUrl("b"), 2);
    ++requests;
    // The request is counted before its answer has been handled, so the wait for the log message
    // has to follow.
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/dict/b.gzip") == requests; }));
    ASSERT_TRUE(RunUntil([&] { return log.Contains(c.logged); }));
    Settle();
    EXPECT_EQ(login.loads, 1) << "nothing new is announced";
    EXPECT_EQ(CarName(), "Kestrel S13") << "the old dictionary stays in force";
    // File, address and digest are checked together. Had one of them been written before the parse
    // succeeded, the next login could accept the broken text or lose the good copy.
    EXPECT_EQ(CacheFileText(), kDictA);
    EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryUrl"), CachedUrl("a"));
    EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryHash"), hashA);
  }

  // The server mends the dictionary: the next login with the same address downloads it again.
  Serve("/dict/b.gzip", GzipText(kDictB));
  // The failed attempts stored nothing for this address, so it still counts as new and is
  // requested once more.
  login.OnLogin(LoginUrl("b"), 2);
  ASSERT_TRUE(RunUntil([&] { return login.loads == 2; }));
  EXPECT_EQ(CarName(), "Kestrel S13 Mk2");
  EXPECT_EQ(CacheFileText(), kDictB);
  EXPECT_EQ(server.RequestCount("/dict/b.gzip"), requests + 1);
}

TEST_F(DictionaryDownload, ACachedTextThatNoLongerParsesIsDroppedAndDownloadedAgain) {
  // A copy left by an earlier version, stored with its own digest, that this version cannot read.
  const std::string stale = R"({"vehicles": [{"id": "one"}]})";
  ASSERT_TRUE(eng::Files::WriteText(DictionaryLoader::GetDictionaryCachedFilePath(), stale));
  TryCatchPrefs::SetString("lastCachedDictionaryUrl", CachedUrl("a"));
  TryCatchPrefs::SetString("lastCachedDictionaryHash", eng::Md5Hex(std::string_view(stale)));
  eng::LogCapture log;
  login.OnLogin(LoginUrl("a"), 1);
  // The message is written before the text is parsed, so it does not mean that the load succeeded.
  EXPECT_EQ(log.Count("Dictionaries loaded from cache!"), 1);
  EXPECT_EQ(login.loads, 0);
  // Clearing the digest makes the same load go on to the download. If it stayed, each later login
  // would try the same unreadable copy first.
  EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryHash"), "") << "its digest is cleared at once";
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  EXPECT_EQ(CarName(), "Kestrel S13");
  EXPECT_EQ(CacheFileText(), kDictA);
  // The digest of the new text is stored again, so the next login can use the cache.
  EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryHash"), eng::Md5Hex(std::string_view(kDictA)));
}

// Two loads overlap, and the one started last must win whatever the order in which the answers
// arrive.
TEST_F(DictionaryDownload, ADownloadOvertakenByALoginForAnotherAddressIsDropped) {
  eng::ServeBehaviour held;
  held.hold = true;
  held.body = GzipText(kDictA);
  server.SetBehaviour("/dict/a.gzip", held);
  login.OnLogin(LoginUrl("a"), 1);
  // Waits until the server really holds the request. Without this the second login could start
  // before the first was under way.
  ASSERT_TRUE(RunUntil([&] { return server.heldCount() == 1; }));

  login.OnLogin(LoginUrl("b"), 2);  // the login sequence timed out and logged in again
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  EXPECT_EQ(CarName(), "Kestrel S13 Mk2");

  eng::LogCapture log;
  // The first answer arrives after the second dictionary is in force. The loader has to compare it
  // with the current load before using it.
  server.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return log.Contains("Dropped the dictionary of an earlier load"); }));
  Settle();
  EXPECT_EQ(login.loads, 1);
  EXPECT_EQ(CarName(), "Kestrel S13 Mk2") << "the earlier address's text does not replace the newer one";
  EXPECT_EQ(TryCatchPrefs::GetString("lastCachedDictionaryUrl"), CachedUrl("b"));
  // The late text must stay out of the cache too, or the file would no longer match the stored
  // address and digest.
  EXPECT_EQ(CacheFileText(), kDictB);
}

TEST_F(DictionaryDownload, TwoDownloadsOfOneDictionaryDifferOnlyInTheTickSuffix) {
  eng::LogCapture log;
  login.OnLogin(LoginUrl("a"), 1);
  // The address is built anew at each call from the current time, so the two calls differ although
  // the loader's own address is the same.
  const std::string first = db().dictionaryLoader()->BuildRequestUrl();
  utc.Advance(1);
  const std::string second = db().dictionaryLoader()->BuildRequestUrl();
  ASSERT_EQ(first.substr(0, first.find('?')), CachedUrl("a"));
  EXPECT_EQ(first.substr(0, first.find('?')), second.substr(0, second.find('?')));
  // Subtracting the suffixes as numbers leaves just the clock's step.
  EXPECT_EQ(std::stoll(second.substr(second.find('?') + 1)) - std::stoll(first.substr(first.find('?') + 1)), 10000)
      << "one millisecond is 10000 ticks";
  // Lets the download started by the login finish before the fixture is taken down.
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
}

TEST_F(DictionaryDownload, LocalModeReadsTheShippedTextResourceAndCachesNothing) {
  // The file lies under the application data folder, from which the resource is read.
  Write("data/DB/dictionaries_korvessa.json", kDictB);
  db().LoadDictionaries(3, LoginUrl("a"), true);
  // Subscribing after the call is early enough here, because the local text arrives on a later
  // frame. With a cached download the event would already have passed.
  db().onLoadDictionaries.Add(eng::HandlerKey::Of("n"), [this] { ++login.loads; });
  ASSERT_TRUE(RunUntil([&] { return login.loads == 1; }));
  EXPECT_EQ(CarName(), "Kestrel S13 Mk2");
  // An address was given, but local mode does not use it.
  EXPECT_EQ(server.totalRequestCount(), 0);
  EXPECT_FALSE(DictionaryLoader::CachedDictionaryExists());
  EXPECT_TRUE(db().dictionaryLoader()->useLocalDBFileInEditor());
}

TEST_F(DictionaryDownload, WithoutAnHttpClientTheLoadFailsLoudlyAndLeavesNoTrace) {
  // Removes the client that SetUp installed, so the load has nothing to send its request with.
  WebAccess::SetHttpClient(nullptr);
  eng::LogCapture log;
  db().LoadDictionaries(1, CachedUrl("a"), false);
  EXPECT_EQ(db().dictionaryLoader()->dictionaryUrl(), CachedUrl("a")) << "an https address is passed on unchanged";
  // The failure arrives through the same message as an HTTP error, on a later frame, so callers
  // see one kind of failure for both.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("LoadDictionariesCoroutine uwr.error="); }));
  EXPECT_EQ(login.loads, 0);
  EXPECT_FALSE(DictionaryLoader::CachedDictionaryExists());
}

TEST_F(DictionaryDownload, LegalTextsAreFetchedOnceAndAFailedFetchMayBeRetried) {
  AgreementInfo terms;
  terms.inAppTextUrl = server.httpsUrl("/legal/terms.txt");
  eng::ServeBehaviour missing;
  missing.failStatus = 404;
  server.SetBehaviour("/legal/terms.txt", missing);
  eng::LogCapture log;
  terms.LoadAndCacheFullText();
  // The flag is set within the call, which is what lets the next line recognise a fetch in
  // progress.
  EXPECT_TRUE(terms.fullTextIsLoading());
  terms.LoadAndCacheFullText();  // a fetch is running: nothing new
  ASSERT_TRUE(RunUntil([&] { return !terms.fullTextIsLoading(); }));
  // Two calls lead to one failure message, so the second call did not start its own fetch.
  EXPECT_EQ(log.Count("failed to load " + terms.inAppTextUrl), 1);
  EXPECT_FALSE(terms.GetCachedFullText());

  // Replaces the 404 with a real text. The failure was not remembered, so the next call may try
  // again.
  server.SetContent("/legal/terms.txt", "Terms of use: drive nicely.", "text/plain");
  terms.LoadAndCacheFullText();
  ASSERT_TRUE(RunUntil([&] { return !terms.fullTextIsLoading(); }));
  ASSERT_TRUE(terms.GetCachedFullText());
  EXPECT_EQ(*terms.GetCachedFullText(), "Terms of use: drive nicely.");
  EXPECT_EQ(log.Count("loaded " + terms.inAppTextUrl), 1);
  terms.LoadAndCacheFullText();
  Settle();
  // The two requests are the failed one and the successful one. The call during the first fetch
  // and the call after the text was held added none.
  EXPECT_EQ(server.RequestCount("/legal/terms.txt"), 2) << "a held text is not fetched again";
}

TEST(DictionaryDigest, LowerCaseHexMd5OfTheUtf8BytesLoggedAsAWarning) {
  struct Case {
    std::string text;
    const char* digest;
  };
  // Well-known MD5 values, the empty text included, so the function is compared with the standard
  // and not with its own earlier output.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const Case& c : cases) {
    eng::LogCapture log;
    EXPECT_EQ(DictionaryLoader::ComputeDataHash(c.text), c.digest);
    // The digest is logged as a warning, so a test that counts all warnings around a load has to
    // allow for it.
    EXPECT_EQ(log.Count(std::string("resHashString = ") + c.digest, eng::LogType::Warning), 1);
  }
  // The literal is split before "e", because a hexadecimal escape would otherwise take that letter
  // as another digit. Whatever the length of the text, 16 digest bytes give 32 characters.
  EXPECT_EQ(DictionaryLoader::ComputeDataHash("Gr\xC3\xBC\xC3\x9F" "e").size(), 32u);
}

TEST(DictionaryTicks, LocalTimeCountsHundredNanosecondsFromYearOneInTheMachinesZone) {
  const char* saved = std::getenv("TZ");
  // Copied at once, since the pointer from getenv may become invalid when setenv changes the
  // variable.
  const std::string savedTz = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // At time 0 in UTC the result is just the distance from the start of year one to the Unix epoch.
  EXPECT_EQ(DictionaryLoader::LocalTimeTicks(0), 621355968000000000LL);
  // 1,700,000,000,123 ms times 10,000 ticks gives 17,000,000,001,230,000, so the 123 ms are kept
  // and not rounded to seconds.
  EXPECT_EQ(DictionaryLoader::LocalTimeTicks(1'700'000'000'123LL), 621355968000000000LL + 17'000'000'001'230'000LL);
  // In this notation the sign is reversed: a minus means east. Local time is therefore ahead, and
  // the ticks grow by 7200 seconds.
  setenv("TZ", "XST-2", 1);  // two hours east of UTC
  tzset();
  EXPECT_EQ(DictionaryLoader::LocalTimeTicks(0), 621355968000000000LL + 2LL * 3600 * 10'000'000);
  // The zone belongs to the whole process, so it is put back for the tests that follow. The checks
  // above use EXPECT, which does not return early and skip this.
  if (saved) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

using DeveloperExports = test::ContentTest;

TEST_F(DeveloperExports, WriteUnderTheDataFolderAndRefuseNamesThatLeaveIt) {
  eng::LogCapture log;
  // The text comes first and the file name second; swapping them would still compile.
  DictionaryLoader::SaveToFile("abc", "dump.json");
  const std::string dump = (data / "Resources/DB/dump.json").string();
  EXPECT_EQ(eng::Files::ReadText(dump).ValueOr(""), "abc");
  EXPECT_EQ(log.Count(dump + " saved!!", eng::LogType::Log), 1);
  // The names cover a parent folder, a subfolder, a bare "..", an empty name and a drive path.
  // Each must be refused as a whole, not shortened to a usable name.
  for (const char* bad : {"../escape.json", "a/b.json", "..", "", "c:\\x.json"}) {
    DictionaryLoader::SaveToFile("x", bad);
    EXPECT_EQ(log.Count("SaveToFile refused the file name", eng::LogType::Error), 1) << bad;
    // Cleared so that each name is checked against a count of 1 of its own.
    log.Clear();
  }
  // This is where the first bad name would lead from Resources/DB, so the check shows that nothing
  // was written before the refusal.
  EXPECT_FALSE(eng::Files::Exists((data / "Resources/escape.json").string()));

  JSONDataHolder holder;
  holder.vehicles.emplace_back();
  holder.vehicles.back().id = 42;
  // Set but left at its defaults, to show that the writer keeps an optional part that is present
  // and does not drop it as empty.
  holder.vehicles.back().customizationData = VehicleCustomizationData{};
  DictionaryLoader::SaveDictionaryDataToResourcesInEditorMode(holder);
  const std::string saved = (data / "Resources/DB/dictionaries_korvessa_saved.json").string();
  EXPECT_EQ(log.Count(saved + " saved!"), 1);
  eng::Outcome<std::string> text = eng::Files::ReadText(saved);
  ASSERT_TRUE(text);
  // The exported text is read with the normal dictionary reader, so writer and reader have to
  // agree on names and forms.
  eng::Outcome<JSONDataHolder> back = JSONDataHolder::ReadDocument(*text);
  ASSERT_TRUE(back) << back.error();
  ASSERT_EQ(back->vehicles.size(), 1u);
  EXPECT_EQ(back->vehicles[0].id, 42);
  EXPECT_TRUE(back->vehicles[0].customizationData);
}

}  // namespace
}  // namespace game
