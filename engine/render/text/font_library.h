#pragma once
// Text drawing support: a chain of font faces (FreeType), shaping (HarfBuzz) and one glyph atlas.
// Each character is drawn with the first face of the chain that has it, so the chain's order is
// the fallback order; a character no face has is drawn as the first face's missing-glyph box and
// counted. Shaping works run by run (a run is a stretch of characters drawn with the same face).
// The atlas is a CPU texture (white, alpha = coverage) that grows glyph by glyph; when it is full it
// is emptied and refilled, so quads shaped earlier in that frame may show wrong glyphs for that one
// frame. Pixel sizes are rounded to whole pixels (1..256). Shaped texts are kept (by text and pixel
// size, a few thousand, dropped with the atlas), so a text drawn every frame is shaped once.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"
#include "engine/image/texture2d.h"

namespace eng {

struct FontSource {
  std::string path;
  int faceIndex = 0;  ///< face within a collection file (.ttc)
};

/// One glyph to draw: its box relative to the text's baseline origin (pixels, y up) and where it is
/// in the atlas (0..1).
struct GlyphQuad {
  Rect rect;
  Rect uv;
  int face = 0;  ///< index in the chain
};

struct ShapedText {
  std::vector<GlyphQuad> quads;
  float advance = 0;       ///< pixels from the origin to the pen's end
  float ascent = 0;        ///< pixels above the baseline (first face)
  float descent = 0;       ///< pixels below the baseline, positive (first face)
  int missingGlyphs = 0;   ///< characters no face of the chain has
};

class FontLibrary {
 public:
  /// The Debian fonts covering the game's languages (Latin, Cyrillic, Turkish, Korean, Japanese),
  /// in fallback order; only files that exist are listed.
  static std::vector<FontSource> DefaultChain();

  /// Opens every face; faces that cannot be opened are logged and left out. Throws
  /// std::runtime_error when none can be opened.
  explicit FontLibrary(const std::vector<FontSource>& chain = DefaultChain(), int atlasSize = 2048);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  int faceCount() const;
  /// Family name of a face in the chain.
  std::string faceName(int face) const;
  /// The chain index of the face that draws this code point (-1 when none has it).
  int FaceFor(char32_t codePoint) const;

  ShapedText Shape(std::string_view utf8, float pixelSize);
  std::shared_ptr<Texture2D> atlas() const;
  /// Names the atlas's current contents, unique in the process (every library's own, and new each
  /// time the atlas is emptied): glyph boxes kept from Shape are good while it stays the same.
  std::uint64_t atlasGeneration() const;
  /// Characters shaped as the missing-glyph box since the library opened (each text counted when it
  /// is first shaped at a size): zero when every text drawn was in the chain's faces.
  int missingGlyphCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
