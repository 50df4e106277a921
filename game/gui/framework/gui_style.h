#pragma once
// The one look of the game's screens: the colours, font sizes and spacings every template uses, and
// which sprite of the toolkit's built-in look dresses each kind of element. Templates take their
// values from here (through PanelLayout, panel_templates.h) instead of keeping their own constants,
// so a change of look is a change of this table.
//
// Sizes and spacings are canvas units against the 1920x1080 reference resolution; font sizes are
// canvas units too (the canvas scaler turns them into pixels). Colours are linear 0..1 RGBA.
// Constants only; usable from any thread.
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/builtin_look.h"

namespace eng {
class Image;
}

namespace game {

namespace GuiStyle {

// Colours ------------------------------------------------------------------------------------------
/// Behind a modal window: darkens the screen and catches its clicks.
inline constexpr eng::Color kDim{0, 0, 0, 0.6f};
/// Behind the reconnect screen, darker.
inline constexpr eng::Color kDimStrong{0, 0, 0, 0.75f};
/// The tint of a window (dialog) body: the built-in look's panel sprite carries the window's own dark
/// blue and its rim, which white keeps.
inline constexpr eng::Color kWindow{1, 1, 1, 1};
/// A box inside a window (a list's well, a count badge's back).
inline constexpr eng::Color kInset{0, 0, 0, 0.25f};
/// A bar along a screen edge (the garage's bottom bar).
inline constexpr eng::Color kBar{0.1f, 0.11f, 0.16f, 0.95f};
/// Confirming buttons ("common_ok", buy, continue).
inline constexpr eng::Color kConfirm{0.2f, 0.72f, 0.36f};
/// Cancel-like buttons and highlighted actions.
inline constexpr eng::Color kCancel{0.96f, 0.72f, 0.12f};
/// Neutral, secondary buttons.
inline constexpr eng::Color kNeutral{0.62f, 0.64f, 0.7f};
/// Labels on coloured buttons.
inline constexpr eng::Color kInk{0.08f, 0.09f, 0.12f};
/// Window titles.
inline constexpr eng::Color kHeaderText{1.0f, 0.84f, 0.3f};
/// Body texts on a window.
inline constexpr eng::Color kBodyText{0.92f, 0.93f, 0.96f};
/// Status lines.
inline constexpr eng::Color kInfoText{0.7f, 0.85f, 1.0f};
/// Error lines.
inline constexpr eng::Color kErrorText{1.0f, 0.55f, 0.5f};
/// Coin amounts and the coins mark.
inline constexpr eng::Color kCoins{1.0f, 0.88f, 0.25f};
/// Gem amounts and the gems mark.
inline constexpr eng::Color kGems{0.35f, 0.85f, 1.0f};

// The ride's screens (drawn over the track) -------------------------------------------------------
/// The on-screen pedals and steer buttons, released (see-through) and pressed.
inline constexpr eng::Color kControlGas{0.2f, 0.72f, 0.36f, 0.55f};
inline constexpr eng::Color kControlBrake{0.9f, 0.25f, 0.2f, 0.55f};
inline constexpr eng::Color kControlHandbrake{0.96f, 0.72f, 0.12f, 0.55f};
inline constexpr eng::Color kControlSteer{0.62f, 0.64f, 0.7f, 0.5f};
inline constexpr eng::Color kControlPressed{1, 1, 1, 0.85f};
/// The smooth throttle's level bar.
inline constexpr eng::Color kControlLevel{1, 1, 1, 0.35f};
/// Behind the head-up display's read-outs.
inline constexpr eng::Color kHudBack{0, 0, 0, 0.45f};
/// The head-up display's values and labels.
inline constexpr eng::Color kHudText{1, 1, 1, 1};
inline constexpr eng::Color kHudLabel{0.75f, 0.8f, 0.9f, 1};
/// The running drift's title and the tachometer bar.
inline constexpr eng::Color kHudAccent{1.0f, 0.55f, 0.1f, 1};
/// The wrong-way and connection warnings.
inline constexpr eng::Color kHudWarning{0.95f, 0.15f, 0.12f, 0.85f};

// Font sizes (canvas units) ------------------------------------------------------------------------
inline constexpr float kTitleFontSize = 56;
inline constexpr float kBodyFontSize = 40;
inline constexpr float kButtonFontSize = 40;
inline constexpr float kSmallFontSize = 32;
inline constexpr float kCaptionFontSize = 24;
/// The head-up display's big read-outs (speed, running drift).
inline constexpr float kHudBigFontSize = 72;

// Spacings and sizes (canvas units) ----------------------------------------------------------------
/// From a window's top edge to its header line's top.
inline constexpr float kHeaderTop = 36;
inline constexpr float kHeaderHeight = 96;
/// Left and right inset of a window's lines (each side).
inline constexpr float kWindowInset = 40;
/// From a window's bottom edge to its buttons' bottom.
inline constexpr float kButtonBottom = 48;
/// A window's button.
inline constexpr eng::Vector2 kButtonSize{340, 110};
/// Between buttons side by side.
inline constexpr float kButtonSpacing = 36;
/// A label's inset inside its button (each side).
inline constexpr float kButtonLabelInset = 16;
/// Between cells of a list and around them.
inline constexpr float kListSpacing = 20;

// Built-in look per role ---------------------------------------------------------------------------
/// The kinds of element the style dresses.
enum class Role { Window, Button, Box, Field, Toggle, Track, Handle };

/// The built-in look's sprite of a role (one table, gui_style.cpp).
eng::LookSprite SpriteOf(Role role);
/// Shows the role's sprite on the image (nine-sliced) and tints it.
void Dress(eng::Image& image, Role role, const eng::Color& color);

}  // namespace GuiStyle

}  // namespace game
