// The store over the account controllers and a scripted local store: the section opened first and
// the caller's section, the section bar's width, the grids' heights, the gems section's status
// while the store is not ready and after it failed, the membership bonus on gem packs, the promo
// cards' count check and updates, the special offers' rebuild with the membership first, the free
// cells, the free chest cell in each chest state and its counters, the page-like flow, and the
// popup's way out. Pictures of every section at both sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/scripted_store.h"
#include "engine/ui/text.h"
#include "game/content/db.h"
#include "game/garage/chests/chest_gui_items.h"
#include "game/garage/home/garage_bottom_panel.h"
#include "game/progress/chests_controller.h"
#include "game/garage/home/main_chest_panel.h"
#include "game/garage/home/garage_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "game/garage/store/store_panel.h"
#include "game/garage/store/store_sections.h"
#include "game/gui/framework/loot_cells.h"
#include "game/progress/cards_controller.h"
#include "game/progress/gd_manager.h"
#include "game/progress/iap_manager.h"
#include "game/progress/user_data_controller.h"
#include "garage_test_support.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

/// The store's files in `folder`, the case's own.
eng::LocalStoreSettings Catalogue(const std::filesystem::path& folder) {
  eng::LocalStoreSettings s;
  s.catalogue = {{"korvessa.gems.small", "80 gems", "", "$0.99", 0.99, "USD"},
                 {"korvessa.gems.medium", "500 gems", "", "$4.99", 4.99, "USD"},
                 {"korvessa.gems.large", "1200 gems", "", "$9.99", 9.99, "USD"},
                 {"korvessa.offer.starter", "Starter pack", "", "$1.99", 1.99, "USD"},
                 {"korvessa.club.weekly", "Club", "", "$2.49", 2.49, "USD"}};
  s.ownedPath = (folder / "owned.txt").string();
  return s;
}

