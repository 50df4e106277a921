#pragma once
// `ListKeyScroll`: on a cell of a scrolling list or grid, the arrow keys (and the pad's d-pad and
// stick) move the selection to the next interactable cell in that direction, skipping locked ones,
// and scroll the list so that the cell shows; with no such cell the list itself scrolls one cell
// that way while it can (a vertical grid up and down only), and otherwise the keys go on to the
// screen's other controls. `columns`: cells per row of a vertical grid (1 for a column); a
// horizontal row answers Left and Right only.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/event_data.h"

namespace eng {
class ScrollRect;
}

namespace game {

class ListKeyScroll : public eng::Component, public eng::IMoveHandler {
 public:
  int columns = 1;
  void OnMove(eng::AxisEventData& e) override;

  template <class V>
  static void Fields(V& v) {
    v("columns", &ListKeyScroll::columns);
  }
};

}  // namespace game
