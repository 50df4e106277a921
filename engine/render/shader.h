#pragma once
// Shaders are named surface models; the renderer knows each by its table entry below. A material
// names its shader; Shader::Find looks one up by name (null when unknown). Properties a shader reads:
//   "_Color" (tint), "_MainTex" (with its offset and scale), and for the car paint "_DecalTex" laid
//   over the body through the second texture coordinates; once the paint colours "_HColor" and
//   "_SColor" are set, the body's colour runs from "_SColor" (unlit) to "_HColor" (fully lit) times
//   "_CustomizeColor" (white when unset) in place of the tint and texture.
#include <string_view>

namespace eng {

enum class BlendMode : unsigned char { Opaque, Alpha, Additive };

/// Render queues: lower first. Opaque draws sort front to back in groups of equal state, transparent
/// ones back to front (draw_list.h).
struct RenderQueue {
  static constexpr int kBackground = 1000;
  static constexpr int kGeometry = 2000;
  static constexpr int kTransparent = 3000;
  static constexpr int kOverlay = 4000;
};

struct Shader {
  std::string_view name;
  bool lit;            ///< directional light + ambient; otherwise the colour is as given
  BlendMode blend;
  bool vertexColors;   ///< multiplies by the mesh's vertex colours
  bool billboard;      ///< particles: uv2 holds the corner offset (m) around the vertex position
  bool decal;          ///< car paint: "_DecalTex" over uv2 and "_CustomizeColor"
  bool depthWrite;
  int renderQueue;

  /// The shader of that name, or null.
  static const Shader* Find(std::string_view name);
  /// "Standard": lit, opaque.
  static const Shader& Default();
};

}  // namespace eng
