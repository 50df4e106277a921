// The game-data and payload shortcuts of ExtensionsCommon and the common-settings links of
// UtilsCommon, on the sample dictionary and the account controllers' fixture.
#include <gtest/gtest.h>

#include "engine/core/services.h"
#include "engine/platform/address_opener.h"
#include "engine/platform/platform.h"
#include "game/core/dependency_injector.h"
#include "game/core/extensions_common.h"
#include "game/core/localization_manager.h"
#include "game/core/utils_common.h"
#include "game/online/protocol/quest_payloads.h"
#include "tests/game/progress/progress_test_support.h"

namespace game {
namespace {

using P = ProtocolPayloads;

class ShortcutsTest : public test::ProgressTest {
 protected:
  // Uses EXPECT because googletest's ASSERT macros return from the function, which a constructor
  // does not allow.
  ShortcutsTest() {
    // The injector's dictionary is the one the shortcuts reach.
    EXPECT_TRUE(DI::DependencyInjector::Resolve<DB>()->FinishLoadDictionaries(test::SampleDictionaryText()));
  }
  // ExtensionsCommon keeps the controller pointer outside the fixture. This destructor runs before
  // the base fixture's, so the pointer is cleared while cars still exists, and the next test
  // starts without a controller.
  ~ShortcutsTest() override { ExtensionsCommon::SetCarsController(nullptr); }
};

TEST_F(ShortcutsTest, UpperCaseFollowsTheTurkishRulesOnlyInTurkish) {
  // The language is global state, so the test ends on English rather than leaving Turkish set for
  // later tests.
  LocalizationManager::SetCurrentLanguage(SystemLanguage::Turkish);
  // In Turkish the small dotted i becomes a capital that keeps its dot, while English gives the
  // plain I.
  EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("istanbul"), "İSTANBUL");
  LocalizationManager::SetCurrentLanguage(SystemLanguage::English);
  EXPECT_EQ(ExtensionsCommon::ToUpperLocalized("istanbul"), "ISTANBUL");
}

TEST_F(ShortcutsTest, SelectedCarLevelFallsBackToTheCarsOwnLevel) {
  // Car id 3 at level 4. The level is looked up in three situations: without a controller, with
  // one that holds no choice, and with a stored choice.
  auto car = test::Car(3, 4);
  EXPECT_EQ(ExtensionsCommon::GetSelectedCarLevel(*car), 4) << "no cars controller";
  ExtensionsCommon::SetCarsController(&cars);
  EXPECT_EQ(ExtensionsCommon::GetSelectedCarLevel(*car), 4) << "no choice stored";
  ExtensionsCommon::SetSelectedCarLevel(*car, 2);
  // The stored choice of 2 now wins over the car's own level 4.
  EXPECT_EQ(ExtensionsCommon::GetSelectedCarLevel(*car), 2);
  EXPECT_EQ(cars.GetSavedSelectedLevelForCar(3), 2);
  // Choices are kept per car id: the 2 stored for car 3 does not touch car 5, which falls back to
  // its own level 7.
  EXPECT_EQ(ExtensionsCommon::GetSelectedCarLevel(*test::Car(5, 7)), 7);
}

TEST_F(ShortcutsTest, PrizeAmountsAndLayerPacks) {
  // Two soft-money prizes, so that the expected 300 shows the first match is returned, neither the
  // last (999) nor the sum (1299).
  P::ProxyList<P::PrizeProxy> prizes = {std::make_shared<P::PrizeProxy>(PrizeType::HardMoney, 15, 0),
                                        std::make_shared<P::PrizeProxy>(PrizeType::SoftMoney, 300, 0),
                                        std::make_shared<P::PrizeProxy>(PrizeType::SoftMoney, 999, 0)};
  EXPECT_EQ(ExtensionsCommon::GetPrizeAmount(&prizes, PrizeType::SoftMoney), 300);
  // A type that is not in the list, an empty list and a null list all give 0.
  EXPECT_EQ(ExtensionsCommon::GetPrizeAmount(&prizes, PrizeType::Chest), 0);
  const P::ProxyList<P::PrizeProxy> none;
  EXPECT_EQ(ExtensionsCommon::GetPrizeAmount(&none, PrizeType::SoftMoney), 0);
  EXPECT_EQ(ExtensionsCommon::GetPrizeAmount(nullptr, PrizeType::SoftMoney), 0);

  // The sample dictionary sells two soft packs and one hard pack.
  struct Case {
    int soft, hard;
    bool freeSoft, freeHard;
  } cases[] = {{0, 0, true, true}, {1, 0, true, true}, {2, 0, false, true}, {0, 1, true, false}, {5, 5, false, false}};
  // A pack is free while the car holds fewer than the dictionary sells: 1 of 2 soft packs leaves
  // one, 2 of 2 leaves none, and 5 is simply more than enough. Each currency is counted by itself,
  // so one hard pack ends the hard ones and leaves the soft ones free.
  for (const Case& c : cases) {
    auto car = test::Car(1);
    car->layerPacksSoft = c.soft;
    car->layerPacksHard = c.hard;
    // The flag picks the currency: false for soft, true for hard.
    EXPECT_EQ(ExtensionsCommon::HasFreeLayerPack(*car, false), c.freeSoft) << c.soft;
    EXPECT_EQ(ExtensionsCommon::HasFreeLayerPack(*car, true), c.freeHard) << c.hard;
  }
}

TEST_F(ShortcutsTest, PayloadComparisonsAndCopies) {
  P::DoubleIdProxy a(3, 7), b(3, 7), c(3, 8);
  // Separate objects with equal ids are the same here; a difference in the second id alone, or a
  // null, makes them differ.
  EXPECT_TRUE(ExtensionsCommon::IsSame(&a, &b));
  EXPECT_FALSE(ExtensionsCommon::IsSame(&a, &c));
  EXPECT_FALSE(ExtensionsCommon::IsSame(&a, nullptr));

  auto id = std::make_shared<P::DoubleIdProxy>(9, 0);
  P::QuestStatusProxy target(id, 1, 1, 0), source(std::make_shared<P::DoubleIdProxy>(4, 4), 12, 3, 2);
  // Only the three progress numbers are taken over.
  ExtensionsCommon::SetDataFrom(&target, &source);
  EXPECT_EQ(target.counterValue, 12);
  EXPECT_EQ(target.completedSteps, 3);
  EXPECT_EQ(target.claimedSteps, 2);
  // Compares pointers: the target still holds its own id object and has not taken the source's.
  EXPECT_EQ(target.questDictId, id) << "the quest id stays";
  ExtensionsCommon::SetDataFrom(&target, nullptr);
  // A null source leaves the target as it was.
  EXPECT_EQ(target.counterValue, 12);

  // Battle-pass states compare their lists by identity: the same prize objects, not equal ones.
  auto prize = std::make_shared<P::PrizeProxy>(PrizeType::Chest, 1, 2);
  P::BattlePassStatusProxy x(10, 2, 1, 2, 0, {prize}, true, false);
  P::BattlePassStatusProxy shared = x;  // holds the same prize object
  // Equal in every value, but its prize is a new object, which is enough for SameAs to say no.
  P::BattlePassStatusProxy equalCopy(10, 2, 1, 2, 0, {std::make_shared<P::PrizeProxy>(*prize)}, true, false);
  P::BattlePassStatusProxy otherCount = x;
  // The list is still shared here, so only the changed number can make the two differ.
  otherCount.expCount = 11;
  EXPECT_TRUE(ExtensionsCommon::SameAs(&x, &shared));
  EXPECT_FALSE(ExtensionsCommon::SameAs(&x, &equalCopy));
  EXPECT_FALSE(ExtensionsCommon::SameAs(&x, &otherCount));
  EXPECT_FALSE(ExtensionsCommon::SameAs(&x, nullptr));
  P::BattlePassStatusProxy empty1, empty2;
  EXPECT_TRUE(ExtensionsCommon::SameAs(&empty1, &empty2));

  auto ids = ExtensionsCommon::ConvertIntListToIdProxyList({4, 8, 15});
  // ASSERT, because the next line indexes the third element.
  ASSERT_EQ(ids->ids.size(), 3u);
  EXPECT_EQ(ids->ids[2]->id, 15);
  const eng::Vector3 v = ExtensionsCommon::ToVector3(P::Vector3Proxy(1.5f, -2, 3));
  EXPECT_EQ(v, eng::Vector3(1.5f, -2, 3));
}

TEST_F(ShortcutsTest, CommonSettingsLinksOpenOnlyWebAddresses) {
  auto opener = std::make_shared<eng::RecordingAddressOpener>();
  eng::Platform::SetAddresses(opener);
  UtilsCommon::OpenFBLink();
  UtilsCommon::OpenUpdateClientLink();
  EXPECT_EQ(opener->opened(), (std::vector<std::string>{"https://social.korvessa.example/korvessa",
                                                        "https://store.korvessa.example/app/games.korvessa.drift"}));

  DB* db = DI::DependencyInjector::Resolve<DB>();
  // Each pass puts one unacceptable address in place of the good one: another scheme, no scheme or
  // host, or a space within the host.
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "/relative/page", "", "https://a b.example/"}) {
    std::string text = test::SampleDictionaryText();
    const std::string from = "https://social.korvessa.example/korvessa";
    // Starts from fresh sample text each time, as the replaced address is no longer there to find.
    // Should the sample stop containing it, find returns npos and replace throws, so the test
    // cannot pass on unchanged text.
    text.replace(text.find(from), from.size(), bad);
    ASSERT_TRUE(db->FinishLoadDictionaries(text)) << bad;
    // Cleared on each pass, so the single error counted below belongs to this address.
    log.Clear();
    UtilsCommon::OpenFBLink();
    // Still the two good links opened before the loop: a refused address never reaches the opener.
    EXPECT_EQ(opener->opened().size(), 2u) << bad;
    EXPECT_EQ(log.Count("OpenFBLink: refused link", eng::LogType::Error), 1) << bad;
  }
}

TEST(ShortcutsWithoutDictionaryTest, TheUpdateLinkOpensTheBuildsStorePageWhileNoDictionaryIsLoaded) {
  eng::Services::ResetAll();
  auto opener = std::make_shared<eng::RecordingAddressOpener>();
  eng::Platform::SetAddresses(opener);
  UtilsCommon::OpenUpdateClientLink();
  EXPECT_EQ(opener->opened(), std::vector<std::string>{KV_STORE_PAGE_URL});
  UtilsCommon::OpenFBLink();
  EXPECT_EQ(opener->opened().size(), 1u) << "the page link has no stand-in";
}

}  // namespace
}  // namespace game
