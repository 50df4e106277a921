#pragma once
// Internal: the immediate-mode pass on Dear ImGui. Only engine/ui's own .cpp files include this
// header; nothing outside sees an ImGui type.
//
// Mapping:
//   - one ImGui context per pass (made current on every entry, so several worlds can each have one)
//   - one borderless, transparent window covering the screen holds every control of a frame; a
//     control's id is its call index within the frame
//   - ImGui's y-down pixels become the 2D layer's y-up pixels (y' = screen height - y) and its
//     texture rows are flipped the same way (v' = 1 - v): the font atlas is stored bottom row first,
//     as every Texture2D is
//   - texture ids: 1 is the font atlas, 2 + i the i-th texture drawn this frame
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/immediate_gui.h"

struct ImGuiContext;

namespace eng {

class InputState;

namespace detail {

class ImGuiPass {
 public:
  explicit ImGuiPass(const ImmediateGuiSettings& settings);
  ~ImGuiPass();
  ImGuiPass(const ImGuiPass&) = delete;
  ImGuiPass& operator=(const ImGuiPass&) = delete;

  /// Opens a frame over a screen of `width` × `height` pixels; `dt` is the real frame time, s.
  /// Nothing opens for an empty screen.
  void BeginFrame(const InputState& input, int width, int height, float dt);
  /// Closes the open frame (if any) and replaces `out` with its drawing.
  void EndFrame(UiDrawList& out);
  bool open() const { return open_; }
  bool wantsPointer() const { return wantsPointer_; }

  bool Button(const Rect& rect, std::string_view label, bool repeat);
  void Label(const Rect& rect, std::string_view text);
  bool Toggle(const Rect& rect, bool value, std::string_view label);
  void Box(const Rect& rect, std::string_view text);
  void DrawTexture(const Rect& rect, std::shared_ptr<const Texture2D> texture);

 private:
  void MakeCurrent() const;

  ImGuiContext* context_ = nullptr;
  std::shared_ptr<Texture2D> font_;
  std::vector<std::shared_ptr<const Texture2D>> textures_;  // drawn this frame
  float screenHeight_ = 0;
  int nextId_ = 0;
  bool open_ = false;
  bool wantsPointer_ = false;
};

}  // namespace detail
}  // namespace eng
