#include "engine/render/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <tuple>

#include "engine/core/log.h"

namespace eng {
namespace {

// Decodes UTF-8; a malformed sequence yields U+FFFD and moves one byte on.
struct CodePoint {
  char32_t value;
  std::size_t offset, length;
};

std::vector<CodePoint> DecodeUtf8(std::string_view s) {
  std::vector<CodePoint> out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 110 means 2 bytes, 1110 means 3, 11110
    // means 4. A stray continuation byte gives 0 and counts as malformed.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t v = 0xFFFD;
    bool ok = len > 0 && i + len <= s.size();
    if (ok) {
      // Strips the length bits, then each further byte adds six. E2 82 AC goes 0x2, 0x82, 0x20AC.
      v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
      for (std::size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) { ok = false; break; }
        v = (v << 6) | (cc & 0x3F);
      }
      // Overlong forms, surrogates and values past U+10FFFF are malformed.
      static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (ok && (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))) ok = false;
    }
    if (!ok) {
      out.push_back({0xFFFD, i, 1});
      ++i;
    } else {
      out.push_back({v, i, len});
      i += len;
    }
  }
  return out;
}

// Blanks that Shape may keep in the run before them; U+3000 is the ideographic space, U+00A0 the
// no-break space.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

struct FontLibrary::Impl {
  struct Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int pixelSize = 0;
    std::string name;
  };
  struct Cached {
    Rect uv;
    int left = 0, top = 0, width = 0, height = 0;
  };

  FT_Library library = nullptr;
  std::vector<Face> faces;
  std::shared_ptr<Texture2D> atlas;
  int atlasSize;
  // The atlas is packed in shelves: glyphs go left to right, and the tallest one sets where the
  // next shelf starts. Starting at 1 leaves an empty border pixel.
  int shelfX = 1, shelfY = 1, shelfHeight = 0;
  std::map<std::tuple<int, unsigned, int>, Cached> glyphs;
  // Shaped texts by (pixel size, text), for texts drawn frame after frame; emptied with the atlas
  // (their uvs point into it) and when it holds kMaxShaped entries.
  static constexpr std::size_t kMaxShaped = 4096;
  std::map<std::pair<int, std::string>, ShapedText, std::less<>> shaped;

  // The HarfBuzz font refers to its face and the faces belong to the library, so they are released
  // in that order.
  ~Impl() {
    for (Face& f : faces) {
      if (f.hb) hb_font_destroy(f.hb);
      if (f.ft) FT_Done_Face(f.ft);
    }
    if (library) FT_Done_FreeType(library);
  }

  void SetSize(Face& f, int px) {
    if (f.pixelSize == px) return;
    FT_Set_Pixel_Sizes(f.ft, 0, FT_UInt(px));
    // HarfBuzz keeps its own scale taken from the face; without this call it would go on giving
    // advances for the old size.
    hb_ft_font_changed(f.hb);
    f.pixelSize = px;
  }

  std::size_t resets = 0;  // times the atlas was emptied
  int missingGlyphs = 0;   // characters shaped as the missing-glyph box
  std::uint64_t generation = NextGeneration();

  static std::uint64_t NextGeneration() {
    static std::uint64_t last = 0;  // only grows: a generation is never given twice
    return ++last;
  }

  void ResetAtlas() {
    ++resets;
    generation = NextGeneration();
    glyphs.clear();
    shaped.clear();
    atlas->Reinitialize(atlasSize, atlasSize);
    shelfX = shelfY = 1;
    shelfHeight = 0;
  }

  // Finds room for a w × h box (1-pixel gaps); false when the atlas is full.
  bool Place(int w, int h, int& x, int& y) {
    // Refuses a box that would not fit even an empty atlas.
    if (w + 2 > atlasSize || h + 2 > atlasSize) return false;
    // In an atlas of 64 with shelfX at 50, a glyph 20 wide would end at 71, so a new shelf opens
    // below the tallest glyph of this one.
    if (shelfX + w + 1 > atlasSize) {
      shelfY += shelfHeight + 1;
      shelfX = 1;
      shelfHeight = 0;
    }
    if (shelfY + h + 1 > atlasSize) return false;
    x = shelfX;
    y = shelfY;
    shelfX += w + 1;
    shelfHeight = std::max(shelfHeight, h);
    return true;
  }

  // Returns null when the glyph cannot be loaded or placed. The pointer lasts only until the atlas
  // is next emptied, which a later call can do, so copy what you need at once.
  const Cached* Glyph(int face, unsigned gid, int px) {
    auto key = std::make_tuple(face, gid, px);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return &it->second;
    Face& f = faces[std::size_t(face)];
    SetSize(f, px);
    if (FT_Load_Glyph(f.ft, gid, FT_LOAD_RENDER) != 0) return nullptr;
    FT_GlyphSlot slot = f.ft->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Cached c;
    c.left = slot->bitmap_left;
    c.top = slot->bitmap_top;
    c.width = int(bm.width);
    c.height = int(bm.rows);
    if (c.width > 0 && c.height > 0) {
      int x = 0, y = 0;
      if (!Place(c.width, c.height, x, y)) {
        Log::Warning("Glyph atlas full: emptied and refilled");
        ResetAtlas();
        if (!Place(c.width, c.height, x, y)) return nullptr;
      }
      for (int r = 0; r < c.height; ++r) {
        // The pitch is signed and may be negative, so the offset is computed in a signed type.
        const unsigned char* row = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
        for (int col = 0; col < c.width; ++col) {
          // Monochrome bitmaps pack eight pixels to a byte, highest bit first: column 10 is bit 5
          // of byte 1, widened to 0 or 255.
          unsigned char a = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                                : row[col];
          // Bitmap rows run downwards and the atlas upwards, so row 0 lands on the box's top line.
          atlas->SetPixel(x + col, y + c.height - 1 - r, Color32(255, 255, 255, a));
        }
      }
      float s = float(atlasSize);
      c.uv = Rect(float(x) / s, float(y) / s, float(c.width) / s, float(c.height) / s);
    }
    // Glyphs without pixels, such as spaces, are cached too, so they are not loaded again.
    return &(glyphs[key] = c);
  }
};

