#include "game/gui/framework/scale_animation.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/type_registry.h"

namespace game {

void ScaleAnimation::Update() {
  if (!target) return;
  target->SetLocalScale(originScale * (1 + scaleAmplitude * std::sin(eng::Time::time() * timeScale)));
}

void ScaleAnimation::ResetScale() {
  if (target) target->SetLocalScale(originScale);
}

}  // namespace game

KV_COMPONENT(game::ScaleAnimation, "ScaleAnimation");
