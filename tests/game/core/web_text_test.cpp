// Web text and the geo-IP lookup against the local web server: success, HTTP errors, the time
// limits on real time, and exactly one callback per request.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core_test_support.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/web/http_client.h"
#include "engine/web/web_system.h"
#include "engine/webserver/local_web_server.h"
#include "game/core/time_helper.h"
#include "game/core/utils_common.h"
#include "game/core/web_access.h"

namespace game {
namespace {

/// Completes the game's HTTP requests at the start of every frame, as the engine's web pump does.
struct HttpPump : eng::WorldSystem {
  // The system is registered for the web phase and only borrows the client, so the client must
  // outlive the world that owns this pump.
  explicit HttpPump(eng::HttpClient* c) : eng::WorldSystem(eng::SystemPhase::Web), client(c) {}
  // Requests complete inside StepFrame, which is why the tests must keep stepping frames to see a
  // callback.
  void OnFrameStart() override { client->Pump(); }
  eng::HttpClient* client;
};

// Gives each test a running local server, a world and a client that the pump drives, with
// WebAccess pointing at that client. Tests steer time themselves through the frame lengths they
// step.
class WebTextTest : public test::CoreTest {
 protected:
  void SetUp() override {
    test::CoreTest::SetUp();
    eng::LocalWebServerSettings settings;
    // Plain HTTP keeps certificates out of these tests.
    settings.https = false;
    server = std::make_unique<eng::LocalWebServer>(settings);
    std::string error;
    // A fatal failure here skips the test body, but TearDown still runs and must cope with the
    // members that were not created yet.
    ASSERT_TRUE(server->Start(&error)) << error;
    world = std::make_unique<eng::World>();
    client = std::make_unique<eng::HttpClient>();
    world->AddSystem(std::make_unique<HttpPump>(client.get()));
    WebAccess::SetHttpClient(client.get());
    TimeHelper::Spawn();
  }
  // The order matters. Held answers are let go first so that no request stays blocked in the
  // server, and WebAccess forgets the client before it is destroyed. The world goes before the
  // client because its pump holds a raw pointer to it, and the server stops once no client is
  // left.
  void TearDown() override {
    server->ReleaseHeld();
    WebAccess::SetHttpClient(nullptr);
    world.reset();
    client.reset();
    server->Stop();
    test::CoreTest::TearDown();
  }
  /// Steps short frames until `done` (bounded by wall time); real time advances 1 ms per frame.
  bool RunUntil(const std::function<bool()>& done) {
    // 5000 frames of 1 ms are about 5 s of engine time, which is less than the ten-second limit
    // for web text, so such a request cannot end this wait by timing out. The sleep gives the
    // server's threads real time to answer.
    for (int i = 0; i < 5000 && !done(); ++i) {
      world->StepFrame(0.001f, 0.001f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, since the loop may have run out right after the frame that fulfilled the
    // condition.
    return done();
  }

  std::unique_ptr<eng::LocalWebServer> server;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::HttpClient> client;
};

TEST_F(WebTextTest, TextArrivesOnceAndHttpErrorsGoToTheFailureCallback) {
  server->SetContent("/terms.txt", "Terms — version 2", "text/plain");
  eng::ServeBehaviour missing;
  missing.failStatus = 404;
  missing.failBody = "not here";
  server->SetBehaviour("/missing.txt", missing);

  std::vector<std::string> got;
  int failures = 0;
  UtilsCommon::LoadTextFromWeb(server->httpUrl("/terms.txt"), [&](std::string t) { got.push_back(t); },
                               [&] { ++failures; }, true);
  // The success callback marks its text with a prefix, so an error page delivered as text would
  // show up in the list compared below.
  UtilsCommon::LoadTextFromWeb(server->httpUrl("/missing.txt"), [&](std::string t) { got.push_back("404: " + t); },
                               [&] { ++failures; });
  // The two requests may finish in either order, so the wait counts outcomes of both kinds
  // together.
  ASSERT_TRUE(RunUntil([&] { return got.size() + failures >= 2; }));
  // Further frames give a second callback the chance to appear before the exact counts are
  // checked.
  for (int i = 0; i < 20; ++i) world->StepFrame(0.01f, 0.01f);
  EXPECT_EQ(got, (std::vector<std::string>{"Terms — version 2"}));
  EXPECT_EQ(failures, 1);
}

TEST_F(WebTextTest, WebTextFailsOnceOnTheFirstFrameMoreThanTenSecondsAfterTheStart) {
  eng::ServeBehaviour hold;
  // The server keeps the answer back until ReleaseHeld, so only the time limit can end the
  // request.
  hold.hold = true;
  server->SetBehaviour("/slow.txt", hold);
  std::vector<float> failedAt;
  int successes = 0;
  UtilsCommon::LoadTextFromWeb(server->httpUrl("/slow.txt"), [&](std::string) { ++successes; },
                               [&] { failedAt.push_back(eng::Time::realtimeSinceStartup()); });
  // With a start at 1 the limit lies at 11, which must be exceeded, so the frame at 12 reports the
  // failure. The frames at 13 and 14 would reveal a repeated one. Whole seconds keep the float
  // comparison exact.
  for (int frame = 1; frame <= 14; ++frame) world->StepFrame(1.0f, 1.0f);  // started at real time 1
  ASSERT_EQ(failedAt.size(), 1u);
  EXPECT_FLOAT_EQ(failedAt[0], 12.0f) << "11 is not more than start + 10";
  server->ReleaseHeld();
  // At least 100 ms of wall time let the released answer really travel to the client before its
  // silence is checked.
  for (int i = 0; i < 50; ++i) {
    world->StepFrame(0.01f, 0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(successes, 0) << "the late answer calls nothing";
  EXPECT_EQ(failedAt.size(), 1u);
}

TEST_F(WebTextTest, WithoutAClientSetTheWorldsWebServicesServe) {
  WebAccess::SetHttpClient(nullptr);
  EXPECT_EQ(WebAccess::httpClient(), nullptr);
  // With no client set, WebAccess looks for the web system of the world. The lookup before this
  // line gives null, so the change comes from the installation alone.
  eng::WebSystem* web = eng::WebSystem::Install(*world, std::make_unique<eng::WebServices>(eng::WebServicesSettings{}));
  EXPECT_EQ(WebAccess::httpClient(), &web->services().http());
}

// This world has neither a set client nor a web system, so no request can be sent. One short frame
// is enough to see the failure, far from the ten-second limit, and it must be reported exactly
// once.
TEST_F(WebTextTest, WithoutAClientTheFailureCallbackRunsAtOnce) {
  WebAccess::SetHttpClient(nullptr);
  int failures = 0;
  UtilsCommon::LoadTextFromWeb("http://127.0.0.1:1/x", [](std::string) {}, [&] { ++failures; });
  world->StepFrame(0.01f, 0.01f);
  EXPECT_EQ(failures, 1);
}

TEST_F(WebTextTest, GeoIpLookupReadsTheAnswerOrGivesNoneAfterThreeSeconds) {
  server->SetContent("/geo", R"({"ip":"127.0.0.1","country_code":"","country":{"code":"DE"}})", "application/json");
  std::vector<std::optional<std::string>> answers;
  // The empty country_code makes the lookup fall through to the nested code. The callback takes an
  // optional, so it can tell no answer from an answer with empty text.
  UtilsCommon::GetGeoIpUserCountryCode([&](std::optional<std::string> c) { answers.push_back(c); }, server->httpUrl("/geo"));
  ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(*answers[0], "DE");

  eng::ServeBehaviour hold;
  hold.hold = true;
  server->SetBehaviour("/geo-slow", hold);
  // The first answer is removed so that the size checked below counts the second lookup only.
  answers.clear();
  UtilsCommon::GetGeoIpUserCountryCode([&](std::optional<std::string> c) { answers.push_back(c); },
                                       server->httpUrl("/geo-slow"));
  // Six whole seconds pass the three-second limit with room to spare, and the frames after it
  // would show a second callback.
  for (int frame = 0; frame < 6; ++frame) world->StepFrame(1.0f, 1.0f);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]) << "none after 3 s";
}

}  // namespace
}  // namespace game