std::vector<FontSource> FontLibrary::DefaultChain() {
  const FontSource candidates[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},          // Latin, Cyrillic, Turkish
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 0},      // wider Latin and Cyrillic
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0},   // Japanese, Korean
      {"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf", 0},
  };
  std::vector<FontSource> out;
  // The error-code overload does not throw; a path that cannot be checked counts as absent.
  std::error_code ec;
  for (const FontSource& s : candidates)
    if (std::filesystem::exists(s.path, ec)) out.push_back(s);
  return out;
}

// If a throw below ends construction, impl_ is already built, so its destructor still frees the
// library and the faces opened so far.
FontLibrary::FontLibrary(const std::vector<FontSource>& chain, int atlasSize) : impl_(std::make_unique<Impl>()) {
  impl_->atlasSize = std::clamp(atlasSize, 64, 4096);
  if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType could not start");
  for (const FontSource& s : chain) {
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, s.path.c_str(), s.faceIndex, &face) != 0) {
      Log::Error("Font could not be opened: " + s.path);
      continue;
    }
    // Sets a size before the HarfBuzz font is made from the face, and the same 16 is recorded so
    // that SetSize starts from the truth.
    FT_Set_Pixel_Sizes(face, 0, 16);
    Impl::Face f;
    f.ft = face;
    f.hb = hb_ft_font_create_referenced(face);
    f.pixelSize = 16;
    f.name = face->family_name ? face->family_name : s.path;
    impl_->faces.push_back(f);
  }
  if (impl_->faces.empty()) throw std::runtime_error("no font of the chain could be opened");
  impl_->atlas = std::make_shared<Texture2D>(impl_->atlasSize, impl_->atlasSize);
  impl_->atlas->SetName("Glyph atlas");
  impl_->atlas->SetWrapMode(TextureWrapMode::Clamp);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
