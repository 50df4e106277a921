/*
 * Runs one Dear ImGui context as a drawing pass and converts its output to the engine's draw list.
 * BeginFrame feeds input and opens a single full-screen window, the control methods draw into that
 * window, and EndFrame closes it and copies the triangles out. Outside an open frame the controls
 * draw nothing and return their neutral result. The textures drawn in a frame are kept alive in a
 * list until EndFrame has resolved their ids.
 */
#include "engine/ui/detail/imgui_pass.h"

#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/image/texture2d.h"

namespace eng::detail {
namespace {

// Ids start at 1 because ImGui treats a zero texture id as unset.
constexpr std::intptr_t kFontTexture = 1;
constexpr std::intptr_t kFirstTexture = 2;

ImVec2 Min(const Rect& r) { return ImVec2(r.x, r.y); }
ImVec2 Max(const Rect& r) { return ImVec2(r.x + r.width, r.y + r.height); }

/// The font atlas as a texture, bottom row first.
std::shared_ptr<Texture2D> FontTexture(ImFontAtlas& atlas) {
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&px, &w, &h);
  // The size is at least 1 × 1, so an empty atlas still yields a valid texture.
  auto t = std::make_shared<Texture2D>(std::max(1, w), std::max(1, h));
  std::vector<Color32> pixels(std::size_t(t->width()) * std::size_t(t->height()));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      // ImGui's row 0 is the top one, so it goes to row h - 1; EndFrame flips v to match.
      pixels[std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)] = Color32(p[0], p[1], p[2], p[3]);
    }
  t->SetPixels32(pixels);
  t->SetWrapMode(TextureWrapMode::Clamp);
  atlas.SetTexID(reinterpret_cast<ImTextureID>(kFontTexture));
  // Frees ImGui's own pixel copy, so it has to come after the loop that reads px.
  atlas.ClearTexData();
  return t;
}

}  // namespace

ImGuiPass::ImGuiPass(const ImmediateGuiSettings& settings) {
  IMGUI_CHECKVERSION();
  // Remembered so that building a second pass does not leave its context current in the middle of
  // another pass's work.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // With null names ImGui neither loads nor writes its settings and log files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  std::error_code ec;
  ImFont* font = nullptr;
  // The error code overload reports a bad path as false instead of throwing, which leads to the
  // built-in font below.
  if (!settings.fontPath.empty() && std::filesystem::is_regular_file(settings.fontPath, ec))
    font = io.Fonts->AddFontFromFileTTF(settings.fontPath.c_str(), std::clamp(settings.fontPixelSize, 6.0f, 96.0f));
  if (!font) {
    if (!settings.fontPath.empty()) Log::Warning("immediate gui: font \"" + settings.fontPath + "\" not read; using the built-in one");
    io.Fonts->AddFontDefault();
  }
  // The atlas is built here, so the fonts must be added before this point.
  font_ = FontTexture(*io.Fonts);
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FrameRounding = 3;
  style.FrameBorderSize = 1;
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.AntiAliasedFill = true;
  ImGui::SetCurrentContext(previous ? previous : context_);
}

ImGuiPass::~ImGuiPass() {
  if (context_) ImGui::DestroyContext(context_);
}

void ImGuiPass::MakeCurrent() const { ImGui::SetCurrentContext(context_); }

void ImGuiPass::BeginFrame(const InputState& in, int width, int height, float dt) {
  // A second call while a frame is open changes nothing, and that frame goes on with its first
  // input.
  if (open_ || width <= 0 || height <= 0) return;
  MakeCurrent();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width), float(height));
  // ImGui requires a positive time step, so a zero or negative one is replaced by a sixtieth of a
  // second.
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
  screenHeight_ = float(height);
  // The mouse, or else the first touch. A press released within the frame it began in still counts
  // as down for this frame: the release is seen in the next one.
  Vector2 p = in.mousePosition();
  bool down = in.GetMouseButton(0) || in.GetMouseButtonDown(0);
  // A touch is consulted only when the mouse is up. An ended or cancelled touch still gives its
  // position, so the release lands on the control under the finger.
  if (!down && !in.touches().empty()) {
    const Touch& t = in.touches().front();
    p = t.position;
    down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  }
  io.MousePos = ImVec2(p.x, screenHeight_ - p.y);
  io.MouseDown[0] = down;
  io.MouseWheel = in.GetAxis("Mouse ScrollWheel");
  if (!in.inputString().empty()) io.AddInputCharactersUTF8(in.inputString().c_str());
  ImGui::NewFrame();
  // Position and size apply to the next Begin, so both must be set before it.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##pass", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                   ImGuiWindowFlags_NoScrollWithMouse);
  textures_.clear();
  nextId_ = 0;
  open_ = true;
}

