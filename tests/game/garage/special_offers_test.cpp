// The garage's own advertising and the membership screens: each promo rule with a seeded random
// (the thresholds, the run's first garage, the membership, offer 5, odd and even loads, the period
// with p = 0 and -1), the stored counters and list; the promo's parts and a missing chest type; the
// membership texts, a missing listed car, the member's mark and the close fade; the legal text's
// pages and a failed download. Pictures of the screens at both sizes.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/scripted_store.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/core/pref_keys.h"
#include "game/core/try_catch_prefs.h"
#include "game/garage/home/garage_canvas.h"
#include "game/garage/store/special_offer_promo.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/subscription_panels.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/user_data_controller.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

/// The shipped dictionary with offer 5 (car 34), a second car offer (6, car 2), a chest offer
/// naming a chest type that does not exist (7) and an unknown car in the membership's car column.
std::string PromoDictionary() {
  std::string text = SampleDictionaryText();
  const std::string offers = "\"specialOffers\": [";
  text.insert(text.find(offers) + offers.size(),
              R"({"id": 5, "name": "Hauler", "enabledToActivate": true, "enabledToUse": true, "carTypeId": 34, "promoPanelBigImagePath": "GUI/Cards/car_34"},
                 {"id": 6, "name": "Vantor", "enabledToActivate": true, "enabledToUse": true, "carTypeId": 2, "softCurrency": 5000, "promoPanelBigImagePath": "GUI/Cards/car_2"},
                 {"id": 7, "name": "Lost chest", "enabledToActivate": true, "enabledToUse": true, "chestTypeId": 99, "hardCurrency": 40},)");
  const std::size_t cars = text.find("\"vehicleIds\": [");
  if (cars == std::string::npos) return text;
  text.replace(cars, text.find(']', cars) + 1 - cars, "\"vehicleIds\": [6, 999, 34]");
  return text;
}

/// The store's files in `folder`, the case's own.
eng::LocalStoreSettings Catalogue(const std::filesystem::path& folder) {
  eng::LocalStoreSettings s;
  s.catalogue = {{"korvessa.offer.starter", "Starter pack", "", "$1.99", 1.99, "USD"},
                 {"korvessa.offer.saltire", "Saltire", "", "$4.99", 4.99, "USD"},
                 {"korvessa.club.weekly", "Club", "", "$2.49", 2.49, "USD"}};
  s.ownedPath = (folder / "owned.txt").string();
  return s;
}

class SpecialOffersTest : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    ASSERT_TRUE(db->FinishLoadDictionaries(PromoDictionary()));
    gd->OnLoadDictionaries();
    LoadScreensScene<BaseCanvas>();
    Step();
    iap = world->CreateGameObject("IAPManager")->AddComponent<IAPManager>();
    iap->SetServices({&gd->protocol(), db, &GarageCanvas::screens(), nullptr, &store});
  }
  /// Logs in with these offers running (ms left) and membership.
  void Account(std::vector<std::pair<int, std::int64_t>> offers, bool member = false, std::vector<int> cars = {1}) {
    auto state = UserState();
    state->cars.clear();
    for (int id : cars) state->cars.push_back(Car(id));
    for (auto [id, left] : offers) state->specialOffers.push_back(std::make_shared<Protocol::SpecialOfferProxy>(id, left));
    if (member) {
      auto status = std::make_shared<Protocol::SubscriptionStatusProxy>();
      status->isActive = true;
      status->endsIn = 86'400'000;
      state->subscriptionStatus = status;
    }
    Login(state);
    iap->specialOfferController.Initialize(*db);
    iap->specialOfferController.SetSpecialOffers(state->specialOffers);
    for (int i = 0; i < 4; ++i) {
      Step();
      store.Pump();
    }
  }
  /// A shower as the garage has it, after `storedLoads` loads of earlier runs, drawing `randoms`.
  std::unique_ptr<SpecialOfferPromoShower> Shower(int storedLoads, std::deque<int> randoms, bool tutorialDone = true) {
    TryCatchPrefs::SetInt(PrefKeys::kGarageLoadsCount, storedLoads);
    auto queue = std::make_shared<std::deque<int>>(std::move(randoms));
    SpecialOfferPromoShowerServices services;
    services.tutorialFinished = [tutorialDone] { return tutorialDone; };
    services.randomBelow = [queue](int n) {
      if (queue->empty()) return 0;
      const int r = queue->front();
      queue->pop_front();
      return r % n;
    };
    return std::make_unique<SpecialOfferPromoShower>(services);
  }
  /// One garage load: the event, the decision; what it showed ("membership", "offer <id>" or "").
  std::string Load(SpecialOfferPromoShower& shower) {
    GarageCanvas::RaiseGarageGUILoaded();
    shower.CheckIfNeedToShowPromo();
    Step();
    std::string shown;
    if (manager->IsActive<SubscriptionInfoPanelV2>()) shown = "membership";
    if (manager->IsActive<SpecialOfferPromoPanel>())
      shown = "offer " + std::to_string(manager->GetPanelFromInstances<SpecialOfferPromoPanel>()->specialOffer()->id);
    if (auto* p = manager->GetPanelFromInstances<SubscriptionInfoPanelV2>()) p->Hide();
    if (auto* p = manager->GetPanelFromInstances<SpecialOfferPromoPanel>()) p->Hide();
    Step();
    return shown;
  }

  eng::ScriptedStore store{Catalogue(folder.path())};
  IAPManager* iap = nullptr;
};

