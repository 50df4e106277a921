#pragma once
// The sample screen of docs/ui.md, built in code: a tab bar of toggles over a scrolling list of
// items with a scrollbar, and a popup an item opens (a dimmer that blocks clicks, a title and a
// close button). Dressed with the built-in look. Mouse, touch and keyboard all work through the
// event system: Tab and the arrows move the selection, Enter presses, and with the popup open its
// close button is selected, so Enter or Escape closes it.
// Main thread only; the objects belong to the world the screen was built in.
#include <array>

#include "engine/core/world.h"

namespace eng {
class GameObject;
class ScrollRect;
class Text;
class Toggle;
}  // namespace eng

namespace sample {

struct UiSampleScreen {
  /// Builds the screen under a root object "Canvas" of `world` (screen overlay, its own pixels).
  static UiSampleScreen Build(eng::World& world);

  std::array<eng::Toggle*, 3> tabs{};
  eng::ScrollRect* scroll = nullptr;
  eng::GameObject* popup = nullptr;
  eng::Text* popupText = nullptr;
  /// The tab shown (0..2); shared with the tab listeners, so it outlives copies of this record.
  std::shared_ptr<int> shownTab = std::make_shared<int>(0);
};

}  // namespace sample
