#pragma once
// The toolkit's own small look: widget sprites (panel, button, toggle box and check mark, slider
// track, fill and handle, input field, scroll-bar track and handle) and icons (coins, gems, cups,
// chest, car, lock, four arrows, close, settings), drawn in code into one 512 × 256 atlas on first
// use and shared until the services reset.
//
// Sprites are 64 × 64 pixels with nine-slice borders (Sliced images keep their rounded corners at
// any size); the button, toggle box, fill, handle, check mark, input field and scroll-bar handle are
// white or light grey so an image's colour (or a button's colour transition) tints them. Icons are
// 64 × 64, drawn Simple with preserveAspect; coins, gems, cups, chest, car and lock carry their own
// colours, the arrows, close and settings are white for tinting. docs/ui.md shows them.
// Main thread only.
#include <memory>
#include <string_view>

#include "engine/render/ui_draw_list.h"

namespace eng {

class Image;

enum class LookSprite {
  Panel,
  Button,
  ToggleBox,
  Checkmark,
  SliderTrack,
  SliderFill,
  SliderHandle,
  InputField,
  ScrollbarTrack,
  ScrollbarHandle,
};

enum class LookIcon {
  Coins, Gems, Cups, Chest, Car, Lock, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Close, Settings,
  /// The cup of a lost duel, in silver (Cups is gold).
  SilverCup
};

class BuiltinLook {
 public:
  static constexpr int kSpriteCount = 10;
  static constexpr int kIconCount = 13;
  static constexpr int kCell = 64;  ///< pixels of a sprite or icon cell

  /// The shared sprite (one object per kind, on the shared atlas).
  static std::shared_ptr<Sprite> Get(LookSprite sprite);
  static std::shared_ptr<Sprite> Get(LookIcon icon);
  /// The atlas every sprite and icon is on.
  static std::shared_ptr<Texture2D> atlas();

  /// Shows `sprite` on `image`: Sliced for the boxes and bars, Simple for the check mark and the
  /// slider handle (with preserveAspect).
  static void Apply(Image& image, LookSprite sprite);
  /// Shows `icon` on `image`, Simple with preserveAspect.
  static void Apply(Image& image, LookIcon icon);

  /// Names as docs and tools write them ("Button", "Coins", "ArrowLeft").
  static std::string_view NameOf(LookSprite sprite);
  static std::string_view NameOf(LookIcon icon);
};

}  // namespace eng
