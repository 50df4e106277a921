#pragma once
// The game director's screens (IDirectorScreens) through the panel registry: the battle queue
// screen (`BattleQueuePanel`) and the earned-reward popup (`EarnedRewardPanel`) of the main canvas
// of the current scene. Without a registry nothing is shown and the queue counts as closed.
// Main thread only.
#include <functional>

#include "game/progress/director_neighbours.h"

namespace game {

class GuiDirectorScreens final : public IDirectorScreens {
 public:
  /// The game's instance.
  static GuiDirectorScreens& instance();

  void ShowBattleQueuePanel() override;
  bool IsBattleQueuePanelActive() const override;
  void ShowEarnedRewardPanel(int softMoney, int hardMoney, bool isBlueprint, std::function<void()> onClose) override;
};

}  // namespace game
