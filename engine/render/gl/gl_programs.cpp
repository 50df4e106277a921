#include "engine/render/gl/gl_programs.h"

#include <string>
#include <vector>

#include "engine/render/render_device.h"

namespace eng::gl {
namespace {

const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec2 aUv2;
layout(location = 4) in vec4 aColor;
// Per instance: every scene draw is instanced, a run of equal items or a single one.
layout(location = 5) in mat4 aModel;
layout(location = 9) in mat3 aNormalMat;
uniform mat4 uViewProj;
uniform vec4 uMainST;
uniform vec4 uDecalST;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv2;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 world = (aModel * vec4(aPos, 1.0)).xyz;
#ifdef BILLBOARD
  world += uCamRight * aUv2.x + uCamUp * aUv2.y;
#endif
  vWorld = world;
  vNormal = aNormalMat * aNormal;
  vUv = aUv * uMainST.xy + uMainST.zw;
  vUv2 = aUv2 * uDecalST.xy + uDecalST.zw;
  vColor = aColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// uFogParams holds density, start and end, and f is the share of surface colour kept: with linear
// fog from 10 to 50, a point at distance 20 gets (50 - 20) / 40 = 0.75. The max keeps equal start
// and end from dividing by zero. uLightDir points the way the light travels, hence the minus sign.
// Without LIT both light and ndl stay 1, so a painted surface takes the full highlight colour.
const char* kSceneFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv2;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uMainTex;
uniform sampler2D uDecalTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform vec3 uCamPos;
uniform int uPainted;
uniform vec3 uCustomize;
uniform vec3 uHighlight;
uniform vec3 uShadow;
out vec4 fragColor;
void main() {
  vec4 c = texture(uMainTex, vUv) * uColor;
#ifdef VERTEX_COLOR
  c *= vColor;
#endif
  vec3 light = vec3(1.0);
  float ndl = 1.0;
#ifdef LIT
  vec3 n = normalize(vNormal);
  ndl = max(dot(n, -uLightDir), 0.0);
  light = uAmbient + uLightColor * ndl;
#endif
#ifdef DECAL
  // A painted body: from the shadow colour to the highlight colour with the light, times the
  // customise tint; the decals are lit over it like any surface.
  vec3 surface = uPainted != 0 ? mix(uShadow, uHighlight, ndl) * uCustomize : c.rgb * light;
  vec4 d = texture(uDecalTex, vUv2);
  c.rgb = mix(surface, d.rgb * light, d.a);
#else
  c.rgb *= light;
#endif
  if (uFogMode != 0) {
    float dist = length(vWorld - uCamPos);
    float f;
    if (uFogMode == 1) f = (uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-4);
    else if (uFogMode == 2) f = exp(-uFogParams.x * dist);
    else f = exp(-(uFogParams.x * dist) * (uFogParams.x * dist));
    c.rgb = mix(uFogColor, c.rgb, clamp(f, 0.0, 1.0));
  }
  fragColor = c;
}
)";

// One triangle with corners (-1, -1), (3, -1) and (-1, 3) covers the whole clip square without any
// vertex buffer.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view direction runs from the near to the far point unprojected at this pixel. Upward, an
// exponent of 2 and dir.y of 0.25 give a mix of 0.25 ^ 0.5 = 0.5; downward, the ground colour is
// reached in full at dir.y = -0.25.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uExponent;
uniform int uFlat;
out vec4 fragColor;
void main() {
  if (uFlat != 0) { fragColor = vec4(uHorizon, 1.0); return; }
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  vec3 c;
  if (dir.y >= 0.0) c = mix(uHorizon, uZenith, pow(dir.y, 1.0 / max(uExponent, 0.01)));
  else c = mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Plain quads ignore the bound texture, so they can share a batch with textured ones; testing at
// -1.5 leaves room for rounding around -2.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  // Plain-colour quads carry texture coordinates of -2 (UiDrawList::kPlainUV).
  vec4 t = vUv.x < -1.5 ? vec4(1.0) : texture(uTex, vUv);
  fragColor = t * vColor;
}
)";

GLuint Compile(GLenum type, const std::string& src) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(std::size_t(len > 1 ? len : 1));
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    glDeleteShader(s);
    throw RenderDeviceError(std::string("shader did not compile: ") + log.data());
  }
  return s;
}

GLuint Link(const std::string& defines, const char* vs, const char* fs) {
  // GLSL wants the version line ahead of any other code, so it is added here before the defines
  // and is absent from the shader strings.
  std::string head = "#version 330 core\n" + defines;
  GLuint v = Compile(GL_VERTEX_SHADER, head + vs);
  GLuint f = Compile(GL_FRAGMENT_SHADER, head + fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Shaders still attached are only marked for deletion and go when the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(std::size_t(len > 1 ? len : 1));
    glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
    glDeleteProgram(p);
    throw RenderDeviceError(std::string("shader program did not link: ") + log.data());
  }
  return p;
}

}  // namespace

Programs::~Programs() {
  for (auto& [k, p] : scene_) glDeleteProgram(p.id);
  if (sky_.id) glDeleteProgram(sky_.id);
  if (ui_.id) glDeleteProgram(ui_.id);
}

const SceneProgram& Programs::Scene(unsigned features) {
  auto it = scene_.find(features);
  if (it != scene_.end()) return it->second;
  std::string defines;
  if (features & kLit) defines += "#define LIT\n";
  if (features & kVertexColor) defines += "#define VERTEX_COLOR\n";
  if (features & kBillboard) defines += "#define BILLBOARD\n";
  if (features & kDecal) defines += "#define DECAL\n";
  SceneProgram p;
  p.id = Link(defines, kSceneVertex, kSceneFragment);
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.viewProj = u("uViewProj");
  p.mainST = u("uMainST");
  p.decalST = u("uDecalST");
  p.camRight = u("uCamRight");
  p.camUp = u("uCamUp");
  p.camPos = u("uCamPos");
  p.mainTex = u("uMainTex");
  p.decalTex = u("uDecalTex");
  p.color = u("uColor");
  p.lightDir = u("uLightDir");
  p.lightColor = u("uLightColor");
  p.ambient = u("uAmbient");
  p.fogMode = u("uFogMode");
  p.fogColor = u("uFogColor");
  p.fogParams = u("uFogParams");
  p.painted = u("uPainted");
  p.customize = u("uCustomize");
  p.highlight = u("uHighlight");
  p.shadow = u("uShadow");
  glUseProgram(p.id);
  glUniform1i(p.mainTex, 0);
  glUniform1i(p.decalTex, 1);
  return scene_[features] = p;
}

const SkyProgram& Programs::Sky() {
  if (sky_.id) return sky_;
  sky_.id = Link("", kSkyVertex, kSkyFragment);
  auto u = [&](const char* n) { return glGetUniformLocation(sky_.id, n); };
  sky_.invViewProj = u("uInvViewProj");
  sky_.camPos = u("uCamPos");
  sky_.zenith = u("uZenith");
  sky_.horizon = u("uHorizon");
  sky_.ground = u("uGround");
  sky_.exponent = u("uExponent");
  sky_.flat = u("uFlat");
  return sky_;
}

const UiProgram& Programs::Ui() {
  if (ui_.id) return ui_;
  ui_.id = Link("", kUiVertex, kUiFragment);
  ui_.proj = glGetUniformLocation(ui_.id, "uProj");
  ui_.tex = glGetUniformLocation(ui_.id, "uTex");
  glUseProgram(ui_.id);
  glUniform1i(ui_.tex, 0);
  return ui_;
}

}  // namespace eng::gl