void ImGuiPass::EndFrame(UiDrawList& out) {
  // Cleared before the check, so a frame that never opened leaves an empty list and not the
  // previous drawing.
  out.Clear();
  if (!open_) return;
  MakeCurrent();
  ImGui::End();
  ImGui::Render();
  open_ = false;
  ImGuiIO& io = ImGui::GetIO();
  // Only Button and Toggle register items, so a pointer over a label, a box, a texture or bare
  // screen does not count as wanted.
  wantsPointer_ = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return;
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      // The vertices this command uses, re-based to the first of them.
      std::uint32_t lo = UINT32_MAX, hi = 0;
      // Finds the range of vertices used, since commands share one vertex buffer per list. Indices
      // 40, 41 and 42 give lo = 40 and hi = 42, and are written out as 0, 1 and 2.
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        std::uint32_t v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)];
        lo = std::min(lo, v), hi = std::max(hi, v);
      }
      // Drops a command whose indices reach past the vertex buffer, before the loop below would
      // read there.
      if (hi >= std::uint32_t(list->VtxBuffer.Size)) continue;
      vertices.clear();
      indices.clear();
      for (std::uint32_t v = lo; v <= hi; ++v) {
        const ImDrawVert& d = list->VtxBuffer[int(v)];
        UiVertex u;
        u.position = Vector2(d.pos.x, screenHeight_ - d.pos.y);
        u.uv = Vector2(d.uv.x, 1.0f - d.uv.y);
        u.color = Color32(std::uint8_t(d.col >> IM_COL32_R_SHIFT), std::uint8_t(d.col >> IM_COL32_G_SHIFT),
                          std::uint8_t(d.col >> IM_COL32_B_SHIFT), std::uint8_t(d.col >> IM_COL32_A_SHIFT));
        vertices.push_back(u);
      }
      for (unsigned i = 0; i < cmd.ElemCount; ++i)
        indices.push_back(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)] - lo);
      auto id = reinterpret_cast<std::intptr_t>(cmd.TextureId);
      std::shared_ptr<const Texture2D> texture;
      // Undoes the numbering of DrawTexture: id 2 is textures_[0]. A command with an unknown id is
      // skipped.
      if (id == kFontTexture) texture = font_;
      else if (id >= kFirstTexture && std::size_t(id - kFirstTexture) < textures_.size())
        texture = textures_[std::size_t(id - kFirstTexture)];
      else
        continue;
      // ClipRect holds the left, top, right and bottom edges. It is cut to the screen, and
      // flipping y swaps top and bottom: at height 720, rows 10 to 50 become 670 to 710.
      float x0 = std::max(0.0f, cmd.ClipRect.x), y0 = std::max(0.0f, cmd.ClipRect.y);
      float x1 = std::min(io.DisplaySize.x, cmd.ClipRect.z), y1 = std::min(io.DisplaySize.y, cmd.ClipRect.w);
      if (x1 <= x0 || y1 <= y0) continue;
      out.AddTriangles(vertices, indices, std::move(texture),
                       Rect::MinMaxRect(x0, screenHeight_ - y1, x1, screenHeight_ - y0));
    }
  }
  // Safe to drop only now, because the loop above looks the textures up by id; the draw list has
  // been handed its own shared pointers.
  textures_.clear();
}

