/*
 * Draws a finished scenario as one picture: a top-down map of the path, a speed chart below it and
 * a key on the right. RenderPathPlot first settles the layout and the view, then paints through
 * Canvas from back to front, so the order of the calls decides what stays visible. The chart and
 * the key start with a white fill that covers whatever the map drawing left in their areas. Row 0
 * is the bottom of the picture and y grows upward throughout. Path, speed curve and colour bar
 * share DriftColor, so their colours can be compared.
 */
#include "tools/drive_scenario/path_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace game {
namespace {

using eng::Color32;

struct Glyph {
  char c;
  unsigned char rows[7];  // top row first, 5 bits each, the leftmost column the highest bit
};

// A 5×7 pixel font for the labels.
constexpr Glyph kFont[] = {
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11100, 0b10010, 0b10001, 0b10001, 0b10001, 0b10010, 0b11100}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'/', {0b00001, 0b00010, 0b00010, 0b00100, 0b01000, 0b01000, 0b10000}},
    {'_', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b11111}},
};

// Lower case is folded to capitals because the font has no small letters. The cast matters:
// toupper is undefined for a negative char. Returns null for a character outside the table, such
// as a space.
const Glyph* FindGlyph(char c) {
  c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

constexpr Color32 kBackground{246, 245, 240, 255};
constexpr Color32 kGrid{222, 222, 216, 255};
constexpr Color32 kWall{90, 90, 96, 255};
constexpr Color32 kInk{30, 30, 34, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

/// Blue at 0 through green, yellow and orange to red at 1.
Color32 DriftColor(float t) {
  struct Stop {
    float at;
    Color32 c;
  };
  // Must stay sorted from 0 to 1, since the loop takes the first stop at or above t.
  static constexpr Stop kStops[] = {{0.0f, {40, 90, 225, 255}},
                                    {0.25f, {30, 175, 140, 255}},
                                    {0.5f, {235, 200, 35, 255}},
                                    {0.75f, {240, 115, 30, 255}},
                                    {1.0f, {200, 25, 30, 255}}};
  // Angles beyond the top of the scale all show as the last red.
  t = std::clamp(t, 0.0f, 1.0f);
  for (std::size_t k = 1; k < std::size(kStops); ++k) {
    if (t <= kStops[k].at) {
      // For t = 0.6 the stops are 0.5 and 0.75, so f = 0.1 / 0.25 = 0.4, which is 40% of the way
      // from yellow to orange.
      const float f = (t - kStops[k - 1].at) / (kStops[k].at - kStops[k - 1].at);
      return Color32::Lerp(kStops[k - 1].c, kStops[k].c, f);
    }
  }
  // Reached for NaN, which passes through the clamp and fails each comparison above.
  return kStops[std::size(kStops) - 1].c;
}

// Keeps a reference to the texture, which must outlive it.
class Canvas {
 public:
  explicit Canvas(eng::Texture2D& t) : m_t(t) {}

  // Both corners are included. The rectangle is clipped to the image, and one that lies outside or
  // has its corners swapped draws nothing.
  void Fill(int x0, int y0, int x1, int y1, Color32 c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_t.width() - 1);
    y1 = std::min(y1, m_t.height() - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) m_t.SetPixel(x, y, c);
  }

  // Compares squared distances from the centre to whole pixel positions. With r = 1.5 on a whole
  // pixel this fills a 3×3 block, as a corner's 2 is within 2.25.
  void Disc(float cx, float cy, float r, Color32 c) {
    const int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
    const int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy) <= r * r) m_t.SetPixel(x, y, c);
  }

  // Stamps discs at most half a pixel apart, which leaves no gaps and gives round ends. A length
  // of 10 takes 20 steps.
  void Line(float x0, float y0, float x1, float y1, float width, Color32 c) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    // At least one step, so two equal points give a dot instead of a division by zero below.
    const int n = std::max(1, int(std::ceil(length * 2)));
    for (int k = 0; k <= n; ++k) {
      const float f = float(k) / float(n);
      Disc(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, width / 2, c);
    }
  }

  /// Text with its top-left corner at (x, top), `scale` pixels per font pixel.
  void Text(int x, int top, std::string_view text, int scale, Color32 c) {
    for (char ch : text) {
      if (const Glyph* g = FindGlyph(ch)) {
        // Column 0 tests the highest of the five bits. Rows go down from top: at scale 2, row 0
        // fills top - 1 to top and row 6 ends at top - 13, so the text is 14 pixels high.
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (g->rows[row] & (1 << (4 - col)))
              Fill(x + col * scale, top - (row + 1) * scale + 1, x + (col + 1) * scale - 1, top - row * scale, c);
      }
      // Five columns plus one blank. The step is taken for unknown characters too, so they leave a
      // gap.
      x += 6 * scale;
    }
  }

  // Leaves out the blank after the last character: "100" at scale 2 is 3 * 12 - 2 = 34 pixels.
  // Empty text gives -scale.
  static int TextWidth(std::string_view text, int scale) { return int(text.size()) * 6 * scale - scale; }

 private:
  eng::Texture2D& m_t;
};

}  // namespace

