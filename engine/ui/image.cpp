#include "engine/ui/image.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/builtin_look.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"

namespace eng {

Vector2 Image::spriteSize() const { return sprite ? sprite->rect.size() : Vector2(0, 0); }

void Image::SetNativeSize(float pixelsPerUnit) {
  if (auto* rt = rectTransform(); rt && sprite && pixelsPerUnit > 0) {
    rt->SetSizeWithCurrentAnchors(0, sprite->rect.width / pixelsPerUnit);
    rt->SetSizeWithCurrentAnchors(1, sprite->rect.height / pixelsPerUnit);
  }
}

void Image::Draw(const UiDrawContext& ctx) {
  Rect r = DrawRect(ctx);
  r.x += ctx.offset.x;
  r.y += ctx.offset.y;
  Color c = DrawColor(ctx, color());
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  std::shared_ptr<const Texture2D> tex = sprite ? sprite->texture : nullptr;
  Rect uv(0, 0, 1, 1);
  // Sprite pixels become fractions of the texture: x = 64 in a 256 wide texture is 0.25. Without a
  // usable texture the full range stays.
  if (sprite && tex && tex->width() > 0 && tex->height() > 0)
    uv = Rect(sprite->rect.x / tex->width(), sprite->rect.y / tex->height(), sprite->rect.width / tex->width(),
              sprite->rect.height / tex->height());
  // Returns before the aspect and fill steps, so neither affects a sliced image.
  if (type == ImageType::Sliced && sprite && tex) {
    ctx.list->AddNineSlice(r, *sprite, c, ctx.clip);
    return;
  }
  if (preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0) {
    float aspect = sprite->rect.width / sprite->rect.height;
    // A square sprite in a 200 by 100 box gets w = 100 and moves right by 50; a box too tall is
    // centred vertically instead.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = Rect(r.x + (r.width - w) / 2, r.y, w, r.height);
    } else {
      float h = r.width / aspect;
      r = Rect(r.x, r.y + (r.height - h) / 2, r.width, h);
    }
  }
  if (type == ImageType::Filled) {
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    // Box and texture range shrink together, so the sprite is cut off rather than squeezed.
    r.width *= f;
    uv.width *= f;
  }
  ctx.list->AddQuad(r, c, tex, uv, ctx.clip);
}

void RawImage::SetTexture(std::shared_ptr<Texture2D> texture) {
  texture_ = std::move(texture);
  // White leaves the new texture untinted, so a colour meant for it must be set after this call.
  if (texture_) SetColor(Color::white);
}

void RawImage::Draw(const UiDrawContext& ctx) {
  if (!texture_) return;
  Rect r = DrawRect(ctx);
  r.x += ctx.offset.x;
  r.y += ctx.offset.y;
  Color c = DrawColor(ctx, color());
  if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  ctx.list->AddQuad(r, c, texture_, uvRect, ctx.clip);
}

std::string Image::lookSprite() const {
  if (!sprite) return {};
  for (int i = 0; i < BuiltinLook::kSpriteCount; ++i)
    if (BuiltinLook::Get(LookSprite(i)) == sprite) return std::string(BuiltinLook::NameOf(LookSprite(i)));
  for (int i = 0; i < BuiltinLook::kIconCount; ++i)
    if (BuiltinLook::Get(LookIcon(i)) == sprite) return std::string(BuiltinLook::NameOf(LookIcon(i)));
  return {};
}

void Image::SetLookSprite(const std::string& name) {
  sprite = nullptr;
  if (name.empty()) return;
  for (int i = 0; i < BuiltinLook::kSpriteCount; ++i)
    if (BuiltinLook::NameOf(LookSprite(i)) == name) {
      sprite = BuiltinLook::Get(LookSprite(i));
      return;
    }
  for (int i = 0; i < BuiltinLook::kIconCount; ++i)
    if (BuiltinLook::NameOf(LookIcon(i)) == name) {
      sprite = BuiltinLook::Get(LookIcon(i));
      return;
    }
  Log::Error("Image: no built-in look sprite named '" + name + "'");
}

}  // namespace eng

KV_COMPONENT(eng::Image, "Image");
KV_COMPONENT(eng::RawImage, "RawImage");