bool ImGuiPass::Button(const Rect& rect, std::string_view label, bool repeat) {
  if (!open_) return false;
  MakeCurrent();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The id is the call's place among this frame's buttons and toggles. Skipping one of them in
  // some frames shifts the ids after it, and a press in progress can then pass to another control.
  ImGuiID id = window->GetID(nextId_++);
  ImRect bb(Min(rect), Max(rect));
  // A rectangle that is clipped away ends here, but its id is already spent, so later controls
  // keep theirs.
  if (!ImGui::ItemAdd(bb, id)) return false;
  bool hovered = false, held = false;
  bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
  ImGuiCol col = held && hovered ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
  ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(col), true, ImGui::GetStyle().FrameRounding);
  const char* b = label.data();
  const char* e = b + label.size();
  ImGui::RenderTextClippedEx(window->DrawList, bb.Min + ImVec2(2, 2), bb.Max - ImVec2(2, 2), b, e, nullptr,
                             ImVec2(0.5f, 0.5f), &bb);
  // With repeat the result is true in each frame the button is held under the pointer; otherwise
  // it is true once, when the press is released over it.
  return repeat ? held && hovered : pressed;
}

void ImGuiPass::Label(const Rect& rect, std::string_view text) {
  if (!open_ || text.empty()) return;
  MakeCurrent();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The clip is intersected with the current one and must be popped again, or later controls would
  // be cut to this label.
  dl->PushClipRect(Min(rect), Max(rect), true);
  // The wrap width leaves 2 pixels on either side. It stays at least 1 because ImGui reads 0 as no
  // wrapping.
  dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), Min(rect) + ImVec2(2, 1), ImGui::GetColorU32(ImGuiCol_Text),
              text.data(), text.data() + text.size(), std::max(1.0f, rect.width - 4));
  dl->PopClipRect();
}

bool ImGuiPass::Toggle(const Rect& rect, bool value, std::string_view label) {
  if (!open_) return value;
  MakeCurrent();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGuiID id = window->GetID(nextId_++);
  ImRect bb(Min(rect), Max(rect));
  if (!ImGui::ItemAdd(bb, id)) return value;
  bool hovered = false, held = false;
  // The caller owns the state: the flipped value is only returned, and must be passed back in next
  // frame to last.
  if (ImGui::ButtonBehavior(bb, id, &hovered, &held)) value = !value;
  const ImGuiStyle& style = ImGui::GetStyle();
  // The box is a square no taller than a normal frame, centred vertically: in a 40 pixel high
  // rect, a 20 pixel box starts 10 pixels down.
  float side = std::min(rect.height, ImGui::GetFrameHeight());
  ImVec2 at(bb.Min.x, bb.Min.y + (rect.height - side) * 0.5f);
  ImRect box(at, at + ImVec2(side, side));
  ImGuiCol col = held && hovered ? ImGuiCol_FrameBgActive : hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg;
  ImGui::RenderFrame(box.Min, box.Max, ImGui::GetColorU32(col), true, style.FrameRounding);
  if (value) {
    float pad = std::max(1.0f, side / 6);
    ImGui::RenderCheckMark(window->DrawList, box.Min + ImVec2(pad, pad), ImGui::GetColorU32(ImGuiCol_CheckMark),
                           side - pad * 2);
  }
  if (!label.empty())
    ImGui::RenderTextClippedEx(window->DrawList, ImVec2(box.Max.x + style.ItemInnerSpacing.x, bb.Min.y), bb.Max,
                               label.data(), label.data() + label.size(), nullptr, ImVec2(0, 0.5f), &bb);
  return value;
}

void ImGuiPass::Box(const Rect& rect, std::string_view text) {
  if (!open_) return;
  MakeCurrent();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  dl->AddRectFilled(Min(rect), Max(rect), ImGui::GetColorU32(ImGuiCol_WindowBg), style.FrameRounding);
  dl->AddRect(Min(rect), Max(rect), ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
  if (text.empty()) return;
  ImRect bb(Min(rect), Max(rect));
  ImGui::RenderTextClippedEx(dl, bb.Min + ImVec2(2, 3), bb.Max - ImVec2(2, 0), text.data(), text.data() + text.size(),
                             nullptr, ImVec2(0.5f, 0), &bb);
}

void ImGuiPass::DrawTexture(const Rect& rect, std::shared_ptr<const Texture2D> texture) {
  if (!open_ || !texture) return;
  MakeCurrent();
  // The id is taken from the list size before the push, so the first texture gets 2, matching the
  // lookup in EndFrame.
  auto id = kFirstTexture + std::intptr_t(textures_.size());
  textures_.push_back(std::move(texture));
  ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(id), Min(rect), Max(rect));
}

}  // namespace eng::detail
