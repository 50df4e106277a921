#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace eng {
namespace {

float Flexible(const LayoutElement* le, int axis, bool forceExpand) {
  if (le && le->enabled()) {
    float f = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (f >= 0) return f;
  }
  return forceExpand ? 1.0f : 0.0f;
}

}  // namespace

std::vector<LayoutGroup::Member*> LayoutGroup::LaidMembers() {
  const Transform* t = transform();
  if (t != membersOf_ || membersVersion_ != HierarchyVersion::current()) {
    members_.clear();
    if (t)
      for (Transform* c : t->children()) {
        auto* rt = dynamic_cast<RectTransform*>(c);
        if (!rt || !c->gameObject()->activeSelf()) continue;
        GameObject* go = c->gameObject();
        members_.push_back({rt, go->GetComponent<LayoutElement>(), go->GetComponent<LayoutGroup>(), go->GetComponent<Text>()});
      }
    membersOf_ = t;
    membersVersion_ = HierarchyVersion::current();
  }
  laid_.clear();
  for (Member& m : members_)
    if (!(m.element && m.element->enabled() && m.element->ignoreLayout)) laid_.push_back(&m);
  return laid_;
}

float LayoutGroup::PreferredSizeOf(const Member& m, int axis) {
  if (const LayoutElement* le = m.element; le && le->enabled()) {
    float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float mn = axis == 0 ? le->minWidth : le->minHeight;
    if (p >= 0) return std::max(p, mn);
  }
  if (m.group && m.group->enabled()) return m.group->PreferredSize()[axis];
  if (m.text && m.text->enabled()) return axis == 0 ? m.text->preferredWidth() : m.text->preferredHeight();
  return m.rect->rect().size()[axis];
}

// The first source that applies wins: an enabled LayoutElement with a preferred size, an enabled
// group, an enabled text, and finally the current rectangle, so a plain image keeps the size it
// has.
float PreferredSizeOf(RectTransform& rt, int axis) {
  GameObject* go = rt.gameObject();
  if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled()) {
    float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float m = axis == 0 ? le->minWidth : le->minHeight;
    if (p >= 0) return std::max(p, m);
  }
  if (auto* g = go->GetComponent<LayoutGroup>(); g && g->enabled()) return g->PreferredSize()[axis];
  if (auto* t = go->GetComponent<Text>(); t && t->enabled()) return axis == 0 ? t->preferredWidth() : t->preferredHeight();
  return rt.rect().size()[axis];
}

Vector2 LayoutGroup::PreferredSize() {
  Vector2 size(padding.left + padding.right, padding.top + padding.bottom);
  auto kids = LaidMembers();
  float along = 0, across = 0;
  for (const Member* c : kids) {
    along += PreferredSizeOf(*c, axis_);
    across = std::max(across, PreferredSizeOf(*c, 1 - axis_));
  }
  if (!kids.empty()) along += spacing * float(kids.size() - 1);
  size[axis_] += along;
  size[1 - axis_] += across;
  return size;
}

void LayoutGroup::Apply() {
  auto* self = dynamic_cast<RectTransform*>(transform());
  if (!self) return;
  auto kids = LaidMembers();
  if (kids.empty()) return;
  Vector2 box = self->rect().size();
  Vector2 inner(box.x - padding.left - padding.right, box.y - padding.top - padding.bottom);
  bool controlAlong = axis_ == 0 ? childControlWidth : childControlHeight;
  bool controlAcross = axis_ == 0 ? childControlHeight : childControlWidth;
  bool expandAlong = axis_ == 0 ? childForceExpandWidth : childForceExpandHeight;
  bool expandAcross = axis_ == 0 ? childForceExpandHeight : childForceExpandWidth;
  std::vector<float> sizes, flex;
  float total = spacing * float(kids.size() - 1), flexTotal = 0;
  for (const Member* m : kids) {
    float s = controlAlong ? PreferredSizeOf(*m, axis_) : m->rect->rect().size()[axis_];
    sizes.push_back(s);
    total += s;
    flex.push_back(controlAlong ? Flexible(m->element, axis_, expandAlong) : 0.0f);
    flexTotal += flex.back();
  }
  float room = inner[axis_] - total;
  float pos = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const Member& m = *kids[i];
    RectTransform* c = m.rect;
    float s = sizes[i] + (room > 0 && flexTotal > 0 ? room * flex[i] / flexTotal : 0.0f);
    float cross = controlAcross ? (expandAcross ? inner[1 - axis_] : PreferredSizeOf(m, 1 - axis_))
                                : c->rect().size()[1 - axis_];
    Vector2 size = axis_ == 0 ? Vector2(s, cross) : Vector2(cross, s);
    Vector2 at = axis_ == 0 ? Vector2(padding.left + pos, -padding.top) : Vector2(padding.left, -padding.top - pos);
    c->SetAnchors(Vector2(0, 1), Vector2(0, 1));
    c->SetPivot(Vector2(0, 1));
    c->SetSizeDelta(size);
    c->SetAnchoredPosition(at);
    pos += s + spacing;
  }
}

