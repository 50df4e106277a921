#include "game/devtools/widgets/graph_panel_item.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace game {
namespace {

constexpr eng::Color kAxisColor{0, 0, 1, 1};
constexpr eng::Color kMarkerColor{0, 1, 0, 1};

std::string F2(float v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  return buf;
}

/// Widens [lo, hi] by 5 % of its length on each side; a zero-length range by 1.
void Widen(float& lo, float& hi) {
  const float length = hi - lo;
  const float pad = length == 0 ? 1.0f : length * 0.05f;
  lo -= pad;
  hi += pad;
}

}  // namespace

std::vector<eng::Vector2> GraphPanelItem::Sample(const std::function<float(float)>& formula, float x0, float x1) const {
  std::vector<eng::Vector2> points;
  if (!formula || pointsCount <= 0) return points;
  points.reserve(std::size_t(pointsCount));
  for (int i = 0; i < pointsCount; ++i) {
    const float x = x0 + (x1 - x0) / float(pointsCount) * float(i);
    points.push_back({x, formula(x)});
  }
  return points;
}

eng::Vector2 GraphPanelItem::GetPixelByPoint(eng::Vector2 point, eng::Vector2 min, eng::Vector2, eng::Vector2 scale) {
  return {(point.x - min.x) * scale.x, (point.y - min.y) * scale.y};
}

std::shared_ptr<eng::Texture2D> GraphPanelItem::Canvas() {
  eng::RawImage* image = graphImage.get();
  if (!image) return nullptr;
  std::shared_ptr<eng::Texture2D> texture = image->texture();
  if (!texture) {
    auto* rect = dynamic_cast<eng::RectTransform*>(image->transform());
    const eng::Vector2 size = rect ? rect->size() : eng::Vector2{0, 0};
    const int w = std::max(1, int(size.x)), h = std::max(1, int(size.y));
    return std::make_shared<eng::Texture2D>(w, h);
  }
  std::vector<eng::Color32> clear(std::size_t(texture->width() * texture->height()), eng::Color32{0, 0, 0, 0});
  texture->SetPixels32(clear);
  return texture;
}

void GraphPanelItem::UpdateGraph(std::function<float(float)> formula, float currentX) {
  UpdateGraphInfo info;
  info.formula = std::move(formula);
  info.currentXValue = currentX;
  UpdateGraph(info);
}

void GraphPanelItem::UpdateGraph(const UpdateGraphInfo& info) {
  const float x0 = info.minAndMaxX ? info.minAndMaxX->x : freezedMinPoint.x;
  const float x1 = info.minAndMaxX ? info.minAndMaxX->y : freezedMaxPoint.x;
  Draw({UpdateFullGraphInfo{info, Sample(info.formula, x0, x1)}}, info.currentXValue);
}

void GraphPanelItem::UpdateGraph(const std::vector<UpdateGraphInfo>& infos) {
  float x0 = freezedMinPoint.x, x1 = freezedMaxPoint.x;
  bool first = true;
  for (const UpdateGraphInfo& info : infos) {
    if (!info.minAndMaxX) continue;
    if (first) {
      x0 = info.minAndMaxX->x;
      x1 = info.minAndMaxX->y;
      first = false;
    } else {
      x0 = std::min(x0, info.minAndMaxX->x);
      x1 = std::max(x1, info.minAndMaxX->y);
    }
  }
  std::vector<UpdateFullGraphInfo> graphs;
  for (const UpdateGraphInfo& info : infos) graphs.push_back({info, Sample(info.formula, x0, x1)});
  Draw(graphs, 0);
}

void GraphPanelItem::Draw(const std::vector<UpdateFullGraphInfo>& graphs, float markerX) {
  std::shared_ptr<eng::Texture2D> texture = Canvas();
  constexpr float inf = std::numeric_limits<float>::infinity();
  eng::Vector2 min{inf, inf}, max{-inf, -inf};
  for (const UpdateFullGraphInfo& g : graphs)
    for (const eng::Vector2& p : g.points) {
      min = {std::min(min.x, p.x), std::min(min.y, p.y)};
      max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
  if (min.x > max.x) min = max = {0, 0};  // no samples at all
  if (freezeScale) {
    min.y = freezedMinPoint.y;
    max.y = freezedMaxPoint.y;
  }
  Widen(min.x, max.x);
  Widen(min.y, max.y);
  currentMinPoint = min;
  currentMaxPoint = max;
  if (xMinText) xMinText->SetText(F2(min.x));
  if (xMaxText) xMaxText->SetText(F2(max.x));
  if (yMinText) yMinText->SetText(F2(min.y));
  if (yMaxText) yMaxText->SetText(F2(max.y));
  if (!texture) return;

  const int w = texture->width(), h = texture->height();
  const eng::Vector2 scale{float(w) / (max.x - min.x), float(h) / (max.y - min.y)};
  auto plot = [&](eng::Vector2 point, const eng::Color& color) {
    const eng::Vector2 px = GetPixelByPoint(point, min, max, scale);
    // Truncated toward zero, as the pixel of a point.
    const int x = int(px.x), y = int(px.y);
    if (px.x >= 0 && px.y >= 0 && x < w && y < h) texture->SetPixel(x, y, eng::Color32(color));
  };
  for (const UpdateFullGraphInfo& g : graphs)
    for (const eng::Vector2& p : g.points) plot(p, g.grInfo.color);
  plot({0, 0}, kAxisColor);
  plot({1, 0}, kAxisColor);
  plot({0, 1}, kAxisColor);
  for (int i = 0; i < 20; ++i) {
    const float a = 0.05f * float(i);
    plot({a, 0}, kAxisColor);
    plot({0, a * 1000}, kAxisColor);
  }
  for (int i = 0; i < 100; ++i) {
    const float c = 0.01f * float(i);
    plot({markerX, min.y + (max.y - min.y) * c}, kMarkerColor);
  }
  texture->SetPixel(0, 0, eng::Color32(kMarkerColor));
  graphImage->SetTexture(texture);
}

}  // namespace game

KV_COMPONENT(game::GraphPanelItem, "GraphPanelItem");
