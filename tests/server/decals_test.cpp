// Decal designs on the server: a car's compressed decals stored under a new version, handed to any
// player who asks for the car, kept across a restart; blobs the client could not read (not gzip,
// too large, non-finite floats, colour bytes out of range, more slots or layers than the dictionary
// allows, a car not owned) refused with the version unchanged; a design wearing a decal the account
// does not own for the car refused the same way until it is bought (free decals, and a member's on a
// membership car, pass); and the decal pictures served under the dictionary's imagesBaseURL.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/gzip.h"
#include "engine/image/image_codec.h"
#include "engine/web/http_client.h"
#include "engine/web/web_request.h"
#include "game/content/db.h"
#include "game/progress/decals_data.h"
#include "server/account_store.h"
#include "server/game_rules.h"
#include "tests/server/https_fetch.h"
#include "tests/server/server_fixture.h"

namespace kvserver::test {
namespace {

using eng::net::Bytes;

class DecalsServerTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    ASSERT_TRUE(d_.Login(server_->connectionSettings(), "decorator")) << d_.error;
    userId_ = d_.login->user->id;
    carId_ = d_.State().cars.at(0)->dictId;
  }
  /// A design of the dictionary's free decals (401, 404, 407, 410 in turn).
  static Bytes Design(int slots, int layers) {
    game::DecalsData d;
    for (int s = 0; s < slots; ++s) {
      auto& slot = d.slots->emplace_back();
      for (int l = 0; l < layers; ++l) {
        auto layer = std::make_shared<game::DecalData>();
        layer->customizationItemId = 401 + 3 * (l % 4);
        layer->decalPosition = {float(l) - 4.5f, 1.25f};
        slot.decals->push_back(layer);
      }
    }
    return d.SerializeCompressed();
  }
  std::optional<Protocol::DecalUpdateResultProxy> Save(Driver& d, std::int32_t carId, std::optional<Bytes> data) {
    return d.Ask<Protocol::DecalUpdateResultProxy>("sdecal_req",
                                                  WritePayload(Protocol::DecalDataProxy(carId, std::move(data))),
                                                  "sdecal_resp");
  }
  std::optional<Protocol::FullDecalDataProxy> Get(Driver& d, std::int64_t userId, std::int32_t carId) {
    return d.Ask<Protocol::FullDecalDataProxy>("gdecal_req", WritePayload(Protocol::DecalRequestProxy(userId, carId)),
                                               "gdecal_resp");
  }
  std::int32_t CarVersion(Driver& d) {
    for (const auto& c : d.State().cars)
      if (c->dictId == carId_) return c->decalsVersion;
    return -1;
  }
  Driver d_;
  std::int64_t userId_ = 0;
  std::int32_t carId_ = 0;
};

TEST_F(DecalsServerTest, StoresEachDesignUnderANewVersionForAnyoneToReadAcrossARestart) {
  const Bytes first = Design(1, 3);
  auto saved = Save(d_, carId_, first);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->success);
  EXPECT_EQ(saved->carDictId, carId_);
  EXPECT_EQ(saved->decalVersion, 1);
  // Sixty layers in three slots, different from the first design, so the reads below can tell
  // which of the two was kept.
  const Bytes second = Design(3, 20);
  saved = Save(d_, carId_, second);
  ASSERT_TRUE(saved && saved->success);
  EXPECT_EQ(saved->decalVersion, 2);
  EXPECT_EQ(CarVersion(d_), 2);

  auto own = Get(d_, userId_, carId_);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->decalVersion, 2);
  // The comparison is on the compressed bytes: the blob must come back exactly as sent, not
  // unpacked and packed again.
  EXPECT_EQ(own->data, second);
  // Another player looking at the car.
  Driver other;
  ASSERT_TRUE(other.Login(server_->connectionSettings(), "onlooker")) << other.error;
  auto seen = Get(other, userId_, carId_);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->userId, userId_);
  EXPECT_EQ(seen->decalVersion, 2);
  EXPECT_EQ(seen->data, second);
  // Same car id but the onlooker's own user id: the design belongs to one owner's car, so this one
  // has version 0 and no data.
  auto none = Get(other, other.login->user->id, carId_);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->decalVersion, 0);
  EXPECT_FALSE(none->data.has_value());

  // The login after the restart uses a new driver, because `d_` was connected to the server
  // stopped here.
  StopServer();
  StartServer();
  Driver again;
  ASSERT_TRUE(again.Login(server_->connectionSettings(), "decorator")) << again.error;
  EXPECT_EQ(CarVersion(again), 2);
  auto kept = Get(again, userId_, carId_);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data, second);
}

