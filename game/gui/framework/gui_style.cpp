/*
 * Maps each element role to a sprite of the built-in look and puts that sprite and a tint on an
 * image; Dress asks SpriteOf, which searches one constant table.
 */
#include "game/gui/framework/gui_style.h"

#include <cstddef>

#include "engine/ui/image.h"

namespace game::GuiStyle {
namespace {

struct RoleRow {
  Role role;
  eng::LookSprite sprite;
};

/// The one table of sprites per role, in the order of `Role`.
constexpr RoleRow kRoles[] = {
    {Role::Window, eng::LookSprite::Panel},          {Role::Button, eng::LookSprite::Button},
    {Role::Box, eng::LookSprite::SliderFill},            {Role::Field, eng::LookSprite::InputField},
    {Role::Toggle, eng::LookSprite::ToggleBox},      {Role::Track, eng::LookSprite::ScrollbarTrack},
    {Role::Handle, eng::LookSprite::ScrollbarHandle},
};
// Handle is the last role, with value 6, so 7 rows are required; the check counts rows and relies
// on Handle staying last.
static_assert(std::size(kRoles) == std::size_t(Role::Handle) + 1, "one row per role");

}  // namespace

eng::LookSprite SpriteOf(Role role) {
  for (const RoleRow& r : kRoles)
    if (r.role == role) return r.sprite;
  return eng::LookSprite::Panel;
}

void Dress(eng::Image& image, Role role, const eng::Color& color) {
  eng::BuiltinLook::Apply(image, SpriteOf(role));
  image.SetColor(color);
}

}  // namespace game::GuiStyle
