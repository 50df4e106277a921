#pragma once
// Internal: the drawings of the built-in look (builtin_look.h), painted into atlas cells.
#include "engine/image/texture2d.h"
#include "engine/ui/builtin_look.h"

namespace eng::look_art {

/// Paints sprite `index` (LookSprite order) or icon `index` into the cell whose bottom-left pixel is
/// (x0, y0) of `atlas`; 4 × 4 samples a pixel.
void PaintSprite(Texture2D& atlas, LookSprite sprite, int x0, int y0);
void PaintIcon(Texture2D& atlas, LookIcon icon, int x0, int y0);

}  // namespace eng::look_art
