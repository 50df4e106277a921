/*
 * A process-wide table of layer names sits behind one mutex and is translated to indices and bit
 * masks. The table is built from the defaults on first use, and the reset block at the end assigns
 * them again.
 */
#include "engine/core/layers.h"

#include <mutex>
#include "engine/core/services.h"

namespace eng {
namespace {

// The layer table of the game's scenes.
std::array<std::string, Layers::kCount> DefaultNames() {
  std::array<std::string, Layers::kCount> n{};
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  n[8] = "Vehicle";
  n[9] = "SpecialZone";
  n[10] = "NoCrashSound";
  n[11] = "RenderToTexture";
  n[12] = "DecalsEditor";
  return n;
}

std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = DefaultNames();
  return names;
}
std::mutex g_mutex;

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& names = Names();
  // The lowest index wins among duplicate names, and unnamed slots are skipped, so an empty name
  // gives -1.
  for (int i = 0; i < kCount; ++i)
    if (!names[i].empty() && names[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  std::lock_guard<std::mutex> lock(g_mutex);
  return Names()[layer];
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  // NameToLayer locks for each name, so the non-recursive mutex must not be held here. "Water" and
  // "UI" give 16 | 32 = 48.
  for (auto n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

void Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  Names()[layer] = std::move(name);
}

}  // namespace eng

KV_JOIN_RESET("layer names", eng::ResetOrder::Engine, [] {
  std::lock_guard<std::mutex> lock(eng::g_mutex);
  eng::Names() = eng::DefaultNames();
});