std::unique_ptr<eng::Texture2D> RenderPathPlot(const ScenarioResult& result, const PathPlotOptions& options) {
  // The lower limits keep the chart from turning inside out: a strip of 80 still puts top at 45
  // above bottom at 30, and a map of 100 puts right at 80 beyond left at 60.
  const int size = std::clamp(options.mapSize, 100, 4000);
  const int key = std::clamp(options.keyWidth, 100, 1000);
  const int strip = std::clamp(options.speedStripHeight, 80, 1000);
  const int height = size + strip;
  auto texture = std::make_unique<eng::Texture2D>(size + key, height);
  Canvas canvas(*texture);
  canvas.Fill(0, 0, size + key - 1, height - 1, kBackground);
  // Used as a divisor by colourOf, so it may not reach 0.
  const float maxDA = std::max(options.maxDriftAngle, 1.0f);
  // A car at walking pace has no meaningful drift angle: it is drawn as going straight.
  auto colourOf = [&](const TrajectorySample& s) {
    // The sign is dropped, so drifts to either side get the same colour.
    return DriftColor(s.speed < 2 ? 0.0f : std::fabs(s.driftAngle) / maxDA);
  };

  // The view: the path with a margin, square, at least minSpan wide.
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  // Starting from the first sample keeps the origin out of the view unless the path goes there.
  // Without samples the view is centred on the origin.
  if (!result.samples.empty()) {
    minX = maxX = result.samples.front().position.x;
    minZ = maxZ = result.samples.front().position.z;
  }
  for (const TrajectorySample& s : result.samples) {
    minX = std::min(minX, s.position.x);
    maxX = std::max(maxX, s.position.x);
    minZ = std::min(minZ, s.position.z);
    maxZ = std::max(maxZ, s.position.z);
  }
  // Walls close to the path come into the view as well.
  const float pathMinX = minX, pathMaxX = maxX, pathMinZ = minZ, pathMaxZ = maxZ;
  // Distances are measured from the saved path box, not from the growing view; otherwise one wall
  // could bring the next into reach and the result would depend on their order.
  for (const TrackWall& w : result.walls) {
    const float x0 = w.centerX - w.sizeX / 2, x1 = w.centerX + w.sizeX / 2;
    const float z0 = w.centerZ - w.sizeZ / 2, z1 = w.centerZ + w.sizeZ / 2;
    // The gap between wall and path box along x, 0 where they overlap. A wall from 10 to 12 beside
    // a path that ends at 7 gives 3.
    const float dx = std::max({x0 - pathMaxX, pathMinX - x1, 0.0f});
    const float dz = std::max({z0 - pathMaxZ, pathMinZ - z1, 0.0f});
    if (dx * dx + dz * dz > options.wallReach * options.wallReach) continue;
    // A wall widens the view by wallReach at most, so a long one does not shrink the path. With a
    // reach of 10 and a path starting at 0, a wall starting at -100 moves minX to -10.
    minX = std::min(minX, std::max(x0, pathMinX - options.wallReach));
    maxX = std::max(maxX, std::min(x1, pathMaxX + options.wallReach));
    minZ = std::min(minZ, std::max(z0, pathMinZ - options.wallReach));
    maxZ = std::max(maxZ, std::min(z1, pathMaxZ + options.wallReach));
  }
  // The larger extent serves both axes, so a metre is equally long across and up.
  const float span = std::max({maxX - minX + 2 * options.margin, maxZ - minZ + 2 * options.margin, options.minSpan});
  const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
  // With size 800 and a span of 200 m this is 4, and a point 50 m right of the centre lands at 50
  // * 4 + 400 = 600.
  const float pxPerM = float(size) / span;
  // The map sits above the speed strip.
  auto px = [&](float x) { return (x - cx) * pxPerM + float(size) / 2; };
  auto py = [&](float z) { return (z - cz) * pxPerM + float(size) / 2 + float(strip); };
  // Canvas::Fill clips to the whole image; this also keeps grid and walls out of the strip and the
  // key.
  auto mapFill = [&](int x0, int y0, int x1, int y1, Color32 c) {
    canvas.Fill(std::max(x0, 0), std::max(y0, strip), std::min(x1, size - 1), std::min(y1, height - 1), c);
  };

  // Grid.
  const float gridStep = span > 300 ? 50.0f : span > 150 ? 20.0f : 10.0f;
  // Lines lie on multiples of the step in track coordinates. For cx = 0 and a span of 130 the
  // first is at floor(-65 / 10) * 10 = -70, just off the map, where mapFill drops it.
  for (float g = std::floor((cx - span / 2) / gridStep) * gridStep; g <= cx + span / 2; g += gridStep) {
    const int x = int(std::lround(px(g)));
    mapFill(x, strip, x, height - 1, kGrid);
  }
  for (float g = std::floor((cz - span / 2) / gridStep) * gridStep; g <= cz + span / 2; g += gridStep) {
    const int y = int(std::lround(py(g)));
    mapFill(0, y, size - 1, y, kGrid);
  }

  // Walls, clipped to the map.
  for (const TrackWall& w : result.walls) {
    // Floor and ceil round outward, so a wall thinner than a pixel still shows.
    mapFill(int(std::floor(px(w.centerX - w.sizeX / 2))), int(std::floor(py(w.centerZ - w.sizeZ / 2))),
            int(std::ceil(px(w.centerX + w.sizeX / 2))), int(std::ceil(py(w.centerZ + w.sizeZ / 2))), kWall);
  }

  // The path: thick while drifting, thin while racing.
  for (std::size_t k = 1; k < result.samples.size(); ++k) {
    // Each segment takes width and colour from its later sample, so a single sample draws no line.
    const TrajectorySample& a = result.samples[k - 1];
    const TrajectorySample& b = result.samples[k];
    const float width = b.mode >= 1 ? 7.0f : 3.0f;
    canvas.Line(px(a.position.x), py(a.position.z), px(b.position.x), py(b.position.z), width, colourOf(b));
  }
  // Seconds every 5 s, the start ring and the end square.
  float nextMark = 5;
  for (const TrajectorySample& s : result.samples) {
    // The tolerance lets a time that rounding left just under the mark, such as 4.9995, count as
    // 5.
    if (s.time + 1e-3f < nextMark) continue;
    const float x = px(s.position.x), y = py(s.position.z);
    canvas.Disc(x, y, 4, kInk);
    canvas.Text(int(x) + 7, int(y) + 16, std::to_string(int(std::lround(nextMark))), 2, kInk);
    nextMark += 5;
  }
  if (!result.samples.empty()) {
    const TrajectorySample& first = result.samples.front();
    // A white disc of radius 6 over a dark one of radius 9 leaves a ring 3 pixels wide.
    canvas.Disc(px(first.position.x), py(first.position.z), 9, kInk);
    canvas.Disc(px(first.position.x), py(first.position.z), 6, kWhite);
    const TrajectorySample& last = result.samples.back();
    const int ex = int(px(last.position.x)), ey = int(py(last.position.z));
    // Drawn after the ring, so it stays visible when the car ends where it started.
    canvas.Fill(ex - 7, ey - 7, ex + 7, ey + 7, kInk);
  }

  // The speed strip: speed over time in the same colours, drift mode shaded.
  canvas.Fill(0, 0, size - 1, strip - 1, kWhite);
  canvas.Fill(0, strip - 1, size - 1, strip - 1, kInk);
  // The margins hold the speed labels on the left, the time labels below and the title above.
  const int left = 60, right = size - 20, bottom = 30, top = strip - 35;
  // At least 1 s, because tx divides by it and a lone sample may be at time 0.
  const float endTime = result.samples.empty() ? 1.0f : std::max(result.samples.back().time, 1.0f);
  // Starts at 20 so that a car that never moves still gets a scale above 0 for sy to divide by.
  float topSpeed = 20;
  for (const TrajectorySample& s : result.samples) topSpeed = std::max(topSpeed, s.speed);
  const float speedStep = topSpeed > 100 ? 50.0f : 20.0f;
  // Rounded up to a full step: 87 km/h gives steps of 20 up to 100, and 130 km/h gives steps of 50
  // up to 150.
  const float speedTop = std::ceil(topSpeed / speedStep) * speedStep;
  auto tx = [&](float t) { return float(left) + (float(right - left)) * t / endTime; };
  auto sy = [&](float v) { return float(bottom) + float(top - bottom) * v / speedTop; };
  // Shading goes first so that grid, axes and curve stay on top of it.
  for (std::size_t k = 1; k < result.samples.size(); ++k)
    if (result.samples[k].mode >= 1)
      canvas.Fill(int(tx(result.samples[k - 1].time)), bottom, int(std::ceil(tx(result.samples[k].time))), top,
                  Color32{252, 228, 222, 255});
  for (float v = 0; v <= speedTop + 1e-3f; v += speedStep) {
    const int y = int(std::lround(sy(v)));
    canvas.Fill(left, y, right, y, kGrid);
    const std::string label = std::to_string(int(v));
    // Right-aligned to end 8 pixels before the axis. The + 7 centres the 14-pixel text on its
    // line.
    canvas.Text(left - 8 - Canvas::TextWidth(label, 2), y + 7, label, 2, kInk);
  }
  for (float t = 0; t <= endTime + 1e-3f; t += 5) {
    const int x = int(std::lround(tx(t)));
    canvas.Fill(x, bottom - 4, x, top, kGrid);
    const std::string label = std::to_string(int(std::lround(t)));
    canvas.Text(x - Canvas::TextWidth(label, 2) / 2, bottom - 8, label, 2, kInk);
  }
  // The axes come after the grid, whose lines at 0 would otherwise cover them.
  canvas.Fill(left, bottom, left, top, kInk);
  canvas.Fill(left, bottom, right, bottom, kInk);
  for (std::size_t k = 1; k < result.samples.size(); ++k) {
    const TrajectorySample& a = result.samples[k - 1];
    const TrajectorySample& b = result.samples[k];
    canvas.Line(tx(a.time), sy(a.speed), tx(b.time), sy(b.speed), 3, colourOf(b));
  }
  canvas.Text(left, strip - 12, "SPEED KM/H OVER TIME S - SHADED: DRIFT MODE", 2, kInk);

  // The key: vehicle, colour bar with its ticks, line widths, scale bar.
  const int kx = size + 15;
  // Must follow the map and the chart, since it wipes whatever they drew beyond the map's right
  // edge.
  canvas.Fill(size, 0, size + key - 1, height - 1, kWhite);
  canvas.Fill(size, 0, size, height - 1, kInk);
  // From here y is the top edge of the next entry and moves down the column.
  int y = height - 20;
  const int nameScale = Canvas::TextWidth(result.vehicle, 2) <= key - 25 ? 2 : 1;
  // Cuts the name to the characters that fit. A key of 200 has room for 180 / 6 = 30 at scale 1; a
  // name that passed the test for scale 2 is not cut.
  canvas.Text(kx, y, result.vehicle.substr(0, std::size_t((key - 20) / (6 * nameScale))), nameScale, kInk);
  y -= 40;
  canvas.Text(kx, y, "DRIFT", 2, kInk);
  canvas.Text(kx, y - 20, "ANGLE", 2, kInk);
  canvas.Text(kx, y - 40, "DEG", 2, kInk);
  const int barTop = y - 70, barBottom = barTop - 300;
  // One row per step, from 0 at the bottom to 1 at the top.
  for (int row = barBottom; row <= barTop; ++row)
    canvas.Fill(kx, row, kx + 30, row, DriftColor(float(row - barBottom) / float(barTop - barBottom)));
  const int ticks = 4;
  for (int k = 0; k <= ticks; ++k) {
    // With maxDA = 50 the labels are 0, 13, 25, 38 and 50, as lround takes halves away from zero.
    const int row = barBottom + (barTop - barBottom) * k / ticks;
    canvas.Fill(kx + 30, row, kx + 38, row, kInk);
    canvas.Text(kx + 44, row + 7, std::to_string(int(std::lround(maxDA * float(k) / float(ticks)))), 2, kInk);
  }
  y = barBottom - 40;
  // The widths 7 and 3 repeat those of the path above and must change with them.
  canvas.Line(float(kx), float(y - 6), float(kx + 40), float(y - 6), 7, kInk);
  canvas.Text(kx + 50, y, "DRIFT", 2, kInk);
  y -= 30;
  canvas.Line(float(kx), float(y - 6), float(kx + 40), float(y - 6), 3, kInk);
  canvas.Text(kx + 50, y, "RACE", 2, kInk);
  y -= 40;
  // One grid step in pixels, so the label below also gives the spacing of the map's grid: 20 m at
  // 4 pixels per metre is 80.
  const int scalePx = int(std::lround(gridStep * pxPerM));
  canvas.Fill(kx, y - 10, kx + std::min(scalePx, key - 30), y - 7, kInk);
  canvas.Text(kx, y - 20, std::to_string(int(gridStep)) + " M", 2, kInk);
  y -= 60;
  canvas.Text(kx, y, "DOT:", 2, kInk);
  canvas.Text(kx, y - 20, "EVERY 5 S", 2, kInk);
  return texture;
}

}  // namespace game
