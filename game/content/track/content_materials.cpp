/*
 * Turns a material name into a shared eng::Material, using a fixed table of shader, colour and
 * pattern. Get looks in a cache first; on a miss it finds the row, makes the material, draws its
 * pattern texture if it has one and stores the result, so later calls with that name give the same
 * object until the reset empties the cache. The noise depends only on pixel position and a seed,
 * so a texture that is drawn again comes out the same.
 */
#include "game/content/track/content_materials.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/services.h"
#include "engine/image/texture2d.h"
#include "engine/render/material.h"

namespace game {
namespace {

using eng::Color;
using eng::Color32;

// None leaves the material without a texture; a new value needs its own case in MakePattern, or it
// draws plain white.
enum class Pattern { None, Asphalt, Grass, Sand, Checker, Stripes, Concrete, Rock };

struct MaterialRow {
  // Must not be null, because FindRow compares it as a string. Keep the array size equal to the
  // number of rows: a spare element would hold a null name.
  const char* name;
  const char* shader;
  Color color;
  Pattern pattern;
};

// One row per material. Colours multiply the pattern's grey texture (1 = texture as drawn).
const std::array<MaterialRow, 28> kMaterials{{
    {"asphalt", "Standard", Color(0.42f, 0.42f, 0.45f), Pattern::Asphalt},
    {"road_line", "Standard", Color(0.92f, 0.92f, 0.88f), Pattern::None},
    {"kerb", "Standard", Color(1, 1, 1), Pattern::Stripes},
    {"grass", "Standard", Color(0.36f, 0.55f, 0.26f), Pattern::Grass},
    {"sand", "Standard", Color(0.78f, 0.62f, 0.42f), Pattern::Sand},
    {"rock", "Standard", Color(0.62f, 0.44f, 0.32f), Pattern::Rock},
    {"concrete", "Standard", Color(0.72f, 0.72f, 0.7f), Pattern::Concrete},
    {"barrier", "Standard", Color(0.85f, 0.85f, 0.85f), Pattern::Stripes},
    {"tyre_wall", "Standard", Color(0.12f, 0.12f, 0.13f), Pattern::None},
    {"water", "Standard", Color(0.16f, 0.34f, 0.52f), Pattern::None},
    {"container_red", "Standard", Color(0.7f, 0.18f, 0.14f), Pattern::Concrete},
    {"container_blue", "Standard", Color(0.16f, 0.3f, 0.6f), Pattern::Concrete},
    {"container_green", "Standard", Color(0.2f, 0.5f, 0.3f), Pattern::Concrete},
    {"crane_yellow", "Standard", Color(0.95f, 0.72f, 0.1f), Pattern::None},
    {"start_line", "Standard", Color(1, 1, 1), Pattern::Checker},
    {"garage_floor", "Standard", Color(0.55f, 0.56f, 0.6f), Pattern::Concrete},
    {"garage_wall", "Standard", Color(0.3f, 0.32f, 0.36f), Pattern::None},
    {"garage_light", "Unlit/Color", Color(1, 0.97f, 0.9f), Pattern::None},
    {"turntable", "Standard", Color(0.18f, 0.19f, 0.21f), Pattern::None},
    {"car_paint", "Car/Paint", Color(0.8f, 0.12f, 0.1f), Pattern::None},
    {"car_glass", "Unlit/Transparent", Color(0.1f, 0.13f, 0.17f, 0.6f), Pattern::None},  // the driver shows through
    {"car_light", "Unlit/Color", Color(1, 0.95f, 0.8f), Pattern::None},
    {"car_tyre", "Standard", Color(0.07f, 0.07f, 0.08f), Pattern::None},
    {"car_rim", "Standard", Color(0.75f, 0.76f, 0.78f), Pattern::None},
    {"car_trim", "Standard", Color(0.12f, 0.12f, 0.13f), Pattern::None},
    {"car_tail_light", "Unlit/Color", Color(0.85f, 0.08f, 0.06f), Pattern::None},
    {"rider", "Standard", Color(0.15f, 0.18f, 0.25f), Pattern::None},
    {"car_decal", "Unlit/Transparent", Color(1, 1, 1, 0), Pattern::None},
}};

/// A small deterministic hash noise in 0..1.
float Noise(int x, int y, int seed) {
  // These products overflow, which wraps for unsigned integers but would be undefined for signed
  // ones.
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // Keeps the low 16 bits, so the result runs from 0 to 1 with both ends included.
  return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

std::shared_ptr<eng::Texture2D> MakePattern(Pattern p) {
  const int n = 64;
  auto t = std::make_shared<eng::Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float v = 1;
      switch (p) {
        case Pattern::Asphalt: v = 0.85f + 0.3f * Noise(x, y, 1); break;
        // Halving x gives pairs of neighbouring pixels the same noise, so the grain is 2 pixels
        // wide and 1 high; Rock uses blocks of 4 by 3.
        case Pattern::Grass: v = 0.8f + 0.35f * Noise(x / 2, y, 2); break;
        case Pattern::Sand: v = 0.9f + 0.18f * Noise(x, y, 3); break;
        case Pattern::Rock: v = 0.75f + 0.4f * Noise(x / 4, y / 3, 4); break;
        // Rows 0 and 32 start from 0.7 instead of 0.92, which draws two darker seams across the
        // texture.
        case Pattern::Concrete: v = (y % 32 == 0 ? 0.7f : 0.92f) + 0.12f * Noise(x, y, 5); break;
        // Squares of 16 pixels: at x = 20, y = 5 the sum is 1 + 0, which is odd, so the pixel is
        // dark.
        case Pattern::Checker: v = ((x / 16) + (y / 16)) % 2 ? 0.08f : 1.0f; break;
        // Here v only picks the block: rows 0 to 31 become red and rows 32 to 63 white.
        case Pattern::Stripes: v = (y / 32) % 2 ? 1.0f : 0.0f; break;
        case Pattern::None: break;
      }
      if (p == Pattern::Stripes) {  // red and white blocks
        t->SetPixel(x, y, v > 0.5f ? Color32(235, 235, 235, 255) : Color32(200, 30, 25, 255));
        continue;
      }
      // Noise can lift v above 1: asphalt with noise 0.8 gives 1.09, or 278 after scaling, which
      // would wrap to a dark 22 in 8 bits. The cut to 1 stores 255 instead.
      auto c = std::uint8_t(std::lround(std::fmin(v, 1.0f) * 255));
      t->SetPixel(x, y, Color32(c, c, c, 255));
    }
  return t;
}

// The static lives inside the function so that it exists whenever it is first asked for, whatever
// the start-up order. std::less<> lets find take a string_view without building a string.
std::map<std::string, std::shared_ptr<eng::Material>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<eng::Material>, std::less<>> cache;
  return cache;
}
// Clearing drops only the cache's own references; a renderer that still holds a material keeps it
// alive, and the next Get makes a new one.
KV_JOIN_RESET("content materials", eng::ResetOrder::Game, [] { Cache().clear(); });

const MaterialRow* FindRow(std::string_view name) {
  for (const MaterialRow& r : kMaterials)
    if (name == r.name) return &r;
  return nullptr;
}

}  // namespace

std::shared_ptr<eng::Material> ContentMaterials::Get(std::string_view name) {
  if (auto it = Cache().find(name); it != Cache().end()) return it->second;
  const MaterialRow* row = FindRow(name);
  // An unknown name is not cached, so each such call scans the table again and returns null.
  if (!row) return nullptr;
  auto m = std::make_shared<eng::Material>(row->shader);
  m->SetColor(row->color);
  // The texture belongs to this material alone: two rows with the same pattern, such as the
  // containers, each draw their own copy.
  if (row->pattern != Pattern::None) m->SetMainTexture(MakePattern(row->pattern));
  Cache().emplace(std::string(name), m);
  return m;
}

std::vector<std::string> ContentMaterials::names() {
  std::vector<std::string> out;
  for (const MaterialRow& r : kMaterials) out.emplace_back(r.name);
  return out;
}

}  // namespace game