FontLibrary::~FontLibrary() = default;

int FontLibrary::faceCount() const { return int(impl_->faces.size()); }
std::string FontLibrary::faceName(int face) const {
  return face >= 0 && face < faceCount() ? impl_->faces[std::size_t(face)].name : std::string();
}
std::shared_ptr<Texture2D> FontLibrary::atlas() const { return impl_->atlas; }

int FontLibrary::missingGlyphCount() const { return impl_->missingGlyphs; }

std::uint64_t FontLibrary::atlasGeneration() const { return impl_->generation; }

// FreeType gives index 0 for a character the face lacks.
int FontLibrary::FaceFor(char32_t cp) const {
  for (std::size_t i = 0; i < impl_->faces.size(); ++i)
    if (FT_Get_Char_Index(impl_->faces[i].ft, FT_ULong(cp)) != 0) return int(i);
  return -1;
}

ShapedText FontLibrary::Shape(std::string_view utf8, float pixelSize) {
  ShapedText out;
  int px = std::clamp(int(std::lround(pixelSize)), 1, 256);
  Impl::Face& first = impl_->faces[0];
  impl_->SetSize(first, px);
  out.ascent = float(first.ft->size->metrics.ascender) / 64.0f;
  out.descent = -float(first.ft->size->metrics.descender) / 64.0f;
  if (utf8.empty()) return out;
  auto key = std::make_pair(px, std::string(utf8));
  if (auto it = impl_->shaped.find(key); it != impl_->shaped.end()) return it->second;
  std::size_t atlasRound = impl_->resets;

  // Split into runs of one face each; blanks stay with the run they are in.
  std::vector<CodePoint> cps = DecodeUtf8(utf8);
  struct Run {
    int face;
    std::size_t begin, end;  // byte offsets
  };
  std::vector<Run> runs;
  for (const CodePoint& cp : cps) {
    int face = FaceFor(cp.value);
    if (face < 0) {
      if (cp.value != '\n' && cp.value != '\r') {
        ++out.missingGlyphs;
        ++impl_->missingGlyphs;
      }
      face = 0;
    }
    if (IsSpace(cp.value) && !runs.empty() && FT_Get_Char_Index(impl_->faces[std::size_t(runs.back().face)].ft, cp.value))
      face = runs.back().face;
    if (!runs.empty() && runs.back().face == face) runs.back().end = cp.offset + cp.length;
    else runs.push_back({face, cp.offset, cp.offset + cp.length});
  }

  float pen = 0;
  hb_buffer_t* buf = hb_buffer_create();
  for (const Run& run : runs) {
    Impl::Face& f = impl_->faces[std::size_t(run.face)];
    impl_->SetSize(f, px);
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, utf8.data(), int(utf8.size()), unsigned(run.begin), int(run.end - run.begin));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(f.hb, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    for (unsigned i = 0; i < n; ++i) {
      const Impl::Cached* g = impl_->Glyph(run.face, info[i].codepoint, px);
      float gx = pen + float(pos[i].x_offset) / 64.0f, gy = float(pos[i].y_offset) / 64.0f;
      if (g && g->width > 0 && g->height > 0) {
        GlyphQuad q;
        q.rect = Rect(gx + float(g->left), gy + float(g->top - g->height), float(g->width), float(g->height));
        q.uv = g->uv;
        q.face = run.face;
        out.quads.push_back(q);
      }
      pen += float(pos[i].x_advance) / 64.0f;
    }
  }
  hb_buffer_destroy(buf);
  out.advance = pen;
  // Kept unless the atlas was emptied while this text was shaped (its first glyphs are gone).
  if (atlasRound == impl_->resets) {
    if (impl_->shaped.size() >= Impl::kMaxShaped) impl_->shaped.clear();
    impl_->shaped.emplace(std::move(key), out);
  }
  return out;
}

}  // namespace eng
