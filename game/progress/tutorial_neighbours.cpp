#include "game/progress/tutorial_neighbours.h"

#include <stdexcept>

#include "engine/core/services.h"
#include "game/core/neighbour_slot.h"
#include "game/physics/extensions.h"
#include "game/progress/tutorial_step.h"

namespace game {
namespace {

struct State {
  NeighbourSlot<ITutorialScreens, RecordingTutorialScreens> screens;
  NeighbourSlot<ITutorialRide> ride;
};

// The state is a function-local static, so code that runs during static initialisation can reach
// it whatever the order of the source files.
State& S() {
  static State s;
  return s;
}

}  // namespace

KV_JOIN_RESET("tutorial neighbours", eng::ResetOrder::Game, [] { TutorialNeighbours::Reset(); });

void RecordingTutorialScreens::ShowWelcome(std::function<void()> onContinue) {
  calls.push_back("GUIManager.Show TutorialWelcomePanel");
  welcomeContinue = std::move(onContinue);
}

void RecordingTutorialScreens::PressWelcomeContinue() {
  // The callback is moved out and the member cleared before the call: a callback that shows the
  // welcome again keeps its new continuation, and a second press does nothing.
  auto callback = std::move(welcomeContinue);
  welcomeContinue = nullptr;
  if (callback) Extensions::SafeCall(callback);
}

void RecordingTutorialScreens::ShowBattleRules() { calls.push_back("GUIManager.Show TutorialBattleRulesPanel"); }

void RecordingTutorialScreens::SetBattleQueueTutorialState() { calls.push_back("BattleQueuePanel.SetTutorialState"); }

void RecordingTutorialScreens::ShowRestrict(const std::optional<std::string>& elementId) {
  calls.push_back("GUIManager.Show TutorialRestrictPanel");
  if (elementId) calls.push_back("TutorialRestrictPanel.ShowUpElement " + *elementId);
}

bool RecordingTutorialScreens::FirstChestCellHoldsChest() {
  // The test is on the optional, not its value: false is a valid answer, an empty cell.
  if (!firstChestCellHoldsChest) throw std::runtime_error("MainChestPanel has no chest cell");
  return *firstChestCellHoldsChest;
}

void RecordingTutorialScreens::ShowDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) {
  calls.push_back("GUIManager.Show TutorialDialoguePanel");
  // An index outside the pages gives an empty header instead of a read past the end: with 2 pages,
  // index 2 fails 2 < 2.
  const std::string header =
      startIndex >= 0 && startIndex < int(pages.size()) ? pages[std::size_t(startIndex)].header : std::string();
  calls.push_back("TutorialDialoguePanel.SetupDialogue " + header + " " + std::to_string(startIndex));
  dialogueActive = true;
}

void RecordingTutorialScreens::ShowSelectControlsType() {
  calls.push_back("GUIManager.Show SelectControlsTypePanel");
  selectControlsTypeActive = true;
}

bool RecordingTutorialScreens::IlluminateControl(int controlType) {
  // Returns before recording, so a missing input panel leaves no line in `calls`.
  if (!hasInputPanel) return false;
  calls.push_back("InputPanel.IlluminateControl " + std::to_string(controlType));
  return true;
}

bool RecordingTutorialRide::ShowClippingZones() {
  if (!isTutorialRide) return false;
  calls.push_back("RideModeTutorialController.ShowClippingZones");
  return true;
}

void RecordingTutorialRide::ExitFromRaceToGarage() { calls.push_back("RideManager.ExitFromRaceToGarage"); }

ITutorialScreens& TutorialNeighbours::screens() { return S().screens.get(); }
ITutorialRide* TutorialNeighbours::ride() { return S().ride.get(); }
void TutorialNeighbours::SetScreens(ITutorialScreens* screens) { S().screens.Set(screens); }
void TutorialNeighbours::SetRide(ITutorialRide* ride) { S().ride.Set(ride); }
void TutorialNeighbours::ClearRide(ITutorialRide* ride) {
  // The comparison keeps a ride that ends late from removing one registered after it.
  if (S().ride.get() == ride) S().ride.Set(nullptr);
}
RecordingTutorialScreens& TutorialNeighbours::recordingScreens() { return S().screens.fallback(); }
void TutorialNeighbours::Reset() { S() = State{}; }

}  // namespace game