TEST_F(SpecialOffersTest, ThePromoRulesInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::int64_t>> offers;
    bool member;
    std::vector<int> cars;
    int storedLoads;  // before this run
    int loadsThisRun;  // the last one is checked
    std::deque<int> randoms;
    bool tutorialDone;
    std::string shown;
  } cases[] = {
      {"tutorial not behind", {{1, 3600000}}, false, {1}, 10, 2, {0}, false, ""},
      {"the third load not yet reached", {{1, 3600000}}, false, {1}, 0, 2, {0}, true, ""},
      {"no offer and a member", {}, true, {1}, 10, 2, {0}, true, ""},
      {"the run's first garage", {{1, 3600000}}, false, {1}, 10, 1, {0}, true, ""},
      {"r 29 without membership", {{1, 3600000}}, false, {1}, 10, 2, {29}, true, "membership"},
      {"r 30 goes on to the offers", {{1, 3600000}}, false, {1}, 10, 2, {30}, true, "offer 1"},
      {"a member at r 0 goes on", {{1, 3600000}}, true, {1}, 10, 2, {0}, true, "offer 1"},
      {"offer 5 at r 79", {{5, 3600000}, {1, 3600000}}, false, {1}, 10, 2, {79}, true, "offer 5"},
      {"offer 5 at r 80 goes on (an even load: the car offer waits)", {{5, 3600000}, {1, 3600000}}, false, {1}, 9, 2, {80}, true,
       "offer 1"},
      {"offer 5 with car 34 owned", {{5, 3600000}, {1, 3600000}}, false, {1, 34}, 9, 2, {50}, true, "offer 1"},
      {"a car offer skipped on an even load", {{6, 3600000}, {1, 3600000}}, false, {1}, 9, 2, {50}, true, "offer 1"},
      {"a car offer promoted on an odd load", {{6, 3600000}, {1, 3600000}}, false, {1}, 10, 2, {50}, true, "offer 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TryCatchPrefs::SaveObject(SpecialOfferPromoShower::SHOWED_PROMOS_KEY_NAME, IntListHolder{});
    Account(c.offers, c.member, c.cars);
    // The run's first load stops before drawing: the draws are the last load's.
    auto shower = Shower(c.storedLoads - (c.loadsThisRun - 1), c.randoms, c.tutorialDone);
    std::string shown;
    for (int i = 0; i < c.loadsThisRun; ++i) {
      if (i + 1 < c.loadsThisRun) {
        GarageCanvas::RaiseGarageGUILoaded();
        Step();
      } else {
        shown = Load(*shower);
      }
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(shower->garageLoadsCount(), c.storedLoads + 1);
    EXPECT_EQ(TryCatchPrefs::GetInt(PrefKeys::kGarageLoadsCount), c.storedLoads + 1) << "stored at once";
  }
}

TEST_F(SpecialOffersTest, AnOfferIsPromotedOnceAndThePeriodBringsCarOffersBack) {
  Account({{1, 3600000}, {6, 3600000}});
  // Load 9 of all runs, the run's second: offer 1 first (no car), remembered.
  auto shower = Shower(7, {99, 99, 99, 99, 99, 99, 99, 99, 99, 99});
  GarageCanvas::RaiseGarageGUILoaded();
  EXPECT_EQ(Load(*shower), "offer 1");
  EXPECT_EQ(shower->showedPromoIdList().values, std::vector<int>{1});
  EXPECT_EQ(TryCatchPrefs::LoadObjectOrCreateDefault<IntListHolder>(SpecialOfferPromoShower::SHOWED_PROMOS_KEY_NAME).values,
            std::vector<int>{1});
  // Load 10 (even): the car offer waits; the period (20) has rem 10 on the run's third load: nothing.
  EXPECT_EQ(Load(*shower), "");
  // Load 11 (odd): the car offer's first promotion.
  EXPECT_EQ(Load(*shower), "offer 6");
  EXPECT_EQ(shower->showedPromoIdList().values, (std::vector<int>{1, 6}));
  // Both promoted: only the period's random car offer remains.
  struct Period {
    int p;
    int storedLoads;
    int loadsThisRun;
    bool shows;
  } periods[] = {{3, 8, 2, true},    // load 9, rem 0, the run's second load
                 {3, 9, 2, true},    // load 10, rem 1, the run's second load
                 {3, 10, 3, false},  // load 11, rem 2, the run's third load
                 {3, 11, 5, true},   // load 12, rem 0, the run's fifth load
                 {0, 10, 2, true},   // p 0: rem is the count (11), the run's second load
                 {0, 10, 3, false},  // p 0, the third load
                 {-1, 10, 5, true},  // p -1: rem 0 on every load
                 {-1, 10, 1, false}};  // the run's first garage never shows
  for (const Period& c : periods) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.storedLoads) + " " + std::to_string(c.loadsThisRun));
    const_cast<CommonSettings*>(db->GetCommonSettings())->garageLoadsPeriodToShowSpecialOfferCarPromoAgain = c.p;
    auto again = Shower(c.storedLoads - (c.loadsThisRun - 1), std::deque<int>(20, 99));
    std::string shown;
    for (int i = 0; i < c.loadsThisRun; ++i) shown = Load(*again);
    EXPECT_EQ(shown, c.shows ? "offer 6" : "");
  }
}

