#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/data/json_value.h"
#include "engine/platform/platform.h"
#include "engine/platform/review_services.h"
#include "engine/platform/scripted_store.h"
#include "platform_test_support.h"

namespace eng {
namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  // A final line break adds no extra entry, and a file that can't be opened gives an empty list,
  // which the callers' size checks catch.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> Keys(const std::string& line) {
  auto doc = JsonDocument::Parse(line);
  // A line that doesn't parse is reported here but doesn't stop the test; the empty key list then
  // fails the caller's comparison too.
  EXPECT_TRUE(doc) << line;
  std::vector<std::string> keys;
  if (doc)
    doc->root().ForEachMember([&](std::string_view k, JsonValue) {
      // The keys are copied into strings because the document they were read from ends with this
      // function.
      keys.emplace_back(k);
      return true;
    });
  return keys;
}

TEST(AnalyticsSinks, LinesHoldWhatTheGameGaveAndNoUserIdInClear) {
  test::TempDir dir;
  // A fixed time makes the whole line predictable, so the tests can compare exact text.
  auto clock = std::make_shared<ManualUtcClock>(1'700'000'000'000);
  const std::string userId = "5b1d0c9e-8f3a-4c2b-9d7e-0a1b2c3d4e5f";
  JsonLinesAnalytics analytics(dir.File("analytics.jsonl"), clock);
  JsonLinesAttribution attribution(dir.File("attribution.jsonl"), clock);

  // The caller masks the id before passing it on; the sink writes the value it is given.
  analytics.CustomEvent("rideStarted", {{"carId", std::string("carId_3")}, {"player", MaskedId(userId)}});
  // One parameter of each kind: the number and the boolean must be written without quotes, and the
  // line break and quotes inside the note must be escaped.
  analytics.CustomEvent("BuyPromoCard", {{"carIdCount", std::int64_t(4)}, {"canContinueBattle", true},
                                         {"note", std::string("two\nlines \"quoted\"")}});
  // With no revenue and with empty currency and transaction texts, the line must leave those three
  // keys out instead of writing empty values.
  attribution.TrackEvent({"tok_rv", {{"placement", "chest"}}, std::nullopt, "", ""});
  attribution.TrackEvent({"tok_buy", {{"product_id", "gems_100"}}, 0.99, "USD", "tx-1"});

  auto a = Lines(analytics.path());
  ASSERT_EQ(a.size(), 2u) << "a line break in a value stays inside its line";
  EXPECT_EQ(a[0],
            "{\"time\":1700000000000,\"event\":\"rideStarted\",\"params\":{\"carId\":\"carId_3\",\"player\":\"" +
                MaskedId(userId) + "\"}}");
  EXPECT_EQ(a[1],
            "{\"time\":1700000000000,\"event\":\"BuyPromoCard\",\"params\":{\"carIdCount\":4,\"canContinueBattle\":"
            "true,\"note\":\"two\\nlines \\\"quoted\\\"\"}}");
  auto t = Lines(attribution.path());
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(Keys(t[0]), (std::vector<std::string>{"time", "token", "callbackParams"}));
  EXPECT_EQ(Keys(t[1]),
            (std::vector<std::string>{"time", "token", "callbackParams", "revenue", "currency", "transactionId"}));

  // The sinks add nothing that names the player: no id, in any casing or part, anywhere.
  for (const auto& line : a) {
    EXPECT_EQ(Keys(line), (std::vector<std::string>{"time", "event", "params"}));
    EXPECT_EQ(line.find(userId), std::string::npos);
    // The first eight characters are searched for as well, so a shortened id would also be found.
    EXPECT_EQ(line.find(userId.substr(0, 8)), std::string::npos);
  }
  for (const auto& line : t) EXPECT_EQ(line.find(userId.substr(0, 8)), std::string::npos);
  // The mask must be stable, so that one player's events can be matched with each other, and must
  // differ between players. At 16 characters it is also shorter than the 36 of the id.
  EXPECT_EQ(MaskedId(userId), MaskedId(userId));
  EXPECT_NE(MaskedId(userId), MaskedId("another"));
  EXPECT_EQ(MaskedId(userId).size(), 16u);
}

