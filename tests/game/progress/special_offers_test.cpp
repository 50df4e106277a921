// Special offers: countdown on the real-time frame delta, expiry once, silent removal of an offer
// its record does not allow, expiries before additions, and the ends-in texts.
#include <gtest/gtest.h>

#include "game/progress/special_offers_controller.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

std::shared_ptr<Protocol::SpecialOfferProxy> Offer(int dictId, std::int64_t timeLeftMs) {
  return std::make_shared<Protocol::SpecialOfferProxy>(dictId, timeLeftMs);
}

class SpecialOffersTest : public ProgressTest {
 protected:
  SpecialOffersTest() {
    offers.Initialize(db);
    offers.onSpecialOfferAdded.Add(eng::HandlerKey::Of("test"), [this](std::shared_ptr<SpecialOfferInstance> o) {
      events.push_back("added " + std::to_string(o->specialOfferProxy->dictId));
    });
    offers.onSpecialOfferExpired.Add(eng::HandlerKey::Of("test"), [this](std::shared_ptr<SpecialOfferInstance> o) {
      events.push_back("expired " + std::to_string(o->specialOfferProxy->dictId));
    });
  }
  /// Frames of 0.1 real seconds, the offers ticking on the scheduler's frame delta.
  void Frames(int n) {
    AdvanceTo(now() + 0.1 * n, [this] { offers.ProcessSpecialOffers(); }, 0.1);
  }
  SpecialOffersController offers;
  std::vector<std::string> events;
};

TEST_F(SpecialOffersTest, AnOfferExpiresOnceAndLeavesInThatStep) {
  offers.AddSpecialOffer(Offer(1, 1'500));
  offers.AddSpecialOffer(Offer(-1, 1'000'000));  // none
  offers.AddSpecialOffer(nullptr);
  ASSERT_EQ(offers.specialOffers().size(), 1u);
  Frames(14);
  EXPECT_EQ(offers.specialOffers().size(), 1u);
  Frames(2);
  EXPECT_TRUE(offers.specialOffers().empty());
  Frames(5);
  EXPECT_EQ(events, (std::vector<std::string>{"added 1", "expired 1"}));
}

TEST_F(SpecialOffersTest, AnOfferItsRecordDoesNotAllowLeavesSilently) {
  offers.AddSpecialOffer(Offer(3, 600'000));    // the record is not enabled to use
  offers.AddSpecialOffer(Offer(0, 600'000));    // accepted, but there is no record 0
  offers.AddSpecialOffer(Offer(2, 600'000));
  EXPECT_EQ(offers.specialOffers().size(), 3u);
  Frames(1);
  ASSERT_EQ(offers.specialOffers().size(), 1u);
  EXPECT_EQ(offers.specialOffers()[0]->specialOfferProxy->dictId, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"added 3", "added 0", "added 2"}));
}

TEST_F(SpecialOffersTest, ANewListExpiresTheHeldOffersFirst) {
  offers.AddSpecialOffer(Offer(1, 600'000));
  offers.AddSpecialOffer(Offer(2, 600'000));
  events.clear();
  offers.SetSpecialOffers({Offer(2, 300'000)});
  EXPECT_EQ(events, (std::vector<std::string>{"expired 1", "expired 2", "added 2"}));
  ASSERT_EQ(offers.specialOffers().size(), 1u);
  EXPECT_FLOAT_EQ(offers.specialOffers()[0]->timeLeftSec, 300.0f);
}

TEST_F(SpecialOffersTest, EndsInTexts) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {90'061'000, "1d. 1h. 1m."}, {3'599'000, "0h. 59m."}, {86'400'000, "1d. 0h. 0m."}, {59'999, "0h. 0m."}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(SpecialOfferInstance(Offer(1, ms), &db).GetEndsInString(), text) << ms;
}

}  // namespace
}  // namespace game::test
