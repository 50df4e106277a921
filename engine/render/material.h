#pragma once
// Materials: a shader plus named colour, float and texture properties. A texture property holds a
// CPU texture (uploaded by the renderer when it changes) or a render texture, and has its own offset
// and scale; "_MainTex"'s are the main-texture offset/scale. Renderers share materials through
// std::shared_ptr; MeshRenderer::material() makes the per-instance copy. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/image/texture2d.h"

namespace eng {

struct MaterialTexture {
  std::shared_ptr<Texture2D> texture;
  std::shared_ptr<RenderTexture> renderTexture;  ///< used when set, in place of `texture`
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
};

class Material {
 public:
  /// A material of the named shader; an unknown name falls back to "Standard".
  explicit Material(std::string_view shaderName = "Standard");
  explicit Material(const Shader& shader) : shader_(&shader) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;
  const Shader& shader() const { return *shader_; }
  /// Switches to the named shader; false (and no change) when the name is unknown.
  bool SetShader(std::string_view shaderName);
  /// The shader's queue unless set (>= 0).
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  bool HasProperty(std::string_view name) const;
  /// White when unset (black for "_CustomizeColor").
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const Color& c) { colors_[std::string(name)] = c; }
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  /// Null when unset.
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture);
  void SetTexture(std::string_view name, std::shared_ptr<RenderTexture> texture);
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vector2& offset) { Slot(name).offset = offset; }
  Vector2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vector2& scale) { Slot(name).scale = scale; }
  /// The property as set (null when unset).
  const MaterialTexture* FindTexture(std::string_view name) const;

  // The usual shorthands for "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& o) { SetTextureOffset("_MainTex", o); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vector2& s) { SetTextureScale("_MainTex", s); }

 private:
  MaterialTexture& Slot(std::string_view name);

  const Shader* shader_;
  int renderQueue_ = -1;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, MaterialTexture, std::less<>> textures_;
};

}  // namespace eng