void ContentSizeFitter::Apply() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  // Width is applied before height is measured, so a preferred height that depends on the width
  // uses the new one.
  for (int axis = 0; axis < 2; ++axis) {
    FitMode m = axis == 0 ? horizontalFit : verticalFit;
    if (m != FitMode::PreferredSize) continue;
    float want;
    if (auto* g = GetComponent<LayoutGroup>(); g && g->enabled()) want = g->PreferredSize()[axis];
    else if (auto* t = GetComponent<Text>(); t && t->enabled()) want = axis == 0 ? t->preferredWidth() : t->preferredHeight();
    else continue;
    // The tolerance avoids rewriting the size over float noise when it already fits.
    if (std::abs(rt->rect().size()[axis] - want) > 1e-4f) rt->SetSizeWithCurrentAnchors(axis, want);
  }
}

int GridLayoutGroup::Columns(int n) {
  int k = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) return k;
  // Rounds up so that the children fit in the given rows: 7 children in 3 rows need 3 columns.
  if (constraint == GridConstraint::FixedRowCount) return std::max(1, (n + k - 1) / k);
  auto* self = dynamic_cast<RectTransform*>(transform());
  float inner = self ? self->rect().width - padding.left - padding.right : 0;
  float step = cellSize.x + cellSpacing.x;
  // The last column has no gap after it, so one gap is added to the width before dividing: 320
  // inside with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small term keeps an exact fit
  // from rounding down to one column less.
  int fit = step > 0 ? int(std::floor((inner + cellSpacing.x) / step + 1e-4f)) : 1;
  return std::max(1, fit);
}

Vector2 GridLayoutGroup::PreferredSize() {
  int n = int(LaidMembers().size());
  int cols = std::max(1, std::min(Columns(n), std::max(n, 1)));
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  auto extent = [](int count, float cell, float gap) { return count <= 0 ? 0.0f : count * cell + (count - 1) * gap; };
  return Vector2(padding.left + padding.right + extent(cols, cellSize.x, cellSpacing.x),
                 padding.top + padding.bottom + extent(rows, cellSize.y, cellSpacing.y));
}

void GridLayoutGroup::Apply() {
  auto kids = LaidMembers();
  int cols = Columns(int(kids.size()));
  for (std::size_t i = 0; i < kids.size(); ++i) {
    int col = int(i) % cols, row = int(i) / cols;
    RectTransform* c = kids[i]->rect;
    c->SetAnchors(Vector2(0, 1), Vector2(0, 1));
    c->SetPivot(Vector2(0, 1));
    c->SetSizeDelta(cellSize);
    c->SetAnchoredPosition(Vector2(padding.left + col * (cellSize.x + cellSpacing.x),
                                   -padding.top - row * (cellSize.y + cellSpacing.y)));
  }
}

void AspectRatioFitter::Apply() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  // The ratio is width over height. Writing the test as !(aspectRatio > 0) also turns away NaN,
  // which would pass a plain <= 0 check.
  if (!rt || aspectMode == AspectMode::None || !(aspectRatio > 0) || !std::isfinite(aspectRatio)) return;
  auto set = [rt](int axis, float want) {
    if (std::abs(rt->rect().size()[axis] - want) > 1e-4f) rt->SetSizeWithCurrentAnchors(axis, want);
  };
  Vector2 size = rt->rect().size();
  switch (aspectMode) {
    case AspectMode::WidthControlsHeight: set(1, size.x / aspectRatio); return;
    case AspectMode::HeightControlsWidth: set(0, size.y * aspectRatio); return;
    default: break;
  }
  auto* parent = dynamic_cast<RectTransform*>(rt->parent());
  if (!parent) return;
  Vector2 p = parent->rect().size();
  if (p.x <= 0 || p.y <= 0) return;
  // A parent narrower than the ratio limits the width when fitting inside, and the height when
  // covering. For a 400x300 parent and ratio 2, fitting gives 400x200 and covering gives 600x300.
  bool widthLimits = (p.x / p.y < aspectRatio) == (aspectMode == AspectMode::FitInParent);
  Vector2 want = widthLimits ? Vector2(p.x, p.x / aspectRatio) : Vector2(p.y * aspectRatio, p.y);
  rt->SetAnchors(Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f));
  // Centred on the parent whatever the pivot.
  rt->SetAnchoredPosition(Vector2((rt->pivot().x - 0.5f) * want.x, (rt->pivot().y - 0.5f) * want.y));
  rt->SetSizeDelta(want);
}

}  // namespace eng

KV_COMPONENT(eng::GridLayoutGroup, "GridLayoutGroup");
KV_COMPONENT(eng::AspectRatioFitter, "AspectRatioFitter");
KV_COMPONENT(eng::LayoutElement, "LayoutElement");
KV_COMPONENT(eng::HorizontalLayoutGroup, "HorizontalLayoutGroup");
KV_COMPONENT(eng::VerticalLayoutGroup, "VerticalLayoutGroup");
KV_COMPONENT(eng::ContentSizeFitter, "ContentSizeFitter");