class StoreTest : public GarageTest {
 protected:
  /// The garage with a purchase manager on a scripted store (failing when asked), then the store.
  void EnterStore(StoreGUISection section = StoreGUISection::GEMS, bool purchases = false, bool fail = false) {
    Login(UserState());
    EnterGarage();
    // The purchase manager is set up before the panel opens, so the first section drawn already
    // finds a store that has not answered yet.
    if (purchases) StartPurchases(fail);
    manager->GetPanelFromInstances<GarageBottomPanel>()->ShowStorePanel(int(section));
    Step();
    store = manager->GetPanelFromInstances<StorePanel>();
    // ASSERT_NE returns without a value and so compiles only in a void function; the panel is
    // handed to the test through the member instead of a return value.
    ASSERT_NE(store, nullptr);
  }
  /// A purchase manager on a scripted store, answered.
  void StartPurchases(bool fail = false) {
    iap = world->CreateGameObject("IAPManager")->AddComponent<IAPManager>();
    iap->SetServices({&gd->protocol(), db, nullptr, nullptr, &scripted});
    // Scripting the failure shows nothing yet: after EnterStore the gems section still reads
    // "Please wait...", and the error text comes with PumpStore. The script has to be in place
    // before that first pump.
    if (fail) scripted.ScriptInitializeFailure(eng::StoreInitFailure::PurchasingUnavailable, "offline");
  }
  void PumpStore(int frames = 3) {
    // Each round runs a frame and then delivers the store's answers, so a request made in that
    // frame can be answered in the same round. No frame follows the last pump; a test that needs
    // one steps itself.
    for (int i = 0; i < frames; ++i) {
      Step();
      scripted.Pump();
    }
  }
  // Finds a section's root object through the panel's button table, open or closed; null when no
  // button carries that section.
  eng::GameObject* SectionGO(StoreGUISection s) const {
    for (const auto& b : store->sectionButtons)
      if (b.section == s) return b.sectionGO.get();
    return nullptr;
  }
  template <class T>
  T* SectionOf(StoreGUISection s) const {
    eng::GameObject* go = SectionGO(s);
    // Null means either that the section is not in the table or that its root lacks a T.
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Names of the open sections in button order. Comparing the whole list with a single name checks
  // at once that the wanted section is open and that the others are closed.
  std::vector<std::string> ActiveSections() const {
    std::vector<std::string> out;
    for (const auto& b : store->sectionButtons)
      if (b.sectionGO && b.sectionGO->activeSelf()) out.push_back(b.sectionGO->name());
    return out;
  }

  eng::ScriptedStore scripted{Catalogue(folder.path())};
  IAPManager* iap = nullptr;
  StorePanel* store = nullptr;
};

TEST_F(StoreTest, OpensOnGemsThenTheCallersSectionWithTheSectionBarWidenedOnce) {
  // Capturing starts before the store opens, so the button's log line checked further down is
  // caught.
  eng::LogCapture log;
  EnterStore(StoreGUISection::COINS);
  EXPECT_EQ(ActiveSections(), std::vector<std::string>{"CoinsSection"});
  EXPECT_EQ(store->activeSection(), StoreGUISection::COINS);
  EXPECT_TRUE(store->specialOfferButtonGO->activeSelf());
  // The special offers button is visible, and the bar is 250 wider than 1130. The second opening
  // must still give 1380; widening again would give 1630.
  EXPECT_EQ(store->sectionsPanelRect->sizeDelta().x, 1130 + 250.0f);
  // Shown again (another section): the bar keeps its width.
  manager->GetPanelFromInstances<GarageBottomPanel>()->ShowMainPanel();
  manager->GetPanelFromInstances<GarageBottomPanel>()->ShowStorePanel(int(StoreGUISection::CARS));
  Step();
  EXPECT_EQ(store->sectionsPanelRect->sizeDelta().x, 1380.0f);
  EXPECT_EQ(ActiveSections(), std::vector<std::string>{"CarsSection"});
  // The section buttons, then the way out to the home.
  store->OnFreeSectionButtonClick();
  EXPECT_TRUE(log.Contains("OnFreeSectionButtonClick"));
  EXPECT_EQ(ActiveSections(), std::vector<std::string>{"FreeSection"});
  // Back from the garage's store hides it and brings the home's chest panel up again, unlike the
  // popup in ThePopupOnlyHides.
  PressBack();
  EXPECT_FALSE(store->gameObject()->activeSelf());
  EXPECT_TRUE(manager->GetPanelFromInstances<MainChestPanel>()->gameObject()->activeSelf());
  EXPECT_TRUE(AllTextKeysInEnglishTable(store->gameObject()));
}

TEST_F(StoreTest, ShopItemGridsHoldTheirTypeThreeToARow) {
  EnterStore(StoreGUISection::COINS);
  auto* coins = SectionOf<ChestOrGoldStoreSectionSubpanel>(StoreGUISection::COINS);
  ASSERT_EQ(coins->childItemsParent->childCount(), 3);
  EXPECT_EQ(coins->childItemsParent->sizeDelta().y, 472.0f);
  auto* first = coins->childItemsParent->GetChild(0)->gameObject()->GetComponent<StoreSoftCurrencyGUIItem>();
  EXPECT_EQ(first->purchasedSoftCurrencyText->text(), "5000");
  EXPECT_EQ(first->costText->text(), "20");
  store->OnChestsSectionButtonClick();
  Step();
  EXPECT_EQ(coins->childItemsParent->childCount(), 0) << "a closed section destroys its cells";
  auto* chests = SectionOf<ChestOrGoldStoreSectionSubpanel>(StoreGUISection::CHESTS);
  ASSERT_EQ(chests->childItemsParent->childCount(), 2);
  EXPECT_EQ(chests->childItemsParent->GetChild(0)->gameObject()->GetComponent<StoreChestGUIItem>()->chestNameText->text(),
            "GOLD CHEST");
  // A chest's name stays clear of its info button.
  for (int i = 0; i < chests->childItemsParent->childCount(); ++i) {
    eng::GameObject* cell = chests->childItemsParent->GetChild(i)->gameObject();
    const eng::Rect name = ui().ScreenRect(cell->GetComponent<StoreChestGUIItem>()->chestNameText->gameObject());
    const eng::Rect info = ui().ScreenRect(eng::UiTestDriver::FindByName(cell, "InfoButton"));
    EXPECT_LE(name.xMax(), info.xMin()) << i;
  }
  struct Case {
    int cells;
    float height;
  } cases[] = {{0, 0}, {1, 472}, {3, 472}, {4, 944}, {7, 1416}};
  for (const Case& c : cases) EXPECT_EQ(StoreGridHeight(c.cells), c.height) << c.cells;
}

TEST_F(StoreTest, GemPacksShowAfterTheStoreAnswersAndTheMembershipBonusInGreen) {
  // The bonus is the percentage of the pack: 20 % of 500 is 100 and 15 % of 80 is 12. Without a
  // membership, or with a bonus of 0 %, the plain amount stands alone with no colour tag.
  struct Case {
    int gems;
    bool member;
    int percent;
    const char* text;
  } cases[] = {{500, true, 20, "500<color=#00cd55> + 100</color>"},
               {500, true, 0, "500"},
               {500, false, 20, "500"},
               {80, true, 15, "80<color=#00cd55> + 12</color>"}};
  for (const Case& c : cases) EXPECT_EQ(StoreIAPGUIItem::AmountText(c.gems, c.member, c.percent), c.text);

  EnterStore(StoreGUISection::GEMS, true);
  auto* gems = SectionOf<GemsStoreSectionSubpanel>(StoreGUISection::GEMS);
  PumpStore();
  ASSERT_TRUE(IAPManager::IsInitialized());
  EXPECT_FALSE(gems->statusTextGO->activeSelf());
  // Of the five catalogue products the starter offer and the club are not gem packs, which leaves
  // three cells.
  ASSERT_EQ(gems->childItemsParent->childCount(), 3) << "the enabled gem packs the store sells";
  // The second cell is the 500 gem pack: its price is the catalogue's text, and its amount carries
  // no bonus for this player.
  auto* cell = gems->childItemsParent->GetChild(1)->gameObject()->GetComponent<StoreIAPGUIItem>();
  EXPECT_EQ(cell->costText->text(), "$4.99");
  EXPECT_EQ(cell->purchasedHardCurrencyText->text(), "500");
}

TEST_F(StoreTest, TheGemsSectionWaitsForTheStoreAndTellsWhenItFailed) {
  EnterStore(StoreGUISection::GEMS, true, true);
  auto* gems = SectionOf<GemsStoreSectionSubpanel>(StoreGUISection::GEMS);
  // Reads the label anew on each call, because the same text object is checked before and after
  // the store answers.
  auto status = [&] { return gems->statusTextGO->GetComponentInChildren<eng::Text>(true)->text(); };
  // One frame has run and nothing has been pumped, so the store's answer is still outstanding.
  EXPECT_EQ(status(), "Please wait...");
  PumpStore();
  EXPECT_EQ(status(), "Something went wrong... \nCheck your internet connection and try again.");
  EXPECT_TRUE(gems->alarmImageGO->activeSelf());
  // After the failure the grid itself is hidden, so the message and the alarm image stand in its
  // place.
  EXPECT_FALSE(gems->childItemsParent->gameObject()->activeSelf());
}

TEST_F(StoreTest, PromoCardsFillTheCellsTheyHaveAndFollowUpdatesOfTheirCar) {
  EnterStore();
  Protocol::PromoCardsListProxy list;
  // Four cards for a panel with three cells. Naming std::pair on the first element fixes the
  // list's type, which the bare braces after it then follow.
  for (auto [car, cost] : {std::pair{1, 40}, {2, 60}, {3, 80}, {4, 99}})
    list.promoCards.push_back(std::make_shared<Protocol::PromoCardProxy>(car, cost));
  list.promoRerollIn = 3600000;
  // The list arrives while the gems section is open. The log capture starts after it, so the count
  // message found below comes from opening the cars section.
  Answer("list_promo_cards_response", list);
  eng::LogCapture log;
  store->OnCarsSectionButtonClick();
  auto* cars = SectionOf<CarsStoreSectionSubpanel>(StoreGUISection::CARS);
  ASSERT_EQ(cars->promoCardGUIItems.size(), 3u);
  EXPECT_TRUE(log.Contains("promo cards from server count deffefent with gui slots! fromServer=4, guiSlots=3"));
  // The cells take the cards in list order: the third shows 80, and the fourth card, at 99, gets
  // no cell.
  EXPECT_EQ(cars->promoCardGUIItems[2]->cardCostValueText->text(), "80");
  EXPECT_EQ(cars->promoCardGUIItems[0]->blueprintGUIItem->dataItem(), 1);
  // An update for another car leaves the cell; one for its car redraws it.
  gd->cardsController()->onPromoCardUpdated.Invoke(std::make_shared<Protocol::PromoCardProxy>(9, 5));
  // Car 9 has no cell, so the first one keeps its 40; the update for car 1 then brings it to 35.
  EXPECT_EQ(cars->promoCardGUIItems[0]->cardCostValueText->text(), "40");
  gd->cardsController()->onPromoCardUpdated.Invoke(std::make_shared<Protocol::PromoCardProxy>(1, 35));
  EXPECT_EQ(cars->promoCardGUIItems[0]->cardCostValueText->text(), "35");
  // Buying checks the gems first.
  wallet.hard = 10;
  sent.clear();
  cars->promoCardGUIItems[0]->OnBuyPromoCardButtonClick();
  EXPECT_TRUE(sent.empty());
  wallet.hard = 100;
  cars->promoCardGUIItems[0]->OnBuyPromoCardButtonClick();
  EXPECT_EQ(sent, std::vector<std::string>{"buy_promo_card_request"});
}

TEST_F(StoreTest, SpecialOffersRebuildWithTheMembershipFirst) {
  EnterStore(StoreGUISection::SPECIAL_OFFERS, true);
  PumpStore();
  auto* offers = SectionOf<SpecialOfferStoreSectionSubpanel>(StoreGUISection::SPECIAL_OFFERS);
  // With no special offer yet, the membership is the section's one cell.
  ASSERT_EQ(offers->childItemsParent->childCount(), 1);
  EXPECT_NE(offers->childItemsParent->GetChild(0)->gameObject()->GetComponent<MembershipOfferGUIItem>(), nullptr);
  auto offer = std::make_shared<Protocol::SpecialOfferProxy>();
  offer->dictId = 1;
  offer->timeLeft = 3600000;
  // The offer goes straight into the controller without a server message; the frame after it lets
  // the section rebuild.
  iap->specialOfferController.AddSpecialOffer(offer);
  Step();
  ASSERT_EQ(offers->childItemsParent->childCount(), 2);
  // The new offer lands at index 1, behind the membership. Its price is the starter pack's
  // catalogue text.
  auto* cell = offers->childItemsParent->GetChild(1)->gameObject()->GetComponent<SpecialOfferGUIItem>();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->hardCurrencyCountText->text(), "100");
  EXPECT_EQ(cell->priceText->text(), "$1.99");
  // Looked up after the rebuild, because the cell checked earlier may have been replaced.
  auto* membership = offers->childItemsParent->GetChild(0)->gameObject()->GetComponent<MembershipOfferGUIItem>();
  EXPECT_TRUE(membership->buyButtonGO->activeSelf());
  EXPECT_EQ(membership->priceText->text(), "$2.49");
}

