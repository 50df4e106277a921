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
#include <cstdint>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace eng {

class RectTransform;
class Text;
class Transform;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;  ///< canvas units
};

class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;          ///< canvas units; < 0 unset
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;  ///< shares of the room left over
  template <class V>
  static void Fields(V& v) {
    v("ignoreLayout", &LayoutElement::ignoreLayout);
    v("minWidth", &LayoutElement::minWidth);
    v("minHeight", &LayoutElement::minHeight);
    v("preferredWidth", &LayoutElement::preferredWidth);
    v("preferredHeight", &LayoutElement::preferredHeight);
    v("flexibleWidth", &LayoutElement::flexibleWidth);
    v("flexibleHeight", &LayoutElement::flexibleHeight);
  }
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;  ///< canvas units
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  template <class V>
  static void Fields(V& v) {
    v("paddingLeft", &LayoutGroup::padding, &Padding::left);
    v("paddingRight", &LayoutGroup::padding, &Padding::right);
    v("paddingTop", &LayoutGroup::padding, &Padding::top);
    v("paddingBottom", &LayoutGroup::padding, &Padding::bottom);
    v("spacing", &LayoutGroup::spacing);
    v("childControlWidth", &LayoutGroup::childControlWidth);
    v("childControlHeight", &LayoutGroup::childControlHeight);
    v("childForceExpandWidth", &LayoutGroup::childForceExpandWidth);
    v("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
  }

  /// Places the children now.
  virtual void Apply();
  /// The size the group needs for its children's preferred sizes (with padding and spacing).
  virtual Vector2 PreferredSize();

 protected:
  explicit LayoutGroup(int axis) : axis_(axis) {}

  /// An active rect-transform child and what sizes it (each the object's first, if any).
  struct Member {
    RectTransform* rect = nullptr;
    LayoutElement* element = nullptr;
    LayoutGroup* group = nullptr;
    Text* text = nullptr;
  };
  /// The children laid now (those whose enabled element ignores layout left out), in sibling
  /// order. Who they are and what sizes them is found once per scene shape
  /// (core/hierarchy_version.h); ignoreLayout is read each time.
  std::vector<Member*> LaidMembers();
  /// A member's preferred size along `axis` (PreferredSizeOf without looking its components up).
  static float PreferredSizeOf(const Member& m, int axis);

 private:
  int axis_;  // 0 horizontal, 1 vertical
  std::vector<Member> members_;
  std::vector<Member*> laid_;
  const Transform* membersOf_ = nullptr;  // the transform members_ were found under
  std::uint64_t membersVersion_ = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(0) {}
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(1) {}
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

/// Places its children in cells of `cellSize`, `spacing` apart, row by row from the top-left
/// inside the padding. Flexible fits as many columns as the box width allows (at least one);
/// FixedColumnCount (FixedRowCount) uses `constraintCount` columns (rows, filled row by row).
/// Each child's box becomes a cell, anchored and pivoted at the group's top-left.
class GridLayoutGroup : public LayoutGroup {
 public:
  GridLayoutGroup() : LayoutGroup(0) {}
  Vector2 cellSize{100, 100};     ///< canvas units
  Vector2 cellSpacing{0, 0};      ///< canvas units, between columns (x) and rows (y)
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;        ///< columns or rows; values below 1 count as 1
  template <class V>
  static void Fields(V& v) {
    ReflectBase<LayoutGroup>(v);
    v("cellSize", &GridLayoutGroup::cellSize);
    v("cellSpacing", &GridLayoutGroup::cellSpacing);
    v("constraint", &GridLayoutGroup::constraint);
    v("constraintCount", &GridLayoutGroup::constraintCount);
  }

  void Apply() override;
  /// Width for the columns and height for the rows the current children need.
  Vector2 PreferredSize() override;
  /// Columns used for `children` children at the current box width.
  int Columns(int children);
};

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

/// Keeps its box at `aspectRatio` (width / height): one side follows the other, or the box is the
/// largest that fits in (the smallest that covers) the parent's box, centred on it. Applied before
/// size fitters and groups.
class AspectRatioFitter : public Component {
 public:
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;  ///< width / height; values <= 0 or not finite leave the box alone
  template <class V>
  static void Fields(V& v) {
    v("aspectMode", &AspectRatioFitter::aspectMode);
    v("aspectRatio", &AspectRatioFitter::aspectRatio);
  }
  void Apply();
};

enum class FitMode { Unconstrained, PreferredSize };

/// Sizes its box to the preferred size of its layout group (or Text) along the chosen axes.
class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::PreferredSize;
  template <class V>
  static void Fields(V& v) {
    v("horizontalFit", &ContentSizeFitter::horizontalFit);
    v("verticalFit", &ContentSizeFitter::verticalFit);
  }
  void Apply();
};

/// Preferred size of an object for layouts (canvas units), per the rules above.
float PreferredSizeOf(RectTransform& rt, int axis);

}  // namespace eng
