#include "engine/render/quality_settings.h"

#include <array>

#include "engine/core/services.h"

namespace eng {
namespace {

// level, name, render scale, cull distance scale, shadows, fog, sky gradient, particles, anisotropy,
// particle scale
constexpr std::array<QualityRow, 3> kRows{{
    {QualityLevel::LOW, "LOW", 0.75f, 0.6f, false, false, false, 64, 1, 0.5f},
    {QualityLevel::HIGH, "HIGH", 1.0f, 1.0f, true, true, true, 256, 1, 0.5f},
    {QualityLevel::ULTRA, "ULTRA", 1.0f, 1.5f, true, true, true, 1024, 16, 1.0f},
}};

QualityLevel g_level = QualityLevel::HIGH;
bool g_pinned = false;

const QualityRow* ByName(std::string_view name) {
  for (const QualityRow& r : kRows)
    if (r.name == name) return &r;
  return nullptr;
}

}  // namespace

// The enum value is the index, so the table's rows must stay in the order of QualityLevel.
const QualityRow& QualitySettings::Row(QualityLevel level) { return kRows[std::size_t(level)]; }
const QualityRow& QualitySettings::current() { return Row(g_level); }
QualityLevel QualitySettings::level() { return g_level; }
void QualitySettings::SetLevel(QualityLevel level) {
  if (!g_pinned) g_level = level;
}

bool QualitySettings::SetLevel(std::string_view name) {
  const QualityRow* r = ByName(name);
  // While pinned, a known name still returns true although the level stays as it was.
  if (r) SetLevel(r->level);
  return r != nullptr;
}

bool QualitySettings::Pin(std::string_view name) {
  const QualityRow* r = ByName(name);
  if (!r) return false;
  // Written past SetLevel, so a second Pin replaces the first.
  g_level = r->level;
  g_pinned = true;
  return true;
}

bool QualitySettings::pinned() { return g_pinned; }

void QualitySettings::Reset() {
  g_level = QualityLevel::HIGH;
  g_pinned = false;
}

KV_JOIN_RESET("quality level", ResetOrder::Engine, [] { QualitySettings::Reset(); });

}  // namespace eng
