#pragma once
// The immediate-mode pass for developer tools: buttons, repeat buttons, labels, toggles, boxes and
// textures at pixel rectangles, called from OnGUI (or any per-frame code) and drawn on top of
// everything, after every canvas.
//
//   void LogButton::OnGUI() {
//     if (ImmediateGui::Button(Rect(20, 120, 50, 50), "LOGS")) Toggle();
//   }
//
// Contract:
//   - Rectangles are screen pixels from the TOP-LEFT corner, y down (x, y, width, height), the way
//     tools place them; the pass turns them into the 2D layer's bottom-left pixels itself.
//   - A world has the pass only when it was given one (ImmediateGuiPass::ForWorld; the game does
//     so behind its developer switch). Without one every call draws nothing and returns false
//     (Toggle returns the value it was given): tools may call unconditionally.
//   - A frame of the pass opens at frame start, after the input queue was folded (pointer position,
//     mouse button 0 or else the first touch, the wheel axis "Mouse ScrollWheel"), and closes in the
//     world's immediate-mode pass after every component's OnGUI. Calls outside that window draw
//     nothing. Controls are told apart by the order they are called in within a frame: keep it the
//     same from frame to frame (as an OnGUI does), or a held button is let go.
//   - A press and a release folded into one frame still click (the release is seen a frame later).
//   - Main thread only. No type of the underlying toolkit is visible outside engine/ui.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/core/world_system.h"
#include "engine/math/rect.h"
#include "engine/render/ui_draw_list.h"

namespace eng {

class Texture2D;

namespace detail {
class ImGuiPass;
}

struct ImmediateGuiSettings {
  /// The font file of the pass; when it cannot be read, a small built-in pixel font is used.
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  float fontPixelSize = 15;  ///< pixels
};

/// The pass as a world system (UI phase): opens its frame in OnFrameStart, closes and draws it in
/// OnGUI, hands the drawing to the render system's overlay layer in OnRender.
class ImmediateGuiPass : public WorldSystem {
 public:
  explicit ImmediateGuiPass(const ImmediateGuiSettings& settings = {});
  ~ImmediateGuiPass() override;

  /// The world's pass, added when missing (with `settings`; an existing pass keeps its own).
  static ImmediateGuiPass& ForWorld(World& world, const ImmediateGuiSettings& settings = {});
  /// The current world's pass, or null when it has none.
  static ImmediateGuiPass* Current();

  /// True between the frame's opening and the end of the immediate-mode pass.
  bool frameOpen() const;
  /// True when the pointer is over a control of the pass or holds one (so a game may leave that
  /// press alone). As of the last closed frame.
  bool wantsPointer() const;
  /// What the last closed frame drew (screen pixels, bottom-left origin, as the 2D layer).
  const UiDrawList& drawList() const { return drawList_; }

  void OnFrameStart() override;
  void OnGUI() override;
  void OnRender() override;

  detail::ImGuiPass& impl() { return *impl_; }

 private:
  std::unique_ptr<detail::ImGuiPass> impl_;
  UiDrawList drawList_;
};

/// The calls of the current world's pass.
class ImmediateGui {
 public:
  /// A push button; true in the frame a press that began on it is released over it.
  static bool Button(const Rect& rect, std::string_view label);
  /// A button that is true in every frame it is held down with the pointer over it (from the
  /// press frame on).
  static bool RepeatButton(const Rect& rect, std::string_view label);
  /// Text wrapped inside the rect, from its top-left corner; clipped to it.
  static void Label(const Rect& rect, std::string_view text);
  /// A check box with a label; returns the value after this frame's click (flipped by a click).
  static bool Toggle(const Rect& rect, bool value, std::string_view label);
  /// A framed panel with its text centred along the top (empty: no text).
  static void Box(const Rect& rect, std::string_view text = {});
  /// The whole texture stretched over the rect (nothing for a null texture).
  static void DrawTexture(const Rect& rect, std::shared_ptr<const Texture2D> texture);
};

}  // namespace eng
