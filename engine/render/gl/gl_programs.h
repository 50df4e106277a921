#pragma once
// Private to engine/render: the GLSL programs and their uniform locations. Scene programs are
// compiled on first use per feature set (lit, vertex colours, billboard, decal).
#include <epoxy/gl.h>

#include <map>
#include <string>

namespace eng::gl {

/// Vertex attribute locations of the scene programs' per-instance values (a mat4 and a mat3).
constexpr GLuint kInstanceModel = 5, kInstanceNormal = 9;
/// Floats per instance: the model matrix, then the normal matrix, both by columns.
constexpr int kInstanceFloats = 16 + 9;

enum SceneFeature : unsigned {
  kLit = 1,
  kVertexColor = 2,
  kBillboard = 4,
  kDecal = 8,
};

struct SceneProgram {
  GLuint id = 0;
  GLint viewProj, mainST, decalST, camRight, camUp, camPos;
  GLint mainTex, decalTex, color, lightDir, lightColor, ambient, fogMode, fogColor, fogParams;
  GLint painted, customize, highlight, shadow;
};

struct SkyProgram {
  GLuint id = 0;
  GLint invViewProj, camPos, zenith, horizon, ground, exponent, flat;
};

struct UiProgram {
  GLuint id = 0;
  GLint proj, tex;
};

class Programs {
 public:
  ~Programs();
  /// Throws RenderDeviceError with the compiler's log when a program does not build.
  const SceneProgram& Scene(unsigned features);
  const SkyProgram& Sky();
  const UiProgram& Ui();

 private:
  std::map<unsigned, SceneProgram> scene_;
  SkyProgram sky_;
  UiProgram ui_;
};

}  // namespace eng::gl
