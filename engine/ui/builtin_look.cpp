#include "engine/ui/builtin_look.h"

#include <array>

#include "engine/core/services.h"
#include "engine/ui/builtin_look_art.h"
#include "engine/ui/image.h"

namespace eng {
namespace {

constexpr int kAtlasWidth = 512, kAtlasHeight = 256, kColumns = kAtlasWidth / BuiltinLook::kCell;

/// Nine-slice borders of the sprites (pixels; 0: drawn whole).
constexpr std::array<float, BuiltinLook::kSpriteCount> kBorders = {16, 16, 12, 0, 14, 14, 0, 12, 14, 14};
constexpr std::array<std::string_view, BuiltinLook::kSpriteCount> kSpriteNames = {
    "Panel",      "Button",       "ToggleBox",  "Checkmark",      "SliderTrack",
    "SliderFill", "SliderHandle", "InputField", "ScrollbarTrack", "ScrollbarHandle"};
constexpr std::array<std::string_view, BuiltinLook::kIconCount> kIconNames = {
    "Coins", "Gems", "Cups", "Chest", "Car", "Lock", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Close", "Settings", "SilverCup"};

struct Look {
  std::shared_ptr<Texture2D> atlas;
  std::array<std::shared_ptr<Sprite>, BuiltinLook::kSpriteCount + BuiltinLook::kIconCount> sprites;
};

std::unique_ptr<Look>& Shared() {
  static std::unique_ptr<Look> look;
  return look;
}

/// Cell `i` (sprites first, then icons) from the atlas's top-left, row by row.
void CellOf(int i, int& x, int& y) {
  // There are 512 / 64 = 8 columns, and y is the cell's bottom edge. Cell 10 gets x = (10 % 8) *
  // 64 = 128 and y = 256 - (1 + 1) * 64 = 128.
  x = (i % kColumns) * BuiltinLook::kCell;
  y = kAtlasHeight - (i / kColumns + 1) * BuiltinLook::kCell;
}

Look& Get() {
  auto& look = Shared();
  if (look) return *look;
  look = std::make_unique<Look>();
  look->atlas = std::make_shared<Texture2D>(kAtlasWidth, kAtlasHeight);
  look->atlas->SetWrapMode(TextureWrapMode::Clamp);
  for (int i = 0; i < BuiltinLook::kSpriteCount + BuiltinLook::kIconCount; ++i) {
    int x = 0, y = 0;
    CellOf(i, x, y);
    if (i < BuiltinLook::kSpriteCount)
      look_art::PaintSprite(*look->atlas, LookSprite(i), x, y);
    else
      look_art::PaintIcon(*look->atlas, LookIcon(i - BuiltinLook::kSpriteCount), x, y);
    float b = i < BuiltinLook::kSpriteCount ? kBorders[std::size_t(i)] : 0;
    look->sprites[std::size_t(i)] = std::make_shared<Sprite>(
        Sprite{look->atlas, Rect(float(x), float(y), BuiltinLook::kCell, BuiltinLook::kCell), Vector4(b, b, b, b)});
  }
  return *look;
}

}  // namespace

// Qualified with eng:: because the member overloads of the same name hide the free function here.
std::shared_ptr<Sprite> BuiltinLook::Get(LookSprite sprite) { return eng::Get().sprites[std::size_t(sprite)]; }
std::shared_ptr<Sprite> BuiltinLook::Get(LookIcon icon) {
  return eng::Get().sprites[std::size_t(kSpriteCount) + std::size_t(icon)];
}
std::shared_ptr<Texture2D> BuiltinLook::atlas() { return eng::Get().atlas; }

void BuiltinLook::Apply(Image& image, LookSprite sprite) {
  image.sprite = Get(sprite);
  // A border of 0 doubles as the switch: with nothing to slice, the sprite is drawn whole and
  // keeps its proportions.
  bool whole = kBorders[std::size_t(sprite)] == 0;
  image.type = whole ? ImageType::Simple : ImageType::Sliced;
  image.preserveAspect = whole;
}

void BuiltinLook::Apply(Image& image, LookIcon icon) {
  image.sprite = Get(icon);
  image.type = ImageType::Simple;
  image.preserveAspect = true;
}

std::string_view BuiltinLook::NameOf(LookSprite sprite) { return kSpriteNames[std::size_t(sprite)]; }
std::string_view BuiltinLook::NameOf(LookIcon icon) { return kIconNames[std::size_t(icon)]; }

// Sprites still held elsewhere keep the old atlas alive through their shared pointers; the next
// Get paints a new one.
KV_JOIN_RESET("ui look", ResetOrder::Engine, [] { Shared().reset(); });

}  // namespace eng
