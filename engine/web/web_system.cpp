/*
 * Ties the web services to a world: installing adds one system per world and a scene provider that
 * looks up a bundle's scene description by name and returns a builder for it.
 */
#include "engine/web/web_system.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_text.h"
#include "engine/web/asset_bundle.h"

namespace eng {

WebSystem* WebSystem::Install(World& world, std::unique_ptr<WebServices> services) {
  if (WebSystem* existing = world.GetSystem<WebSystem>()) return existing;
  WebSystem* system = world.AddSystem(std::unique_ptr<WebSystem>(new WebSystem(std::move(services))));
  world.AddSceneProvider([system](std::string_view name) -> SceneBuilder {
    std::optional<std::string> description = AssetBundle::FindSceneDescription(name);
    if (!description) return {};
    // The builder owns its copy of the description and reads sceneBuilder_ only when the scene is
    // built, so one set after Install still applies.
    return [system, text = std::move(*description)](Scene& scene) {
      if (system->sceneBuilder_) {
        system->sceneBuilder_(scene, text);
        return;
      }
      SceneTextResult built = LoadSceneText(*World::currentOrNull(), text);
      if (!built.ok()) Log::Error("Scene '" + scene.name() + "' from its asset bundle: " + built.error);
    };
  });
  return system;
}

WebSystem* WebSystem::Get() {
  World* w = World::currentOrNull();
  return w ? w->GetSystem<WebSystem>() : nullptr;
}

}  // namespace eng