TEST_F(DecalsServerTest, RefusesWhatTheClientCouldNotReadAndKeepsTheStoredDesign) {
  // This accepted save sets the stored version to 1, the value each refusal must leave as it is.
  const Bytes good = Design(1, 2);
  ASSERT_TRUE(Save(d_, carId_, good)->success);
  // Packs hand-written text correctly, so that these cases get past the gzip check and are refused
  // for what they contain.
  auto gz = [](const std::string& text) { return eng::Gzip::CompressText(text); };
  // Each row is meant to break one rule. The oversized text is 14 characters of JSON followed by
  // `kMaxTextBytes` spaces, so it passes the limit by 14 once unpacked, although the blob itself
  // is small.
  struct Case {
    const char* what;
    std::int32_t car;
    std::optional<Bytes> data;
  } cases[] = {
      {"no data", carId_, std::nullopt},
      {"not gzip", carId_, Bytes{'{', '}'}},
      {"a car not owned", 9999, good},
      {"four slots", carId_, Design(4, 1)},
      {"26 layers in a slot", carId_, Design(1, 26)},
      {"a NaN rotation", carId_, gz("{\"s\":[{\"d\":[{\"b\":\"NaN\"}]}]}")},
      {"a colour byte of 300", carId_, gz("{\"s\":[{\"d\":[{\"f\":{\"r\":300,\"g\":0,\"b\":0,\"a\":0}}]}]}")},
      {"unpacked beyond 1 MiB", carId_, gz("{\"i\":0,\"s\":[]}" + std::string(game::DecalsData::kMaxTextBytes, ' '))},
      {"not decal JSON", carId_, gz("[1,2,3]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = Save(d_, c.car, c.data);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->success);
    // Car 9999 isn't the player's and has no stored design, so only the owned car's version is
    // compared.
    if (c.car == carId_) {
      EXPECT_EQ(answer->decalVersion, 1);
    }
  }
  EXPECT_EQ(CarVersion(d_), 1);
  auto kept = Get(d_, userId_, carId_);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->decalVersion, 1);
  EXPECT_EQ(kept->data, good);
}

/// One slot whose layers wear these decals.
Bytes Wearing(std::vector<std::int32_t> items) {
  game::DecalsData d;
  auto& slot = d.slots->emplace_back();
  for (std::int32_t id : items) {
    auto layer = std::make_shared<game::DecalData>();
    layer->customizationItemId = id;
    slot.decals->push_back(layer);
  }
  return d.SerializeCompressed();
}

TEST_F(DecalsServerTest, ADesignWearingADecalNotOwnedForTheCarIsRefusedUntilItIsBought) {
  // 402 (1000 soft) is priced; 401 is free; a layer without a decal (-1) shows nothing.
  const Bytes free = Wearing({401, -1});
  ASSERT_TRUE(Save(d_, carId_, free)->success);
  const Bytes priced = Wearing({401, 402});
  // In the second slot too.
  game::DecalsData later;
  later.slots->emplace_back();
  later.slots->emplace_back().decals->push_back(std::make_shared<game::DecalData>());
  later.slots->at(1).decals->at(0)->customizationItemId = 402;
  for (const Bytes& unpaid : {priced, later.SerializeCompressed()}) {
    auto refused = Save(d_, carId_, unpaid);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->decalVersion, 1);
  }
  EXPECT_EQ(CarVersion(d_), 1);
  EXPECT_EQ(Get(d_, userId_, carId_)->data, free) << "the stored design is kept";

  auto bought = d_.Ask<Protocol::BuyCustomizationResultProxy>(
      "buy_customization_request",
      WritePayload(Protocol::BuyCustomizationProxy(false, std::make_shared<Protocol::CustomizationProxy>(402, carId_))),
      "buy_customization_response");
  ASSERT_TRUE(bought && bought->success);
  auto saved = Save(d_, carId_, priced);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->success);
  EXPECT_EQ(saved->decalVersion, 2);
  EXPECT_EQ(Get(d_, userId_, carId_)->data, priced);
}

