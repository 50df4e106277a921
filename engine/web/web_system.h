#pragma once
// The web services as part of the frame: their Pump runs at the start of every frame on the main
// thread, and scenes held by loaded asset bundles become loadable by name.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/world.h"
#include "engine/web/web_services.h"

namespace eng {

class WebSystem final : public WorldSystem {
 public:
  /// Builds a scene from the description text a bundle holds for it.
  using SceneDescriptionBuilder = std::function<void(Scene& scene, std::string_view description)>;

  /// Adds the system to `world`, owning `services`, and registers the bundle scene provider.
  static WebSystem* Install(World& world, std::unique_ptr<WebServices> services);
  /// The system of the current world, or null.
  static WebSystem* Get();

  WebServices& services() { return *services_; }
  /// How bundle scene descriptions turn into objects; until set, a description is scene text
  /// (engine/core/scene_text.h) and loads through LoadSceneText (a faulty one is logged and builds
  /// nothing).
  void SetSceneDescriptionBuilder(SceneDescriptionBuilder builder) { sceneBuilder_ = std::move(builder); }

  void OnFrameStart() override { services_->Pump(); }

 private:
  explicit WebSystem(std::unique_ptr<WebServices> services)
      : WorldSystem(SystemPhase::Web), services_(std::move(services)) {}
  std::unique_ptr<WebServices> services_;
  SceneDescriptionBuilder sceneBuilder_;
};

}  // namespace eng