TEST_F(StoreTest, FreeCellsFollowTheReadyVideoAndThePageLike) {
  EnterStore(StoreGUISection::FREE);
  // The cells are told apart by their order in the hierarchy: the like first, the video second,
  // the chest third. Moving them in the layout would break the indices used below.
  std::vector<FreeStoreStuffGUIItem*> cells;
  for (auto* c : SectionGO(StoreGUISection::FREE)->GetComponentsInChildren<FreeStoreStuffGUIItem>(true)) cells.push_back(c);
  ASSERT_EQ(cells.size(), 3u);
  FreeStoreStuffGUIItem* like = cells[0];
  FreeStoreStuffGUIItem* video = cells[1];
  EXPECT_FALSE(video->getBonusButton->IsInteractable()) << "no video ready";
  EXPECT_TRUE(video->watchAdUnavailablePanelGO->activeSelf());
  ads.ready = true;
  // The ready flag is changed behind the cell's back, so the test redraws it by hand before
  // looking at the button.
  video->Redraw();
  EXPECT_TRUE(video->getBonusButton->IsInteractable());
  EXPECT_EQ(video->coinsRewardText->text(), "350");
  EXPECT_TRUE(cells[2]->chestPanelGO->activeSelf());
  EXPECT_FALSE(cells[2]->watchAddOrFBLikePanelsGO->activeSelf());
  // The like: the page opens, 10 s later the request; the reward pays and the cell goes.
  sent.clear();
  like->OnGetBonusButtonClick();
  EXPECT_FALSE(like->getBonusButton->IsInteractable());
  EXPECT_EQ(addresses->opened().size(), 1u);
  // 5 s is short of the 10 s wait, so nothing is sent; 6 more make 11 s, and the request goes out
  // once.
  StepSeconds(5.0f);
  EXPECT_EQ(SentCount("fb_like_request"), 0);
  StepSeconds(6.0f);
  EXPECT_EQ(SentCount("fb_like_request"), 1);
  // Set before the answer arrives, so that the cell finds the like already made when it handles
  // the reward and hides itself.
  gd->userDataController()->hasMadeFbLike = true;
  // The first Money is the reward and the second the balance after it: the account ends at 5300
  // soft money, the second one's amount.
  Answer("fb_like_response", Protocol::BonusResultProxy(true, Money(300, 10, 0), Money(5300, 130, 30)));
  EXPECT_EQ(gd->userDataController()->softMoney(), 5300);
  EXPECT_FALSE(like->gameObject()->activeSelf());
  EXPECT_TRUE(manager->GetPanelFromInstances<EarnedRewardPanel>()->gameObject()->activeSelf());
}