TEST(ReviewServices, ScriptedErrorsAndTheDesktopCard) {
  std::vector<std::string> log;
  auto run = [&](ReviewService& r) {
    r.RequestReviewFlow([&](ReviewError e, std::shared_ptr<const ReviewInfo> info) {
      log.push_back("request " + std::string(EnumToString(e)));
      // The launch is requested from inside the request's answer and reuses the info received
      // there. After an error there is no launch.
      if (e == ReviewError::NoError)
        r.LaunchReviewFlow(info, [&](ReviewError le) { log.push_back("launch " + std::string(EnumToString(le))); });
    });
  };
  struct Case {
    // The launch value has no effect in the Unavailable case, because the flow stops at the
    // request.
    ReviewError request, launch;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {ReviewError::NoError, ReviewError::NoError, {"request NoError", "launch NoError"}},
      {ReviewError::Unavailable, ReviewError::NoError, {"request Unavailable"}},
      {ReviewError::NoError, ReviewError::InternalError, {"request NoError", "launch InternalError"}},
  };
  for (const auto& c : cases) {
    ScriptedReview r;
    r.ScriptRequest(c.request);
    r.ScriptLaunch(c.launch);
    log.clear();
    run(r);
    EXPECT_TRUE(log.empty());
    // The first pump answers the request and so starts the launch; the second answers the launch.
    // Where the request failed, the second pump must add nothing.
    r.Pump();
    r.Pump();
    EXPECT_EQ(log, c.expected);
  }

  DesktopReview desk({"Korvessa", true});
  log.clear();
  run(desk);
  // One pump answers the request, and the launch made in that answer brings the card up at once.
  // Further pumps leave the launch open until the player answers.
  desk.Pump();
  EXPECT_TRUE(desk.card().visible);
  EXPECT_EQ(desk.card().title, "Enjoying Korvessa?");
  desk.Pump();
  EXPECT_EQ(log, std::vector<std::string>{"request NoError"}) << "the launch ends when the card closes";
  // The answer closes the card, but the caller hears of it at the next pump and gets just NoError,
  // not the number chosen.
  desk.Answer(4);
  desk.Pump();
  EXPECT_EQ(log.back(), "launch NoError");
  EXPECT_FALSE(desk.card().visible);
}

TEST(AddressOpener, OnlyHttpAndHttpsAddressesAreOpened) {
  struct Case {
    const char* address;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com/page?a=1&b=2#top", true},
      {"HTTP://Example.com", true},
      {"http://127.0.0.1:8080/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:a@example.com", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nfile:///x", false},
      {"https://example.com\\@evil", false},
      {"", false},
  };
  RecordingAddressOpener rec;
  for (const auto& c : cases) {
    EXPECT_EQ(IsWebAddress(c.address), c.ok) << c.address;
    EXPECT_EQ(rec.Open(c.address), c.ok) << c.address;
  }
  // Three of the cases are accepted, so this shows that refused addresses were not recorded.
  EXPECT_EQ(rec.opened().size(), 3u);
}

TEST(AddressOpener, TheDesktopOpenerPassesTheAddressAsOneArgumentWithoutAShell) {
  test::TempDir dir;
  const std::string out = dir.File("args.txt");
  const std::string script = dir.File("fake-open");
  {
    // The inner scope closes the stream, so the script is complete on disk and no longer open for
    // writing when it is started.
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" >> '" << out << "'\n";
  }
  // The file needs execute permission before it can be started as a program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  XdgOpenAddressOpener opener({script});
  // The address is full of characters a shell would act on: a command substitution, a semicolon,
  // an ampersand, backticks and a pipe. It must arrive unchanged and as one argument.
  const std::string tricky = "https://example.com/?q=$(touch%20x);echo&x=`id`|y";
  EXPECT_TRUE(opener.Open(tricky));
  EXPECT_FALSE(opener.Open("file:///etc/passwd"));
  // One child is counted because the file address was refused before a process was started.
  // Waiting also ensures that the output is written before it is read.
  EXPECT_EQ(opener.WaitForChildren(), 1);
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1|" + tricky);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));

  // A program that can't be started is reported by Open itself, not later by the wait.
  XdgOpenAddressOpener missing({dir.File("no-such-program")});
  EXPECT_FALSE(missing.Open("https://example.com"));
}

TEST(Platform, DefaultsFakesAndTheFramePump) {
  Platform::Reset();
  MemoryClipboard* clip;
  {
    auto c = std::make_shared<MemoryClipboard>();
    clip = c.get();
    Platform::SetClipboard(c);
  }
  Platform::clipboard().SetText("uId=abc");
  EXPECT_EQ(clip->GetText(), "uId=abc");

  SystemClipboard sys;  // no video subsystem here: the run keeps the text itself
  sys.SetText("copied");
  EXPECT_EQ(sys.GetText(), "copied");

  test::TempDir dir;
  auto store = std::make_shared<ScriptedStore>(LocalStoreSettings{{{"p", "P", "", "$1", 1, "USD"}}, dir.File("o"), "", ""});
  Platform::SetStore(store);
  struct L : StoreListener {
    int initialized = 0;
    void OnInitialized(const std::vector<Product>&) override { ++initialized; }
    void OnInitializeFailed(StoreInitFailure, const std::string&) override {}
    void ProcessPurchase(const Product&) override {}
    void OnPurchaseFailed(const Product&, PurchaseFailure) override {}
  } l;
  World world;
  world.AddSystem(std::make_unique<PlatformSystem>());
  Platform::store().Initialize({{"p", ProductType::Consumable}}, &l);
  EXPECT_EQ(l.initialized, 0);
  world.StepFrame(1.0f / 60, 1.0f / 60);
  EXPECT_EQ(l.initialized, 1) << "the frame start pumps the store";

  Platform::quitter().Quit();
  EXPECT_TRUE(world.quitRequested()) << "the desktop quitter quits the current world";
  Platform::Reset();
  EXPECT_NE(&Platform::store(), store.get());
  Platform::Reset();
}

}  // namespace
}  // namespace eng
