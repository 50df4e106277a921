/*
 * Holds the screen's size and density in separate atomics, and the safe area with its flag behind
 * a mutex. Until an area is set, safeArea() derives one from the current size; the joined reset
 * clears the flag, which brings that fallback back.
 */
#include "engine/core/screen.h"

#include <atomic>
#include <mutex>
#include "engine/core/services.h"

namespace eng {
namespace {
std::atomic<int> g_width{1280};
std::atomic<int> g_height{720};
std::atomic<float> g_dpi{160.0f};
std::mutex g_mutex;
bool g_safeSet = false;
Rect g_safe;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }

Rect Screen::safeArea() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_safeSet) return Rect(0, 0, float(g_width), float(g_height));
  return g_safe;
}

void Screen::SetSize(int w, int h) {
  // Zero and negative sizes become 1, so -5 by 720 is stored as 1 by 720.
  g_width = w > 0 ? w : 1;
  g_height = h > 0 ? h : 1;
}

void Screen::SetDpi(float dpi) { g_dpi = dpi; }

void Screen::SetSafeArea(const Rect& area) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_safe = area;
  g_safeSet = true;
}

}  // namespace eng

KV_JOIN_RESET("screen", eng::ResetOrder::Engine, [] {
  eng::Screen::SetSize(1280, 720);
  eng::Screen::SetDpi(160.0f);
  std::lock_guard<std::mutex> lock(eng::g_mutex);
  eng::g_safeSet = false;
  eng::g_safe = eng::Rect();
});
