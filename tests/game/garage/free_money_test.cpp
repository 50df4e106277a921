// Free money in the garage: the rewarded-video exchange of ShowAdHelper for each way it can end,
// the not-enough-money prompt's amounts, video button and store section for each shortfall, the
// free-coins widget and the cross-promotion screen.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/typed_object.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/garage/home/free_rewards_panels.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/store/store_panel.h"
#include "game/gui/framework/base_popup_panel.h"
#include "game/gui/framework/gui_manager.h"
#include "game/gui/framework/gui_neighbours.h"
#include "game/gui/framework/shared_panels.h"
#include "game/gui/framework/show_ad_helper.h"
#include "game/progress/ads_manager.h"
#include "game/progress/gd_manager.h"
#include "game/progress/user_data_controller.h"
#include "garage_test_support.h"
#include "tests/game/progress/hand_ads.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

constexpr std::int32_t kMask = 0x5a5a1234;

class FreeMoneyTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    Login(UserState());
    EnterGarage();
    gd->protocol().onRequestSend = {eng::HandlerKey::Of("free money sends"),
                                    [this](const std::string& command, const eng::net::TypedObject& body, bool) {
                                      sent.push_back(command);
                                      params.push_back(body);
                                    }};
    Protocol::SetAdvXorKey(kMask);
    hand = std::make_shared<HandAds>();
    AdsManager::InitAdsSdk(hand, AdsSettings{"0123abcd", "rewarded00000001", "interstitial0001"});
  }
  void TearDown() override {
    Protocol::SetAdvXorKey(std::nullopt);
    GarageTest::TearDown();
  }
  void PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// The callbacks of an attempt, in the order they ran.
  std::vector<std::string> calls;
  void Attempt(ShowAdHelper& helper) {
    auto note = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
    helper.TryToShowAds(note("not ready"), note("ticket failed"), note("show failed"), note("video finished"),
                        [this](bool ok) { calls.push_back(ok ? "done true" : "done false"); });
  }
  UserDataController& user() { return *gd->userDataController(); }

  std::vector<eng::net::TypedObject> params;
  std::shared_ptr<HandAds> hand;
};

