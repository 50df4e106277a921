#pragma once
// `GraphPanelItem`: a developer function plotter that draws graphs into a texture shown by
// `graphImage`. One graph samples `pointsCount` x values over its range (the range's end itself is
// not sampled); the drawn ranges are the samples' (the y range fixed to `freezedMinPoint` y ..
// `freezedMaxPoint` y with `freezeScale`), widened by 5 % of their length on each side, and a range
// of zero length (a constant formula, one sample) by 1 on each side instead. The four texts show
// the drawn ranges with two decimals. Axes are blue, the marker at the current x green, points in
// the graph's colour (red by default). Pixels count from the bottom left of the texture.
// Nothing in the game calls it. Single precision throughout. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/image/texture2d.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

namespace game {

class GraphPanelItem : public eng::Component {
 public:
  struct UpdateGraphInfo {
    std::function<float(float)> formula;
    float currentXValue = 0;
    /// The x range to sample (x: from, y: to); none: the default range.
    std::optional<eng::Vector2> minAndMaxX;
    eng::Color color{1, 0, 0, 1};
  };
  struct UpdateFullGraphInfo {
    UpdateGraphInfo grInfo;
    std::vector<eng::Vector2> points;
  };

  int pointsCount = 200;
  bool freezeScale = false;
  /// The default x range (x components) and the fixed y range (y components).
  eng::Vector2 freezedMinPoint{0, 0};
  eng::Vector2 freezedMaxPoint{10, 10};
  /// The ranges last drawn.
  eng::Vector2 currentMinPoint;
  eng::Vector2 currentMaxPoint;
  eng::Ref<eng::RawImage> graphImage;
  eng::Ref<eng::Text> xMinText, xMaxText, yMinText, yMaxText;

  void UpdateGraph(std::function<float(float)> formula, float currentX);
  void UpdateGraph(const UpdateGraphInfo& info);
  void UpdateGraph(const std::vector<UpdateGraphInfo>& infos);
  static eng::Vector2 GetPixelByPoint(eng::Vector2 point, eng::Vector2 min, eng::Vector2 max, eng::Vector2 scale);
  void SetupItem() {}

  /// The samples of `formula` over [x0, x1): x0 + (x1 - x0) / pointsCount x i.
  std::vector<eng::Vector2> Sample(const std::function<float(float)>& formula, float x0, float x1) const;

  template <class V>
  static void Fields(V& v) {
    v("graphImage", &GraphPanelItem::graphImage);
    v("xMinText", &GraphPanelItem::xMinText);
    v("xMaxText", &GraphPanelItem::xMaxText);
    v("yMinText", &GraphPanelItem::yMinText);
    v("yMaxText", &GraphPanelItem::yMaxText);
  }

 private:
  /// The image's texture, made at the image's size when missing, cleared to transparent.
  std::shared_ptr<eng::Texture2D> Canvas();
  void Draw(const std::vector<UpdateFullGraphInfo>& graphs, float markerX);
};

}  // namespace game
