#pragma once
// Layout: groups that place their children in a row or a column, the sizes children ask for, and
// a fitter that sizes a box to what its content asks. The interface pass applies every enabled
// group and fitter of a canvas each frame, parents before children, after the boxes resolved.
//
// A horizontal (vertical) group places its active children left to right (top to bottom) inside
// its box less `padding`, `spacing` apart; each child's box gets anchors and pivot at the group's
// top-left. Along the row (column): with childControl the child gets its preferred size, and the
// room left over is shared by flexible sizes (a LayoutElement's flexibleWidth/Height, or 1 for
// every child with childForceExpand); without childControl a child keeps its size. Across it, with
// childControl and childForceExpand a child fills the group, with childControl alone it gets its
// preferred size. A child's preferred size is its LayoutElement's (when >= 0), a Text's preferred
// size, or its current size. Children with ignoreLayout are left alone. Main thread only.
#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace eng {

class RectTransform;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;  ///< canvas units
};

class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;          ///< canvas units; < 0 unset
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;  ///< shares of the room left over
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;  ///< canvas units
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  /// Places the children now.
  void Apply();
  /// The size the group needs for its children's preferred sizes (with padding and spacing).
  Vector2 PreferredSize();

 protected:
  explicit LayoutGroup(int axis) : axis_(axis) {}

 private:
  int axis_;  // 0 horizontal, 1 vertical
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(0) {}
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(1) {}
};

enum class FitMode { Unconstrained, PreferredSize };

/// Sizes its box to the preferred size of its layout group (or Text) along the chosen axes.
class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::PreferredSize;
  void Apply();
};

/// Preferred size of an object for layouts (canvas units), per the rules above.
float PreferredSizeOf(RectTransform& rt, int axis);

}  // namespace eng
