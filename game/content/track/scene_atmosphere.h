#pragma once
// The look of a scene's surroundings set from scene text: ambient light, linear fog and the sky
// gradient. When it wakes it writes them into the renderer's settings (eng::RenderSettings), which
// stay until another scene sets them.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/color.h"

namespace game {

class SceneAtmosphere : public eng::Component {
 public:
  eng::Color ambient{0.38f, 0.4f, 0.46f, 1};
  bool fog = true;
  eng::Color fogColor{0.75f, 0.85f, 0.95f, 1};
  float fogStart = 80;   ///< m
  float fogEnd = 400;    ///< m
  eng::Color skyZenith{0.25f, 0.45f, 0.85f, 1};
  eng::Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
  eng::Color skyGround{0.35f, 0.33f, 0.3f, 1};

  void Awake() override;

  template <class V>
  static void Fields(V& v) {
    v("ambient", &SceneAtmosphere::ambient);
    v("fog", &SceneAtmosphere::fog);
    v("fogColor", &SceneAtmosphere::fogColor);
    v("fogStart", &SceneAtmosphere::fogStart);
    v("fogEnd", &SceneAtmosphere::fogEnd);
    v("skyZenith", &SceneAtmosphere::skyZenith);
    v("skyHorizon", &SceneAtmosphere::skyHorizon);
    v("skyGround", &SceneAtmosphere::skyGround);
  }
};

}  // namespace game
