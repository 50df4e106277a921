#include "engine/render/ui_draw_list.h"

#include <algorithm>

#include "engine/render/text/font_library.h"

namespace eng {
namespace {

// Compares the numbers exactly, so clips that differ by a rounding error split a batch. No clip
// equals only no clip.
bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

}  // namespace

// With one clip, plain, texture A, plain, A share one batch, and texture B then opens a second.
// The caller must add the indices it appends to indexCount, and the reference lasts only until
// another batch is added.
UiBatch& UiDrawList::BatchFor(const std::shared_ptr<const Texture2D>& texture, const std::optional<Rect>& clip) {
  // A plain-colour shape joins the current batch whatever its texture; a textured one joins a batch
  // of the same texture, or one of plain shapes only (which then takes its texture).
  bool join = !batches_.empty() && SameClip(batches_.back().clip, clip) &&
              (!texture || batches_.back().texture == texture || !batches_.back().texture);
  if (!join) {
    UiBatch b;
    b.texture = texture;
    b.clip = clip;
    // The batch starts at the current end of the indices, so BatchFor has to run before the caller
    // inserts its own.
    b.firstIndex = std::uint32_t(indices_.size());
    batches_.push_back(std::move(b));
  } else if (texture) {
    batches_.back().texture = texture;
  }
  return batches_.back();
}

void UiDrawList::AddTriangles(std::span<const UiVertex> vertices, std::span<const std::uint32_t> indices,
                              std::shared_ptr<const Texture2D> texture, std::optional<Rect> clip) {
  if (clip && (clip->width <= 0 || clip->height <= 0)) return;
  // Drops an incomplete last triangle: 8 indices count as 6.
  std::size_t n = indices.size() - indices.size() % 3;
  auto valid = [&](std::size_t i) {
    return indices[i] < vertices.size() && indices[i + 1] < vertices.size() && indices[i + 2] < vertices.size();
  };
  // Counted before anything is stored, so a call without a valid triangle leaves neither stray
  // vertices nor an empty batch.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; i += 3) kept += valid(i) ? 3 : 0;
  if (kept == 0) return;
  UiBatch& b = BatchFor(texture, clip);
  // The caller's indices start at 0 for its own vertices; base moves them to where those vertices
  // land here.
  auto base = std::uint32_t(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  if (!transform_.isIdentity())
    for (std::size_t i = base; i < vertices_.size(); ++i) vertices_[i].position = transform_.Apply(vertices_[i].position);
  for (std::size_t i = 0; i < n; i += 3)
    if (valid(i)) indices_.insert(indices_.end(), {base + indices[i], base + indices[i + 1], base + indices[i + 2]});
  b.indexCount += std::uint32_t(kept);
}

// Builds the affine map that takes three corners of the box to bl, tl and br; the fourth follows
// as tl + br - bl. A box without width or height would divide by zero, so it gets the default
// transform.
UiTransform UiTransform::BoxTo(const Rect& box, Vector2 bl, Vector2 tl, Vector2 br) {
  UiTransform t;
  if (box.width == 0 || box.height == 0) return t;
  Vector2 ex = (br - bl) / box.width, ey = (tl - bl) / box.height;
  t.a = ex.x, t.b = ex.y, t.c = ey.x, t.d = ey.y;
  // Shifts the origin so that the box's own corner lands on bl: for x from 10 to 110 mapped to 0
  // to 200, a is 2 and tx is -20.
  t.tx = bl.x - (t.a * box.x + t.c * box.y);
  t.ty = bl.y - (t.b * box.x + t.d * box.y);
  return t;
}

void UiDrawList::Push(const Rect& r, const Rect& uv, Color32 color, const std::shared_ptr<const Texture2D>& texture,
                      const std::optional<Rect>& clip, float slant, float baseline) {
  if (r.width <= 0 || r.height <= 0) return;
  if (clip && (clip->width <= 0 || clip->height <= 0)) return;
  // Corners: bottom-left, top-left, top-right, bottom-right; leaned by the slant, then mapped.
  float lb = slant * (r.yMin() - baseline), lt = slant * (r.yMax() - baseline);
  Vector2 p[4] = {{r.xMin() + lb, r.yMin()}, {r.xMin() + lt, r.yMax()}, {r.xMax() + lt, r.yMax()}, {r.xMax() + lb, r.yMin()}};
  if (!transform_.isIdentity())
    for (Vector2& v : p) v = transform_.Apply(v);
  if (clip) {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& v : p) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    if (!clip->Overlaps(Rect::MinMaxRect(x0, y0, x1, y1))) return;
  }
  BatchFor(texture, clip);
  Rect tuv = texture ? uv : Rect(kPlainUV, kPlainUV, 0, 0);
  AppendQuad(p, tuv, color);
  batches_.back().indexCount += 6;
  ++quads_;
}

// Vertex numbers shift by the vertices already here and batch starts by the indices: after 8
// vertices and 12 indices, the other list's index 0 becomes 8 and its first batch starts at 12.
// Its batches are not merged with the last one here, and this list's transform is not applied to
// them.
void UiDrawList::Append(const UiDrawList& other) {
  auto base = std::uint32_t(vertices_.size());
  auto firstIndex = std::uint32_t(indices_.size());
  vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
  for (std::uint32_t i : other.indices_) indices_.push_back(i + base);
  quads_ += other.quads_;
  for (UiBatch b : other.batches_) {
    b.firstIndex += firstIndex;
    batches_.push_back(std::move(b));
  }
}

void UiDrawList::AddQuad(const Rect& rect, const Color& color, std::shared_ptr<const Texture2D> texture, const Rect& uv,
                         std::optional<Rect> clip) {
  Push(rect, uv, Color32(color), texture, clip);
}

void UiDrawList::AddNineSlice(const Rect& rect, const Sprite& sprite, const Color& color, std::optional<Rect> clip) {
  if (!sprite.texture) {
    AddQuad(rect, color, nullptr, Rect(0, 0, 1, 1), clip);
    return;
  }
  float tw = float(sprite.texture->width()), th = float(sprite.texture->height());
  const Rect& s = sprite.rect;
  float l = sprite.border.x, b = sprite.border.y, r = sprite.border.z, t = sprite.border.w;
  // Borders wider than the target shrink evenly.
  float fx = (l + r) > rect.width && (l + r) > 0 ? rect.width / (l + r) : 1.0f;
  // Borders of 30 and 10 in a height of 20 are halved to 15 and 5. The middle row then has no
  // height, and Push skips it.
  float fy = (b + t) > rect.height && (b + t) > 0 ? rect.height / (b + t) : 1.0f;
  float xs[4] = {rect.xMin(), rect.xMin() + l * fx, rect.xMax() - r * fx, rect.xMax()};
  float ys[4] = {rect.yMin(), rect.yMin() + b * fy, rect.yMax() - t * fy, rect.yMax()};
  // The texture side uses the full borders, so a shrunk corner shows its whole picture squeezed
  // rather than cut off.
  float us[4] = {s.xMin() / tw, (s.xMin() + l) / tw, (s.xMax() - r) / tw, s.xMax() / tw};
  float vs[4] = {s.yMin() / th, (s.yMin() + b) / th, (s.yMax() - t) / th, s.yMax() / th};
  std::shared_ptr<const Texture2D> tex = sprite.texture;
  Color32 c(color);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      Push(Rect::MinMaxRect(xs[i], ys[j], xs[i + 1], ys[j + 1]), Rect::MinMaxRect(us[i], vs[j], us[i + 1], vs[j + 1]), c,
           tex, clip);
}

Rect UiDrawList::AddText(FontLibrary& fonts, std::string_view utf8, float pixelSize, const Vector2& origin,
                         const Color& color, std::optional<Rect> clip, float slant) {
  ShapedText shaped = fonts.Shape(utf8, pixelSize);
  std::shared_ptr<const Texture2D> atlas = fonts.atlas();
  return AddGlyphs(shaped.quads.data(), shaped.quads.size(), atlas, origin, color, clip, slant);
}

Rect UiDrawList::AddGlyphs(const GlyphQuad* glyphs, std::size_t count, const std::shared_ptr<const Texture2D>& atlas,
                           const Vector2& origin, const Color& color, std::optional<Rect> clip, float slant) {
  // Push for each glyph, with what every glyph shares worked out once: one colour, and one batch
  // (every glyph has the same texture and clip, so all join the batch the first one found).
  Color32 c(color);
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const bool noRoom = clip && (clip->width <= 0 || clip->height <= 0);
  const bool turned = !transform_.isIdentity();
  const float baseline = origin.y;
  UiBatch* batch = nullptr;
  for (const GlyphQuad& g : std::span(glyphs, count)) {
    Rect r(origin.x + g.rect.x, origin.y + g.rect.y, g.rect.width, g.rect.height);
    if (!any) {
      x0 = r.xMin(), y0 = r.yMin(), x1 = r.xMax(), y1 = r.yMax();
      any = true;
    } else {
      x0 = std::min(x0, r.xMin()), y0 = std::min(y0, r.yMin());
      x1 = std::max(x1, r.xMax()), y1 = std::max(y1, r.yMax());
    }
    if (r.width <= 0 || r.height <= 0 || noRoom) continue;
    float lb = slant * (r.yMin() - baseline), lt = slant * (r.yMax() - baseline);
    Vector2 p[4] = {{r.xMin() + lb, r.yMin()}, {r.xMin() + lt, r.yMax()}, {r.xMax() + lt, r.yMax()}, {r.xMax() + lb, r.yMin()}};
    if (turned)
      for (Vector2& v : p) v = transform_.Apply(v);
    if (clip) {
      float bx0 = p[0].x, bx1 = p[0].x, by0 = p[0].y, by1 = p[0].y;
      for (const Vector2& v : p)
        bx0 = std::min(bx0, v.x), bx1 = std::max(bx1, v.x), by0 = std::min(by0, v.y), by1 = std::max(by1, v.y);
      if (!clip->Overlaps(Rect::MinMaxRect(bx0, by0, bx1, by1))) continue;
    }
    if (!batch) batch = &BatchFor(atlas, clip);
    const Rect tuv = atlas ? g.uv : Rect(kPlainUV, kPlainUV, 0, 0);
    AppendQuad(p, tuv, c);
    batch->indexCount += 6;
    ++quads_;
  }
  return any ? Rect::MinMaxRect(x0, y0, x1, y1) : Rect();
}

void UiDrawList::AppendQuad(const Vector2 (&p)[4], const Rect& tuv, Color32 color) {
  const auto base = std::uint32_t(vertices_.size());
  vertices_.resize(base + 4);
  UiVertex* v = vertices_.data() + base;
  v[0] = {p[0], {tuv.xMin(), tuv.yMin()}, color};
  v[1] = {p[1], {tuv.xMin(), tuv.yMax()}, color};
  v[2] = {p[2], {tuv.xMax(), tuv.yMax()}, color};
  v[3] = {p[3], {tuv.xMax(), tuv.yMin()}, color};
  const std::size_t first = indices_.size();
  indices_.resize(first + 6);
  std::uint32_t* i = indices_.data() + first;
  i[0] = base, i[1] = base + 1, i[2] = base + 2, i[3] = base, i[4] = base + 2, i[5] = base + 3;
}

// The transform is reset too, so one set for the previous content does not carry over.
void UiDrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  quads_ = 0;
  transform_ = UiTransform();
}

}  // namespace eng