TEST_F(SpecialOffersTest, ThePromoShowsItsOfferAndAMissingChestLeavesItsPictureEmpty) {
  eng::LogCapture log;
  Account({{6, 3 * 86'400'000LL + 3'600'000}, {7, 8 * 86'400'000LL}, {1, 3600000}});
  auto shower = Shower(0, {});
  shower->ShowSpecialOfferPromo(6);
  Step();
  auto* promo = manager->GetPanelFromInstances<SpecialOfferPromoPanel>();
  ASSERT_TRUE(promo->gameObject()->activeSelf());
  EXPECT_TRUE(promo->carPicturePanel->activeSelf());
  EXPECT_FALSE(promo->chestPicturePanel->activeSelf());
  EXPECT_TRUE(promo->additionalSoftMoneyPanel->activeSelf());
  EXPECT_FALSE(promo->additionalHardMoneyPanel->activeSelf());
  EXPECT_EQ(promo->additionalSoftMoneyText->text(), "5000");
  EXPECT_TRUE(promo->offerEndsPanel->activeSelf()) << "3 days left";
  EXPECT_EQ(promo->offerEndsInText->text().substr(0, 3), "3d.");
  EXPECT_TRUE(log.Count("Cant find iap for soId=6", eng::LogType::Error) > 0);
  EXPECT_TRUE(AllTextKeysInEnglishTable(promo->gameObject()));
  ExpectScreensMatchReferences("special_offer_promo");
  // The chest offer whose chest type is gone: the chest panel without a picture, logged; 8 days left
  // shows no ends-in panel.
  promo->Hide();
  shower->ShowSpecialOfferPromo(7);
  Step();
  EXPECT_TRUE(promo->chestPicturePanel->activeSelf());
  EXPECT_EQ(promo->soChestRawImage->color().a, 0.0f);
  EXPECT_TRUE(log.Count("Cant find chest type with id = 99", eng::LogType::Error) > 0);
  EXPECT_FALSE(promo->offerEndsPanel->activeSelf());
  EXPECT_TRUE(promo->additionalHardMoneyPanel->activeSelf());
  // Offer 1 with its product: the price, and the buy hands the offer to the purchase manager.
  promo->Hide();
  shower->ShowSpecialOfferPromo(1);
  Step();
  EXPECT_TRUE(promo->chestPicturePanel->activeSelf());
  EXPECT_EQ(promo->specialOfferPriceTextLocParam->parameters, std::vector<std::string>{"$1.99"});
  ClickNamed(promo->gameObject(), "BuyButton");
  EXPECT_FALSE(promo->gameObject()->activeSelf());
}

