/*
 * All three components poll in Update and do their work only when something changed or a frame
 * count is reached. The background compares screen ratios, the icon helper compares the amount's
 * text, and the content adjuster recomputes on its interval. In the last, AdjustSize gathers the
 * children and works out the totals, and SetTotalWidth and SetTotalHeight apply them.
 */
#include "game/gui/widgets/layout_helpers.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"

namespace game {

void BackgroundAdjuster::Start() {
  m_rectTransform = dynamic_cast<eng::RectTransform*>(transform());
  // Later scaling starts from this size, so repeated ratio changes do not compound.
  if (m_rectTransform) startSize = m_rectTransform->sizeDelta();
}

void BackgroundAdjuster::Update() {
  const int period = adjustFramePeriod > 0 ? adjustFramePeriod : 1;
  // A lastScreenRatio of 0 lets the first adjustment happen without waiting for the period.
  if (!(eng::Time::frameCount() % period == 0 || lastScreenRatio == 0) || !m_rectTransform) return;
  if (eng::Screen::height() <= 0) return;
  const float ratio = static_cast<float>(eng::Screen::width()) / static_cast<float>(eng::Screen::height());
  if (ratio == lastScreenRatio) return;
  // Both axes grow by the same factor: a 2560×1080 screen has ratio 2.370, which gives 1.255, so a
  // 1920×1080 start size becomes about 2409×1355.
  m_rectTransform->SetSizeDelta(ratio > kMaxUnscaledRatio ? startSize * (ratio / kMaxUnscaledRatio) : startSize);
  lastScreenRatio = ratio;
}

void MoneyIconPositionHelper::Update() {
  if (moneyValueText && moneyValueText->text() != lastMoneyValue) UpdateIconPos();
}

void MoneyIconPositionHelper::UpdateIconPos() {
  if (!moneyValueText) return;
  // Stored before the icon check, so a missing icon does not repeat this work every frame.
  lastMoneyValue = moneyValueText->text();
  if (!moneyIconRect) return;
  const int n = static_cast<int>(lastMoneyValue.size());
  // The odd character adds half a letter: 5 characters of width 10 with a gap of 20 give 20 + 20 +
  // 5 = 45.
  const float x = whiteSpaceWidth + letterWidth * static_cast<float>(n / 2) + letterWidth * static_cast<float>(n % 2) * 0.5f;
  moneyIconRect->SetAnchoredPosition({x, moneyIconRect->anchoredPosition().y});
}

void SizeToContentAdjuster::Start() { rectTransform = dynamic_cast<eng::RectTransform*>(transform()); }

void SizeToContentAdjuster::Update() {
  if ((adjustWidth || adjustHeight) && eng::Time::frameCount() % 9 == 0) AdjustSize();
}

void SizeToContentAdjuster::AdjustSize() {
  // AdjustSize is public and may be called before Start, so it finds the rect itself.
  if (!rectTransform) rectTransform = dynamic_cast<eng::RectTransform*>(transform());
  if (!rectTransform) return;
  layoutElements.clear();
  for (int i = 0; i < transform()->childCount(); ++i) {
    eng::GameObject* child = transform()->GetChild(i)->gameObject();
    if (!child->activeInHierarchy()) continue;
    if (auto* e = child->GetComponent<eng::LayoutElement>()) layoutElements.emplace_back(e);
  }
  // Without active layout elements the box keeps its last size, and the first element read below
  // is sure to exist.
  if (layoutElements.empty()) return;
  const int n = static_cast<int>(layoutElements.size());
  // The grid sums treat every cell as being as large as the first active child.
  const float cellWidth = layoutElements[0]->minWidth, cellHeight = layoutElements[0]->minHeight;
  if (adjustWidth) {
    float width = 0;
    if (simpleTotalSumAdjust) {
      for (auto& e : layoutElements) width += e->minWidth;
    } else {
      // A fixed column count wins over a row count, and with neither all children stand in one
      // row. The division is done in float so that ceil can round up: 7 children in 2 rows need 4
      // columns, not 3.
      const int columns = fixedColumnsCount != 0 ? fixedColumnsCount
                          : fixedRowsCount != 0  ? static_cast<int>(std::ceil(static_cast<float>(n) / fixedRowsCount))
                                                 : n;
      // Each column brings one spacing and the surplus one is taken off: padding 10 on both sides,
      // 4 cells of 50 and spacing 5 give 10 + 220 - 5 + 10 = 235.
      width = paddingLeft + (cellWidth + spacingHorizontal) * columns - (columns >= 1 ? spacingHorizontal : 0) + paddingRight;
    }
    SetTotalWidth(width);
  }
  if (adjustHeight) {
    float height = 0;
    if (simpleTotalSumAdjust) {
      for (auto& e : layoutElements) height += e->minHeight;
    } else {
      // Here the fixed row count comes first, and with neither count set the children form one
      // column.
      const int rows = fixedRowsCount != 0      ? fixedRowsCount
                       : fixedColumnsCount != 0 ? static_cast<int>(std::ceil(static_cast<float>(n) / fixedColumnsCount))
                                                : n;
      height = paddingTop + (cellHeight + spacingVertical) * rows - (rows >= 1 ? spacingVertical : 0) + paddingBottom;
    }
    // Applied after the width, so with both axes on this height replaces the one SetTotalWidth
    // used.
    SetTotalHeight(height);
  }
}

void SizeToContentAdjuster::SetTotalWidth(float width) {
  if (!rectTransform) return;
  float height = fixedHeight > 0 ? fixedHeight : rectTransform->sizeDelta().y;
  // The parent's height takes precedence over fixedHeight.
  if (heightToParent)
    if (auto* parent = dynamic_cast<eng::RectTransform*>(transform()->parent())) height = parent->rect().height;
  rectTransform->SetSizeDelta({width, height});
}

void SizeToContentAdjuster::SetTotalHeight(float height) {
  if (!rectTransform) return;
  const float width = fixedWidth > 0 ? fixedWidth : rectTransform->sizeDelta().x;
  rectTransform->SetSizeDelta({width, height});
}

}  // namespace game

KV_COMPONENT(game::BackgroundAdjuster, "BackgroundAdjuster");
KV_COMPONENT(game::MoneyIconPositionHelper, "MoneyIconPositionHelper");
KV_COMPONENT(game::SizeToContentAdjuster, "SizeToContentAdjuster");
