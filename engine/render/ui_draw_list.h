#pragma once
// The 2D interface layer: textured and coloured quads and indexed triangles in screen pixels
// (x right, y up from the bottom-left corner), each with a clip rectangle, drawn in the order added
// after every scene pass. Consecutive shapes with the same clip rectangle and texture go into one
// batch (one draw call); plain-colour quads join any batch (their texture coordinates are kPlainUV,
// which the device draws as white). Texture coordinates run from the texture's bottom-left corner.
// Nine-slice sprites keep their borders at pixel size and stretch the middle. A transform set on
// the list (SetTransform) maps the positions of what is added after it (rotated boxes are drawn in
// their own unrotated frame and turned into place); clip rectangles stay in screen pixels.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/image/texture2d.h"

namespace eng {

class FontLibrary;
struct GlyphQuad;

struct UiVertex {
  Vector2 position;  ///< pixels
  Vector2 uv;
  Color32 color;
};

struct UiBatch {
  std::shared_ptr<const Texture2D> texture;  ///< null: plain-colour quads only
  /// Pixels; nothing outside is drawn. Absent: the whole screen.
  std::optional<Rect> clip;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

/// A region of an atlas texture with borders that do not stretch (pixels of the texture:
/// left, bottom, right, top).
struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Rect rect;  ///< pixels of the texture, from its bottom-left corner
  Vector4 border;
};

/// An affine map of the plane, pixels to pixels: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct UiTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  /// The map sending `box`'s corners (bottom-left, top-left, bottom-right) to `bl`, `tl`, `br`.
  static UiTransform BoxTo(const Rect& box, Vector2 bl, Vector2 tl, Vector2 br);
};

class UiDrawList {
 public:
  /// The texture coordinate of plain-colour quads (both axes): drawn untextured.
  static constexpr float kPlainUV = -2.0f;

  /// A quad over `rect` (pixels) showing `uv` (0..1) of `texture` (null: plain colour) tinted by
  /// `color`, clipped to `clip`.
  void AddQuad(const Rect& rect, const Color& color, std::shared_ptr<const Texture2D> texture = nullptr,
               const Rect& uv = Rect(0, 0, 1, 1), std::optional<Rect> clip = std::nullopt);
  /// A sprite stretched over `rect` in nine parts: the corners keep their pixel size (scaled down
  /// evenly when the rect is smaller than the borders), the edges stretch along, the middle both ways.
  void AddNineSlice(const Rect& rect, const Sprite& sprite, const Color& color,
                    std::optional<Rect> clip = std::nullopt);
  /// Text shaped by `fonts` at `pixelSize`, its baseline starting at `origin` (pixels). `slant` leans
  /// the glyphs right by that many pixels per pixel above the baseline (italic: about 0.2). Returns
  /// the box the upright glyphs cover (empty rect for empty or blank text).
  Rect AddText(FontLibrary& fonts, std::string_view utf8, float pixelSize, const Vector2& origin, const Color& color,
               std::optional<Rect> clip = std::nullopt, float slant = 0);
  /// The same for `count` glyphs shaped before (FontLibrary::Shape's quads, kept while the library's
  /// atlasGeneration() is unchanged), drawn from `atlas`.
  Rect AddGlyphs(const GlyphQuad* glyphs, std::size_t count, const std::shared_ptr<const Texture2D>& atlas,
                 const Vector2& origin, const Color& color, std::optional<Rect> clip = std::nullopt, float slant = 0);

  /// Maps the positions of everything added from now on (identity: none, the default).
  void SetTransform(const UiTransform& t) { transform_ = t; }
  const UiTransform& transform() const { return transform_; }

  /// Triangles over `vertices` (pixels, texture coordinates 0..1 of `texture`, or kPlainUV with a
  /// null texture), three indices each into `vertices`, clipped to `clip`. Indices past the
  /// vertices and a trailing partial triangle are dropped.
  void AddTriangles(std::span<const UiVertex> vertices, std::span<const std::uint32_t> indices,
                    std::shared_ptr<const Texture2D> texture = nullptr, std::optional<Rect> clip = std::nullopt);

  /// Adds every quad of `other` after this list's, in order (batches kept).
  void Append(const UiDrawList& other);
  void Clear();
  bool empty() const { return batches_.empty(); }
  /// Quads added (by AddQuad, AddNineSlice and AddText; triangles do not count).
  std::size_t quadCount() const { return quads_; }
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }

 private:
  /// The batch the next shape of `texture` under `clip` goes into (a new one when it cannot join).
  UiBatch& BatchFor(const std::shared_ptr<const Texture2D>& texture, const std::optional<Rect>& clip);
  void Push(const Rect& rect, const Rect& uv, Color32 color, const std::shared_ptr<const Texture2D>& texture,
            const std::optional<Rect>& clip, float slant = 0, float baseline = 0);
  /// Four corners (bottom-left, top-left, top-right, bottom-right) and their two triangles.
  void AppendQuad(const Vector2 (&corners)[4], const Rect& uv, Color32 color);

  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<UiBatch> batches_;
  std::size_t quads_ = 0;
  UiTransform transform_;
};

}  // namespace eng
