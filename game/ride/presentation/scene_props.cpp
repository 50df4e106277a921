/*
 * Applies small visual effects to scene objects, two of them scaled by frame time and one run once
 * at start.
 */
#include "game/ride/presentation/scene_props.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"

namespace game {

void ScrollTexture::Update() {
  currentOffset += scrollSpeed * eng::Time::deltaTime();
  if (auto* r = gameObject()->GetComponent<eng::MeshRenderer>())
    if (eng::Material* m = r->material()) m->SetTextureOffset("_MainTex", currentOffset);
}

void RotPropeller::Update() {
  transform()->Rotate(eng::Vector3::forward * (kDegreesPerSecond * eng::Time::deltaTime()), false);
}

void ReApplyShaders::Start() {
  // A material shared by several renderers is visited and counted once for each. The shader name
  // is passed as its own string, apart from the shader being replaced.
  for (eng::MeshRenderer* r : gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true))
    for (const auto& m : r->sharedMaterials())
      if (m && m->SetShader(std::string(m->shader().name))) ++m_reapplied;
}

}  // namespace game