TEST_F(SpecialOffersTest, TheMembershipScreenTextsMarkAndCloseButton) {
  eng::LogCapture log;
  Account({});
  auto* club = manager->Show<SubscriptionInfoPanelV2>();
  Step();
  const std::string cars = club->leftBodyText->forcedText().value_or("");
  EXPECT_NE(cars.find("CORVANE Z\nBRAKK HAULER"), std::string::npos) << cars;
  EXPECT_TRUE(log.Count("no car 999", eng::LogType::Error) > 0) << "a missing car is left out, logged";
  EXPECT_EQ(club->centerBodyText->key, "club_col_chests_body");
  EXPECT_EQ(club->rightBodyText->key, "club_col_rewards_body") << "an empty car list shows the body key";
  EXPECT_EQ(club->buyButtonText->key, "subscriptioninfo_buy_button_text");
  EXPECT_EQ(club->buyButtonText->parameters, (std::vector<std::string>{"3", "$2.49"}));
  EXPECT_TRUE(club->buyButtonGO->activeSelf());
  EXPECT_FALSE(club->bouhgtButtonGO->activeSelf());
  // The close button fades in over two seconds of game time.
  EXPECT_NEAR(club->closeButtonImage->color().a, 0.0f, 0.05f);
  StepSeconds(0.1f, 10);
  EXPECT_NEAR(club->closeButtonImage->color().a, 0.5f, 0.06f);
  StepSeconds(0.1f, 15);
  EXPECT_EQ(club->closeButtonImage->color().a, 1.0f);
  EXPECT_TRUE(AllTextKeysInEnglishTable(club->gameObject()));
  ExpectScreensMatchReferences("membership");
  // The links open their pages.
  ClickNamed(club->gameObject(), "CancellationButton");
  EXPECT_EQ(addresses->opened().back(), "https://korvessa.example/legal/cancellation.html");
  // A membership change closes it; a member sees the mark.
  auto status = std::make_shared<Protocol::SubscriptionStatusProxy>();
  status->isActive = true;
  status->endsIn = 86'400'000;
  gd->userDataController()->setSubscriptionStatus(status);
  Step();
  EXPECT_FALSE(club->gameObject()->activeSelf());
  manager->Show<SubscriptionInfoPanelV2>();
  EXPECT_FALSE(club->buyButtonGO->activeSelf());
  EXPECT_TRUE(club->bouhgtButtonGO->activeSelf());
}

TEST_F(SpecialOffersTest, TheOlderMembershipScreenAndTheLegalTextPages) {
  Account({});
  auto* old = manager->Show<SubscriptionInfoPanel>();
  Step();
  EXPECT_EQ(old->costText->text(), "$2.49");
  EXPECT_EQ(old->noteText->text(), "$2.49 per week after the free trial, cancel at any time");
  EXPECT_TRUE(old->privacyPolicyInAppButtonGO->activeSelf());
  EXPECT_TRUE(old->kvLogo->activeSelf());
  EXPECT_FALSE(old->zorLogo->activeSelf());
  EXPECT_TRUE(AllTextKeysInEnglishTable(old->gameObject()));
  ExpectScreensMatchReferences("subscription_info_old");
  // Pages: at the first line feed after 4000 characters, never more than 6001.
  struct Split {
    std::string text;
    std::vector<std::size_t> sizes;
  } splits[] = {{std::string(10000, 'a'), {6001, 3999}},
                {std::string(4499, 'a') + "\n" + std::string(5500, 'b'), {4500, 5500}},
                {std::string(100, 'a') + "\n" + std::string(200, 'b'), {301}},
                {"", {}}};
  for (const Split& s : splits) {
    std::vector<std::size_t> sizes;
    for (const auto& page : AgreementPanel::SetupPages(s.text)) sizes.push_back(page.size());
    EXPECT_EQ(sizes, s.sizes) << s.text.size();
  }
  // The viewer: a failed download; then a text in pages, with the page moves kept inside.
  old->OnPrivacyPolicyInAppButtonClick();
  auto* viewer = manager->GetPanelFromInstances<AgreementPanel>();
  ASSERT_NE(viewer, nullptr);
  for (int i = 0; i < 600 && viewer->loadingPanel->activeSelf(); ++i) StepSeconds(0.05f);
  EXPECT_EQ(viewer->bodyText->text(), "Load text failed.");
  EXPECT_FALSE(viewer->loadingPanel->activeSelf());
  viewer->pages = AgreementPanel::SetupPages(std::string(10000, 'a'));
  viewer->SetCurrentPage(0);
  EXPECT_EQ(viewer->pageIndexText->text(), "1 / 2");
  viewer->PrevPageButton();
  EXPECT_EQ(viewer->currentPageIndex, 0);
  viewer->NextPageButton();
  EXPECT_EQ(viewer->currentPageIndex, 1);
  EXPECT_EQ(viewer->pageIndexText->text(), "2 / 2");
  viewer->NextPageButton();
  EXPECT_EQ(viewer->currentPageIndex, 1);
  EXPECT_EQ(viewer->bodyText->text().size(), 3999u);
  // A text as a person reads it, for the picture.
  std::string policy;
  for (int i = 0; i < 200; ++i) policy += (i % 5 == 4) ? "We keep what the game needs to run.\n" : "We keep what the game needs to run. ";
  viewer->pages = AgreementPanel::SetupPages(policy);
  viewer->SetCurrentPage(0);
  EXPECT_EQ(viewer->pageIndexText->text(), "1 / 2");
  ExpectScreensMatchReferences("agreement");
}

}  // namespace
}  // namespace game::test
