#pragma once
// The garage canvas's static flags that rides set for the next time the garage comes up, kept here
// until the garage canvas exists. They join the one services reset (in the tutorial ride mode,
// which sets them). Main thread only.
namespace game {

struct GarageCanvasFlags {
  /// Set by the tutorial ride's finish: the garage, when it next comes up with the flag set,
  /// clears it and shows the battle-pass panel once.
  static inline bool showBattlePassPanelAfterTutorial = false;
};

}  // namespace game