TEST_F(StoreTest, TheFreeChestCellOpensTheHeldChestAndOtherwiseCountsToTheNext) {
  EnterStore(StoreGUISection::FREE);
  StoreFreeChestGUIItem* cell = nullptr;
  for (auto* c : SectionGO(StoreGUISection::FREE)->GetComponentsInChildren<FreeStoreStuffGUIItem>(true))
    if (c->itemType == FreeStoreStuffGUIItem::FreeStoreStuffGUIItemType::CHEST) cell = c->chestPanelGO->GetComponent<StoreFreeChestGUIItem>();
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->gameObject()->activeInHierarchy());
  auto toTextFrame = [&] { Step(StoreFreeChestGUIItem::kTextFramePeriod); };
  // What a tap on the open button does with the free chest in each state (slot 1, the free slot).
  struct Case {
    const char* what;
    std::shared_ptr<Protocol::ChestProxy> chest;
    const char* sends;  // nullptr: nothing
    const char* error;
  } cases[] = {
      {"none", nullptr, nullptr, "Chest is null!"},
      {"closed", Chest(1, 1), "initiate_chest_opening_request", "m_chest.state == ChestInstance.ChestState.CLOSED!!1"},
      {"unlocking", Chest(1, 1, true, 60000), nullptr, "m_chest.state == ChestInstance.ChestState.OPENING!!1"},
      {"finished", Chest(1, 1, true, 0), "finish_chest_opening_request", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gd->chestsController()->SetChests(c.chest ? Protocol::ProxyList<Protocol::ChestProxy>{c.chest}
                                              : Protocol::ProxyList<Protocol::ChestProxy>{});
    cell->SetupItem(ChestType::FREE);
    toTextFrame();
    EXPECT_EQ(cell->IsAvailable(), c.chest != nullptr);
    EXPECT_EQ(cell->openButton->IsInteractable(), c.chest != nullptr);
    EXPECT_EQ(cell->chestNameText->text(), "FREE CHEST");
    EXPECT_EQ(cell->chestStateButtonText->text().substr(0, 8), c.chest ? "OPEN NOW" : "NEXT IN ")
        << cell->chestStateButtonText->text();
    eng::LogCapture log;
    sent.clear();
    cell->OnProcessChestButtonClick();
    EXPECT_TRUE(log.Contains("OnProcessChestButtonClick"));
    EXPECT_EQ(sent, c.sends ? std::vector<std::string>{c.sends} : std::vector<std::string>{});
    if (c.error) {
      EXPECT_TRUE(log.Contains(c.error)) << c.error;
    }
  }
  // A free chest granted while the cell shows reaches it at once.
  gd->chestsController()->AddChest(Chest(1, 1));
  EXPECT_TRUE(cell->openButton->IsInteractable());

  // The combo cell: the points out of 100 (clamped) once the wait is over, else the time left.
  gd->chestsController()->SetChests({});
  cell->SetupItem(ChestType::COMBO);
  EXPECT_EQ(cell->chestNameText->text(), "COMBO CHEST");
  auto state = UserState();
  state->comboPoints = 130;
  state->nextComboChestIn = 0;
  Login(state);
  toTextFrame();
  EXPECT_EQ(cell->chestStateButtonText->text(), "100 / 100");
  gd->chestsController()->SetNextComboChestInSec(3600.5f);  // an hour, however the frames count it down
  toTextFrame();
  EXPECT_EQ(cell->chestStateButtonText->text(), "NEXT IN 01:00:00");
}