TEST_F(FreeMoneyTest, EachWayAnAdAttemptEndsCallsItsOwnCallbackAndOnlyAPaidRewardChangesTheWallet) {
  enum class End { NoVideo, TicketFails, ShowFails, Paid, Refused };
  struct Case {
    const char* what;
    End end;
    std::vector<std::string> calls;
    int soft, hard;  // the wallet after
  };
  const Case cases[] = {
      {"no video ready", End::NoVideo, {"not ready"}, 5000, 120},
      {"the ticket request fails", End::TicketFails, {"ticket failed"}, 5000, 120},
      {"the video cannot be shown", End::ShowFails, {"show failed"}, 5000, 120},
      {"the reward is paid", End::Paid, {"video finished", "done true"}, 5100, 125},
      {"the reward is refused", End::Refused, {"video finished", "done false"}, 5000, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user().SetMoneyState(Money(5000, 120));
    manager->Hide<BasePopupPanel>();
    manager->Hide<EarnedRewardPanel>();
    calls.clear();
    sent.clear();
    params.clear();
    ads.ready = hand->rewarded->ready = c.end != End::NoVideo;
    eng::LogCapture log;
    ShowAdHelper helper;
    Attempt(helper);
    if (c.end == End::NoVideo) {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(manager->IsActive<BasePopupPanel>()) << "the no-video message";
    } else {
      ASSERT_EQ(sent, std::vector<std::string>{"initiate_adv_request"});
      if (c.end == End::TicketFails) {
        StepSeconds(1.0f, 8);  // the request times out
      } else {
        Answer("initiate_adv_response", Protocol::IdProxy(77));
        ASSERT_EQ(hand->rewarded->shows, 1);
        hand->rewarded->shows = 0;
        if (c.end == End::ShowFails) {
          HandAds::FromAdThread([&] { hand->rewarded->events.displayFailed("no fill"); });
          PumpUntil([&] { return !calls.empty(); });
        } else {
          HandAds::FromAdThread([&] { hand->rewarded->events.rewarded("DefaultRewardedVideo"); });
          PumpUntil([&] { return SentCount("finish_adv_request") > 0; });
          ASSERT_EQ(SentCount("finish_adv_request"), 1);
          EXPECT_EQ(Protocol::IdProxy(params.back()).id, 77 ^ kMask) << "the ticket handed back under the mask";
          EXPECT_EQ(calls, std::vector<std::string>{"video finished"}) << "before the answer";
          const bool paid = c.end == End::Paid;
          Answer("finish_adv_response",
                 Protocol::BonusResultProxy(paid, Money(100, 5), paid ? Money(5100, 125) : Money(5000, 120)));
          EXPECT_EQ(manager->IsActive<EarnedRewardPanel>(), paid);
          EXPECT_EQ(log.Count("OnFinishAdvResponce success = false!", eng::LogType::Error), paid ? 0 : 1);
        }
      }
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(user().softMoney(), c.soft);
    EXPECT_EQ(user().hardMoney(), c.hard);
  }
}

TEST_F(FreeMoneyTest, TheShortfallPromptShowsWhatIsMissingAndOpensTheStoreAtIt) {
  struct Case {
    int coins, gems;
    bool videoReady;
    StoreGUISection section;
  };
  const Case cases[] = {
      {0, 25, true, StoreGUISection::GEMS},
      {300, 0, true, StoreGUISection::COINS},
      {300, 25, true, StoreGUISection::GEMS},
      {300, 25, false, StoreGUISection::GEMS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.gems << " gems, video " << c.videoReady);
    ads.ready = hand->rewarded->ready = c.videoReady;
    auto* prompt = manager->Show<NotEnoughMoneyPanel>();
    prompt->SetupData(c.coins, c.gems);
    EXPECT_EQ(prompt->coinsCount->gameObject()->activeSelf(), c.coins > 0);
    EXPECT_EQ(prompt->coinsIcon->activeSelf(), c.coins > 0);
    EXPECT_EQ(prompt->gemsCount->gameObject()->activeSelf(), c.gems > 0);
    EXPECT_EQ(prompt->gemsIcon->activeSelf(), c.gems > 0);
    EXPECT_EQ(prompt->spaceObject->activeSelf(), c.coins > 0 && c.gems > 0);
    EXPECT_EQ(prompt->wathAddButton->activeSelf(), c.videoReady);
    if (c.coins > 0) {
      EXPECT_EQ(prompt->coinsCount->text(), std::to_string(c.coins));
    }
    if (c.gems > 0) {
      EXPECT_EQ(prompt->gemsCount->text(), std::to_string(c.gems));
    }
    if (!c.videoReady) ExpectScreensMatchReferences("not_enough_money_no_video");  // over the garage, two buttons
    prompt->OnVisitStoreButtonClick();
    Step();
    EXPECT_FALSE(manager->IsActive<NotEnoughMoneyPanel>());
    auto* popup = manager->GetPanelFromInstances<StoreV2PopupPanel>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_EQ(popup->activeSection(), c.section);
    popup->Hide();
    Step();
  }
}

TEST_F(FreeMoneyTest, TheFreeCoinsWidgetShowsItsBottomFormAndOpensTheFreeMoneyScreen) {
  ads.ready = true;  // the screen's attempt asks for its ticket and waits
  auto* offer = manager->GetPanelFromInstances<MainChestPanel>()->freeSoftCurrencyPanelGO.get();
  ASSERT_NE(offer, nullptr);
  offer->SetActive(true);
  auto* widget = offer->GetComponent<FreeSoftCurrencyPanel>();
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(widget->middlePanel->activeSelf());
  EXPECT_TRUE(widget->bottomPanel->activeSelf());
  widget->ShowPanels(true);
  EXPECT_TRUE(widget->middlePanel->activeSelf());
  EXPECT_FALSE(widget->bottomPanel->activeSelf());
  widget->ShowPanels(false);
  ClickNamed(widget->bottomPanel.get(), "FreeCoinsButton");
  EXPECT_TRUE(manager->IsActive<FreeMoneyPanel>());
  EXPECT_TRUE(AllTextKeysInEnglishTable(offer));
}

TEST_F(FreeMoneyTest, TheCrossPromotionOpensOnlyAWebPageAndAsksForItsRewardThreeSecondsLater) {
  struct Case {
    std::string format, appId;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"https://games.example/app?id={0}", "korvessa.marrowquest", {"https://games.example/app?id=korvessa.marrowquest"}},
      {"file:///etc/passwd#{0}", "x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto* settings = const_cast<CommonSettings*>(db->GetCommonSettings());
    settings->crossPromoRewardWinURL = c.format;
    settings->crossPromoRewardAndroidAppId = c.appId;
    eng::RecordingAddressOpener opener;
    GuiNeighbours::SetAddressOpener(&opener);
    sent.clear();
    auto* promo = manager->Show<MarrowquestPromoPanel>();
    EXPECT_EQ(promo->rewardCoinsCountText->text(), std::to_string(settings->crossPromoRewardHard));
    EXPECT_TRUE(AllTextKeysInEnglishTable(promo->gameObject()));
    ClickNamed(promo->gameObject(), "GetItButton");
    EXPECT_FALSE(manager->IsActive<MarrowquestPromoPanel>()) << "hidden at once";
    EXPECT_EQ(opener.opened(), c.opened);
    StepSeconds(1.0f, 2);
    EXPECT_EQ(SentCount("get_cpromo_reward_request"), 0);
    StepSeconds(1.0f, 2);
    EXPECT_EQ(SentCount("get_cpromo_reward_request"), 1);
    Answer("get_cpromo_reward_response", Protocol::BonusResultProxy(false, Money(0, 0), Money(5000, 120)));
    GuiNeighbours::SetAddressOpener(nullptr);
  }
}

}  // namespace
}  // namespace game::test
