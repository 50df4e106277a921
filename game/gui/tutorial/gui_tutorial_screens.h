#pragma once
// The tutorial's screens for the game (ITutorialScreens) through the panel registry, and the
// templates of the tutorial's panels ("GUI/Panels/<Panel>").
//
// The screens the tutorial reacts to are those registered under the type names of the garage
// screens ("BattleQueuePanel", "SelectRideModePanel", "SelectLeaguePanel", "ChestInfoPanel"): each
// time a panel of one of these names is shown, onTutorialPanelShown is raised with its event. The
// queue screen's tutorial state hides its close button (an error line without a queue screen).
// The first chest cell is the chest in the first slot of the director's chest controller (none:
// the lookup fails). The illumination of a ride control goes to the registry's InputPanel while it
// is shown (false, and nothing, when it is not).
// Main thread only.
#include "engine/core/event.h"
#include "game/progress/tutorial_neighbours.h"

namespace eng {
class World;
}

namespace game {

class BaseGUIPanel;

class GuiTutorialScreens final : public ITutorialScreens {
 public:
  /// The game's instance; it listens to the panels being shown from its first use.
  static GuiTutorialScreens& instance();
  GuiTutorialScreens();
  ~GuiTutorialScreens() override;

  eng::Event<GlobalTutorialEvents>& onTutorialPanelShown() override { return shown_; }
  void ShowWelcome(std::function<void()> onContinue) override;
  void ShowBattleRules() override;
  void SetBattleQueueTutorialState() override;
  void ShowRestrict(const std::optional<std::string>& elementId) override;
  bool FirstChestCellHoldsChest() override;
  void ShowDialogue(const std::vector<TutorialRideStepDialogue>& pages, int startIndex) override;
  bool IsDialogueActive() const override;
  void ShowSelectControlsType() override;
  bool IsSelectControlsTypeActive() const override;
  bool IlluminateControl(int controlType) override;

  /// Listens again to the panels (after the services reset dropped the listener).
  void Listen();

 private:
  void OnPanelShown(BaseGUIPanel* panel);
  eng::Event<GlobalTutorialEvents> shown_;
};

/// Registers the tutorial's panel templates (dialogue, welcome, battle rules, restrict,
/// controls type) on the world.
void RegisterTutorialPanelTemplates(eng::World& world);

}  // namespace game
