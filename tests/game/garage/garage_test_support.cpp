#include "garage_test_support.h"

#include <algorithm>

#include "game/content/db.h"
#include "game/core/dependency_injector.h"
#include "game/core/time_helper.h"
#include "game/progress/director_neighbours.h"
#include "game/progress/gd_manager.h"
#include "tests/game/progress/progress_test_support.h"

namespace game::test {

void GarageTest::SetUp() {
  GuiTest::SetUp();
  db = DI::DependencyInjector::Resolve<DB>();
  // A failure here leaves SetUp early with `gd` still null; googletest then skips the test body.
  ASSERT_TRUE(db->FinishLoadDictionaries(SampleDictionaryText()));
  eng::GameObject* scheduler = world->CreateGameObject("TimeHelper");
  scheduler->AddComponent<TimeHelper>();
  // EnterGarage loads a scene, which would otherwise destroy the scheduler made here.
  world->DontDestroyOnLoad(scheduler);
  DirectorNeighbours::SetGarageScreens(&GarageCanvas::screens());
  DirectorNeighbours::recordingApp().state = IDirectorApp::StateKind::Garage;
  gd = GDManager::Spawn();
  Step();  // the director starts
  gd->OnLoadDictionaries();
  // Only the command name is kept; the request's content and flag are dropped.
  gd->protocol().onRequestSend = {eng::HandlerKey::Of("garage test sends"),
                                  [this](const std::string& command, const eng::net::TypedObject&, bool) {
                                    sent.push_back(command);
                                  }};
  // Registering spawns nothing: the canvas appears when EnterGarage loads the scene, so a Login
  // before that is already in place.
  world->RegisterScene("Garage", [](eng::Scene&) { GarageCanvas::Spawn(); });
}

std::shared_ptr<Protocol::UserStateProxy> GarageTest::UserState(Protocol::ProxyList<Protocol::ChestProxy> chests) const {
  auto state = std::make_shared<Protocol::UserStateProxy>();
  state->id = 42;
  state->name = "Driver";
  state->iconDictId = 2;
  state->rating = 1250;
  state->league = 1;
  state->moneyState = Money(5000, 120, 30);
  state->nextFreeChestIn = 3600000;
  state->nextComboChestIn = 7200000;
  // The centre slots out of order, as the server may list them.
  for (int id : {12, 10, 13, 11}) state->slots.push_back(std::make_shared<Protocol::SlotProxy>(id, 3));
  state->slots.push_back(std::make_shared<Protocol::SlotProxy>(1, 1));
  state->slots.push_back(std::make_shared<Protocol::SlotProxy>(2, 2));
  state->chests = std::move(chests);
  state->cars.push_back(Car(1, 1));
  // A season well away from its end, so the home's play button is open whichever frame a
  // picture is taken on (it is refreshed every few frames from the season's time left).
  state->serverSeasonState = std::make_shared<Protocol::SeasonStateProxy>();
  state->serverSeasonState->seasonId = 1;
  state->serverSeasonState->seasonDictId = 1;
  state->serverSeasonState->seasonGuiNum = 3;
  state->serverSeasonState->timeLeft = 3LL * 24 * 3600 * 1000 + 12LL * 3600 * 1000;
  state->userSeason = 1;
  return state;
}

void GarageTest::Login(std::shared_ptr<Protocol::UserStateProxy> state) { gd->SetupInitialUserState(std::move(state)); }

void GarageTest::EnterGarage(int frames) {
  world->LoadScene("Garage");
  Step(frames);
}

void GarageTest::StepSeconds(float seconds, int frames) {
  for (int i = 0; i < frames; ++i) world->StepFrame(seconds, seconds);
}

void GarageTest::Answer(const std::string& command, const Protocol::BaseProxy& payload) {
  gd->protocol().HandleExtResponse(command, *payload.toServerObject());
}

int GarageTest::SentCount(const std::string& command) const {
  // Counts exact matches since SetUp; nothing here clears `sent`, so earlier requests stay in the
  // total.
  return int(std::count(sent.begin(), sent.end(), command));
}

}  // namespace game::test
