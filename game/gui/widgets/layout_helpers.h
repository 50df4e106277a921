#pragma once
// Sizing helpers of screen elements, all in canvas units:
//   BackgroundAdjuster       keeps its size up to a 17:9 screen and grows in proportion beyond it,
//                            checked every adjustFramePeriod frames (a period of 0 or below counts
//                            as 1, every frame)
//   MoneyIconPositionHelper  places a currency icon after its amount: x = whiteSpaceWidth +
//                            letterWidth × characters / 2
//   SizeToContentAdjuster    sizes its box to its active direct children's layout elements
//                            (every 9th frame, or on AdjustSize)
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector2.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

class BackgroundAdjuster : public eng::Component {
 public:
  /// The widest screen (width / height) shown at the start size: 17/9 as a 32-bit float.
  static constexpr float kMaxUnscaledRatio = 1.8888888f;

  /// Frames between checks of the screen ratio (0 or below: every frame).
  int adjustFramePeriod = 100;
  eng::Ref<eng::RectTransform> m_rectTransform;
  eng::Vector2 startSize;
  /// The ratio of the last adjustment; 0 before the first.
  float lastScreenRatio = 0;

  void Start() override;
  void Update() override;

  template <class V>
  static void Fields(V& v) {
    v("adjustFramePeriod", &BackgroundAdjuster::adjustFramePeriod);
  }
};

class MoneyIconPositionHelper : public eng::Component {
 public:
  eng::Ref<eng::Text> moneyValueText;
  eng::Ref<eng::RectTransform> moneyIconRect;
  /// Width of one character of the amount, canvas units.
  float letterWidth = 0;
  /// Gap before the icon, canvas units.
  float whiteSpaceWidth = 20;
  std::string lastMoneyValue;

  void Update() override;
  void UpdateIconPos();

  template <class V>
  static void Fields(V& v) {
    v("moneyValueText", &MoneyIconPositionHelper::moneyValueText);
    v("moneyIconRect", &MoneyIconPositionHelper::moneyIconRect);
    v("letterWidth", &MoneyIconPositionHelper::letterWidth);
    v("whiteSpaceWidth", &MoneyIconPositionHelper::whiteSpaceWidth);
  }
};

class SizeToContentAdjuster : public eng::Component {
 public:
  bool adjustWidth = false, adjustHeight = false;
  /// Sum the children's minimum sizes without padding or spacing.
  bool simpleTotalSumAdjust = false;
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float spacingHorizontal = 0, spacingVertical = 0;
  int fixedColumnsCount = 0, fixedRowsCount = 0;
  /// Used for the other axis when above 0.
  float fixedWidth = 0, fixedHeight = 0;
  /// The height follows the parent rect's height when the width is adjusted.
  bool heightToParent = false;
  eng::Ref<eng::RectTransform> rectTransform;
  std::vector<eng::Ref<eng::LayoutElement>> layoutElements;

  void Start() override;
  void Update() override;
  void AdjustSize();
  void SetTotalWidth(float width);
  void SetTotalHeight(float height);

  template <class V>
  static void Fields(V& v) {
    v("adjustWidth", &SizeToContentAdjuster::adjustWidth);
    v("adjustHeight", &SizeToContentAdjuster::adjustHeight);
    v("simpleTotalSumAdjust", &SizeToContentAdjuster::simpleTotalSumAdjust);
    v("paddingLeft", &SizeToContentAdjuster::paddingLeft);
    v("paddingRight", &SizeToContentAdjuster::paddingRight);
    v("paddingTop", &SizeToContentAdjuster::paddingTop);
    v("paddingBottom", &SizeToContentAdjuster::paddingBottom);
    v("spacingHorizontal", &SizeToContentAdjuster::spacingHorizontal);
    v("spacingVertical", &SizeToContentAdjuster::spacingVertical);
    v("fixedColumnsCount", &SizeToContentAdjuster::fixedColumnsCount);
    v("fixedRowsCount", &SizeToContentAdjuster::fixedRowsCount);
    v("fixedWidth", &SizeToContentAdjuster::fixedWidth);
    v("fixedHeight", &SizeToContentAdjuster::fixedHeight);
    v("heightToParent", &SizeToContentAdjuster::heightToParent);
  }
};

}  // namespace game