TEST_F(StoreTest, AStorePurchasesRewardShowsOverTheStoreAndTakesTheBackKeyFirst) {
  EnterStore(StoreGUISection::GEMS);
  Protocol::ProxyList<Protocol::PrizePartProxy> parts;
  auto gems = std::make_shared<Protocol::PrizePartProxy>();
  gems->prize = std::make_shared<Protocol::PrizeProxy>();
  gems->prize->type = PrizeType::HardMoney;
  gems->prize->amount = 500;
  gems->addedMoney = Money(0, 500, 0);
  parts.push_back(gems);
  GarageCanvas::screens().ShowStorePurchasePrizes(parts);
  Step();
  auto* reward = manager->GetPanelFromInstances<EarnedRewardPanel>();
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(reward->gameObject()->activeInHierarchy());
  const auto topmost = manager->panelsTopmostFirst();
  ASSERT_FALSE(topmost.empty());
  EXPECT_EQ(topmost.front(), reward) << "drawn over the store: " << topmost.front()->gameObject()->name();
  PressBack();
  EXPECT_FALSE(reward->gameObject()->activeSelf());
  EXPECT_TRUE(store->gameObject()->activeSelf()) << "the store stays";
}

TEST_F(StoreTest, ThePopupOnlyHides) {
  EnterStore();
  // The popup is a panel of its own above the garage's store, so back closes the popup and leaves
  // the store open beneath.
  auto* popup = manager->Show<StoreV2PopupPanel>();
  popup->SetActiveSection(StoreGUISection::COINS);
  Step();
  EXPECT_TRUE(store->gameObject()->activeSelf()) << "the garage's store stays under it";
  PressBack();
  EXPECT_FALSE(popup->gameObject()->activeSelf());
  EXPECT_TRUE(store->gameObject()->activeSelf());
}

TEST_F(StoreTest, Pictures) {
  EnterStore(StoreGUISection::GEMS, true);
  PumpStore();
  Protocol::PromoCardsListProxy list;
  // Three cards for the three cells, so the cars picture is full.
  for (auto [car, cost] : {std::pair{1, 40}, {2, 60}, {3, 80}}) list.promoCards.push_back(std::make_shared<Protocol::PromoCardProxy>(car, cost));
  list.promoRerollIn = 3600000;
  Answer("list_promo_cards_response", list);
  const std::pair<StoreGUISection, const char*> sections[] = {
      {StoreGUISection::GEMS, "store_gems"},     {StoreGUISection::COINS, "store_coins"},
      {StoreGUISection::CHESTS, "store_chests"}, {StoreGUISection::CARS, "store_cars"},
      {StoreGUISection::SPECIAL_OFFERS, "store_offers"}, {StoreGUISection::FREE, "store_free"}};
  for (auto [section, name] : sections) {
    // Sections are switched directly on the panel, and two frames run before each capture so that
    // the new section's cells are in the picture.
    store->SetActiveSection(section);
    Step(2);
    CaptureScreens(name, store->gameObject()->transform()->Find("Window")->gameObject());
  }
}

}  // namespace
}  // namespace game::test
