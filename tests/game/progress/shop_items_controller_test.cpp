// Shop items: the money check by where the player is, nothing sent without the money, and the
// answer's chest or coins applied and shown; nothing granted before the answer.
#include <gtest/gtest.h>

#include "game/progress/garage_stand_in.h"
#include "game/progress/shop_items_controller.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

class ShopItemsTest : public ProgressTest {
 protected:
  ShopItemsTest() {
    InitDictionary();
    shop.InitDictionaryInfo(db);
    shop.InitDictionaryInfo(db);  // a second dictionary load leaves one handler
    Login(Money(1'000, 100));
  }
  std::shared_ptr<Protocol::PurchaseResultProxy> Bought(int shopItemId) {
    auto r = std::make_shared<Protocol::PurchaseResultProxy>();
    r->success = true;
    r->shopItemId = shopItemId;
    r->moneyState = Money(6'000, 80);
    r->purchaseType = PurchaseType::SOFT_MONEY;
    r->softMoney = 5'000;
    auto loot = std::make_shared<Protocol::ChestOpeningResultProxy>();
    loot->success = true;
    loot->openedChestSlotId = -1;
    loot->openedChestDictId = 4;
    loot->moneyState = Money(1'200, -1);  // a wallet with "no change" in it is ignored as a whole
    loot->lootedMoney = Money(0, 0);
    loot->lootedCards = {std::make_shared<Protocol::CardProxy>(1, 3)};
    r->chestLoot = loot;
    return r;
  }

  GarageScreensStandIn garage;
  ShopItemsController shop{ShopItemsControllerServices{&protocol, &user, &cards, &screens, &garage, &analytics}};
};

TEST_F(ShopItemsTest, TheMoneyCheckDependsOnTheStoreScreenAndNothingIsSentShort) {
  struct Case {
    bool storeOpen;
    int itemId;
    int sent;
    ProgressScreensStandIn::NotEnoughMoneyPrompt prompt;
  };
  // Item 1 costs 20 hard, item 5 costs 250 (150 short with 100 held).
  const Case cases[] = {{true, 1, 1, {}}, {false, 1, 1, {}}, {true, 5, 0, {0, 150}}, {false, 5, 0, {0, 150}}};
  for (const Case& c : cases) {
    garage.storeOpen = c.storeOpen;
    sent.clear();
    screens.prompts.clear();
    shop.PurchaseItem(c.itemId);
    EXPECT_EQ(SentCount("purchase_request"), c.sent) << c.itemId;
    if (c.sent == 0) {
      EXPECT_EQ(screens.prompts, std::vector<ProgressScreensStandIn::NotEnoughMoneyPrompt>{c.prompt});
    }
    Answer("purchase_response", Protocol::PurchaseResultProxy(false, c.itemId, Money(-1, -1), PurchaseType::UNKNOWN,
                                                              Bought(4)->chestLoot, 0));
  }
  EXPECT_EQ(user.softMoney(), 1'000);  // nothing granted by asking or by refusals
  EXPECT_EQ(user.hardMoney(), 100);
  shop.PurchaseItem(999);
  EXPECT_TRUE(log.Contains("Cant find shopItem with id=999"));
}

TEST_F(ShopItemsTest, ACoinPackShowsTheRewardAndAChestOpensWithItsCards) {
  Answer("purchase_response", *Bought(1));
  EXPECT_EQ(user.softMoney(), 6'000);
  EXPECT_EQ(user.hardMoney(), 80);
  EXPECT_EQ(garage.shopRewards, std::vector<int>{5'000});
  EXPECT_TRUE(screens.openings.empty());

  Answer("purchase_response", *Bought(4));
  EXPECT_EQ(user.softMoney(), 6'000);  // the loot's wallet holds a "no change" value
  ASSERT_EQ(screens.openings.size(), 1u);
  EXPECT_EQ(screens.openings[0].chestTypeId, 4);
  EXPECT_EQ(cards.GetCardsCountById(1), 3);
  EXPECT_EQ(garage.shopRewards.size(), 1u);
  EXPECT_EQ(analytics.shopItemsBought, (std::vector<int>{1, 4}));
}

}  // namespace
}  // namespace game::test
