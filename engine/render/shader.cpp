/*
 * Holds the fixed shader table and looks entries up by name. Default returns the first entry, so
 * "Standard" has to stay at index 0. The table lives as long as the program, so the pointers and
 * references handed out stay valid and nobody frees them.
 */
#include "engine/render/shader.h"

#include <array>

namespace eng {
namespace {

using Q = RenderQueue;
// name, lit, blend, vertex colours, billboard, decal, depth write, queue
constexpr std::array<Shader, 9> kShaders{{
    {"Standard", true, BlendMode::Opaque, false, false, false, true, Q::kGeometry},
    {"Car/Paint", true, BlendMode::Opaque, false, false, true, true, Q::kGeometry},
    {"Unlit/Color", false, BlendMode::Opaque, false, false, false, true, Q::kGeometry},
    {"Unlit/Texture", false, BlendMode::Opaque, false, false, false, true, Q::kGeometry},
    {"Unlit/Transparent", false, BlendMode::Alpha, false, false, false, false, Q::kTransparent},
    {"Unlit/VertexColor", false, BlendMode::Alpha, true, false, false, false, Q::kTransparent},
    {"Particles/Alpha Blended", false, BlendMode::Alpha, true, true, false, false, Q::kTransparent},
    {"Particles/Additive", false, BlendMode::Additive, true, true, false, false, Q::kTransparent},
    {"Legacy Shaders/Diffuse", true, BlendMode::Opaque, false, false, false, true, Q::kGeometry},
}};

}  // namespace

// The match is exact, including case: "standard" gives null. There is no fallback to Default here,
// so a caller has to handle null.
const Shader* Shader::Find(std::string_view name) {
  for (const Shader& s : kShaders)
    if (s.name == name) return &s;
  return nullptr;
}

const Shader& Shader::Default() { return kShaders[0]; }

}  // namespace eng
