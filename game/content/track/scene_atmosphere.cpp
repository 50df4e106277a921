/*
 * Copies the component's ambient, fog and sky values into the current render settings on waking;
 * fog is set to linear, the mode that uses start and end distances.
 */
#include "game/content/track/scene_atmosphere.h"

#include "engine/render/render_settings.h"

namespace game {

void SceneAtmosphere::Awake() {
  eng::RenderSettingsData& rs = eng::RenderSettings::current();
  rs.ambientLight = ambient;
  rs.fog = fog;
  rs.fogMode = eng::FogMode::Linear;
  rs.fogColor = fogColor;
  rs.fogStartDistance = fogStart;
  rs.fogEndDistance = fogEnd;
  rs.sky.zenith = skyZenith;
  rs.sky.horizon = skyHorizon;
  rs.sky.ground = skyGround;
}

}  // namespace game

