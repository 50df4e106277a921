/*
 * Stores material properties by name in three separate maps for colours, floats and textures, and
 * resolves shader names to shader pointers. Getters only look up and return a default for an
 * absent name, while texture setters go through Slot(), which creates the entry on first use.
 * Lookups take a string_view directly because the maps compare with std::less<>.
 */
#include "engine/render/material.h"

namespace eng {

Material::Material(std::string_view shaderName) {
  const Shader* s = Shader::Find(shaderName);
  shader_ = s ? s : &Shader::Default();
}

bool Material::SetShader(std::string_view shaderName) {
  const Shader* s = Shader::Find(shaderName);
  if (!s) return false;
  shader_ = s;
  return true;
}

bool Material::HasProperty(std::string_view name) const {
  // Setting only an offset or scale also creates a texture entry, so this can be true while
  // GetTexture() returns null.
  return colors_.count(name) || floats_.count(name) || textures_.count(name);
}

Color Material::GetColor(std::string_view name) const {
  auto it = colors_.find(name);
  if (it != colors_.end()) return it->second;
  return name == "_CustomizeColor" ? Color::black : Color::white;
}

float Material::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it != floats_.end() ? it->second : 0.0f;
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it != textures_.end() ? it->second.texture : nullptr;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
  MaterialTexture& s = Slot(name);
  s.texture = std::move(texture);
  // A slot holds one kind of texture at a time; its offset and scale survive the switch.
  s.renderTexture.reset();
}

void Material::SetTexture(std::string_view name, std::shared_ptr<RenderTexture> texture) {
  MaterialTexture& s = Slot(name);
  s.renderTexture = std::move(texture);
  s.texture.reset();
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
  const MaterialTexture* t = FindTexture(name);
  return t ? t->offset : Vector2(0, 0);
}

Vector2 Material::GetTextureScale(std::string_view name) const {
  const MaterialTexture* t = FindTexture(name);
  return t ? t->scale : Vector2(1, 1);
}

const MaterialTexture* Material::FindTexture(std::string_view name) const {
  auto it = textures_.find(name);
  // Map nodes do not move, so this pointer stays valid when other properties are added.
  return it != textures_.end() ? &it->second : nullptr;
}

MaterialTexture& Material::Slot(std::string_view name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) it = textures_.emplace(std::string(name), MaterialTexture{}).first;
  return it->second;
}

}  // namespace eng
