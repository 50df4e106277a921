/*
 * Puts the ride-choice tests on a small dictionary of their own and builds the players they log in
 * with. SetUp lets the garage fixture create its objects, loads the dictionary text into its
 * database, tells the progress manager and then connects the director to the real screens;
 * TearDown undoes that connection first. A test then makes a user state with Player and passes it
 * to EnterAs, which logs in and brings up the garage. The expected names, counters and prizes in
 * the tests come from this dictionary, so a change to its numbers has to be carried over to them.
 */
#include "ride_choice_test_support.h"

#include "game/content/db.h"
#include "game/gui/ridechoice/gui_director_screens.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {
namespace {

// IMAGES_BASE is a marker that SetUp replaces with the image address. Several entries are uneven
// on purpose for the tests: league 1 names track 3 twice, which must count once, and league 4 has
// no season reward.
const char* kDictionary = R"({
  "vehicles": [{"id": 1, "name": "Kestrel", "enabled": true, "cardIconPath": "GUI/Cards/car_1",
                "prefabName": "Vehicles/kestrel_s13", "vehicleSettingsName": "kestrel_s13"},
               {"id": 2, "name": "Vanta", "enabled": true, "cardIconPath": "GUI/Cards/car_2",
                "prefabName": "Vehicles/vantor_gx", "vehicleSettingsName": "vantor_gx"},
               {"id": 3, "name": "Retired", "enabled": false}],
  "tracks": [{"id": 3, "name": "Harbour King", "enabled": true, "rideMode": "DRIFT_KING", "guiSort": 30,
              "backTexturePath": "tracks/track_port_cfg_drift_king.png"},
             {"id": 5, "name": "Harbour Duel", "enabled": true, "rideMode": "DRIFT_KING", "guiSort": 10,
              "backTexturePath": "tracks/track_port_cfg_battle.png"},
             {"id": 7, "name": "Old Yard", "enabled": false, "rideMode": "DRIFT_KING", "guiSort": 20},
             {"id": 9, "name": "Canyon Duel", "enabled": true, "rideMode": "DRIFT_KING", "guiSort": 40,
              "backTexturePath": "tracks/track_canyon_cfg_battle.png"},
             {"id": 11, "name": "Harbour Sprint", "enabled": true, "rideMode": "TIME_ATTACK", "guiSort": 5,
              "goldTATime": 65, "silverTATime": 80, "bronzeTATime": 95},
             {"id": 12, "name": "Canyon Drift", "enabled": true, "rideMode": "DRIFT", "guiSort": 60,
              "goldDrifPoints": 9000, "silverDrifPoints": 6000, "bronzeDriftPoints": 3000},
             {"id": 13, "name": "Harbour Drift", "enabled": true, "rideMode": "DRIFT", "guiSort": 50,
              "goldDrifPoints": 8000, "silverDrifPoints": 5000, "bronzeDriftPoints": 2000},
             {"id": 14, "name": "Quay Drift", "enabled": true, "rideMode": "DRIFT", "guiSort": 55}],
  "leagues": [{"id": 1, "name": "league_name_beginner", "leagueType": "BEGINNER", "tracks": [3, 5, 3], "unlockRatingPoints": 0},
              {"id": 2, "name": "league_name_amateur", "leagueType": "AMATEUR", "tracks": [7, 99], "unlockRatingPoints": 400},
              {"id": 3, "name": "league_name_pro", "leagueType": "PRO", "tracks": [9, 5], "unlockRatingPoints": 400},
              {"id": 4, "name": "league_name_drift_king", "leagueType": "DRIFT_KING", "tracks": [9], "unlockRatingPoints": 3000}],
  "seasons": [{"id": 1, "rewards": [{"leagueId": 1, "enteringLeagueSoftMoney": 0, "softMoneyReward": 500, "hardMoneyReward": 5, "chestDictId": 3},
                                     {"leagueId": 2, "enteringLeagueSoftMoney": 200, "enteringLeagueHardMoney": 2, "softMoneyReward": 1000, "hardMoneyReward": 10, "chestDictId": 4},
                                     {"leagueId": 3, "enteringLeagueSoftMoney": 400, "enteringLeagueHardMoney": 4, "softMoneyReward": 2000, "hardMoneyReward": 20, "chestDictId": 4}]}],
  "userIcons": [{"id": 1, "path": "GUI/UserIcons/userIcon_1"}, {"id": 2, "path": "GUI/UserIcons/userIcon_2"}],
  "chestTypes": [{"id": 1, "iconSmallPath": "GUI/Chests/chest_1"}, {"id": 2, "iconSmallPath": "GUI/Chests/chest_2"},
                 {"id": 3, "iconSmallPath": "GUI/Chests/chest_3"}, {"id": 4, "iconSmallPath": "GUI/Chests/chest_4"}],
  "slotTypes": [{"id": 1, "chestTypes": [1]}, {"id": 2, "chestTypes": [2]}, {"id": 3, "chestTypes": [3, 4]}],
  "gameModes": [{"battleModeType": "LeagueDuel"}, {"battleModeType": "Grind", "softRewardPer1000Dp": 12}],
  "commonSettings": {"imagesBaseURL": "IMAGES_BASE", "subscriptionRaceRewardPercent": 200}
})";

}  // namespace

void RideChoiceTest::SetUp() {
  GarageTest::SetUp();
  std::string text = kDictionary;
  // 11 is the length of the marker. If the marker were missing from the text, find would give npos
  // and replace would throw. The address is read here, which is why a derived fixture has to set
  // it before calling this SetUp.
  text.replace(text.find("IMAGES_BASE"), 11, imagesBaseURL);
  ASSERT_TRUE(db->FinishLoadDictionaries(text));
  // Comes after the load has succeeded, so that the progress manager works from these entries.
  gd->OnLoadDictionaries();
  DirectorNeighbours::SetScreens(&GuiDirectorScreens::instance());
}

void RideChoiceTest::TearDown() {
  // The registration is global and would outlive the test, so it is cleared before the garage
  // fixture takes its objects down.
  DirectorNeighbours::SetScreens(nullptr);
  GarageTest::TearDown();
}

// Starts from the garage fixture's user state and overrides only what these screens read. Without
// membership the subscription status stays as that state has it.
std::shared_ptr<Protocol::UserStateProxy> RideChoiceTest::Player(int league, int rating, int carLevel, bool member) const {
  auto state = UserState();
  state->league = league;
  state->rating = rating;
  // The cars of the base state are dropped so that the player owns car 1 alone; the "1 / 2" car
  // counter and the level shown for an unowned car depend on it.
  state->cars.clear();
  state->cars.push_back(Car(1, carLevel));
  if (member) {
    state->subscriptionStatus = std::make_shared<Protocol::SubscriptionStatusProxy>();
    state->subscriptionStatus->isActive = true;
  }
  state->serverSeasonState = std::make_shared<Protocol::SeasonStateProxy>();
  state->serverSeasonState->seasonId = 1;
  // Must match the id of the dictionary's one season, or the league cards would find no rewards.
  state->serverSeasonState->seasonDictId = 1;
  state->serverSeasonState->seasonGuiNum = 3;
  // Three days in milliseconds, 259,200,000.
  state->serverSeasonState->timeLeft = 3LL * 24 * 3600 * 1000;
  state->userSeason = 1;
  return state;
}

// The login comes first, so the garage comes up with this player's data. A test may call it again
// to go on as another player.
void RideChoiceTest::EnterAs(std::shared_ptr<Protocol::UserStateProxy> state) {
  Login(std::move(state));
  EnterGarage(70);  // the garage is up a second in
}

}  // namespace game::test
