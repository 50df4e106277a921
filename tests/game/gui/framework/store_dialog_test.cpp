// The local store's purchase popup: shown by the screen registry while the platform's desktop
// store waits for the player, with the product, its price and the test-purchase note; "Buy"
// completes the purchase, "Cancel" and the back key cancel it, and it goes once answered.
// Captured at both screen sizes.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/desktop_store.h"
#include "engine/platform/platform.h"
#include "game/gui/framework/base_canvas.h"
#include "game/gui/framework/shared_panels.h"
#include "game/progress/local_store_catalogue.h"
#include "gui_test_kit.h"

namespace game::test {
namespace {

/// Records the store's answers as "<what> <product>".
class RecordingListener final : public eng::StoreListener {
 public:
  // Kept in order of arrival, so that a test can compare the store's whole history in one check.
  std::vector<std::string> answers;
  void OnInitialized(const std::vector<eng::Product>&) override { answers.push_back("initialized"); }
  void OnInitializeFailed(eng::StoreInitFailure, const std::string& m) override { answers.push_back("failed " + m); }
  void ProcessPurchase(const eng::Product& p) override { answers.push_back("bought " + p.id); }
  void OnPurchaseFailed(const eng::Product& p, eng::PurchaseFailure r) override {
    answers.push_back("refused " + p.id + " " + std::string(eng::EnumToString(r)));
  }
};

// Runs the purchase popup against a real DesktopStore with a listener that records its answers.
// SetUp installs and initializes the store before the screens load; a test then starts a purchase,
// calls Frame to bring the popup up, answers it, and calls Frame again before checking the result.
class StoreDialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    eng::DesktopStoreSettings settings;
    settings.store = LocalStoreCatalogue();
    // Points the record of owned products into the fixture's folder, replacing the catalogue's own
    // setting before the store is built.
    settings.store.ownedPath = (folder.path() / "owned.txt").string();
    store = std::make_shared<eng::DesktopStore>(settings);
    eng::Platform::SetStore(store);
    store->Initialize({{"korvessa.gems.medium", eng::ProductType::Consumable},
                       {"korvessa.pass.vip", eng::ProductType::NonConsumable}},
                      &listener);
    LoadScreensScene<BaseCanvas>();
    Frame();
  }
  // Stepping the world does not pump the store, so both are done here. The tests rely on one call
  // being enough for a request to show the popup and for an answer to hide it.
  void Frame() {
    Step();
    store->Pump();
  }
  // Looks only among panels that already exist, so it gives null until the first purchase has
  // created the popup and never creates one itself.
  StorePurchaseDialogPanel* Dialog() const { return manager->GetPanelFromInstances<StorePurchaseDialogPanel>(); }

  std::shared_ptr<eng::DesktopStore> store;
  RecordingListener listener;
};

TEST_F(StoreDialogTest, BuyCompletesCancelAndBackCancelAndThePopupGoesOnceAnswered) {
  EXPECT_EQ(Dialog(), nullptr);  // nothing asked yet
  store->InitiatePurchase("korvessa.gems.medium");
  Frame();
  StorePurchaseDialogPanel* panel = Dialog();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->titleText->text(), "500 gems");
  EXPECT_EQ(panel->priceText->text(), "$4.99");
  EXPECT_EQ(panel->messageText->text(), "Test purchase: no money is charged.");
  EXPECT_EQ(panel->buyText->text(), "Buy");
  EXPECT_EQ(panel->cancelText->text(), "Cancel");
  ClickNamed(panel->gameObject(), "BuyButton");
  Frame();
  EXPECT_FALSE(panel->gameObject()->activeSelf());

  // The popup is reused: `panel` from the first purchase must become active again with the new
  // product's title.
  store->InitiatePurchase("korvessa.pass.vip");
  Frame();
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->titleText->text(), "Premium pass");
  ClickNamed(panel->gameObject(), "CancelButton");
  Frame();
  EXPECT_FALSE(panel->gameObject()->activeSelf());

  // The same non-consumable can be requested again because the first attempt was cancelled and
  // left it unowned.
  store->InitiatePurchase("korvessa.pass.vip");
  Frame();
  ASSERT_TRUE(panel->gameObject()->activeSelf());
  PressBack();
  Frame();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // The Cancel button and the back key must give the same answer, UserCancelled, and each request
  // must be answered exactly once.
  EXPECT_EQ(listener.answers,
            (std::vector<std::string>{"initialized", "bought korvessa.gems.medium",
                                      "refused korvessa.pass.vip UserCancelled", "refused korvessa.pass.vip UserCancelled"}));
}

TEST_F(StoreDialogTest, MatchesItsReferencesAtBothSizes) {
  store->InitiatePurchase("korvessa.pass.vip");
  Frame();
  ASSERT_NE(Dialog(), nullptr);
  ExpectScreensMatchReferences("store_dialog");
}

}  // namespace
}  // namespace game::test