TEST_F(DecalsServerTest, AMemberWearsAnyDecalOnAMembershipCar) {
  std::ifstream file(settings_.dictionaryFile);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  game::DB db;
  ASSERT_TRUE(db.FinishLoadDictionaries(text));
  const game::VehicleMeta* club = db.GetVehicleById(6);  // granted with the membership
  ASSERT_TRUE(club && club->subscriptionOnly());
  const std::int64_t week = 7LL * 24 * 3600 * 1000;
  Account a = NewAccount(db, settings_, clock_->NowMs());
  a.membershipEndsAt = clock_->NowMs() + week;
  a.state.cars.push_back(NewCar(db, a, *club));
  {
    AccountStore store(dir_.path() / "accounts.sqlite");
    ASSERT_TRUE(store.Create("member", "", a));
  }
  Driver member;
  ASSERT_TRUE(member.Login(server_->connectionSettings(), "member")) << member.error;
  const Bytes priced = Wearing({402, 409});
  EXPECT_TRUE(Save(member, 6, priced)->success);
  EXPECT_FALSE(Save(member, a.state.cars.front()->dictId, priced)->success) << "not on an ordinary car";
}

TEST_F(DecalsServerTest, ServesTheDecalPicturesUnderTheDictionarysImageAddress) {
  // The fixture has already started a server without this folder, so it is stopped before the
  // setting changes and started again with it.
  StopServer();
  settings_.imagesDir = std::filesystem::path(KV_SOURCE_DIR) / "assets" / "Images";
  StartServer();
  Driver d;
  ASSERT_TRUE(d.Login(server_->connectionSettings(), "viewer")) << d.error;
  eng::HttpClientSettings hs;
  // Taken from the restarted server, so that the client accepts the certificate it now presents.
  hs.caBundlePath = server_->caCertificateFile().string();
  eng::HttpClient http(hs);
  auto fetch = [&](const std::string& url) { return FetchOverHttps(http, url); };
  auto dictionary = fetch(server_->dictionaryUrl());
  ASSERT_EQ(dictionary->responseCode(), 200);
  const std::string text(dictionary->bytes().begin(), dictionary->bytes().end());
  const std::string base = server_->dictionaryUrl().substr(0, server_->dictionaryUrl().find('/', 8)) + "/images/";
  EXPECT_NE(text.find("\"imagesBaseURL\": \"" + base + "\""), std::string::npos);
  EXPECT_EQ(text.find("content.korvessa.example/pelloravine/images/"), std::string::npos);
  for (const char* path : {"decals/full/decal_1.png", "decals/icons/decal_10_icon.png"}) {
    SCOPED_TRACE(path);
    auto picture = fetch(base + path);
    ASSERT_EQ(picture->responseCode(), 200);
    eng::DecodedImage image;
    std::string error;
    ASSERT_TRUE(eng::DecodeImage(picture->bytes(), image, error)) << error;
    // Full pictures are 256 wide and icons 64, so a mix-up of the two folders would show.
    EXPECT_EQ(image.width, std::string(path).find("full") != std::string::npos ? 256 : 64);
  }
  EXPECT_EQ(fetch(base + "decals/full/decal_99.png")->responseCode(), 404);
}

}  // namespace
}  // namespace kvserver::test
