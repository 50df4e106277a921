#pragma once
// `RowListKeys`: on a row of a list whose rows are placed by hand in a scroll view, one under the
// other in sibling order (the free-roam room table), Up and Down move the selection to the nearest
// row that way that can be pressed, waking it when the list keeps it inactive off the screen, and
// scroll the list so that it shows (`ScrollRect::ScrollToShow`). Past the first or last row, and
// for Left and Right, the keys go on to the screen's other controls. Main thread only.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/event_data.h"

namespace game {

class RowListKeys : public eng::Component, public eng::IMoveHandler {
 public:
  void OnMove(eng::AxisEventData& e) override;

  template <class V>
  static void Fields(V&) {}
};

}  // namespace game
