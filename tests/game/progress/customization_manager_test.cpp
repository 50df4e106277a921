// Owned customisation items through the protocol: the membership rule, grants, both purchases with
// their currencies and answers, the two saves and their answers, previews on the last built car.
#include <vector>

#include "engine/core/game_object.h"
#include "game/physics/car.h"
#include "game/physics/vehicle_factory.h"
#include "game/progress/car_look_preview.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// Sample dictionary items used here: 103 costs 2500 soft; 108 2500 soft or 25 hard; 4 only 40 hard;
// 302 1500 soft. Car 6 is a membership car.
class CustomizationTest : public ProgressTest {
 protected:
  // The wallet starts at 10,000 soft and 30 hard, and cars 1 and 2 are owned; the expected
  // balances and the shortfall below are worked out from these figures. The dictionary is loaded
  // before the services that include it are handed over.
  CustomizationTest() {
    InitDictionary();
    customization.SetServices({&protocol, &user, &cars, &screens, &db});
    Login(Money(10'000, 30), {Car(1), Car(2)});
    // Records each raised item in order, so a test can check both what was announced and that
    // nothing was.
    customization.onBuyCustomizationItem.Add(eng::HandlerKey::Of("bought"),
                                             [this](std::shared_ptr<Protocol::CustomizationProxy> item) {
                                               bought.push_back({item->carId, item->dictId});
                                             });
  }
  // The item id comes first here, while the pairs in `bought` and HasCustomizationItem take the
  // car first: Item(103, 2) shows up as {2, 103}.
  static std::shared_ptr<Protocol::CustomizationProxy> Item(int dictId, int carId) {
    return std::make_shared<Protocol::CustomizationProxy>(dictId, carId);
  }
  // Replaces the user's whole subscription status; only the active flag varies, and the car lists
  // stay empty.
  void SetMembership(bool active) {
    user.setSubscriptionStatus(std::make_shared<Protocol::SubscriptionStatusProxy>(active, 0, nullptr, nullptr,
                                                                                  Protocol::ProxyList<Protocol::CarProxy>{},
                                                                                  Protocol::ProxyList<Protocol::CarProxy>{}));
  }
  // Decodes the last message sent, so the array request must be the newest one and `sent` must not
  // be empty.
  Protocol::BuyCustomizationArrayProxy LastArrayRequest() const {
    return Protocol::BuyCustomizationArrayProxy(sent.back().params);
  }

  std::vector<std::pair<int, int>> bought;  // (car, item) per onBuyCustomizationItem
};

// The owned list holds one entry, item 103 on car 1, through the whole table; only the membership
// changes between rows. Item 108 is thus owned on car 6 purely through membership, while car 999
// gets nothing from the same active membership.
TEST_F(CustomizationTest, OwnershipIsPerCarAndMembershipCarsOwnEverythingWhileActive) {
  customization.SetCustomizationItems({Item(103, 1)});
  struct Case {
    int carId, itemId;
    bool member, owned;
  };
  const Case cases[] = {
      {1, 103, false, true},  {2, 103, false, false},  // per car
      {6, 103, false, false}, {6, 108, true, true},    // membership car: everything while active
      {999, 5, true, false},                           // a car the dictionary lacks: the list alone
  };
  for (const auto& c : cases) {
    SetMembership(c.member);
    EXPECT_EQ(customization.HasCustomizationItem(c.carId, c.itemId), c.owned) << c.carId << "/" << c.itemId;
  }
}

TEST_F(CustomizationTest, GrantsSkipUnsetAndOwnedFieldsAndKeepTheGivenRecords) {
  // The same pair is granted again at the end of the list below, so the duplicate is caught inside
  // a single call. Of five entries one remains: the others have item 0, car 0, item -1, or are
  // already owned.
  auto granted = Item(302, 2);
  customization.AddCustomizationItems({Item(0, 2), Item(302, 0), Item(-1, 2), granted, Item(302, 2)});
  ASSERT_EQ(customization.customizationItems.size(), 1u);
  EXPECT_EQ(customization.customizationItems[0], granted);  // the record itself, not a copy

  // A car record: its six look ids, -1 and 0 skipped, those owned already skipped.
  Protocol::CarProxy car;
  // Car 2 already owns 302 from the first grant, so the front wheel colour adds nothing. The rear
  // rim is 0 and the smoke -1, which leaves 103, 2 and 303 to be appended.
  car.dictId = 2;
  car.bodyColorDictId = 103;
  car.frontRimDictId = 2;
  car.rearRimDictId = 0;
  car.frontWheelColorId = 302;
  car.rearWheelColorId = 303;
  car.smokeDictId = -1;
  customization.AddCustomizationItems(car);
  std::vector<int> ids;
  for (const auto& item : customization.customizationItems) ids.push_back(item->dictId);
  // The order matters too: the earlier grant stays in front and the new items follow in the order
  // body colour, front rim, rear wheel colour.
  EXPECT_EQ(ids, (std::vector<int>{302, 103, 2, 303}));

  // With all six ids at -1 there is nothing to grant, so the list stays at the four items it had.
  Protocol::CarProxy unset;
  unset.dictId = 1;
  unset.bodyColorDictId = unset.frontRimDictId = unset.rearRimDictId = -1;
  unset.frontWheelColorId = unset.rearWheelColorId = unset.smokeDictId = -1;
  customization.AddCustomizationItems(unset);
  EXPECT_EQ(customization.customizationItems.size(), 4u);
  EXPECT_TRUE(bought.empty());  // grants raise nothing
}

TEST_F(CustomizationTest, BuyItemChargesOneCurrencyAndSendsOnlyWhenTheWalletCovers) {
  struct Case {
    int itemId;
    bool payHard;
    bool sent;
    ProgressScreensStandIn::NotEnoughMoneyPrompt prompt;  // {0, 0}: none
  };
  const Case cases[] = {
      {108, false, true, {0, 0}},   // both prices, soft asked: 2500 soft
      {108, true, true, {0, 0}},    // 25 hard
      {4, true, false, {0, 10}},    // 40 hard, 30 held
      {999, false, false, {0, 0}},  // unknown item
  };
  for (const auto& c : cases) {
    sent.clear();
    screens.prompts.clear();
    customization.BuyItem(2, c.itemId, c.payHard);
    ASSERT_EQ(SentCount("buy_customization_request"), c.sent ? 1 : 0) << c.itemId;
    if (c.sent) {
      Protocol::BuyCustomizationProxy request(sent.back().params);
      EXPECT_EQ(request.payHardMoney, c.payHard);
      EXPECT_EQ(request.customization->dictId, c.itemId);
      EXPECT_EQ(request.customization->carId, 2);
      Answer("buy_customization_response", Protocol::BuyCustomizationResultProxy(false, request.customization, Money(0, 0)));
    }
    const bool prompted = c.prompt.softShortfall != 0 || c.prompt.hardShortfall != 0;
    ASSERT_EQ(screens.prompts.size(), prompted ? 1u : 0u) << c.itemId;
    if (prompted) {
      EXPECT_EQ(screens.prompts[0], c.prompt);
    }
  }
  EXPECT_TRUE(log.Contains("Cant find customization item with ID = 999"));
  EXPECT_TRUE(log.Contains("OnBuyCustomizationResult fail!"));
  EXPECT_EQ(user.softMoney(), 10'000);  // refusals change nothing
  EXPECT_TRUE(customization.customizationItems.empty());

  customization.BuyItem(2, 103, false);
  Answer("buy_customization_response", Protocol::BuyCustomizationResultProxy(true, Item(103, 2), Money(7'500, 30)));
  EXPECT_EQ(user.softMoney(), 7'500);
  EXPECT_TRUE(customization.HasCustomizationItem(2, 103));
  EXPECT_EQ(bought, (std::vector<std::pair<int, int>>{{2, 103}}));
}

TEST_F(CustomizationTest, BuyItemsPaysHardWhereThereIsAHardPriceAndReportsEveryOutcome) {
  std::vector<std::string> outcomes;
  // The callbacks may run after this lambda has returned, during a later Answer or AdvanceTo, so
  // they write to `outcomes`, which lives as long as the test body.
  auto buy = [&](std::vector<int> ids) {
    customization.BuyItems(
        1, ids, [&](std::shared_ptr<Protocol::BuyCustomizationArrayResultProxy>) { outcomes.push_back("success"); },
        [&] { outcomes.push_back("fail"); });
  };
  // Item 302 is owned beforehand. It still goes out in the request, and only the handling of the
  // answer tells it apart from the new items.
  customization.SetCustomizationItems({Item(302, 1)});

  buy({108, 103, 302});
  const auto request = LastArrayRequest();
  ASSERT_EQ(request.toBuy.size(), 3u);
  EXPECT_TRUE(request.toBuy[0]->payHardMoney);   // 108 has a hard price
  EXPECT_FALSE(request.toBuy[1]->payHardMoney);  // 103 only soft
  EXPECT_EQ(request.toBuy[2]->customization->dictId, 302);
  EXPECT_TRUE(screens.prompts.empty());  // no money check here

  // The second while the first waits is refused and reports at once.
  buy({4});
  // The count is still one, so the refused call sent nothing, and its "fail" came before any
  // answer to the first.
  EXPECT_EQ(SentCount("buy_cusarr_request"), 1);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"fail"}));

  // Success: wallet and new items applied, the one already owned only logged.
  Answer("buy_cusarr_response", Protocol::BuyCustomizationArrayResultProxy(
                                     true, {Item(108, 1), Item(103, 1), Item(302, 1)}, Money(7'500, 5)));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"fail", "success"}));
  // Item 302 is missing here because it was owned already. The answer's balance fits that: 108
  // takes 25 of the 30 hard and 103 takes 2500 soft, with nothing charged for 302.
  EXPECT_EQ(bought, (std::vector<std::pair<int, int>>{{1, 108}, {1, 103}}));
  EXPECT_EQ(user.hardMoney(), 5);
  EXPECT_TRUE(log.Contains("Already has customization item = "));

  // Refusal: nothing applied, the fail callback.
  buy({3});
  Answer("buy_cusarr_response", Protocol::BuyCustomizationArrayResultProxy(false, {}, Money(0, 0)));
  EXPECT_EQ(outcomes.back(), "fail");
  // The refusal carried Money(0, 0), so a balance still at 5 shows that its wallet was ignored.
  EXPECT_EQ(user.hardMoney(), 5);
  EXPECT_TRUE(log.Contains("OnBuyCustomizationArrayResponce success=False !!!"));

  // Time-out.
  buy({3});
  // No answer is given this time; letting 8 seconds pass is what ends the wait and calls the fail
  // callback.
  AdvanceTo(now() + 8.0);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"fail", "success", "fail", "fail"}));
  EXPECT_TRUE(log.Contains("BuyItems fail!"));
  EXPECT_FALSE(customization.HasCustomizationItem(1, 3));
}

TEST_F(CustomizationTest, SaveFillsInTheOwnedCarsValuesAndTheAnswerUpdatesTheRecord) {
  // This points at the record held by `cars`, so the values set here are what the save fills in,
  // and later changes to the record are seen through the same pointer.
  auto car = cars.GetCarData(2);
  car->bodyColorDictId = 103;
  car->frontRimDictId = 2;
  car->rearRimDictId = 3;
  car->frontWheelColorId = 302;
  car->rearWheelColorId = 303;

  // -1 means "leave as it is", so with -1 in every place there is no change to send.
  customization.SaveCustomizationOnServer(2, -1, -1, -1, -1, -1);
  EXPECT_TRUE(log.Contains("SaveCustomizationOnServer nothing to save"));
  customization.SaveCustomizationOnServer(5, 104, -1, -1, -1, -1);  // not owned
  EXPECT_EQ(SentCount("change_customization_request"), 0);

  customization.SaveCustomizationOnServer(2, 104, -1, -1, -1, -1);
  ASSERT_EQ(SentCount("change_customization_request"), 1);
  // The request describes the complete look: 104 replaces the body colour, and the places passed
  // as -1 take the record's own 2, 3, 302 and 303.
  Protocol::ChangeCustomizationProxy request(sent.back().params);
  EXPECT_EQ(request.carId, 2);
  EXPECT_EQ(request.bodyColorDictId, 104);
  EXPECT_EQ(request.frontRimDictId, 2);
  EXPECT_EQ(request.rearRimDictId, 3);
  EXPECT_EQ(request.frontWheelColorId, 302);
  EXPECT_EQ(request.rearWheelColorId, 303);
  EXPECT_EQ(request.smokeDictId, -1);
  EXPECT_EQ(car->bodyColorDictId, 103);  // only the answer changes the record

  // A copy, so editing the answer leaves the record alone until the answer is delivered.
  Protocol::CarProxy answer = *car;
  answer.bodyColorDictId = 104;
  Answer("change_customization_response", answer);
  // The old pointer sees the new colour, so the answer is written into the existing record;
  // swapping in another record would leave 103 here.
  EXPECT_EQ(car->bodyColorDictId, 104);

  // The values are front range, rear range, front camber and rear camber. The four differ from one
  // another, so a mix-up of front and rear would fail the comparison below.
  customization.SaveSuspensionOnServer(2, 120, 130, -20, 15);
  Protocol::ChangeSuspensionProxy suspension(sent.back().params);
  EXPECT_EQ(std::vector<int>({suspension.carId, suspension.frontSuspensionRange, suspension.rearSuspensionRange,
                              suspension.frontAxelCamber, suspension.rearAxelCamber}),
            (std::vector<int>{2, 120, 130, -20, 15}));
  answer.frontSuspensionRange = 120;
  answer.rearAxelCamber = 15;
  Answer("change_suspension_response", answer);
  EXPECT_EQ(car->frontSuspensionRange, 120);
  EXPECT_EQ(car->rearAxelCamber, 15);
}

// A look component that records the previews it is given.
class RecordingLook : public eng::Component, public ICarLookPreview {
 public:
  // All six overrides write to one list, each with its own label, so a call sent to the wrong part
  // or in the wrong order is visible.
  void ApplyFrontWheelCustomizationItem(int id) override { calls.push_back("frontRim " + std::to_string(id)); }
  void ApplyRearWheelCustomizationItem(int id) override { calls.push_back("rearRim " + std::to_string(id)); }
  void ApplyBodyColorCustomizationItem(int id) override { calls.push_back("body " + std::to_string(id)); }
  void ApplyFrontWheelColorCustomizationItem(int id) override { calls.push_back("frontColor " + std::to_string(id)); }
  void ApplyRearWheelColorCustomizationItem(int id) override { calls.push_back("rearColor " + std::to_string(id)); }
  void ApplySmokeColorCustomizationItem(int id) override { calls.push_back("smoke " + std::to_string(id)); }
  std::vector<std::string> calls;
};

TEST_F(CustomizationTest, PreviewsGoToTheCarBuiltLast) {
  customization.ApplyBodyColorCustomizationItem(104);  // no car yet: logged only
  EXPECT_TRUE(log.Contains("no customised car to preview on"));

  // Builds a car by hand and raises the factory's event for it. The look is attached before the
  // event, so a handler searching the car for it can find it.
  auto build = [&](const char* name) {
    auto* object = world.CreateGameObject(name);
    auto* vehicle = object->AddComponent<game::Car>();
    auto* look = object->AddComponent<RecordingLook>();
    Extensions::SafeCall(VehicleFactory::onVehicleCreated, vehicle);
    return look;
  };
  RecordingLook* first = build("first");
  customization.ApplyBodyColorCustomizationItem(104);
  customization.ApplyFrontWheelCustomizationItem(2);
  RecordingLook* second = build("second");  // the first one still lives
  customization.ApplyRearWheelColorCustomizationItem(303);
  customization.ApplySmokeColorCustomizationItem(202);
  // Each list holds just the two previews made while that car was the newest, so nothing reached
  // both cars.
  EXPECT_EQ(first->calls, (std::vector<std::string>{"body 104", "frontRim 2"}));
  EXPECT_EQ(second->calls, (std::vector<std::string>{"rearColor 303", "smoke 202"}));
  // Previews stay local: no message goes to the server.
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace game::test
