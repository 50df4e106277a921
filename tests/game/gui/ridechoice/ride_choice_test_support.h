#pragma once
// The ride-choice screens' fixture: the garage fixture on a small dictionary made for these screens
// (four leagues, two of them with the same rating threshold, a league naming a disabled track and
// one the dictionary lacks, tracks of several modes out of guiSort order, two enabled cars and a
// disabled one, the Grind mode's reward, a season with rewards for leagues 1 to 3), the ride-choice
// templates, and the director's screens through the panel registry.
#include <memory>
#include <string>

#include "garage_test_support.h"

namespace game::test {

class RideChoiceTest : public GarageTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// The player in `league` with `rating`, owning car 1 at `carLevel`; membership when asked.
  std::shared_ptr<Protocol::UserStateProxy> Player(int league, int rating = 0, int carLevel = 1, bool member = false) const;
  /// Logs in with the player and enters the garage.
  void EnterAs(std::shared_ptr<Protocol::UserStateProxy> state);
  /// The dictionary's image address (set before SetUp to serve pictures).
  std::string imagesBaseURL = "https://images.invalid/";
};

}  // namespace game::test
